#include "content/scenes.h"

namespace commando::content {

void register_menu_scene(platform::Engine& engine, Frontend frontend) {
    (void)frontend;
    engine.register_scene(0, "Menu", [](platform::Engine& e) { e.create("Menu"); });
}

}  // namespace commando::content
