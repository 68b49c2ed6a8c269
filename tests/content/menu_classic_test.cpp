// The classic front end through a whole game: first screens, main panel, exit, mission list.
#include <gtest/gtest.h>

#include "content/menu_scene.h"
#include "frontend/MainmenuManager.h"
#include "menu_harness.h"
#include "state/game_state.h"
#include "state/missions.h"

using namespace commando;
using testing_menu::MenuRun;
using Ch = platform::Channel;

namespace {

// Each screen writes its own defaults when it opens, so the test walks through main panel, list
// and store and checks the keys along the way. Keys that belong to other parts of the game must
// still be absent at the end.
TEST(ClassicMenu, FreshInstallWritesOnlyTheScreensDefaults) {
    MenuRun run;
    run.open_menu();
    // Passes the two-second splash, as the play button cannot be pressed until the main panel is
    // up.
    run.seconds(2.2);
    ASSERT_TRUE(run.press("btnPlay"));
    run.frames(1);
    EXPECT_EQ(run.pref("Load_Things"), "0");
    EXPECT_EQ(run.pref("Unlocked_level"), "0");
    // A missing unlock key counts as 0, which opens mission 0 only.
    EXPECT_FALSE(run.shown("Lock0"));
    EXPECT_TRUE(run.shown("Lock1"));
    ASSERT_TRUE(run.press("btnLevel0"));
    run.frames(1);
    for (const char* k : {"Weapon", "Mp4", "Mp5", "Ak47", "Shootgun"})
        EXPECT_EQ(run.pref(k), "0") << k;
    EXPECT_EQ(run.pref("Cash"), "500");
    for (const char* k : {"Level", "Auto", "next", "home"})
        EXPECT_EQ(run.pref(k), "absent") << k;
    // With weapon 0 stored, the store opens on a free gun that is already equipped, which is why
    // there is nothing to buy.
    EXPECT_EQ(run.text("GunPrice"), "Free");
    EXPECT_EQ(run.text("TotalCoins"), "500");
    EXPECT_TRUE(run.shown("Equiped"));
    EXPECT_FALSE(run.shown("btnBuy"));
}

TEST(ClassicMenu, ColdStartShowsTheSplashForTwoSecondsThenTheMainPanel) {
    MenuRun run;
    run.engine().clock().set_time_scale(0);  // a mission may have left the clock frozen
    run.open_menu();
    EXPECT_EQ(run.engine().clock().time_scale(), 1.0f);
    EXPECT_EQ(run.count(Ch::Ad, "show bannerSmartCustom"), 1) << "the banner comes at once";
    EXPECT_TRUE(run.shown("splash"));
    EXPECT_FALSE(run.shown("Mian"));
    // Together the two waits reach 2.1 seconds and fall on either side of the two-second change:
    // 1.9 must still show the splash and 2.1 must not.
    run.seconds(1.9);
    EXPECT_TRUE(run.shown("splash"));
    run.seconds(0.2);
    EXPECT_FALSE(run.shown("splash"));
    EXPECT_TRUE(run.shown("Mian"));
    EXPECT_FALSE(run.shown("Exit"));
    EXPECT_FALSE(run.shown("levelsPanel"));
}

// One combination of the two keys that other scenes may leave behind for the menu, with the panel
// it must open and what must remain in the keys.
struct StartCase {
    const char* name;
    bool next = false, home = false;  // the keys set before the menu opens
    const char* first_panel;
    // Text and not numbers, so that a key never written ("absent") can be told from one reset to
    // 0.
    const char *next_after, *home_after;
};

class StartPaths : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartPaths, TheReturnKeysPickTheFirstScreen) {
    const StartCase& c = GetParam();
    MenuRun run;
    if (c.next) run.prefs().set("next", 1);
    if (c.home) run.prefs().set("home", 1);
    run.open_menu();
    // Exactly one of the five panels may be up, so this also fails if an old panel stays open
    // behind the right one.
    for (const char* panel : {"splash", "Mian", "levelsPanel", "Exit", "Store"})
        EXPECT_EQ(run.shown(panel), std::string(panel) == c.first_panel) << panel;
    EXPECT_EQ(run.pref("next"), c.next_after);
    EXPECT_EQ(run.pref("home"), c.home_after);
    EXPECT_EQ(run.count(Ch::Ad, "show bannerSmartCustom"), 1);
    // Waits beyond the splash time: a timer started by mistake on these paths would change panels
    // here and hide the right one.
    run.seconds(2.5);
    EXPECT_EQ(run.shown("splash"), false) << "no delayed splash change on these paths";
    EXPECT_EQ(run.shown(c.first_panel), true);
}

