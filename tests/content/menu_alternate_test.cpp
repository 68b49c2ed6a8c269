// The alternate front end through a whole game: the main manager, its mission list and its store.
#include <gtest/gtest.h>

#include "content/menu_scene.h"
#include "frontend/Levelss.h"
#include "frontend/Store.h"
#include "menu_harness.h"
#include "state/game_state.h"
#include "state/missions.h"

using namespace commando;
using testing_menu::MenuRun;
using Ch = platform::Channel;

namespace {

class AlternateMenu : public ::testing::Test {
  protected:
    // Each test gets its own fixture object and so its own run; settings made in one test are not
    // seen by another.
    MenuRun run{content::Frontend::Alternate};
};

void back_key(MenuRun& run) {
    // The press is only acted on when the menu next updates, so the frame belongs to the key press
    // and callers can check panels straight away.
    run.engine().app().press_back_key();
    run.frames(1);
}

// Main panel, then the mission list (its locks hidden by the frame after it opens).
void open_missions(MenuRun& run) {
    run.open_menu();
    // A failed ASSERT in a helper returns from the helper only, so the calling test would carry on
    // with the list closed and report further failures.
    ASSERT_TRUE(run.press("btnMissions"));
    run.frames(1);
    ASSERT_TRUE(run.shown("MissionPanel"));
}

TEST_F(AlternateMenu, NextLoadsTheFirstMissionAtOnce) {
    run.prefs().set("next", 1);
    run.open_menu();
    // The key is cleared while the menu opens, so the jump happens once and the next visit shows
    // the menu again.
    EXPECT_EQ(run.pref("next"), "0");
    // The scene change requested during opening takes effect on the following frame.
    run.frames(1);
    EXPECT_EQ(run.engine().scene_index(), 1);
}

TEST_F(AlternateMenu, BackKeyOnTheMainPanelOpensAndClosesTheExitPanel) {
    // Stands for a game left paused; opening the menu has to set the clock running again.
    run.engine().clock().set_time_scale(0);
    run.open_menu();
    EXPECT_EQ(run.engine().clock().time_scale(), 1.0f);
    back_key(run);
    EXPECT_TRUE(run.shown("ExitPanel"));
    EXPECT_FALSE(run.shown("MainPanel"));
    // The same key closes the panel it opened, so it never quits by itself; only the Yes button
    // below requests that.
    back_key(run);
    EXPECT_FALSE(run.shown("ExitPanel"));
    EXPECT_TRUE(run.shown("MainPanel"));
    ASSERT_TRUE(run.press("btnExit"));
    ASSERT_TRUE(run.press("btnYes"));
    EXPECT_TRUE(run.engine().app().quit_requested());
}

TEST_F(AlternateMenu, BackKeyInTheStoreReturnsToTheMissionList) {
    open_missions(run);
    ASSERT_TRUE(run.press("btnLevel0"));
    EXPECT_TRUE(run.shown("StorePanel"));
    // The store also has a model outside its panel and hides the background sprite. All of these
    // must switch together, both here and on the way back.
    EXPECT_TRUE(run.shown("StoreModel"));
    EXPECT_FALSE(run.shown("bgSprite"));
    EXPECT_FALSE(run.shown("MissionPanel"));
    back_key(run);
    EXPECT_FALSE(run.shown("StorePanel"));
    EXPECT_FALSE(run.shown("StoreModel"));
    EXPECT_TRUE(run.shown("MissionPanel"));
    EXPECT_TRUE(run.shown("bgSprite"));
    // The second press goes one level further up, from the list to the main panel.
    back_key(run);
    EXPECT_TRUE(run.shown("MainPanel"));
    EXPECT_FALSE(run.shown("MissionPanel"));
}

TEST_F(AlternateMenu, UpperMenuTogglesAndCarriesTheMakersOwnLinks) {
    std::string error;
    auto links = content::load_menu_links(content::menu_links_file(), error);
    ASSERT_TRUE(links) << error;
    // The two front ends must carry different links; if they were equal, the check below could not
    // tell which set was used.
    EXPECT_NE(links->alternate.more, links->classic.more);
    run.open_menu();
    // press() returns false for a button that is hidden, which is how the tests show that
    // something is out of reach.
    EXPECT_FALSE(run.press("btnRate")) << "the upper menu starts hidden";
    ASSERT_TRUE(run.press("btnMenu"));
    ASSERT_TRUE(run.press("btnRate"));
    ASSERT_TRUE(run.press("btnMore"));
    EXPECT_EQ(run.lines(Ch::Os),
              (std::vector<std::string>{"open " + links->alternate.rate, "open " + links->alternate.more}));
    ASSERT_TRUE(run.press("btnMenu"));
    EXPECT_FALSE(run.shown("UpperMenu"));
}

struct LevelCase {
    // With -1 taken to mean "no key", the negative case in the list has to use another number, -5.
    int level;  // -1: absent
    int first_locked;
};

class AlternateLocks : public ::testing::TestWithParam<LevelCase> {
  protected:
    MenuRun run{content::Frontend::Alternate};
};

TEST_P(AlternateLocks, LevelUnlocksUpToItself) {
    if (GetParam().level != -1) run.prefs().set("Level", GetParam().level);
    open_missions(run);
    for (int i = 0; i < commando::state::kMissionCount; ++i)
        EXPECT_EQ(run.shown("Lock" + std::to_string(i)), i >= GetParam().first_locked) << "lock " << i;
    // pref() gives the text "absent" for a key that was never written, so reading the level must
    // leave a missing key missing.
    EXPECT_EQ(run.pref("Level"), GetParam().level == -1 ? "absent" : std::to_string(GetParam().level))
        << "no default is written";
}

// The first lock is at level + 1: a stored 3 opens missions 0 to 3 and leaves 4 locked. A missing
// key counts as 0 and opens mission 0 alone, a negative level locks even that one, and a level
// past the last mission leaves no lock showing.
INSTANTIATE_TEST_SUITE_P(AlternateMenu, AlternateLocks,
                         ::testing::Values(LevelCase{-1, 1}, LevelCase{3, 4}, LevelCase{-5, 0},
                                           LevelCase{40, 35}));

TEST_F(AlternateMenu, ALockedMissionDoesNothing) {
    run.prefs().set("Level", 3);
    open_missions(run);
    // With level 3, mission 4 is the first locked one, so this is the nearest case to the limit.
    EXPECT_FALSE(run.press("btnLevel4"));
    // Skips the button, so the method must check for itself, both against the level and against
    // numbers that are no mission at all.
    run.get<frontend::Levelss>().LoadLevel(4);  // even called directly
    run.get<frontend::Levelss>().LoadLevel(99);
    run.get<frontend::Levelss>().LoadLevel(-1);
    // The chosen mission is recorded under this key, so its absence shows that nothing was
    // started.
    EXPECT_EQ(run.pref("Load_Things"), "absent");
    EXPECT_TRUE(run.shown("MissionPanel"));
    EXPECT_FALSE(run.shown("StorePanel"));
}

struct CashCase {
    int mission;
    int cash;
    int after;
};

class FirstMissionCash : public ::testing::TestWithParam<CashCase> {
  protected:
    MenuRun run{content::Frontend::Alternate};
};

TEST_P(FirstMissionCash, OnlyTheFirstMissionTopsUpToAThousand) {
    // Opens mission 1 as well, so that its case tests the cash rule and does not stop at a lock.
    run.prefs().set("Level", 5);
    run.prefs().set("Cash", GetParam().cash);
    open_missions(run);
    ASSERT_TRUE(run.press("btnLevel" + std::to_string(GetParam().mission)));
    // The top-up is part of the button press. It has to come before the store's first frame,
    // because the store takes its balance when it starts.
    EXPECT_EQ(run.pref("Cash"), std::to_string(GetParam().after)) << "before the store opens";
    EXPECT_EQ(run.pref("Load_Things"), std::to_string(GetParam().mission));
    run.frames(1);
    EXPECT_EQ(run.text("TotalCash"), std::to_string(GetParam().after));
}

// Mission 0 raises 400 to 1000 but does not cut 1200 down to it; mission 1 leaves 400 as it is.
INSTANTIATE_TEST_SUITE_P(AlternateMenu, FirstMissionCash,
                         ::testing::Values(CashCase{0, 400, 1000}, CashCase{0, 1200, 1200},
                                           CashCase{1, 400, 400}));

// The store reads the cash and places its arrow once, when it first starts, and reopening it does
// not repeat this. The test opens it for mission 1, goes back, then opens it for mission 0 so that
// the two views of the cash differ.
TEST_F(AlternateMenu, TheStoreKeepsTheBalanceItStartedWith) {
    run.prefs().set("Level", 5);
    run.prefs().set("Cash", 400);
    open_missions(run);
    ASSERT_TRUE(run.press("btnLevel1"));
    run.frames(1);
    EXPECT_TRUE(run.shown("Arrow1"));
    back_key(run);
    ASSERT_TRUE(run.press("btnLevel0"));
    run.frames(1);
    // The stored cash has been topped up to 1000 by mission 0, while the store still shows and
    // spends the 400 it read earlier.
    EXPECT_EQ(run.pref("Cash"), "1000");
    EXPECT_EQ(run.text("TotalCash"), "400");
    EXPECT_TRUE(run.shown("Arrow1")) << "the arrow stays where the store started";
    EXPECT_FALSE(run.shown("Arrow0"));
    auto& store = run.get<frontend::Store>();
    // Priced below 400 so that the purchase succeeds from the store's own balance: 400 - 300 =
    // 100.
    store.price[0] = 300;
    ASSERT_TRUE(run.press("btnGun0"));
    run.frames(1);
    ASSERT_TRUE(run.press("btnBuy"));
    EXPECT_EQ(run.pref("Cash"), "100") << "its own 400 less the price, over the 1000";
    // Weapons are stored one higher than their button, so gun 0 is saved as 1.
    EXPECT_EQ(run.pref("Weapon"), "1");
}

TEST_F(AlternateMenu, ANegativePriceNeverWrapsTheBalance) {
    run.prefs().set("Cash", 2'000'000'000);
    open_missions(run);
    ASSERT_TRUE(run.press("btnLevel0"));
    run.frames(1);
    // Subtracting this price would give 4,000,000,000, more than a 32-bit int holds. The result
    // must stop at 2147483647 and not turn negative. The starting cash is far above 1000, so the
    // top-up of mission 0 plays no part.
    run.get<frontend::Store>().price[0] = -2'000'000'000;
    ASSERT_TRUE(run.press("btnGun0"));
    run.frames(1);
    ASSERT_TRUE(run.press("btnBuy"));
    EXPECT_EQ(run.pref("Cash"), "2147483647");
    EXPECT_EQ(run.pref("Weapon"), "1");
}

TEST_F(AlternateMenu, AFreshStoreStartsWithFifteenHundred) {
    run.open_menu();
    // Goes straight from the main panel to the store, so no mission is recorded and the
    // first-mission top-up does not run.
    ASSERT_TRUE(run.press("btnStore"));
    EXPECT_FALSE(run.shown("MainPanel"));
    // The starting cash is written and shown once the store has had its first frame.
    run.frames(1);
    EXPECT_EQ(run.pref("Cash"), "1500");
    EXPECT_EQ(run.text("TotalCash"), "1500");
    EXPECT_TRUE(run.shown("Pistol"));
    EXPECT_TRUE(run.shown("Arrow0")) << "Load_Things absent reads as mission 0";
}

TEST_F(AlternateMenu, BuyingTheSuggestedGun) {
    run.prefs().set("Level", 5);
    run.prefs().set("Cash", 5000);
    open_missions(run);
    // Missions with a suggested gun use the gun of the same number here, so mission 2 points its
    // arrow at gun 2.
    ASSERT_TRUE(run.press("btnLevel2"));
    run.frames(1);
    EXPECT_EQ(run.text("TotalCash"), "5000");
    EXPECT_TRUE(run.shown("Arrow2"));
    EXPECT_TRUE(run.shown("Pistol"));
    // The price, the button colours and the model change within the press itself, with no frame in
    // between.
    ASSERT_TRUE(run.press("btnGun1"));
    EXPECT_EQ(run.text("txtPrice"), "2000");
    EXPECT_EQ(run.obj("btnGun1").image->sprite, "gunbtn_green_1");
    EXPECT_EQ(run.obj("btnGun0").image->sprite, "gunbtn_yellow_0");
    EXPECT_TRUE(run.shown("Mp4"));
    EXPECT_FALSE(run.shown("Pistol"));
    // Whether the buy button shows is settled on each frame and not in the press, so a frame must
    // pass before checking it.
    run.frames(1);
    EXPECT_FALSE(run.shown("btnBuy")) << "not the suggested gun";
    ASSERT_TRUE(run.press("btnGun2"));
    EXPECT_FALSE(run.shown("Arrow2"));
    run.frames(1);
    EXPECT_TRUE(run.shown("btnBuy"));
    ASSERT_TRUE(run.press("btnBuy"));
    // The price comes from the scene's own table, so the test follows a change of prices as long
    // as 5000 still covers it.
    EXPECT_EQ(run.pref("Cash"), std::to_string(5000 - content::kAlternateGunPrices[2]));
    EXPECT_EQ(run.pref("Weapon"), "3");
    EXPECT_EQ(run.text("txtPrice"), "Buy Successful!");
    EXPECT_TRUE(run.shown("Equipped"));
    EXPECT_TRUE(run.shown("btnMission"));
    EXPECT_TRUE(run.shown("ArrowMission"));
    // Choosing the bought gun again must not bring the buy button back once the store is pointing
    // at the mission button.
    ASSERT_TRUE(run.press("btnGun2"));
    run.frames(1);
    EXPECT_FALSE(run.shown("btnBuy")) << "hidden while the mission arrow shows";
    ASSERT_TRUE(run.press("btnMission"));
    EXPECT_TRUE(run.shown("Loading"));
    run.frames(1);
    // A mission's scene is its number plus one, since the menu comes before them: mission 2 is
    // scene 3.
    EXPECT_EQ(run.engine().scene_index(), 3);
}

TEST_F(AlternateMenu, AShortBuyStillOffersTheMission) {
    run.prefs().set("Level", 5);
    // Stays at 10 because only mission 0 tops the cash up.
    run.prefs().set("Cash", 10);
    open_missions(run);
    ASSERT_TRUE(run.press("btnLevel3"));
    run.frames(1);
    ASSERT_TRUE(run.press("btnGun3"));
    run.frames(1);
    ASSERT_TRUE(run.press("btnBuy"));
    EXPECT_EQ(run.pref("Cash"), "10");
    // A purchase that cannot be paid for must leave both cash and weapon untouched, yet the player
    // may still go on with what they have.
    EXPECT_EQ(run.pref("Weapon"), "absent");
    EXPECT_NE(run.text("txtPrice"), "Buy Successful!");
    EXPECT_TRUE(run.shown("btnMission"));
    EXPECT_FALSE(run.shown("Equipped"));
}

// Missions from 5 on suggest no gun, so the buy button never stays up: the mission button must be
// there from the start, or a mission chosen from the list could not be started at all.
TEST_F(AlternateMenu, AMissionWithoutASuggestedGunCanBeStarted) {
    run.prefs().set("Level", 9);
    open_missions(run);
    ASSERT_TRUE(run.press("btnLevel7"));
    run.frames(1);
    // Picking a gun shows that the buy button stays hidden for any choice, so the mission can only
    // be started by its own button.
    ASSERT_TRUE(run.press("btnGun1"));
    run.frames(1);
    EXPECT_FALSE(run.shown("btnBuy"));
    EXPECT_FALSE(run.shown("ArrowMission"));
    ASSERT_TRUE(run.press("btnMission"));
    run.frames(1);
    // Mission 7 is scene 8.
    EXPECT_EQ(run.engine().scene_index(), 8);
}

TEST_F(AlternateMenu, PlayGoesToTheFirstMissionScene) {
    run.open_menu();
    // This button skips both the mission list and the store.
    ASSERT_TRUE(run.press("btnPlay"));
    run.frames(1);
    EXPECT_EQ(run.engine().scene_index(), 1);
}

}  // namespace
