// What a player's finger can do on screen: press a button or flip a toggle that is visible and not
// covered by a lock. Shared by the console's `press` and the autoplay bot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace commando::apps {

// The button or toggle named `name` that is on screen, or null with `error` saying why not.
platform::SceneObject* pressable(platform::Engine& engine, std::string_view name, std::string& error);

// Presses it: every bound operation runs, in the order bound. False (with `error`) when it cannot be pressed.
bool press(platform::Engine& engine, std::string_view name, std::string& error);

// The names of the buttons and toggles on screen, in scene order.
std::vector<std::string> buttons_on_screen(platform::Engine& engine, bool include_locked = true);

}  // namespace commando::apps
