// The sights: the view narrows smoothly while aim is held in play, to the scope's narrow field on the
// sniper gun, widens when let go or when play stops, and the look slows with the zoom as set.
#include "desktop/aim.h"

#include <gtest/gtest.h>

#include <cmath>

#include "desktop/keymap.h"

namespace commando::desktop {
namespace {

constexpr float kStep = 1.0f / 60.0f;

TEST(Aim, NarrowsSmoothlyToTheSightsAndBack) {
    struct Case {
        bool sniper;
        float fully;  // the field of view once fully aimed, from 70
    };
    for (const Case c : {Case{true, kScopeFieldOfView}, Case{false, 70.0f * kSightsZoom}}) {
        Aim aim;
        float last = aim.field_of_view(70);
        EXPECT_EQ(last, 70.0f);
        int steps = 0;
        while (aim.amount() < 1.0f && steps < 100) {
            aim.step(true, c.sniper, true, kStep);
            const float now = aim.field_of_view(70);
            EXPECT_LT(now, last) << "step " << steps;
            // No jump: each step narrows by well under the whole way.
            EXPECT_LT(last - now, (70.0f - c.fully) * 0.4f) << "step " << steps;
            last = now;
            ++steps;
        }
        EXPECT_NEAR(aim.field_of_view(70), c.fully, 1e-3f);
        EXPECT_EQ(steps, static_cast<int>(std::ceil(kAimSeconds / kStep - 1e-4f)));
        EXPECT_EQ(aim.scoped(), c.sniper);
        for (int i = 0; i < 100 && aim.amount() > 0; ++i)
            aim.step(false, c.sniper, true, kStep);
        EXPECT_EQ(aim.field_of_view(70), 70.0f);
        EXPECT_FALSE(aim.scoped());
    }
}

TEST(Aim, OutOfPlayOrAnotherGunTheSightsDrop) {
    Aim aim;
    for (int i = 0; i < 20; ++i)
        aim.step(true, true, true, kStep);
    ASSERT_TRUE(aim.scoped());
    // A panel comes up (or the player dies): at once the plain view, and held aim does nothing there.
    aim.step(true, true, false, kStep);
    EXPECT_EQ(aim.amount(), 0.0f);
    for (int i = 0; i < 20; ++i)
        aim.step(true, true, true, kStep);
    // Another gun in hand starts its own sights from the plain view.
    aim.step(true, false, true, kStep);
    EXPECT_LT(aim.amount(), 0.2f);
    EXPECT_FALSE(aim.scoped());
}

TEST(Aim, TheLookSlowsAsTheViewNarrowsBySetting) {
    Aim aim;
    EXPECT_EQ(aim.look_scale(70, 1), 1.0f);
    for (int i = 0; i < 20; ++i)
        aim.step(true, true, true, kStep);
    const float ratio = std::tan(kScopeFieldOfView / 2 * 0.0174533f) / std::tan(35 * 0.0174533f);
    EXPECT_NEAR(aim.look_scale(70, 1), ratio, 1e-4f);
    EXPECT_EQ(aim.look_scale(70, 0), 1.0f);
    const float half = aim.look_scale(70, 0.5f);
    EXPECT_GT(half, ratio);
    EXPECT_LT(half, 1.0f);
}

TEST(Aim, IsBoundByDefaultToTheRightButtonAndTheLeftTrigger) {
    const Keymap km = Keymap::defaults();
    EXPECT_TRUE(km.bound(Action::aim, mouse_input(mouse::right)));
    EXPECT_TRUE(km.bound(Action::aim, pad::axis(pad::left_trigger, true)));
    EXPECT_EQ(action_from_name("aim"), Action::aim);
    EXPECT_TRUE(conflicts(km).empty());
}

}  // namespace
}  // namespace commando::desktop
