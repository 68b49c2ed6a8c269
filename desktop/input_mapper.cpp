/*
 * Device events change held state as they arrive, and a step later turns that state into game
 * controls. Events set the held bits, stick positions and summed mouse motion, and each new press
 * latches the actions bound to it until the next step takes them. Stick and trigger values pass
 * through the dead zone and curve whenever they are read, so the raw positions are what is stored.
 * A step reads held amounts for movement and look, and adds the latches so that short taps still
 * count.
 */
#include "desktop/input_mapper.h"

#include <algorithm>
#include <cmath>

namespace commando::desktop {

namespace {

// Maps 0..1 onto 0..1 with both ends fixed; 0.5 becomes 0.25 when quadratic and 0.125 when cubic,
// which gives finer control near the centre.
float curve(float t, ResponseCurve c) {
    switch (c) {
        case ResponseCurve::linear:
            return t;
        case ResponseCurve::quadratic:
            return t * t;
        case ResponseCurve::cubic:
            return t * t * t;
    }
    return t;
}

// Past the dead zone, rescaled so the stick still reaches full speed at full travel.
float past_dead_zone(float length, float dead_zone) {
    // Written as a negated test so that a NaN length also gives 0.
    if (!(length > dead_zone)) return 0;
    // With a dead zone of 0.2, a length of 0.6 gives 0.4 / 0.8 = 0.5. The cap matters for sticks
    // pushed into a corner, whose length can pass 1.
    return std::min(1.0f, (length - dead_zone) / (1.0f - dead_zone));
}

}  // namespace

std::array<float, 2> shape_stick(float x, float y, const Settings& s) {
    const float length = std::hypot(x, y);
    const float t = curve(past_dead_zone(length, s.dead_zone), s.response_curve);
    // Leaves before the division below, since a centred stick has length 0.
    if (t <= 0) return {0, 0};
    return {x / length * t, y / length * t};
}

float shape_trigger(float v, const Settings& s) {
    return curve(past_dead_zone(std::clamp(v, 0.0f, 1.0f), s.dead_zone), s.response_curve);
}

// Splits each axis into two one-way amounts: slot axis * 2 for the negative direction and the next
// one for the positive, the same numbering as pad_axis input codes. A trigger fills just its
// positive slot.
std::array<float, pad::axis_count * 2> InputMapper::half_axes() const {
    std::array<float, pad::axis_count * 2> out{};
    const auto stick = [&](std::uint16_t ax, std::uint16_t ay) {
        const auto v = shape_stick(axes_[ax], axes_[ay], *settings_);
        out[ax * 2] = std::max(0.0f, -v[0]);
        out[ax * 2 + 1] = std::max(0.0f, v[0]);
        out[ay * 2] = std::max(0.0f, -v[1]);
        out[ay * 2 + 1] = std::max(0.0f, v[1]);
    };
    stick(pad::left_x, pad::left_y);
    stick(pad::right_x, pad::right_y);
    out[pad::left_trigger * 2 + 1] = shape_trigger(axes_[pad::left_trigger], *settings_);
    out[pad::right_trigger * 2 + 1] = shape_trigger(axes_[pad::right_trigger], *settings_);
    return out;
}

float InputMapper::input_amount(Input in) const {
    switch (in.device) {
        case Device::key:
            // The range check must come first, as the bitset's index operator does not check.
            return in.code < key::count && keys_[in.code] ? 1.0f : 0.0f;
        case Device::mouse:
            return in.code < mouse_.size() && mouse_[in.code] ? 1.0f : 0.0f;
        case Device::pad_button:
            return in.code < pad::button_count && pad_buttons_[in.code] ? 1.0f : 0.0f;
        case Device::pad_axis:
            return in.code < pad::axis_count * 2 ? half_axes()[in.code] : 0.0f;
        case Device::none:
            break;
    }
    return 0;
}

// Takes the largest input rather than the sum, so two keys bound to one action do not double it.
float InputMapper::amount(Action a) const {
    float most = 0;
    for (Input in : settings_->bindings.of(a))
        if (in) most = std::max(most, input_amount(in));
    return most;
}

// Latches every action bound to the input, in game and menu alike: with the default keys Escape
// latches both pause and menu_cancel.
void InputMapper::press(Input in) {
    for (int a = 0; a < kActionCount; ++a)
        if (settings_->bindings.bound(static_cast<Action>(a), in)) latched_[a] = true;
}

// Finds the directions that crossed the threshold upwards: 0.4 to 0.6 is a press, 0.6 to 0.9 is
// not. All slots are compared because moving one axis changes the stick's length, and with it the
// shaped value of the other axis.
void InputMapper::axes_moved(const std::array<float, pad::axis_count * 2>& before) {
    const auto after = half_axes();
    for (std::size_t i = 0; i < after.size(); ++i)
        if (before[i] < kAxisPressThreshold && after[i] >= kAxisPressThreshold)
            press({Device::pad_axis, static_cast<std::uint16_t>(i)});
}

void InputMapper::handle(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::button: {
            const std::uint16_t c = e.input.code;
            const auto hold = [&](auto& bits, std::size_t n) {
                if (c >= n) return;
                // A key's auto-repeat arrives as more downs: only the first is a press.
                if (e.down && !bits[c]) press(e.input);
                bits[c] = e.down;
            };
            switch (e.input.device) {
                case Device::key:
                    hold(keys_, key::count);
                    break;
                case Device::pad_button:
                    hold(pad_buttons_, pad::button_count);
                    break;
                case Device::mouse:
                    // A wheel notch is a press with no hold.
                    if (c == mouse::wheel_up || c == mouse::wheel_down) {
                        if (e.down) press(e.input);
                    } else {
                        hold(mouse_, mouse::forward + 1);
                    }
                    break;
                default:
                    break;
            }
            break;
        }
        case InputEvent::Kind::pad_axis: {
            if (e.axis >= pad::axis_count) break;
            // Taken before the new value is stored, or no crossing could be seen.
            const auto before = half_axes();
            axes_[e.axis] = std::isfinite(e.value) ? std::clamp(e.value, -1.0f, 1.0f) : 0.0f;
            axes_moved(before);
            break;
        }
        case InputEvent::Kind::mouse_motion:
            // One NaN or infinity would spoil the whole sum until the next step.
            if (std::isfinite(e.dx) && std::isfinite(e.dy)) {
                mouse_dx_ += e.dx;
                mouse_dy_ += e.dy;
            }
            break;
        case InputEvent::Kind::pad_removed:
            // Presses already latched stay for the next step, and toggles keep their state.
            pad_buttons_.reset();
            axes_ = {};
            break;
    }
}

