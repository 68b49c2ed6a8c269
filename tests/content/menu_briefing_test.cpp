// The classic briefing through a whole game: the typewriter, its sound and the start buttons.
#include <gtest/gtest.h>

#include "content/menu_scene.h"
#include "frontend/StoreControler.h"
#include "frontend/briefing_texts.h"
#include "frontend/forads.h"
#include "menu_harness.h"
#include "state/game_state.h"

using namespace commando;
using testing_menu::MenuRun;
using Ch = platform::Channel;

namespace {

// From the mission list through the store to the briefing of `mission`; typing has begun.
void open_briefing(MenuRun& run, int mission) {
    // Missions run from 0 to 34, so this value unlocks them all and any `mission` can be pressed.
    // A failed ASSERT in this helper returns from the helper alone; the calling test goes on.
    run.prefs().set("Unlocked_level", 34);
    // With "next" set the menu opens on the mission list, without the splash wait. The frame run
    // after loading lets the locks come off before the button is pressed.
    run.prefs().set("next", 1);
    run.open_menu();
    run.frames(1);
    ASSERT_TRUE(run.press("btnLevel" + std::to_string(mission)));
    run.frames(1);
    ASSERT_TRUE(run.press("btnStart"));
    ASSERT_TRUE(run.shown("desc"));
}

bool typing_sound(MenuRun& run) {
    return run.obj("desc").audio->playing;
}

TEST(Briefing, TypesTheWholeTextInOneStepACharacterThenStopsTheSound) {
    MenuRun run;
    open_briefing(run, 0);
    const std::string& text = *frontend::typing_text(0);
    EXPECT_EQ(run.text("txtStory"), ".") << "the first character comes with the panel";
    EXPECT_TRUE(typing_sound(run));
    // One frame is one typing step, and the first character needed none: 1 + 123 = 124.
    run.frames(123);  // 6.15 s: the last of the 124 characters
    EXPECT_EQ(run.text("txtStory"), text);
    EXPECT_TRUE(typing_sound(run));
    // The sound outlives the last character by one step, because the typing ends on the step that
    // finds nothing left.
    run.frames(1);  // 6.2 s
    EXPECT_FALSE(typing_sound(run));
    EXPECT_EQ(run.text("txtStory"),
              "...Hi Commando...\nYou have 4 enemies to kill in this mission after killing these "
              "enemies your half mission will be completed");
}

TEST(Briefing, BlanksAtTheEndsAndDoubledAreTypedOneStepEach) {
    MenuRun run;
    open_briefing(run, 31);
    const std::string text = " Break bullet proof glass and blast  four land  mines! ";
    // Starts at 1 because the panel brings the first character, here a blank. The body runs size -
    // 1 frames, so the whole text stands when the loop ends.
    for (std::size_t typed = 1; typed < text.size(); ++typed) {
        ASSERT_EQ(run.text("txtStory"), text.substr(0, typed));
        run.frames(1);
    }
    EXPECT_EQ(run.text("txtStory"), text);
    EXPECT_TRUE(typing_sound(run));
    run.frames(1);
    EXPECT_FALSE(typing_sound(run));
}

TEST(Briefing, ShownTwiceTheTextIsTypedTwice) {
    MenuRun run;
    open_briefing(run, 7);
    const std::string& text = *frontend::typing_text(7);
    // A frame count equal to the length covers the remaining size - 1 characters and the step that
    // stops the sound.
    run.frames(static_cast<int>(text.size()));
    ASSERT_TRUE(run.press("btnBriefingBack"));
    EXPECT_TRUE(run.shown("levelsPanel"));
    ASSERT_TRUE(run.press("btnLevel7"));
    run.frames(1);
    ASSERT_TRUE(run.press("btnStart"));
    EXPECT_TRUE(typing_sound(run)) << "the sound starts again with the panel";
    run.frames(static_cast<int>(text.size()));
    // Opening the panel again does not clear the label, so the second typing is appended to the
    // first.
    EXPECT_EQ(run.text("txtStory"), text + text);
    EXPECT_FALSE(typing_sound(run));
}

TEST(Briefing, ClosedHalfwayKeepsWhatWasTyped) {
    MenuRun run;
    open_briefing(run, 2);
    // Nine steps after the first character make ten, the length compared at the end. The twenty
    // frames after closing must add nothing.
    run.frames(9);
    ASSERT_TRUE(run.press("btnBriefingBack"));
    EXPECT_FALSE(typing_sound(run)) << "a hidden panel plays no typing sound";
    run.frames(20);
    EXPECT_EQ(run.text("txtStory"), frontend::typing_text(2)->substr(0, 10));
}

TEST(Briefing, TypingStallsWhileTheClockIsFrozen) {
    MenuRun run;
    open_briefing(run, 0);
    // Typing waits on scaled time: a hundred frames at scale 0 add no character, and the sound is
    // not stopped either.
    run.engine().clock().set_time_scale(0);
    run.frames(100);
    EXPECT_EQ(run.text("txtStory"), ".");
    EXPECT_TRUE(typing_sound(run));
    run.engine().clock().set_time_scale(1);
    // The typing resumes where it stood: 1 + 3 characters give "...H".
    run.frames(3);
    EXPECT_EQ(run.text("txtStory"), "...H");
}

TEST(Briefing, StartHalfwayStopsTheSoundAndLoadsTheMission) {
    MenuRun run;
    open_briefing(run, 4);
    run.frames(60);
    run.clear_log();
    ASSERT_TRUE(run.press("btnBattle"));
    EXPECT_FALSE(typing_sound(run));
    // 1 + 60 characters. The label is read before the next frame, since that frame replaces the
    // menu scene with the mission.
    EXPECT_EQ(run.text("txtStory").size(), 61u);
    EXPECT_EQ(run.count(Ch::Ad, "interstitial show"), 0) << "Typing asks for no interstitial";
    run.frames(1);
    // Mission numbers start at 0 and scene 0 is the menu, so mission 4 is scene 5.
    EXPECT_EQ(run.engine().scene_index(), 5) << "the typing ends with the menu scene";
}

TEST(Briefing, Typing1TypesItsOwnTextAndAsksForAnInterstitialBeforeTheMission) {
    content::MenuOptions o;
    // The other briefing has its own texts, so the expected one is spelled out here instead of
    // coming from typing_text.
    o.briefing = content::Briefing::Typing1;
    MenuRun run(o);
    open_briefing(run, 16);
    const std::string text =
        "Hello hero\nYou have number of enemies to kill in this mission and two specific "
        "targets that you have to shoot at the end.";
    run.frames(static_cast<int>(text.size()) - 1);
    EXPECT_EQ(run.text("txtStory"), text);
    run.frames(1);
    EXPECT_FALSE(typing_sound(run));
    run.clear_log();
    ASSERT_TRUE(run.press("btnBattle"));
    // The whole ad list is compared: the press asks for one interstitial and nothing else, before
    // the frame that loads scene 17.
    EXPECT_EQ(run.lines(Ch::Ad), std::vector<std::string>{"interstitial show"});
    run.frames(1);
    EXPECT_EQ(run.engine().scene_index(), 17);
}

TEST(Briefing, WithNoMissionChosenTheFirstMissionsTextShows) {
    MenuRun run;
    run.prefs().set("home", 1);
    run.open_menu();
    ASSERT_EQ(run.pref("Load_Things"), "absent");
    // Called directly because the store was not opened through a mission button, which is what
    // records "Load_Things". The absent key counts as mission 0.
    run.get<frontend::StoreControler>().startBattle();
    run.frames(123);
    EXPECT_EQ(run.text("txtStory"), *frontend::typing_text(0));
}

TEST(Briefing, AnIndexOutsideTheTablesRetypesThePreviousText) {
    MenuRun run;
    run.prefs().set("home", 1);
    run.open_menu();
    auto& store = run.get<frontend::StoreControler>();
    // 40 has no text, and nothing has been typed yet in this menu that could be repeated.
    run.prefs().set("Load_Things", 40);
    store.startBattle();
    EXPECT_FALSE(typing_sound(run)) << "nothing to type: the sound stops at once";
    EXPECT_EQ(run.text("txtStory"), "");
    store.StoreBack();
    run.prefs().set("Load_Things", 20);
    store.startBattle();
    const std::string& text = *frontend::typing_text(20);
    run.frames(static_cast<int>(text.size()));
    store.StoreBack();
    // A negative index is outside the tables as well. The text of mission 20 is still held from
    // the last showing, so it is typed once more behind itself.
    run.prefs().set("Load_Things", -3);
    store.startBattle();
    run.frames(static_cast<int>(text.size()));
    EXPECT_EQ(run.text("txtStory"), text + text);
    // A start button still loads "Load_Things" + 1, here a scene that does not exist.
    run.prefs().set("Load_Things", 40);
    ASSERT_TRUE(run.press("btnBattle"));
    run.frames(1);
    EXPECT_EQ(run.engine().scene_index(), 0);
    EXPECT_EQ(run.lines(Ch::Error).size(), 1u);
}

TEST(Briefing, ABareLoaderLoadsTheMissionAndNeverWrapsTheIndex) {
    MenuRun run;
    run.prefs().set("home", 1);
    run.open_menu();
    frontend::forads* loader = nullptr;
    run.engine().build([&] { loader = &run.engine().add<frontend::forads>(run.engine().create("btnGo")); });
    // The largest int: adding 1 for the scene number must not overflow into a valid or negative
    // index. The load is refused with one error and the menu stays.
    run.prefs().set("Load_Things", 2147483647);
    loader->battle();
    run.frames(1);
    EXPECT_EQ(run.engine().scene_index(), 0) << "no scene past the last index";
    EXPECT_EQ(run.lines(Ch::Error).size(), 1u);
    // The refused load left the menu scene in place, so `loader` still points to a live object and
    // can load mission 8 as scene 9.
    run.prefs().set("Load_Things", 8);
    loader->battle();
    run.frames(1);
    EXPECT_EQ(run.engine().scene_index(), 9);
}

}  // namespace
