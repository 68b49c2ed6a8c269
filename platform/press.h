// What a player's finger can do on screen: press a button or flip a toggle that is visible and not
// covered by a lock. The console's `press`, the autoplay bot and tests all tap through here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace commando::platform {

// The button or toggle named `name` that is on screen, or null with `error` saying why not.
SceneObject* pressable(Engine& engine, std::string_view name, std::string& error);

// The same for one object: names repeat across panels (each panel's retry and menu buttons), a
// front end presses the very widget the player clicked.
SceneObject* pressable(Engine& engine, ObjHandle handle, std::string& error);

// Presses it: every bound operation runs, in the order bound. False (with `error`) when it cannot be pressed.
bool press(Engine& engine, std::string_view name, std::string& error);
// The same without the reason.
bool press(Engine& engine, std::string_view name);
bool press(Engine& engine, ObjHandle handle, std::string& error);
// Presses a button or flips a toggle with no on-screen check. False when it is neither.
bool tap(SceneObject& target);
// A lock object covers the button: it cannot be pressed while it stays.
bool is_locked(const SceneObject& o);

// Runs the operations bound to a button or toggle (the tap itself, with no on-screen check).
void run_bindings(const std::vector<Binding>& bindings);

// The names of the buttons and toggles on screen, in scene order.
std::vector<std::string> buttons_on_screen(Engine& engine, bool include_locked = true);

}  // namespace commando::platform
