// Turns device events (keys, mouse, controller) into the controls of one game step, through the key
// bindings and the look settings: sensitivity, invert, dead zone, response curve, hold or toggle. Plain
// data in and out and no allocation, so the frame loop calls it every step and tests drive it headless.
#pragma once

#include <array>
#include <bitset>

#include "desktop/settings.h"

namespace commando::desktop {

struct InputEvent {
    enum class Kind : std::uint8_t {
        button,        // `input` went down or up: a key, a mouse button or wheel notch, a pad button
        pad_axis,      // axis `axis` (SDL's numbering) is at `value`, -1 .. 1 (triggers 0 .. 1)
        mouse_motion,  // the mouse moved by (`dx`, `dy`) pixels, y down
        pad_removed,   // the last controller went away: its buttons and sticks let go
    };
    Kind kind = Kind::button;
    Input input{};
    bool down = false;
    std::uint8_t axis = 0;
    float value = 0;
    float dx = 0, dy = 0;
};

inline InputEvent button_event(Input in, bool down) {
    return {InputEvent::Kind::button, in, down};
}
inline InputEvent axis_event(std::uint8_t axis, float value) {
    InputEvent e;
    e.kind = InputEvent::Kind::pad_axis;
    e.axis = axis;
    e.value = value;
    return e;
}
inline InputEvent motion_event(float dx, float dy) {
    InputEvent e;
    e.kind = InputEvent::Kind::mouse_motion;
    e.dx = dx;
    e.dy = dy;
    return e;
}

// One step's controls. Game side: movement, look and held fire/sprint (after toggles), presses of the
// others. Menu side: presses only. The loop uses the side that is live (a panel up or not).
struct StepControls {
    float move_right = 0;    // -1 .. 1
    float move_forward = 0;  // -1 .. 1; (move_right, move_forward) is at most 1 long
    float yaw = 0;           // degrees this step, positive turns right
    float pitch = 0;         // degrees this step, positive looks up
    bool fire = false;
    bool sprint = false;
    // Went down since the last step (a tap shorter than a step still counts once).
    std::array<bool, kActionCount> pressed{};

    bool was_pressed(Action a) const { return pressed[static_cast<int>(a)]; }
};

// Degrees per pixel at mouse sensitivity 1, and per second at full stick and look sensitivity 1.
inline constexpr float kMouseDegreesPerPixel = 0.1f;
inline constexpr float kStickDegreesPerSecond = 180.0f;
// A stick direction or trigger counts as pressed from this far (after the dead zone and curve).
inline constexpr float kAxisPressThreshold = 0.5f;

// Dead zone and response curve for a stick's (x, y): a radial dead zone, so diagonals are not cut, and the
// curve on the length, so the direction is kept.
std::array<float, 2> shape_stick(float x, float y, const Settings& s);
// The same for a trigger, 0 .. 1.
float shape_trigger(float v, const Settings& s);

class InputMapper {
  public:
    // `settings` is read at every event and step, so a change on the settings screen applies at once; it
    // must outlive the mapper.
    explicit InputMapper(const Settings& settings) : settings_(&settings) {}

    void handle(const InputEvent& e);
    // The controls for a step of `dt` seconds; takes the mouse motion and presses gathered since the last.
    StepControls step(float dt);
    // Everything let go and toggles off (the window lost focus, a panel opened over play).
    void release_all();

    // How far an action is pressed now, 0 .. 1: the most of its inputs (keys 1, sticks by deflection).
    float amount(Action a) const;
    bool held(Action a) const { return amount(a) >= kAxisPressThreshold; }

  private:
    float input_amount(Input in) const;
    void press(Input in);
    void axes_moved(const std::array<float, pad::axis_count * 2>& before);
    std::array<float, pad::axis_count * 2> half_axes() const;

    const Settings* settings_;
    std::bitset<key::count> keys_;
    std::bitset<8> mouse_;
    std::bitset<pad::button_count> pad_buttons_;
    std::array<float, pad::axis_count> axes_{};
    float mouse_dx_ = 0, mouse_dy_ = 0;
    std::array<bool, kActionCount> latched_{};
    bool fire_on_ = false, sprint_on_ = false;  // toggle mode
};

}  // namespace commando::desktop
