/*
 * Gives inputs and actions their stable text names and screen labels, builds the default bindings,
 * and answers questions about a set of bindings. Constant tables hold the text, and small lookup
 * helpers search them by code or by name, so text and input convert both ways through the same
 * rows; letters and digits are computed instead. A binding is an input in one of an action's fixed
 * slots, where an empty input marks a free slot. Conflict checks compare actions within one
 * context only, so a game action and a menu action may share an input. Apart from the constant
 * tables, nothing is kept between calls.
 */
#include "desktop/keymap.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace commando::desktop {

namespace {

// The name is what action_from_name matches, so changing one stops text that uses the old name
// from being found; the label is only for showing and can be reworded freely.
struct ActionInfo {
    std::string_view name;
    std::string_view label;
    ActionContext context;
};

// Indexed directly by the Action value, so the rows must stand in the enum's order. A row out of
// place gives an action another's name and context without any compile error, and a missing row at
// the end leaves empty text, since the array's size comes from kActionCount and not from the rows.
constexpr std::array<ActionInfo, kActionCount> kActions{{
    {"move_forward", "Move forward", ActionContext::game},
    {"move_back", "Move back", ActionContext::game},
    {"move_left", "Move left", ActionContext::game},
    {"move_right", "Move right", ActionContext::game},
    {"look_left", "Turn left", ActionContext::game},
    {"look_right", "Turn right", ActionContext::game},
    {"look_up", "Look up", ActionContext::game},
    {"look_down", "Look down", ActionContext::game},
    {"sprint", "Sprint", ActionContext::game},
    {"fire", "Fire", ActionContext::game},
    {"aim", "Aim", ActionContext::game},
    {"use", "Use", ActionContext::game},
    {"reload", "Reload", ActionContext::game},
    {"next_weapon", "Next weapon", ActionContext::game},
    {"pause", "Pause / back", ActionContext::game},
    {"menu_up", "Menu up", ActionContext::menu},
    {"menu_down", "Menu down / next", ActionContext::menu},
    {"menu_left", "Menu left", ActionContext::menu},
    {"menu_right", "Menu right", ActionContext::menu},
    {"menu_confirm", "Menu confirm", ActionContext::menu},
    {"menu_cancel", "Menu cancel", ActionContext::menu},
    {"settings", "Settings screen", ActionContext::menu},
}};

// One row of an input table: the code within its device, the name used in text after the device
// prefix, and the label for the screen. The views point at literals, so they stay valid for the
// whole run and can be handed out without copying.
struct Named {
    std::uint16_t code;
    std::string_view name;
    std::string_view label;
};

// Keys other than letters and digits, by HID usage id.
constexpr Named kKeys[] = {
    {40, "Enter", "Enter"},
    {41, "Escape", "Escape"},
    {42, "Backspace", "Backspace"},
    {43, "Tab", "Tab"},
    {44, "Space", "Space"},
    {45, "Minus", "-"},
    {46, "Equals", "="},
    {47, "LeftBracket", "["},
    {48, "RightBracket", "]"},
    {49, "Backslash", "\\"},
    {51, "Semicolon", ";"},
    {52, "Apostrophe", "'"},
    {53, "Grave", "`"},
    {54, "Comma", ","},
    {55, "Period", "."},
    {56, "Slash", "/"},
    {57, "CapsLock", "Caps Lock"},
    {58, "F1", "F1"},
    {59, "F2", "F2"},
    {60, "F3", "F3"},
    {61, "F4", "F4"},
    {62, "F5", "F5"},
    {63, "F6", "F6"},
    {64, "F7", "F7"},
    {65, "F8", "F8"},
    {66, "F9", "F9"},
    {67, "F10", "F10"},
    {68, "F11", "F11"},
    {69, "F12", "F12"},
    {73, "Insert", "Insert"},
    {74, "Home", "Home"},
    {75, "PageUp", "Page Up"},
    {76, "Delete", "Delete"},
    {77, "End", "End"},
    {78, "PageDown", "Page Down"},
    {79, "Right", "Right arrow"},
    {80, "Left", "Left arrow"},
    {81, "Down", "Down arrow"},
    {82, "Up", "Up arrow"},
    {84, "KeypadDivide", "Keypad /"},
    {85, "KeypadMultiply", "Keypad *"},
    {86, "KeypadMinus", "Keypad -"},
    {87, "KeypadPlus", "Keypad +"},
    {88, "KeypadEnter", "Keypad Enter"},
    {89, "Keypad1", "Keypad 1"},
    {90, "Keypad2", "Keypad 2"},
    {91, "Keypad3", "Keypad 3"},
    {92, "Keypad4", "Keypad 4"},
    {93, "Keypad5", "Keypad 5"},
    {94, "Keypad6", "Keypad 6"},
    {95, "Keypad7", "Keypad 7"},
    {96, "Keypad8", "Keypad 8"},
    {97, "Keypad9", "Keypad 9"},
    {98, "Keypad0", "Keypad 0"},
    {99, "KeypadPeriod", "Keypad ."},
    {224, "LeftCtrl", "Left Ctrl"},
    {225, "LeftShift", "Left Shift"},
    {226, "LeftAlt", "Left Alt"},
    {227, "LeftGui", "Left Super"},
    {228, "RightCtrl", "Right Ctrl"},
    {229, "RightShift", "Right Shift"},
    {230, "RightAlt", "Right Alt"},
    {231, "RightGui", "Right Super"},
};

// Names need to be unique only within a device: "back" is here and among the pad buttons too, and
// the "mouse:" or "pad:" prefix tells them apart.
constexpr Named kMouse[] = {
    {mouse::left, "left", "Left mouse"},
    {mouse::middle, "middle", "Middle mouse"},
    {mouse::right, "right", "Right mouse"},
    {mouse::back, "back", "Mouse back"},
    {mouse::forward, "forward", "Mouse forward"},
    {mouse::wheel_up, "wheelup", "Wheel up"},
    {mouse::wheel_down, "wheeldown", "Wheel down"},
};

// SDL's game-controller button and axis names, so a name in the file reads as SDL's mapping strings do.
constexpr Named kPadButtons[] = {
    {pad::a, "a", "Pad A"},
    {pad::b, "b", "Pad B"},
    {pad::x, "x", "Pad X"},
    {pad::y, "y", "Pad Y"},
    {pad::back, "back", "Pad Back"},
    {pad::guide, "guide", "Pad Guide"},
    {pad::start, "start", "Pad Start"},
    {pad::left_stick, "leftstick", "Left stick press"},
    {pad::right_stick, "rightstick", "Right stick press"},
    {pad::left_shoulder, "leftshoulder", "Left shoulder"},
    {pad::right_shoulder, "rightshoulder", "Right shoulder"},
    {pad::dpad_up, "dpup", "D-pad up"},
    {pad::dpad_down, "dpdown", "D-pad down"},
    {pad::dpad_left, "dpleft", "D-pad left"},
    {pad::dpad_right, "dpright", "D-pad right"},
};

// A code here is twice the axis number, plus one for the positive direction: axis 1 gives 2 for
// "lefty-" and 3 for "lefty+". Triggers move only from 0 up, so just their odd codes are listed, 9
// for axis 4 and 11 for axis 5. These names share the "pad:" prefix with the buttons, so none may
// equal a button's name.
constexpr Named kPadAxes[] = {
    {0, "leftx-", "Left stick left"},   {1, "leftx+", "Left stick right"},
    {2, "lefty-", "Left stick up"},     {3, "lefty+", "Left stick down"},
    {4, "rightx-", "Right stick left"}, {5, "rightx+", "Right stick right"},
    {6, "righty-", "Right stick up"},   {7, "righty+", "Right stick down"},
    {9, "lefttrigger", "Left trigger"}, {11, "righttrigger", "Right trigger"},
};

// A linear search that returns a pointer into the constant table, never to be freed, or null when
// the code has no row.
template <std::size_t N>
const Named* by_code(const Named (&table)[N], std::uint16_t code) {
    for (const Named& n : table)
        if (n.code == code) return &n;
    return nullptr;
}

// The sizes are compared first because std::equal here takes no end for `b` and would read past a
// shorter one.
bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char matters: tolower is undefined for a negative char,
               // which a byte above 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Matches without regard to case, so "key:pageup" finds PageUp. Two names in one table that differ
// only in case would hide the later one.
template <std::size_t N>
const Named* by_name(const Named (&table)[N], std::string_view name) {
    for (const Named& n : table)
        if (same_text(n.name, name)) return &n;
    return nullptr;
}

// Letters 4..29 and digits 30..39 (1..9, then 0).
std::optional<char> key_char(std::uint16_t code) {
    // For example code 26 is 22 past key::a, which gives 'W'.
    if (code >= key::a && code <= key::z) return static_cast<char>('A' + (code - key::a));
    if (code >= 30 && code <= 38) return static_cast<char>('1' + (code - 30));
    // Zero has its own case because its key code follows 9, while its character comes before '1'.
    if (code == 39) return '0';
    return std::nullopt;
}

// Gives null for letters and digits as well as for an empty input, as kKeys has no rows for them;
// callers must try those keys before coming here.
const Named* find_named(Input in) {
    switch (in.device) {
        case Device::key:
            return by_code(kKeys, in.code);
        case Device::mouse:
            return by_code(kMouse, in.code);
        case Device::pad_button:
            return by_code(kPadButtons, in.code);
        case Device::pad_axis:
            return by_code(kPadAxes, in.code);
        case Device::none:
            break;
    }
    return nullptr;
}

}  // namespace

