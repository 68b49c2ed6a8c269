/*
 * Registers the menu scene and then the mission scenes; the front end choice affects only the
 * menu.
 */
#include "content/scenes.h"

namespace commando::content {

void register_scenes(platform::Engine& engine, Frontend frontend) {
    register_menu_scene(engine, frontend);
    register_mission_scenes(engine);
}

}  // namespace commando::content
