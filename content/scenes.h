// The game's scenes: build index 0 the menu (classic or alternate front end), 1 to 35 the missions.
#pragma once

#include "content/game.h"

namespace commando::content {

void register_scenes(platform::Engine& engine, Frontend frontend);

// Each scene kind registers itself (menu_scene.cpp, mission_scene.cpp).
void register_menu_scene(platform::Engine& engine, Frontend frontend);
void register_mission_scenes(platform::Engine& engine);

}  // namespace commando::content