std::string_view action_name(Action a) {
    return kActions[static_cast<int>(a)].name;
}
std::string_view action_label(Action a) {
    return kActions[static_cast<int>(a)].label;
}
ActionContext action_context(Action a) {
    return kActions[static_cast<int>(a)].context;
}

// Unlike input names, action names must match exactly, case included.
std::optional<Action> action_from_name(std::string_view name) {
    for (int i = 0; i < kActionCount; ++i)
        if (kActions[i].name == name) return static_cast<Action>(i);
    return std::nullopt;
}

// The result reads back through input_from_name to the same input, as in "key:W", "mouse:wheelup"
// or "pad:leftx-". An empty input, or a code with no row, gives an empty string, which
// input_from_name turns down.
std::string input_name(Input in) {
    if (in.device == Device::key) {
        if (auto c = key_char(in.code)) return std::string("key:") + *c;
    }
    const Named* n = find_named(in);
    if (!n) return {};
    switch (in.device) {
        case Device::key:
            return "key:" + std::string(n->name);
        case Device::mouse:
            return "mouse:" + std::string(n->name);
        // Buttons and axes both land here under one prefix. An empty input cannot, since
        // find_named returned null for it above.
        default:
            return "pad:" + std::string(n->name);
    }
}

// Text without a colon, an unknown device or an unknown name gives nullopt. The device prefix must
// be lower case, while what follows it may be in either case.
std::optional<Input> input_from_name(std::string_view name) {
    const auto colon = name.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view device = name.substr(0, colon), rest = name.substr(colon + 1);
    if (device == "key") {
        // One character is taken as a letter or digit: "key:w" becomes 'W' and then key::a + 22.
        // Other single characters fall through to the table and fail there, because punctuation
        // goes by its word: "key:Minus" is accepted and "key:-" is not.
        if (rest.size() == 1) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
            if (c >= 'A' && c <= 'Z') return key_input(static_cast<std::uint16_t>(key::a + (c - 'A')));
            if (c >= '1' && c <= '9') return key_input(static_cast<std::uint16_t>(30 + (c - '1')));
            if (c == '0') return key_input(39);
        }
        if (const Named* n = by_name(kKeys, rest)) return key_input(n->code);
    } else if (device == "mouse") {
        if (const Named* n = by_name(kMouse, rest)) return mouse_input(n->code);
    } else if (device == "pad") {
        // Buttons are tried before axes; the input's device comes from the table that matched,
        // since the text does not say which it was.
        if (const Named* n = by_name(kPadButtons, rest)) return pad_button_input(n->code);
        if (const Named* n = by_name(kPadAxes, rest)) return Input{Device::pad_axis, n->code};
    }
    return std::nullopt;
}

