/*
 * Checks the table that says which key, mouse button or pad control triggers which action, from
 * its text names up to its effect on a step. Inputs and actions are turned into names and back,
 * the defaults are searched for clashes, and a changed table is run through InputMapper as button
 * events followed by a step. The mapper is built on a Settings object that the test goes on
 * editing, so a new binding has to count without building the mapper again. The last test turns
 * bindings into the short hint text for an action.
 */
#include "desktop/keymap.h"

#include <gtest/gtest.h>

#include "desktop/input_mapper.h"

namespace commando::desktop {
namespace {

TEST(Keymap, EveryNamedInputReadsBackAndOtherNamesAreRefused) {
    int named = 0;
    for (Device d : {Device::key, Device::mouse, Device::pad_button, Device::pad_axis})
        for (std::uint16_t code = 0; code < 300; ++code) {
            const Input in{d, code};
            const std::string name = input_name(in);
            if (name.empty()) continue;
            ++named;
            EXPECT_EQ(input_from_name(name), in) << name;
            EXPECT_NE(input_label(in), "(none)") << name;
        }
    // Without this floor the loop would also pass if every name came back empty.
    EXPECT_GT(named, 100);
    EXPECT_EQ(input_from_name("key:w"), key_input(key::w));
    // Case does not matter in a name. A trigger needs no sign, while a bare stick axis such as
    // "pad:leftx" is refused below.
    EXPECT_EQ(input_from_name("key:leftshift"), key_input(key::left_shift));
    EXPECT_EQ(input_from_name("pad:RightTrigger"), pad::axis(pad::right_trigger, true));
    for (const char* bad : {"", "W", "key:", "key:Nope", "key:WW", "mouse:left2", "pad:leftx",
                            "pad:righttrigger-", "joystick:a", ":a", "key:\xc3\xa9"})
        EXPECT_FALSE(input_from_name(bad)) << bad;
    for (int a = 0; a < kActionCount; ++a)
        EXPECT_EQ(action_from_name(action_name(static_cast<Action>(a))), static_cast<Action>(a));
    EXPECT_FALSE(action_from_name("jump"));
}

TEST(Keymap, DefaultsBindEveryActionWithoutConflictsAndPlayWithAKeyboardOrAPadAlone) {
    const Keymap km = Keymap::defaults();
    EXPECT_TRUE(conflicts(km).empty());
    for (int a = 0; a < kActionCount; ++a) {
        bool key = false, pad = false;
        for (Input in : km.inputs[a]) {
            key = key || in.device == Device::key;
            pad = pad || in.device == Device::pad_button || in.device == Device::pad_axis;
        }
        // Mouse inputs count for neither side, so an action bound only to the mouse and the pad
        // fails here.
        EXPECT_TRUE(key && pad) << action_name(static_cast<Action>(a));
    }
}

TEST(Keymap, AKeyBoundTwiceInOneContextIsAConflict) {
    Keymap km = Keymap::defaults();
    // Escape pauses a mission and cancels a menu: two contexts, no conflict.
    EXPECT_TRUE(km.bound(Action::pause, key_input(key::escape)));
    EXPECT_TRUE(km.bound(Action::menu_cancel, key_input(key::escape)));
    // Asked before binding: fire does not hold W yet, and the answer names the action that already
    // does.
    EXPECT_EQ(conflicts_with(km, Action::fire, key_input(key::w)), std::vector<Action>{Action::move_forward});
    km.bind(Action::fire, 1, key_input(key::w));
    const auto found = conflicts(km);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].input, key_input(key::w));
    EXPECT_EQ(found[0].first, Action::move_forward);
    EXPECT_EQ(found[0].second, Action::fire);
    // A fixed list gets the first and the full count: W on three actions is three pairs.
    km.bind(Action::use, 2, key_input(key::w));
    Conflict room[1];
    // Three actions sharing W give 3 * 2 / 2 = 3 pairs. The return value counts them all, though
    // only one fits in the array.
    EXPECT_EQ(find_conflicts(km, room, 1), 3u);
    EXPECT_EQ(room[0].first, Action::move_forward);
    EXPECT_EQ(room[0].second, Action::fire);
    EXPECT_EQ(find_conflicts(km, nullptr, 0), 3u);
    // An empty Input clears the slot, which takes W off the third action again.
    km.bind(Action::use, 2, Input{});
    // Binding an input again within one action moves it instead of listing it twice.
    km.bind(Action::fire, 3, key_input(key::w));
    EXPECT_EQ(km.of(Action::fire)[1], Input{});
    EXPECT_EQ(km.of(Action::fire)[3], key_input(key::w));
    km = Keymap::defaults();
    EXPECT_TRUE(conflicts(km).empty());
}

TEST(Keymap, ARemappedKeyDrivesItsActionAndTheOldOneNoLonger) {
    Settings s;
    s.bindings.bind(Action::fire, 0, key_input(key::f));  // was the left mouse button
    s.bindings.bind(Action::use, 0, mouse_input(mouse::right));
    InputMapper m(s);
    m.handle(button_event(mouse_input(mouse::left), true));
    StepControls c = m.step(1 / 60.0f);
    EXPECT_FALSE(c.fire);
    // The left button is let go first, so the fire seen in the next step can only come from F.
    m.handle(button_event(mouse_input(mouse::left), false));
    m.handle(button_event(key_input(key::f), true));
    m.handle(button_event(mouse_input(mouse::right), true));
    c = m.step(1 / 60.0f);
    EXPECT_TRUE(c.fire);
    EXPECT_TRUE(c.was_pressed(Action::use));
    EXPECT_FALSE(c.was_pressed(Action::reload));
    // The change applies to the live mapper at once.
    s.bindings = Keymap::defaults();
    // F was never released. Fire still stops, because the held key is no longer bound to it.
    EXPECT_FALSE(m.step(1 / 60.0f).fire);
}

TEST(Keymap, AShortcutHintNamesTheFirstKeyAndPadButtonBoundNow) {
    struct Case {
        std::array<Input, kMaxInputsPerAction> inputs;
        const char* text;
    };
    const Case cases[] = {
        {Keymap::defaults().of(Action::settings), "F1 / Pad Back"},
        {{pad_button_input(pad::y), key_input(key::o), key_input(key::p)}, "O / Pad Y"},
        {{mouse_input(mouse::middle)}, "Middle mouse"},
        // A stick direction is no button to press for a hint.
        {{pad::axis(pad::left_x, true), pad_button_input(pad::start)}, "Pad Start"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        Keymap km = Keymap::defaults();
        // The whole slot array is replaced, so no default binding is left to leak into the hint.
        km.inputs[static_cast<int>(Action::settings)] = c.inputs;
        char out[64];
        shortcut_text(km, Action::settings, out, sizeof out);
        EXPECT_STREQ(out, c.text);
    }
    // Cut to fit, still terminated.
    char small[4];
    // Four bytes hold three characters and the terminator, so "F1 / Pad Back" is cut after the
    // space.
    shortcut_text(Keymap::defaults(), Action::settings, small, sizeof small);
    EXPECT_STREQ(small, "F1 ");
}

}  // namespace
}  // namespace commando::desktop
