// How a mission ends: the win and fail routines, the clear and game-over screens, unlocking and paying,
// and the buttons that leave the mission.
#include <optional>

#include "tests/content/mission_harness.h"

namespace commando::testing_mission {
namespace {

// Runs frames until the clear panel shows; the number of frames, or -1.
int frames_until_clear(MissionRun& run, int limit = 400) {
    for (int i = 1; i <= limit; ++i) {
        run.frames(1);
        if (MissionRun::shown(run.scene.gameclear_panel)) return i;
    }
    return -1;
}

TEST(MissionOutcome, ClearUnlocksAndPaysTheScene) {
    struct Case {
        int scene;
        std::optional<int> unlocked, level, cash;
        std::optional<int> want_unlocked, want_level;
        int want_cash;
    } cases[] = {
        {3, {}, {}, {}, 1, {}, 2000},     // mission 2, fresh save: "Level" is not written
        {18, 3, 3, 500, 4, 3, 2300},      // mission 17 pays 1800
        {9, 5, 5, 0, 6, 5, 2200},         // mission 8: unlocks one step, "Level" needs scene = Level + 1
        {6, 7, 5, 0, 7, 6, 2500},         // mission 5 below the unlocked one
        {6, 5, 5, 0, 6, 6, 2500},         // mission 5 with both at 5
        {4, 6, 6, 0, 6, 6, 1800},         // mission 3 afterwards
        {1, {}, {}, {}, 1, 1, 1000},      // mission 0, fresh save
        {35, 40, 34, 100, 40, 35, 2600},  // the last mission
    };
    for (const auto& c : cases) {
        MissionRun run(c.scene);
        run.open_ads();
        if (c.unlocked) run.prefs().set("Unlocked_level", *c.unlocked);
        if (c.level) run.prefs().set("Level", *c.level);
        if (c.cash) run.prefs().set("Cash", *c.cash);
        run.play(c.scene - 1);
        run.clear_log();
        run.flags().item_picked = true;
        const int frames = frames_until_clear(run);
        EXPECT_EQ(frames, 1 + frames_for(3.0) + 1) << c.scene;
        EXPECT_EQ(run.scale(), 0.0f);
        run.frames(30);
        EXPECT_EQ(run.prefs().has("Unlocked_level"), c.want_unlocked.has_value()) << c.scene;
        EXPECT_EQ(run.prefs().get("Unlocked_level"), c.want_unlocked.value_or(0)) << c.scene;
        EXPECT_EQ(run.prefs().has("Level"), c.want_level.has_value()) << c.scene;
        EXPECT_EQ(run.prefs().get("Level"), c.want_level.value_or(0)) << c.scene;
        EXPECT_EQ(run.prefs().get("Cash"), c.want_cash) << c.scene;
        EXPECT_EQ(run.lines(Channel::Event),
                  std::vector<std::string>{"kelto_completelvl" + std::to_string(c.scene)});
        EXPECT_EQ(run.count(Channel::Ad, "show bannerViewRectangle"), 1);
        EXPECT_EQ(run.count(Channel::Ad, "show bannerSmartCustom"), 1);
        EXPECT_FALSE(MissionRun::shown(run.scene.player));
        EXPECT_FALSE(MissionRun::shown(run.scene.map));
    }
}

TEST(MissionOutcome, DirectClearComesAtTheNextFrameAndLeavesLevel) {
    MissionRun run(6);
    run.prefs().set("Unlocked_level", 5);
    run.prefs().set("Level", 5);
    run.play(5);
    run.flags().isgmeclear = true;  // the proximity objective's button
    run.frames(1);
    EXPECT_TRUE(MissionRun::shown(run.scene.gameclear_panel));
    EXPECT_EQ(run.prefs().get("Unlocked_level"), 6);
    EXPECT_EQ(run.prefs().get("Cash"), 2500);
    EXPECT_EQ(run.prefs().get("Level"), 5);
}

TEST(MissionOutcome, LossAndWinInTheSameFrameEndAsAGameOver) {
    MissionRun run(5);
    run.open_ads();
    run.play(4);
    run.clear_log();
    run.flags().looselvl = true;
    run.flags().item_picked = true;
    int frames = 0;
    while (!MissionRun::shown(run.scene.gameover_panel) && frames < 200) {
        run.frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 1 + frames_for(2.0) + 1);
    run.seconds(10);
    EXPECT_FALSE(run.flags().isgmeclear);
    EXPECT_FALSE(MissionRun::shown(run.scene.gameclear_panel));
    EXPECT_EQ(run.lines(Channel::Event), std::vector<std::string>{"kelto__looselvl5"});
    // The three ads, once, though the game-over step runs every frame.
    EXPECT_EQ(run.count(Channel::Ad, "show bannerViewRectangle"), 1);
    EXPECT_EQ(run.count(Channel::Ad, "show bannerSmartCustom"), 1);
    EXPECT_EQ(run.count(Channel::Ad, "interstitial show") + run.count(Channel::Ad, "secondary show default"),
              1);
    EXPECT_FALSE(run.prefs().has("Unlocked_level"));
    EXPECT_FALSE(run.prefs().has("Cash"));
}

TEST(MissionOutcome, GameOverAndClearRaisedTogetherEndAsAGameOver) {
    MissionRun run(5);
    run.play(4);
    run.flags().isgameover = true;
    run.flags().isgmeclear = true;
    run.frames(5);
    EXPECT_TRUE(MissionRun::shown(run.scene.gameover_panel));
    EXPECT_FALSE(MissionRun::shown(run.scene.gameclear_panel));
    EXPECT_FALSE(run.prefs().has("Cash"));
}

TEST(MissionOutcome, APauseDuringTheWinRoutineDelaysTheClear) {
    MissionRun run(5);
    run.play(4);
    run.flags().item_picked = true;
    run.frames(1);  // the first win routine starts here
    const double started = run.engine().clock().scaled_time();
    const double unscaled = run.engine().clock().unscaled_time();
    run.seconds(1);
    ASSERT_TRUE(run.press("btnPause"));
    run.seconds(10);
    EXPECT_FALSE(run.flags().isgmeclear);
    ASSERT_TRUE(run.press("btnResume"));
    int frames = 0;
    while (!run.flags().isgmeclear && frames < 400) {
        run.frames(1);
        ++frames;
    }
    const double running = run.engine().clock().scaled_time() - started;
    EXPECT_GE(running, 3.0);
    EXPECT_LT(running, 3.0 + kDt);
    // 10 s of pause in between; the frame that brought the pause in still ran.
    EXPECT_NEAR(run.engine().clock().unscaled_time() - unscaled, 13.0, kDt);
}

// While `item_picked` stays raised a win routine is asked for every frame; those asked for at one game
// time join, the rest run as before.
TEST(MissionOutcome, RepeatedWinRequestsJoinOnlyAtTheSameGameTime) {
    MissionRun run(21);  // mission 20: two requests and one log line every frame
    run.play(20);
    run.prefs().set("Level", 20);
    run.clear_log();
    run.flags().item_picked = true;
    run.frames(1);
    EXPECT_EQ(run.logged("zorun win"), 1);
    EXPECT_EQ(run.scene.game->pending_win_waits(), 1);
    run.frames(9);
    EXPECT_EQ(run.logged("zorun win"), 10);
    EXPECT_EQ(run.scene.game->pending_win_waits(), 10) << "one per frame of running time";
    const int frames = frames_until_clear(run);
    EXPECT_EQ(10 + frames, 1 + frames_for(3.0) + 1);
    EXPECT_EQ(run.prefs().get("Level"), 21) << "raised once";
    // The frozen clear screen: requests and log lines go on, routines are not added.
    const auto routines = run.engine().live_routines();
    const int lines = run.logged("zorun win");
    run.frames(500);
    EXPECT_EQ(run.logged("zorun win"), lines + 500);
    EXPECT_EQ(run.engine().live_routines(), routines);
    EXPECT_EQ(run.prefs().get("Level"), 21);
}

TEST(MissionOutcome, WinRequestsWhilePausedJoinAndTheClearKeepsItsTime) {
    MissionRun run(5);
    run.play(4);
    ASSERT_TRUE(run.press("btnPause"));
    run.frames(1);
    ASSERT_EQ(run.scale(), 0.0f);
    run.flags().item_picked = true;
    run.frames(200);
    EXPECT_EQ(run.scene.game->pending_win_waits(), 1);
    ASSERT_TRUE(run.press("btnResume"));
    EXPECT_EQ(frames_until_clear(run), frames_for(3.0) + 1);
}

TEST(MissionOutcome, DeathRoutineOfTheControllerOutlivesAPause) {
    MissionRun run(5);
    run.play(4);
    run.scene.game->start_die_wait();  // as the player's death hook does
    run.seconds(1);
    ASSERT_TRUE(run.press("btnPause"));
    run.seconds(5);
    EXPECT_FALSE(MissionRun::shown(run.scene.player));
    ASSERT_TRUE(run.press("btnResume"));
    // 1 s ran before the pause, and the frame that brought the pause in still ran.
    run.frames(frames_for(1.0) - 2);
    EXPECT_FALSE(run.flags().isgameover);
    run.frames(1);
    EXPECT_TRUE(run.flags().isgameover);
    run.frames(1);
    EXPECT_TRUE(MissionRun::shown(run.scene.gameover_panel));
}

TEST(MissionOutcome, NextMenuRetryAndExpertLoadTheirScenes) {
    {
        MissionRun run(35);
        run.play(34);
        run.flags().isgmeclear = true;
        run.frames(1);
        ASSERT_TRUE(run.press("btnNext"));
        EXPECT_EQ(run.prefs().get("next"), 1);
        EXPECT_EQ(run.scale(), 1.0f);
        run.frames(1);
        EXPECT_EQ(run.engine().scene_index(), 0);
        EXPECT_EQ(run.prefs().get("Load_Things"), 34);
    }
    {
        MissionRun run(34);
        run.play(33);
        run.flags().isgmeclear = true;
        run.frames(1);
        ASSERT_TRUE(run.press("btnNext"));
        EXPECT_FALSE(run.prefs().has("next"));
        EXPECT_EQ(run.prefs().get("Load_Things"), 34);
        run.frames(1);
        EXPECT_EQ(run.engine().scene_index(), 35);
    }
    {
        // A stored index above 34 goes nowhere.
        MissionRun run(5);
        run.play(4);
        run.prefs().set("Load_Things", 50);
        run.scene.game->gotnext();
        run.frames(1);
        EXPECT_EQ(run.engine().scene_index(), 5);
        EXPECT_EQ(run.prefs().get("Load_Things"), 50);
    }
    {
        MissionRun run(5);
        run.play(4);
        run.flags().looselvl = true;
        run.seconds(2.5);
        ASSERT_TRUE(run.press("btnMenu"));
        EXPECT_EQ(run.prefs().get("home"), 1);
        EXPECT_EQ(run.scale(), 1.0f);
        EXPECT_FALSE(run.engine().audio_paused());
        run.frames(1);
        EXPECT_EQ(run.engine().scene_index(), 0);
    }
    {
        MissionRun run(5);
        run.play(4);
        run.flags().autopause = true;
        run.flags().looselvl = true;
        run.seconds(2.5);
        ASSERT_TRUE(run.press("btnRetry"));
        run.frames(1);
        EXPECT_EQ(run.engine().scene_index(), 5);
        EXPECT_FALSE(run.flags().isgameover);
        EXPECT_TRUE(run.flags().autopause) << "not reset by a start";
        EXPECT_EQ(run.scale(), 1.0f);
        EXPECT_FALSE(MissionRun::shown(run.scene.gameover_panel));
        run.scene.game->gotEXPERT();
        run.frames(1);
        EXPECT_EQ(run.engine().scene_index(), 1);
        EXPECT_EQ(run.prefs().get("Load_Things"), 4);
    }
}

}  // namespace
}  // namespace commando::testing_mission
