// The console's kit actions: events of the shooter kit run through the kit's own operations, so the
// game's hooks run as in play. Each acts on the loaded mission's own content.
//
//   damage HP · kill [N] · kill-model [N] · pickup · hit [N] · fire [N] · goto objective · explode ·
//   mine [N] · metal · aim enemy|wall|none|free
//
// `aim free` (an addition) gives the aim back to the geometry.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "platform/engine.h"

namespace commando::mission {

// `words` are the words after "kit". `run_frame` runs one frame (the actions that wait for the weapon
// use it). False, with `error` set, when the action is malformed or the scene has no content for it.
bool kit_action(platform::Engine& engine, std::span<const std::string> words,
                const std::function<void()>& run_frame, std::string& error);

}  // namespace commando::mission