StepControls InputMapper::step(float dt) {
    const Settings& s = *settings_;
    StepControls c;
    // Takes the latches before anything below asks was_pressed.
    c.pressed = latched_;
    latched_ = {};

    const auto held_or_toggled = [&](Action a, PressMode mode, bool& on) {
        if (mode == PressMode::toggle) {
            if (c.was_pressed(a)) on = !on;
            return on;
        }
        // Cleared in hold mode, so that switching to toggle later starts from off.
        on = false;
        // The latch gives a tap released before this step, or a wheel notch, one step of effect.
        return held(a) || c.was_pressed(a);
    };
    c.fire = held_or_toggled(Action::fire, s.fire_mode, fire_on_);
    c.sprint = held_or_toggled(Action::sprint, s.sprint_mode, sprint_on_);

    c.move_right = amount(Action::move_right) - amount(Action::move_left);
    c.move_forward = amount(Action::move_forward) - amount(Action::move_back);
    // Full forward and right, (1, 1), becomes about (0.71, 0.71), so diagonals are no faster;
    // shorter vectors keep their partial speed.
    if (const float length = std::hypot(c.move_right, c.move_forward); length > 1) {
        c.move_right /= length;
        c.move_forward /= length;
    }

    const float mouse = s.mouse_sensitivity * kMouseDegreesPerPixel;
    // A stick sets a turning rate, so it is scaled by dt, while mouse motion is already a
    // distance. At sensitivity 1, ten pixels turn 1 degree, and a full stick over 1/60 second
    // turns 3.
    const float stick = s.look_sensitivity * kStickDegreesPerSecond * dt;
    c.yaw = mouse_dx_ * mouse + (amount(Action::look_right) - amount(Action::look_left)) * stick;
    // Mouse y grows downwards and pitch upwards, hence the minus sign.
    c.pitch = -mouse_dy_ * mouse + (amount(Action::look_up) - amount(Action::look_down)) * stick;
    if (s.invert_look) c.pitch = -c.pitch;
    mouse_dx_ = mouse_dy_ = 0;
    return c;
}

// Clears pending latches and motion too, so nothing gathered earlier leaks into the next step. A
// key still physically down counts as a new press at its next down event.
void InputMapper::release_all() {
    keys_.reset();
    mouse_.reset();
    pad_buttons_.reset();
    axes_ = {};
    mouse_dx_ = mouse_dy_ = 0;
    latched_ = {};
    fire_on_ = sprint_on_ = false;
}

}  // namespace commando::desktop
