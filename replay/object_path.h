// A scene object's stable path: the names from its root down, joined by '/', with "#K" on a name that
// K earlier siblings also bear. Object handles differ from run to run; paths do not.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"

namespace commando::replay {

std::string object_path(const platform::SceneObject& o);
// The living object at `path`, or null.
platform::SceneObject* find_by_path(platform::Engine& engine, std::string_view path);

// A player's tap on this button or toggle: refused (with `error`) when it is not on screen or a lock
// covers it, as platform::press refuses a name.
bool press_object(platform::Engine& engine, platform::SceneObject& o, std::string& error);

}  // namespace commando::replay
