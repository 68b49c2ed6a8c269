#include "desktop/menu_focus.h"

#include <gtest/gtest.h>

namespace commando::desktop {
namespace {

view::Widget& button(view::SceneView& v, const char* name, float x, float y, std::uint32_t slot) {
    view::Widget& w = v.widgets.push();
    w.kind = view::WidgetKind::Button;
    w.name = name;
    w.handle = {slot, 1};
    w.active = w.interactable = true;
    w.has_rect = true;
    w.rect = {x, y, 200, 60};
    return w;
}

StepControls press(Action a) {
    StepControls c;
    c.pressed[static_cast<int>(a)] = true;
    return c;
}

// A menu laid out as  play        store
//                     settings
//                     quit
view::SceneView menu() {
    view::SceneView v;
    v.scene_index = 0;
    button(v, "btnPlay", 100, 100, 1);
    button(v, "btnStore", 400, 110, 2);
    button(v, "btnSettings", 100, 200, 3);
    button(v, "btnQuit", 100, 300, 4);
    return v;
}

TEST(MenuFocus, ArrowsMoveByPositionWrapVerticallyAndConfirmPresses) {
    view::SceneView v = menu();
    MenuFocus f;
    // The first key shows the mark on the first button and presses nothing.
    view::PlayerInput in = f.step(v, press(Action::menu_confirm));
    EXPECT_FALSE(in.has_press());
    ASSERT_NE(f.marked(v), nullptr);
    EXPECT_EQ(f.marked(v)->name, "btnPlay");
    const auto go = [&](Action a) {
        f.step(v, press(a));
        return f.marked(v)->name;
    };
    EXPECT_EQ(go(Action::menu_right), "btnStore");
    EXPECT_EQ(go(Action::menu_right), "btnStore");  // nothing further right: stays
    EXPECT_EQ(go(Action::menu_left), "btnPlay");
    EXPECT_EQ(go(Action::menu_down), "btnSettings");  // straight below beats the nearer one aside
    EXPECT_EQ(go(Action::menu_down), "btnQuit");
    EXPECT_EQ(go(Action::menu_down), "btnPlay");  // wraps to the top, so Tab cycles
    EXPECT_EQ(go(Action::menu_up), "btnQuit");
    in = f.step(v, press(Action::menu_confirm));
    EXPECT_EQ(in.press, (view::ObjHandle{4, 1}));
    in = f.step(v, press(Action::menu_cancel));
    EXPECT_TRUE(in.held(view::buttons::Back));
    EXPECT_FALSE(in.has_press());
    // The mouse hides the mark; the next key only brings it back.
    f.pointer_moved();
    EXPECT_EQ(f.marked(v), nullptr);
    in = f.step(v, press(Action::menu_confirm));
    EXPECT_FALSE(in.has_press());
    EXPECT_EQ(f.marked(v)->name, "btnQuit");
}

TEST(MenuFocus, APanelOpeningTakesTheFocusAndLockedOrHiddenButtonsAreSkipped) {
    view::SceneView v = menu();
    MenuFocus f;
    f.step(v, press(Action::menu_down));
    f.step(v, press(Action::menu_down));
    EXPECT_EQ(f.marked(v)->name, "btnSettings");
    // The menu gives way to a panel whose second button is locked.
    for (view::Widget& w : v.widgets)
        w.active = w.interactable = false;
    button(v, "btnLevel1", 100, 100, 10);
    button(v, "btnLevel2", 100, 200, 11).interactable = false;
    button(v, "btnLevel3", 100, 300, 12);
    f.step(v, StepControls{});
    EXPECT_EQ(f.marked(v)->name, "btnLevel1");
    f.step(v, press(Action::menu_down));
    EXPECT_EQ(f.marked(v)->name, "btnLevel3");
    EXPECT_EQ(f.step(v, press(Action::menu_confirm)).press, (view::ObjHandle{12, 1}));
}

TEST(MenuFocus, PlayOrMenuSideAndAds) {
    view::SceneView v;
    v.scene_index = 3;
    // Play controls never take the focus; the focus knows them by their roles, whatever their names.
    button(v, "Shoot", 1000, 500, 20).role = view::WidgetRole::Fire;
    button(v, "Hold", 1200, 20, 21).role = view::WidgetRole::Pause;
    StepControls c = press(Action::use);
    c.move_forward = 1;
    c.yaw = 2.5f;
    c.fire = true;
    c.pressed[static_cast<int>(Action::menu_confirm)] = true;
    MenuFocus f;
    EXPECT_FALSE(menu_live(v));
    view::PlayerInput in = player_input(v, c, f);
    EXPECT_EQ(in.move_z, 1.0f);
    EXPECT_EQ(in.yaw_delta, 2.5f);
    EXPECT_TRUE(in.held(view::buttons::Fire));
    EXPECT_TRUE(in.held(view::buttons::Use));
    EXPECT_FALSE(in.has_press());
    // The pause key presses the mission's pause button (a mission takes no back key), while it shows.
    in = player_input(v, press(Action::pause), f);
    EXPECT_TRUE(in.held(view::buttons::Back));
    EXPECT_EQ(in.press, (view::ObjHandle{21, 1}));
    v.widgets[1].active = false;
    EXPECT_FALSE(player_input(v, press(Action::pause), f).has_press());
    v.widgets[1].active = true;
    // The pause panel is up: the same keys drive it.
    button(v, "Back to it", 500, 300, 22).role = view::WidgetRole::Resume;
    EXPECT_TRUE(menu_live(v));
    in = player_input(v, c, f);
    EXPECT_EQ(in.move_z, 0.0f);
    EXPECT_FALSE(in.held(view::buttons::Fire));
    in = player_input(v, press(Action::menu_confirm), f);
    EXPECT_EQ(in.press, (view::ObjHandle{22, 1}));
    // There the pause key and the back key resume too.
    for (Action a : {Action::pause, Action::menu_cancel})
        EXPECT_EQ(player_input(v, press(a), f).press, (view::ObjHandle{22, 1})) << action_name(a);
    // An interstitial is closed, a rewarded video skipped, and nothing under them is pressed.
    v.ads.interstitial = true;
    in = f.step(v, press(Action::menu_confirm));
    EXPECT_TRUE(in.held(view::buttons::CloseAd));
    EXPECT_FALSE(in.has_press());
    v.ads.interstitial = false;
    v.ads.rewarded = true;
    EXPECT_TRUE(f.step(v, press(Action::menu_cancel)).held(view::buttons::SkipAd));
    EXPECT_FALSE(f.step(v, press(Action::menu_confirm)).has_press());
}

}  // namespace
}  // namespace commando::desktop
