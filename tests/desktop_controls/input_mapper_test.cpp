#include "desktop/input_mapper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace commando::desktop {
namespace {

constexpr float kStep = 1 / 60.0f;

TEST(InputMapper, KeysMoveAndDiagonalsAreNoFaster) {
    Settings s;
    InputMapper m(s);
    m.handle(button_event(key_input(key::w), true));
    StepControls c = m.step(kStep);
    EXPECT_EQ(c.move_forward, 1.0f);
    EXPECT_EQ(c.move_right, 0.0f);
    m.handle(button_event(key_input(key::d), true));
    c = m.step(kStep);
    EXPECT_NEAR(std::hypot(c.move_right, c.move_forward), 1.0f, 1e-6);
    EXPECT_GT(c.move_right, 0.7f);
    m.handle(button_event(key_input(key::w), false));
    m.handle(button_event(key_input(key::a), true));
    c = m.step(kStep);
    EXPECT_EQ(c.move_right, 0.0f);  // left and right cancel
    m.release_all();
    c = m.step(kStep);
    EXPECT_EQ(c.move_right, 0.0f);
    EXPECT_EQ(c.move_forward, 0.0f);
}

TEST(InputMapper, PressesAreCountedOnceEvenWhenShorterThanAStep) {
    Settings s;
    InputMapper m(s);
    // A tap of fire and of use between two steps.
    m.handle(button_event(mouse_input(mouse::left), true));
    m.handle(button_event(mouse_input(mouse::left), false));
    m.handle(button_event(key_input(key::e), true));
    m.handle(button_event(key_input(key::e), false));
    StepControls c = m.step(kStep);
    EXPECT_TRUE(c.fire);
    EXPECT_TRUE(c.was_pressed(Action::use));
    c = m.step(kStep);
    EXPECT_FALSE(c.fire);
    EXPECT_FALSE(c.was_pressed(Action::use));
    // A held key's auto-repeat is no new press; a wheel notch is one press.
    m.handle(button_event(key_input(key::r), true));
    EXPECT_TRUE(m.step(kStep).was_pressed(Action::reload));
    m.handle(button_event(key_input(key::r), true));
    EXPECT_FALSE(m.step(kStep).was_pressed(Action::reload));
    m.handle(button_event(mouse_input(mouse::wheel_down), true));
    c = m.step(kStep);
    EXPECT_TRUE(c.was_pressed(Action::next_weapon));
    EXPECT_FALSE(m.held(Action::next_weapon));
    // Both sides see their presses: Up moves in play and moves the focus in a menu.
    m.handle(button_event(key_input(key::up), true));
    c = m.step(kStep);
    EXPECT_TRUE(c.was_pressed(Action::move_forward));
    EXPECT_TRUE(c.was_pressed(Action::menu_up));
}

TEST(InputMapper, HoldOrToggleForFireAndSprint) {
    Settings s;
    s.fire_mode = PressMode::toggle;
    InputMapper m(s);
    const auto tap = [&](Input in) {
        m.handle(button_event(in, true));
        m.handle(button_event(in, false));
    };
    tap(mouse_input(mouse::left));
    tap(key_input(key::left_shift));
    StepControls c = m.step(kStep);
    EXPECT_TRUE(c.fire);
    EXPECT_TRUE(c.sprint);  // hold: for the step of the tap only
    c = m.step(kStep);
    EXPECT_TRUE(c.fire);
    EXPECT_FALSE(c.sprint);
    tap(mouse_input(mouse::left));
    EXPECT_FALSE(m.step(kStep).fire);
    s.sprint_mode = PressMode::toggle;
    tap(key_input(key::left_shift));
    m.step(kStep);
    EXPECT_TRUE(m.step(kStep).sprint);
    m.release_all();
    EXPECT_FALSE(m.step(kStep).sprint);
}

TEST(InputMapper, MouseLookWithSensitivityAndInvert) {
    Settings s;
    s.mouse_sensitivity = 2;
    InputMapper m(s);
    m.handle(motion_event(10, -5));
    m.handle(motion_event(5, 0));
    StepControls c = m.step(kStep);
    EXPECT_FLOAT_EQ(c.yaw, 15 * 2 * kMouseDegreesPerPixel);
    EXPECT_FLOAT_EQ(c.pitch, 5 * 2 * kMouseDegreesPerPixel);  // mouse up looks up
    EXPECT_EQ(m.step(kStep).yaw, 0.0f);                       // motion is used once
    s.invert_look = true;
    m.handle(motion_event(0, -5));
    EXPECT_FLOAT_EQ(m.step(kStep).pitch, -5 * 2 * kMouseDegreesPerPixel);
}

TEST(InputMapper, SticksWithDeadZoneCurveAndSensitivity) {
    Settings s;
    s.dead_zone = 0.2f;
    s.response_curve = ResponseCurve::linear;
    InputMapper m(s);
    // Inside the dead zone nothing moves, even diagonally.
    m.handle(axis_event(pad::left_x, 0.13f));
    m.handle(axis_event(pad::left_y, -0.13f));
    StepControls c = m.step(kStep);
    EXPECT_EQ(c.move_right, 0.0f);
    EXPECT_EQ(c.move_forward, 0.0f);
    // Full up is full speed forward; halfway past the dead zone is half speed, or a quarter when squared.
    m.handle(axis_event(pad::left_x, 0));
    m.handle(axis_event(pad::left_y, -1));
    EXPECT_FLOAT_EQ(m.step(kStep).move_forward, 1);
    m.handle(axis_event(pad::left_y, -0.6f));
    EXPECT_NEAR(m.step(kStep).move_forward, 0.5f, 1e-6);
    s.response_curve = ResponseCurve::quadratic;
    EXPECT_NEAR(m.step(kStep).move_forward, 0.25f, 1e-6);
    // The right stick turns at the look rate times the sensitivity; invert flips its pitch.
    s.look_sensitivity = 0.5f;
    m.handle(axis_event(pad::right_x, 1));
    m.handle(axis_event(pad::right_y, 0));
    c = m.step(0.5f);
    EXPECT_FLOAT_EQ(c.yaw, kStickDegreesPerSecond * 0.5f * 0.5f);
    m.handle(axis_event(pad::right_x, 0));
    m.handle(axis_event(pad::right_y, -1));
    EXPECT_GT(m.step(kStep).pitch, 0);
    s.invert_look = true;
    EXPECT_LT(m.step(kStep).pitch, 0);
    // Garbage from a driver reads as centred.
    m.handle(axis_event(pad::left_y, NAN));
    EXPECT_EQ(m.step(kStep).move_forward, 0.0f);
}

TEST(InputMapper, PadButtonsTriggerAndStickPressesAndUnplugging) {
    Settings s;
    InputMapper m(s);
    m.handle(axis_event(pad::right_trigger, 0.3f));
    EXPECT_FALSE(m.step(kStep).fire);
    m.handle(axis_event(pad::right_trigger, 1));
    EXPECT_TRUE(m.step(kStep).fire);
    EXPECT_TRUE(m.step(kStep).fire);
    // Pushing the stick down is one menu press until it comes back.
    m.handle(axis_event(pad::left_y, 0.9f));
    EXPECT_TRUE(m.step(kStep).was_pressed(Action::menu_down));
    m.handle(axis_event(pad::left_y, 1.0f));
    EXPECT_FALSE(m.step(kStep).was_pressed(Action::menu_down));
    m.handle(axis_event(pad::left_y, 0));
    m.handle(axis_event(pad::left_y, 1));
    EXPECT_TRUE(m.step(kStep).was_pressed(Action::menu_down));
    m.handle(button_event(pad_button_input(pad::a), true));
    m.handle(button_event(pad_button_input(pad::start), true));
    StepControls c = m.step(kStep);
    EXPECT_TRUE(c.was_pressed(Action::use));
    EXPECT_TRUE(c.was_pressed(Action::menu_confirm));
    EXPECT_TRUE(c.was_pressed(Action::pause));
    // Unplugged: nothing stays held.
    m.handle(InputEvent{InputEvent::Kind::pad_removed});
    c = m.step(kStep);
    EXPECT_FALSE(c.fire);
    EXPECT_EQ(c.move_forward, 0.0f);
    EXPECT_FALSE(m.held(Action::use));
}

}  // namespace
}  // namespace commando::desktop
