// The briefing's typewriter: appends one character of a text to a label every 0.05 s of game time,
// then stops the typing sound on the briefing's own object.
#pragma once

#include <string>

#include "platform/routine.h"
#include "platform/scene_object.h"

namespace commando::frontend {

inline constexpr double kTypingStep = 0.05;

// The routine keeps its own copy of `text`, so a later change of the briefing's text does not
// reach a routine that is already typing. A null label types nothing but still stops the sound.
platform::Routine typewriter(platform::SceneObject& self, platform::TextLabel* label, std::string text);

// Makes room in the label for `extra` more characters, so that typing them allocates nothing.
void reserve_for(platform::TextLabel* label, std::size_t extra);

}  // namespace commando::frontend
