// Components that a scene object may carry: UI widgets, an animator and an audio source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace commando::platform {

class Behaviour;
class SceneObject;
struct OpInfo;

// One operation bound to a button or toggle, with its fixed argument.
struct Binding {
    Behaviour* target = nullptr;
    const OpInfo* op = nullptr;
    bool has_int = false;
    int32_t int_arg = 0;
    bool has_string = false;
    std::string string_arg;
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
    double clip_seconds = 1.0;
    double position = 0;
    bool playing = false;
    bool has_played = false;  // it has been played at least once
    bool play_on_enable = false;

    void play() {
        playing = true;
        has_played = true;
        position = 0;
    }
    void stop() { playing = false; }
    bool stopped_after_playing() const { return has_played && !playing; }
};

}  // namespace commando::platform
