// How the bot reads the screen: which buttons are on screen and what each is bound to, as a player
// reads a button's caption. Nothing here changes the game.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace commando::apps {

// The name of an on-screen, unlocked button (or toggle) bound to CLASS.OP, with the int argument
// when `arg` is given; `include_locked`: locked buttons count too.
std::optional<std::string> button_for(platform::Engine& engine, std::string_view cls, std::string_view op,
                                      std::optional<int> arg = std::nullopt, bool include_locked = false);

// The first behaviour of a class in the loaded scene.
platform::Behaviour* behaviour_of(platform::Engine& engine, std::string_view cls);

// A field of a behaviour as the console prints it (e.g. "self=true effective=true", "\"Free\"", "12").
std::string field_text(platform::Engine& engine, std::string_view cls, std::string_view field);

// The field is a scene object that is effectively active.
bool showing(platform::Engine& engine, std::string_view cls, std::string_view field);

}  // namespace commando::apps
