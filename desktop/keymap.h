// The player's actions and what drives them: keyboard keys, mouse buttons, controller buttons and stick
// directions, by stable names ("key:W", "mouse:left", "pad:a", "pad:leftx-") as the settings file stores
// them. Plain data, no SDL: the window back end turns its events into `InputEvent`s (see input_mapper.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commando::desktop {

enum class Action : std::uint8_t {
    move_forward,
    move_back,
    move_left,
    move_right,
    look_left,
    look_right,
    look_up,
    look_down,
    sprint,
    fire,
    aim,  // held: the sights (a scope on the sniper gun) and a narrower view
    use,
    reload,
    next_weapon,
    pause,  // the pause panel in a mission, the back key elsewhere
    menu_up,
    menu_down,
    menu_left,
    menu_right,
    menu_confirm,
    menu_cancel,
    settings,  // the front end's settings screen, over a menu or the pause panel
};
inline constexpr int kActionCount = static_cast<int>(Action::settings) + 1;

// Actions of one context are live at the same time, so an input bound to two of them is a conflict; the
// same key may serve one game action and one menu action.
enum class ActionContext : std::uint8_t { game, menu };

std::string_view action_name(Action a);   // "move_forward", as in the settings file
std::string_view action_label(Action a);  // "Move forward", for the settings screen
std::optional<Action> action_from_name(std::string_view name);
ActionContext action_context(Action a);

enum class Device : std::uint8_t { none, key, mouse, pad_button, pad_axis };

// Key codes are USB HID usage ids (the numbering SDL's scancodes use), so a key is the same physical key
// whatever the keyboard layout. Mouse codes: 1 left, 2 middle, 3 right, 4 back, 5 forward, 6 wheel up,
// 7 wheel down. Pad buttons are numbered as SDL's game-controller buttons (0 a ... 14 d-pad right); a pad
// axis code is 2 * axis + (1 for the positive direction), axes numbered as SDL's (0 left x ... 5 right
// trigger); a trigger has only its positive direction.
struct Input {
    Device device = Device::none;
    std::uint16_t code = 0;
    bool operator==(const Input&) const = default;
    explicit operator bool() const { return device != Device::none; }
};

namespace key {
inline constexpr std::uint16_t a = 4, b = 5, c = 6, d = 7, e = 8, f = 9, g = 10, h = 11, i = 12, j = 13,
                               k = 14, l = 15, m = 16, n = 17, o = 18, p = 19, q = 20, r = 21, s = 22, t = 23,
                               u = 24, v = 25, w = 26, x = 27, y = 28, z = 29;
inline constexpr std::uint16_t enter = 40, escape = 41, backspace = 42, tab = 43, space = 44;
inline constexpr std::uint16_t page_up = 75, page_down = 78;
inline constexpr std::uint16_t right = 79, left = 80, down = 81, up = 82;
inline constexpr std::uint16_t f1 = 58, keypad_enter = 88;
inline constexpr std::uint16_t left_ctrl = 224, left_shift = 225, left_alt = 226;
inline constexpr std::uint16_t count = 232;  // codes are below this
}  // namespace key

namespace mouse {
inline constexpr std::uint16_t left = 1, middle = 2, right = 3, back = 4, forward = 5, wheel_up = 6,
                               wheel_down = 7;
}

namespace pad {
inline constexpr std::uint16_t a = 0, b = 1, x = 2, y = 3, back = 4, guide = 5, start = 6, left_stick = 7,
                               right_stick = 8, left_shoulder = 9, right_shoulder = 10, dpad_up = 11,
                               dpad_down = 12, dpad_left = 13, dpad_right = 14, button_count = 15;
inline constexpr std::uint16_t left_x = 0, left_y = 1, right_x = 2, right_y = 3, left_trigger = 4,
                               right_trigger = 5, axis_count = 6;
// A stick direction or trigger as a bindable input; `positive` is right for x, down for y (SDL's sense).
inline constexpr Input axis(std::uint16_t a, bool positive) {
    return {Device::pad_axis, static_cast<std::uint16_t>(a * 2 + (positive ? 1 : 0))};
}
}  // namespace pad

inline constexpr Input key_input(std::uint16_t code) {
    return {Device::key, code};
}
inline constexpr Input mouse_input(std::uint16_t code) {
    return {Device::mouse, code};
}
inline constexpr Input pad_button_input(std::uint16_t code) {
    return {Device::pad_button, code};
}

// "key:W", "mouse:left", "pad:a", "pad:lefty-", "pad:righttrigger"; "" for none or a code without a name.
std::string input_name(Input in);
// Accepts the names above, letters in any case; nullopt for anything else.
std::optional<Input> input_from_name(std::string_view name);
// Short text for the settings screen: "W", "Left mouse", "Pad A", "Left stick up".
std::string input_label(Input in);
// The same text without a copy (for a screen drawn every frame): a view of static text, null-terminated.
std::string_view input_text(Input in);

inline constexpr int kMaxInputsPerAction = 4;

// What each action is bound to; unused slots hold no input. Fixed size, so the frame loop never allocates
// to look a binding up.
struct Keymap {
    std::array<std::array<Input, kMaxInputsPerAction>, kActionCount> inputs{};

    static Keymap defaults();
    const std::array<Input, kMaxInputsPerAction>& of(Action a) const { return inputs[static_cast<int>(a)]; }
    bool bound(Action a, Input in) const;
    // Puts `in` in the action's slot (0 .. kMaxInputsPerAction-1), or clears the slot for no input; an input
    // already in another slot of the same action moves rather than appearing twice.
    void bind(Action a, int slot, Input in);
    bool operator==(const Keymap&) const = default;
};

struct Conflict {
    Input input;
    Action first;  // the earlier action in declaration order
    Action second;
};
// Every input bound to two actions of the same context.
std::vector<Conflict> conflicts(const Keymap& km);
// The same into `out` without allocating: writes the first `capacity` and returns how many there are.
std::size_t find_conflicts(const Keymap& km, Conflict* out, std::size_t capacity);
// The actions `in` would clash with if bound to `a`.
std::vector<Action> conflicts_with(const Keymap& km, Action a, Input in);

// What a player presses for `a`, for a hint on screen: its first key or mouse button and its first
// controller button, "F1 / Pad Back", or one of them, or "" when neither is bound. Written into `out`
// (null-terminated, cut to fit) without allocating.
void shortcut_text(const Keymap& km, Action a, char* out, std::size_t size);

}  // namespace commando::desktop