// An owned copy of input_text, for callers that want a string.
std::string input_label(Input in) {
    return std::string(input_text(in));
}

// Allocates nothing: the view is into static text and outlives the keymap. An empty or unknown
// input reads "(none)", so the result is never empty, which shortcut_text relies on.
std::string_view input_text(Input in) {
    // Letters, then the digits in key order (1..9, 0); each a literal of its own, so null-terminated.
    static constexpr std::string_view kChars[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",
                                                  "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",
                                                  "Y", "Z", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    // One range check covers both groups because the digit codes start right after key::z: code 30
    // gives index 26, "1", and code 39 gives index 35, "0".
    if (in.device == Device::key && in.code >= key::a && in.code <= 39) return kChars[in.code - key::a];
    const Named* n = find_named(in);
    return n ? n->label : std::string_view("(none)");
}

// No two actions of one context share an input here, so the defaults start free of conflicts.
// Sharing across contexts is intended: Up moves forward in play and moves up in a menu, and Escape
// both pauses and cancels.
Keymap Keymap::defaults() {
    Keymap km;
    // Fills the slots from the first and leaves the rest empty. The slot number is not checked, so
    // a list must not be longer than kMaxInputsPerAction; the longest below have four inputs.
    // Order matters too, as shortcut_text shows the first fitting input.
    auto set = [&km](Action a, std::initializer_list<Input> ins) {
        int slot = 0;
        for (Input in : ins)
            km.inputs[static_cast<int>(a)][slot++] = in;
    };
    using pad::axis;
    // The arrows move and turn, so a keyboard alone plays a mission; the mouse and the right stick look.
    set(Action::move_forward, {key_input(key::w), key_input(key::up), axis(pad::left_y, false)});
    set(Action::move_back, {key_input(key::s), key_input(key::down), axis(pad::left_y, true)});
    set(Action::move_left, {key_input(key::a), axis(pad::left_x, false)});
    set(Action::move_right, {key_input(key::d), axis(pad::left_x, true)});
    set(Action::look_left, {key_input(key::left), axis(pad::right_x, false)});
    set(Action::look_right, {key_input(key::right), axis(pad::right_x, true)});
    set(Action::look_up, {key_input(key::page_up), axis(pad::right_y, false)});
    set(Action::look_down, {key_input(key::page_down), axis(pad::right_y, true)});
    set(Action::sprint, {key_input(key::left_shift), pad_button_input(pad::left_stick)});
    set(Action::fire, {mouse_input(mouse::left), key_input(key::left_ctrl), axis(pad::right_trigger, true)});
    set(Action::aim, {mouse_input(mouse::right), key_input(key::z), axis(pad::left_trigger, true)});
    set(Action::use, {key_input(key::e), pad_button_input(pad::a)});
    set(Action::reload, {key_input(key::r), pad_button_input(pad::x)});
    set(Action::next_weapon, {key_input(key::q), mouse_input(mouse::wheel_down), pad_button_input(pad::y)});
    set(Action::pause, {key_input(key::escape), pad_button_input(pad::start)});
    set(Action::menu_up, {key_input(key::up), pad_button_input(pad::dpad_up), axis(pad::left_y, false)});
    set(Action::menu_down, {key_input(key::down), key_input(key::tab), pad_button_input(pad::dpad_down),
                            axis(pad::left_y, true)});
    set(Action::menu_left,
        {key_input(key::left), pad_button_input(pad::dpad_left), axis(pad::left_x, false)});
    set(Action::menu_right,
        {key_input(key::right), pad_button_input(pad::dpad_right), axis(pad::left_x, true)});
    set(Action::menu_confirm, {key_input(key::enter), key_input(key::space), key_input(key::keypad_enter),
                               pad_button_input(pad::a)});
    set(Action::menu_cancel, {key_input(key::escape), key_input(key::backspace), pad_button_input(pad::b)});
    set(Action::settings, {key_input(key::f1), pad_button_input(pad::back)});
    return km;
}

bool Keymap::bound(Action a, Input in) const {
    // Without this an empty input would match any free slot and count as bound.
    if (!in) return false;
    const auto& slots = of(a);
    return std::find(slots.begin(), slots.end(), in) != slots.end();
}

// Keeps an input in at most one slot of an action. With slots W, Up and empty, binding Up to slot
// 0 leaves Up, empty, empty. An empty `in` clears the slot, and a slot out of range is ignored.
// Other actions are not touched, so a conflict can arise and is left for the conflict functions to
// report.
void Keymap::bind(Action a, int slot, Input in) {
    if (slot < 0 || slot >= kMaxInputsPerAction) return;
    auto& slots = inputs[static_cast<int>(a)];
    if (in)
        for (Input& other : slots)
            if (other == in) other = {};
    // Must come after the clearing loop, which would otherwise wipe the input just stored.
    slots[slot] = in;
}

// Returns how many conflicts there are, even when that is more than `capacity`; only the first
// `capacity` are written, so a caller must not read past the smaller of the two. `out` may be null
// when `capacity` is 0.
std::size_t find_conflicts(const Keymap& km, Conflict* out, std::size_t capacity) {
    std::size_t n = 0;
    for (int a = 0; a < kActionCount; ++a)
        for (Input in : km.inputs[a]) {
            if (!in) continue;
            // Starting after `a` reports each pair once, lower action first. One input shared by
            // three actions of a context gives three conflicts, one for each pair.
            for (int b = a + 1; b < kActionCount; ++b)
                if (action_context(static_cast<Action>(a)) == action_context(static_cast<Action>(b)) &&
                    km.bound(static_cast<Action>(b), in)) {
                    if (n < capacity) out[n] = {in, static_cast<Action>(a), static_cast<Action>(b)};
                    ++n;
                }
        }
    return n;
}

// Two passes over the same keymap: the first only counts, to size the vector, and the second fills
// it exactly.
std::vector<Conflict> conflicts(const Keymap& km) {
    std::vector<Conflict> out(find_conflicts(km, nullptr, 0));
    find_conflicts(km, out.data(), out.size());
    return out;
}

// `in` need not be bound to `a` yet, so this can be asked before calling bind. The others come
// back in Action order, and an empty input conflicts with nothing.
std::vector<Action> conflicts_with(const Keymap& km, Action a, Input in) {
    std::vector<Action> out;
    if (!in) return out;
    for (int b = 0; b < kActionCount; ++b) {
        const auto other = static_cast<Action>(b);
        if (other != a && action_context(other) == action_context(a) && km.bound(other, in))
            out.push_back(other);
    }
    return out;
}

// Shows at most one key or mouse input and one pad button, the first of each in slot order; sticks
// and triggers are left out. With the defaults, use gives "E / Pad A" and aim just "Right mouse".
// An action bound only to axes, or to nothing, gives an empty string.
void shortcut_text(const Keymap& km, Action a, char* out, std::size_t size) {
    if (size == 0) return;
    std::string_view keys, pads;
    for (const Input& in : km.of(a)) {
        if (keys.empty() && (in.device == Device::key || in.device == Device::mouse)) keys = input_text(in);
        if (pads.empty() && in.device == Device::pad_button) pads = input_text(in);
    }
    const char* between = !keys.empty() && !pads.empty() ? " / " : "";
    // The views are printed by length, and text too long for `size` is cut short but still ends in
    // a null.
    std::snprintf(out, size, "%.*s%s%.*s", static_cast<int>(keys.size()), keys.data(), between,
                  static_cast<int>(pads.size()), pads.data());
}

}  // namespace commando::desktop
