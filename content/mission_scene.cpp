#include <string>

#include "content/scenes.h"

namespace commando::content {

void register_mission_scenes(platform::Engine& engine) {
    for (int n = 1; n <= 35; ++n) {
        std::string name = (n >= 11 && n <= 20) ? "Level " + std::to_string(n) + " zorun" : "Level " + std::to_string(n);
        engine.register_scene(n, name, [](platform::Engine& e) { e.create("Mission"); });
    }
}

}  // namespace commando::content
