// Components that a scene object may carry: UI widgets, an animator and an audio source.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/behaviour.h"

namespace commando::platform {

class SceneObject;

// The fixed argument of a binding: none, an int or a string.
using BoundArg = std::variant<std::monostate, int32_t, std::string>;

inline ArgKind arg_kind(const BoundArg& a) {
    if (std::holds_alternative<int32_t>(a)) return ArgKind::Int;
    if (std::holds_alternative<std::string>(a)) return ArgKind::String;
    return ArgKind::None;
}

// One operation bound to a button or toggle, with its fixed argument.
struct Binding {
    Behaviour* target = nullptr;
    const OpInfo* op = nullptr;
    BoundArg arg;

    const int32_t* int_arg() const { return std::get_if<int32_t>(&arg); }
    const std::string* string_arg() const { return std::get_if<std::string>(&arg); }
    // The argument as the operation receives it; a view into this binding.
    Arg call_arg() const {
        Arg a;
        a.kind = arg_kind(arg);
        if (const int32_t* i = int_arg()) a.i = *i;
        if (const std::string* s = string_arg()) a.s = *s;
        return a;
    }
};

struct TextLabel {
    std::string text;
};

struct Slider {
    float value = 0;
    float min = 0;
    float max = 1;
};

// Setting `on` from code does not run the bound operations; only a player's flip does.
struct Toggle {
    bool on = false;
    std::vector<Binding> on_change;
};

struct Image {
    std::string sprite;
};

struct Button {
    std::vector<Binding> on_click;
    // A lock object placed over the button: while it is effectively active the button cannot be pressed.
    SceneObject* lock = nullptr;
};

struct Animator {
    bool enabled = false;
};

// Plays for a set duration in unscaled time; pausing all audio holds it.
struct AudioSource {
    // What it plays ("shot/Pistol", "enemy_shot", ...): a front end picks the sound by it.
    std::string clip;
    double clip_seconds = 1.0;
    double position = 0;
    bool playing = false;
    bool has_played = false;  // it has been played at least once
    bool play_on_enable = false;
    // Grows by one with each play, so a sound started again before it ended is seen as a new one.
    uint32_t plays = 0;
    // The engine's count of plays begun, given when it lists the source, so that its audio tick walks
    // only the sources playing and looks at the others again only after a play. It belongs to the
    // object's source, not to the value: a copy does not take it, and assigning a new value keeps it.
    struct StartCount {
        uint32_t* count = nullptr;
        StartCount() = default;
        StartCount(const StartCount&) {}
        StartCount& operator=(const StartCount&) { return *this; }
    } started;

    void play() {
        playing = true;
        has_played = true;
        position = 0;
        ++plays;
        if (started.count) ++*started.count;
    }
    void stop() { playing = false; }
    bool stopped_after_playing() const { return has_played && !playing; }
};

}  // namespace commando::platform