// `next` is looked at first. When both keys are set it opens the mission list and only `next` is
// cleared, leaving `home` at 1 for a later load. A key that was absent stays absent.
INSTANTIATE_TEST_SUITE_P(ClassicMenu, StartPaths,
                         ::testing::Values(StartCase{.name = "home",
                                                     .home = true,
                                                     .first_panel = "Mian",
                                                     .next_after = "absent",
                                                     .home_after = "0"},
                                           StartCase{.name = "next",
                                                     .next = true,
                                                     .first_panel = "levelsPanel",
                                                     .next_after = "0",
                                                     .home_after = "absent"},
                                           StartCase{.name = "next_and_home",
                                                     .next = true,
                                                     .home = true,
                                                     .first_panel = "levelsPanel",
                                                     .next_after = "0",
                                                     .home_after = "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClassicMenu, AHomeLeftBesideNextOpensTheMainPanelOnTheFollowingLoad) {
    MenuRun run;
    run.prefs().set("next", 1);
    run.prefs().set("home", 1);
    run.open_menu();
    // The settings outlive the reload: the first opening uses up `next`, so the second finds only
    // `home`.
    run.open_menu();
    EXPECT_TRUE(run.shown("Mian"));
    EXPECT_FALSE(run.shown("splash"));
    EXPECT_EQ(run.pref("home"), "0");
}

TEST(ClassicMenu, ExitThenNoAsksForAnInterstitialOnEachPress) {
    MenuRun run;
    // Opens directly on the main panel, so there is no splash to wait for.
    run.prefs().set("home", 1);
    run.open_menu();
    // Drops what opening the menu logged, such as the banner, so the lists below hold only the
    // results of the presses.
    run.clear_log();
    ASSERT_TRUE(run.press("btnExit"));
    EXPECT_TRUE(run.shown("Exit"));
    EXPECT_FALSE(run.shown("Mian"));
    ASSERT_TRUE(run.press("btnNo"));
    EXPECT_FALSE(run.shown("Exit"));
    EXPECT_TRUE(run.shown("Mian"));
    // The secondary network's interstitial for the exit, the primary one for "no"; the rectangle
    // stands with the exit panel.
    EXPECT_EQ(run.lines(Ch::Ad),
              (std::vector<std::string>{"secondary show default", "show bannerViewRectangle",
                                        "interstitial show", "hide bannerViewRectangle"}));
    // Event names carry a fixed prefix, and the whole list is compared, so a press that reported
    // twice would fail.
    EXPECT_EQ(run.lines(Ch::Event), (std::vector<std::string>{"kelto_exitbtn", "kelto_exitnobtn"}));
}

TEST(ClassicMenu, ExitThenYesQuits) {
    MenuRun run;
    run.prefs().set("home", 1);
    run.open_menu();
    ASSERT_TRUE(run.press("btnExit"));
    ASSERT_TRUE(run.press("btnYes"));
    EXPECT_TRUE(run.engine().app().quit_requested());
    // A plain comparison of the full list: quitting must be the only thing asked of the system.
    EXPECT_EQ(run.lines(Ch::Os), std::vector<std::string>{"quit"});
}

TEST(ClassicMenu, RateAndMoreOpenTheStoreLinksOfTheSettings) {
    // Reads the same settings file that the menu is built from, so the test need not repeat the
    // links and follows any change to them.
    std::string error;
    auto links = content::load_menu_links(content::menu_links_file(), error);
    ASSERT_TRUE(links) << error;
    MenuRun run;
    run.prefs().set("home", 1);
    run.open_menu();
    ASSERT_TRUE(run.press("btnRate"));
    ASSERT_TRUE(run.press("btnMore"));
    // Compared in the order of the presses; swapped links would fail as surely as missing ones.
    EXPECT_EQ(run.lines(Ch::Os),
              (std::vector<std::string>{"open " + links->classic.rate, "open " + links->classic.more}));
    EXPECT_EQ(run.lines(Ch::Event), (std::vector<std::string>{"kelto_ratebtn", "kelto_morebtn"}));
}

TEST(ClassicMenu, AMissingLinkOpensNothing) {
    content::MenuOptions o;
    // Replaces the links of the settings file with a set where none is filled in.
    o.links = content::MenuLinks{};
    MenuRun run(o);
    run.prefs().set("home", 1);
    run.open_menu();
    ASSERT_TRUE(run.press("btnRate"));
    // The press itself succeeds, but nothing is opened, and the error log says which button lacks
    // its link.
    EXPECT_TRUE(run.lines(Ch::Os).empty());
    EXPECT_EQ(run.lines(Ch::Error), std::vector<std::string>{"No store link is set for the rate button."});
}

struct LockCase {
    int unlocked;  // -1: absent
    int first_locked;
};

class Locks : public ::testing::TestWithParam<LockCase> {};

TEST_P(Locks, UnlockedMissionsLoseTheirLocks) {
    MenuRun run;
    if (GetParam().unlocked >= 0) run.prefs().set("Unlocked_level", GetParam().unlocked);
    // Brings the mission list up as the first screen, with no need to wait for the splash.
    run.prefs().set("next", 1);
    run.open_menu();
    // The locks are taken away on the first frame after the list opens.
    run.frames(1);
    for (int i = 0; i < commando::state::kMissionCount; ++i)
        EXPECT_EQ(run.shown("Lock" + std::to_string(i)), i >= GetParam().first_locked) << "lock " << i;
    // When every mission is open, no button carries the number `first_locked`, so there is no
    // locked one to try.
    if (GetParam().first_locked < commando::state::kMissionCount) {
        const std::string locked = "btnLevel" + std::to_string(GetParam().first_locked);
        EXPECT_FALSE(run.press(locked)) << "a locked mission's button cannot be pressed";
        EXPECT_TRUE(run.shown("levelsPanel"));
    }
}

// The first lock is one above the stored number: 5 leaves 6 locked. 34 opens the list to its end,
// and the larger 99 must give the same result and not reach beyond it.
INSTANTIATE_TEST_SUITE_P(ClassicMenu, Locks,
                         ::testing::Values(LockCase{-1, 1}, LockCase{5, 6}, LockCase{34, 35},
                                           LockCase{99, 35}));

TEST(ClassicMenu, AMissionButtonRecordsTheMissionAndOpensTheStore) {
    MenuRun run;
    // Makes mission 12 the highest one open, so the press tests the edge of what is allowed.
    run.prefs().set("Unlocked_level", 12);
    run.prefs().set("next", 1);
    run.open_menu();
    run.frames(1);
    run.clear_log();
    ASSERT_TRUE(run.press("btnLevel12"));
    EXPECT_EQ(run.pref("Load_Things"), "12");
    EXPECT_EQ(run.lines(Ch::Ad), std::vector<std::string>{"show bannerViewRectangle"});
    // Analytics count missions from 1 and the settings from 0, so mission 12 is stored as "12" but
    // reported as 13.
    EXPECT_EQ(run.lines(Ch::Event), std::vector<std::string>{"kelto_levelbtn13"});
    EXPECT_FALSE(run.shown("Mian"));
    EXPECT_FALSE(run.shown("levelsPanel"));
    EXPECT_TRUE(run.shown("Store"));
}

TEST(ClassicMenu, LevelBackReturnsToTheMainPanelWithoutAds) {
    MenuRun run;
    run.prefs().set("next", 1);
    run.open_menu();
    // Needed because opening the menu shows a banner, which would otherwise break the check that
    // no ad was asked for.
    run.clear_log();
    ASSERT_TRUE(run.press("btnLevelBack"));
    EXPECT_TRUE(run.shown("Mian"));
    EXPECT_FALSE(run.shown("levelsPanel"));
    EXPECT_TRUE(run.lines(Ch::Ad).empty());
}

// Which analytics name each button reports, read from the scene's bindings.
struct Reported {
    content::Frontend frontend;
    const char* button;
    const char* name;
};

class ButtonAnalytics : public ::testing::TestWithParam<Reported> {};

// Looks at the bindings and presses nothing, so buttons on hidden panels can be checked too,
// without the steps that lead to them.
TEST_P(ButtonAnalytics, EachButtonReportsItsName) {
    MenuRun run(GetParam().frontend);
    run.open_menu();
    std::vector<std::string> names;
    // A button may have several bindings, and only those to this method carry an analytics name.
    // One without a text argument is listed as "(none)", so it shows up in the failure message and
    // is not passed over.
    for (const auto& b : run.obj(GetParam().button).button->on_click)
        if (b.op->name == "Button_Click") names.push_back(b.string_arg() ? *b.string_arg() : "(none)");
    // Compares whole lists, so a missing binding and a doubled one both fail.
    EXPECT_EQ(names, std::vector<std::string>{GetParam().name});
}

using content::Frontend;
// Names are matched letter for letter with the scene's bindings, so a spelling changed in one
// place must be changed in both.
INSTANTIATE_TEST_SUITE_P(Menus, ButtonAnalytics,
                         ::testing::Values(Reported{Frontend::Classic, "btnPlay", "play"},
                                           Reported{Frontend::Classic, "btnMore", "more"},
                                           Reported{Frontend::Classic, "btnRate", "rate"},
                                           Reported{Frontend::Classic, "btnExit", "exit"},
                                           Reported{Frontend::Classic, "btnYes", "yes"},
                                           Reported{Frontend::Classic, "btnNo", "no"},
                                           Reported{Frontend::Classic, "btnLevelBack", "levelback"},
                                           Reported{Frontend::Classic, "btnBuy", "buy"},
                                           Reported{Frontend::Classic, "btnStoreBack", "storeback"},
                                           Reported{Frontend::Classic, "btnStart", "storeolay"},
                                           Reported{Frontend::Classic, "btnReward", "cashreward"},
                                           Reported{Frontend::Alternate, "btnPlay", "play"},
                                           Reported{Frontend::Alternate, "btnYes", "yes"},
                                           Reported{Frontend::Alternate, "btnBuy", "buy"}));

TEST(ClassicMenu, EachMissionButtonReportsItsNumber) {
    MenuRun run;
    run.open_menu();
    for (int i = 0; i < commando::state::kMissionCount; ++i) {
        const auto& binds = run.obj("btnLevel" + std::to_string(i)).button->on_click;
        // Must hold before the two bindings are read by index below.
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_EQ(binds[0].op->name, "levelsbuttons");
        // The two bindings count differently: for the button of mission 12, analytics get 13 while
        // LoadLevel gets 12. Mixing them up would start the wrong mission or shift every report by
        // one.
        EXPECT_EQ(binds[0].arg, platform::BoundArg(i + 1));
        EXPECT_EQ(binds[1].op->name, "LoadLevel");
        EXPECT_EQ(binds[1].arg, platform::BoundArg(i));
    }
}

}  // namespace
