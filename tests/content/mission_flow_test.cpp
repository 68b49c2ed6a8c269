// The game controller between the phases: description panels, the health offer, pause and auto fire.
#include "mission/kit_actions.h"
#include "tests/content/mission_harness.h"

namespace commando::testing_mission {
namespace {

// Drives a mission scene frame by frame and checks how the game controller moves from the enemy
// phase through descriptions, health offer, target phase and pause. A frame is 1/16 s, so waits
// are whole frame counts: 2 s is 32 frames and 3 s is 48. Flags raised in one step are read in a
// later frame, which is why single frames stand between a cause and its check. The description,
// health and pause panels hold the time scale at 0, and the button that closes them restores 1
// within the press itself.
TEST(MissionFlow, FirstDescriptionTwoSecondsAfterTheLastKillThenOneHealthOffer) {
    MissionRun run(4);
    // Must come before play: open_ads loads scene 0 to reach the ad facade, and play then loads
    // the mission scene over it.
    run.open_ads();
    run.play(3);
    auto& s = run.scene;
    run.kill_all();
    run.frames(1);  // the mission controller sees the last kill and raises des1
    run.frames(1);  // the game controller starts desc1show
    // Stops one frame short, after 31 of the 32 frames, so the next single frame pins the exact
    // moment the panel appears.
    run.frames(frames_for(2.0) - 1);
    EXPECT_FALSE(MissionRun::shown(s.desc1_panel));
    // Cleared right before the deciding frame, so the ad lines compared below come from that frame
    // alone.
    run.clear_log();
    run.frames(1);
    ASSERT_TRUE(MissionRun::shown(s.desc1_panel));
    EXPECT_EQ(run.scale(), 0.0f);
    for (auto* o : {s.pause_button, s.autofire_toggle, s.health_bar})
        EXPECT_FALSE(MissionRun::shown(o));
    EXPECT_EQ(run.lines(Channel::Ad),
              (std::vector<std::string>{"show bannerView", "show nativeDescription"}));

    const double frozen_at = run.engine().clock().scaled_time();
    // 100 frames are 6.25 s of real time, yet scaled time must not move while the scale is 0.
    run.frames(100);
    EXPECT_EQ(run.engine().clock().scaled_time(), frozen_at);
    EXPECT_TRUE(MissionRun::shown(s.desc1_panel));

    // Hit points 100 or less: the health panel comes 3 s of running time after closing, once.
    s.shooter->hitPoints = 100;
    // Starts at 1 so that the 0 read after the press proves that closing the panel wrote it.
    run.prefs().set("Auto", 1);
    ASSERT_TRUE(run.press("btnCrossDesc1"));
    EXPECT_EQ(run.scale(), 1.0f);
    EXPECT_FALSE(MissionRun::shown(s.desc1_panel));
    EXPECT_TRUE(MissionRun::shown(s.pause_button));
    EXPECT_TRUE(MissionRun::shown(s.fire_button));
    EXPECT_TRUE(MissionRun::shown(s.health_bar));
    EXPECT_FALSE(MissionRun::shown(s.autofire_toggle));
    EXPECT_EQ(run.prefs().get("Auto"), 0);
    // 47 of the 48 frames; the offer has to appear on the very next one.
    run.frames(frames_for(3.0) - 1);
    EXPECT_FALSE(MissionRun::shown(s.health_panel));
    run.frames(1);
    EXPECT_TRUE(MissionRun::shown(s.health_panel));
    EXPECT_EQ(run.scale(), 0.0f);
    ASSERT_TRUE(run.press("btnSkipHealth"));
    EXPECT_FALSE(MissionRun::shown(s.health_panel));
    EXPECT_EQ(run.scale(), 1.0f);

    // Another first description in the same scene makes no second offer.
    run.flags().des1 = true;
    run.seconds(2.5);
    ASSERT_TRUE(run.press("btnCrossDesc1"));
    // Longer than the 3 s wait, so a second offer would be up by now.
    run.seconds(5);
    EXPECT_FALSE(MissionRun::shown(s.health_panel));
}

TEST(MissionFlow, NoHealthOfferAboveOneHundredOrInItemMissions) {
    // Each case breaks one condition: 100.5 is just over the limit of 100, while 50 would qualify
    // on health alone but belongs to an item mission.
    struct Case {
        int scene, mission;
        float hit_points;
    } cases[] = {{4, 3, 100.5f}, {22, 21, 50.0f}};
    for (const auto& c : cases) {
        MissionRun run(c.scene);
        run.play(c.mission);
        // Set after play, because loading the scene is what fills run.scene.
        run.scene.shooter->hitPoints = c.hit_points;
        run.kill_all();
        run.seconds(2.5);
        ASSERT_TRUE(MissionRun::shown(run.scene.desc1_panel)) << c.scene;
        ASSERT_TRUE(run.press("btnCrossDesc1"));
        run.seconds(4);
        EXPECT_FALSE(MissionRun::shown(run.scene.health_panel)) << c.scene;
        EXPECT_EQ(run.scale(), 1.0f);
    }
}

TEST(MissionFlow, SecondDescriptionStartsTheTargetPhase) {
    MissionRun run(3);  // mission 2: an arrow and a door
    run.play(2);
    auto& s = run.scene;
    // The sniper gun is taken: the pickup hook raises the target phase and the second description.
    std::string error;
    const std::vector<std::string> pickup{"pickup"};
    // The callback lets the action run a frame of this scene; a refused action reports its reason
    // in error.
    ASSERT_TRUE(mission::kit_action(
        run.engine(), pickup, [&] { run.frames(1); }, error))
        << error;
    EXPECT_FALSE(run.flags().gun);
    EXPECT_TRUE(run.flags().des2);
    // des2 is still raised here; this frame lets the controllers act on it, and the 2 s wait for
    // the panel follows.
    run.frames(1);
    EXPECT_TRUE(MissionRun::shown(s.target_phase_object));
    EXPECT_EQ(run.st().targets.instance.get(run.engine()), s.target_phase);
    run.frames(frames_for(2.0));
    ASSERT_TRUE(MissionRun::shown(s.desc2_panel));
    EXPECT_EQ(run.scale(), 0.0f);
    ASSERT_TRUE(run.press("btnCrossDesc2"));
    EXPECT_EQ(run.scale(), 1.0f);
    EXPECT_TRUE(MissionRun::shown(s.target_counter));
    EXPECT_TRUE(MissionRun::shown(s.bullets_panel));
    EXPECT_TRUE(MissionRun::shown(s.arrow));
    EXPECT_TRUE(s.door->animator->enabled);
    run.frames(1);
    EXPECT_EQ(s.target_phase->total->text, "3");
    EXPECT_EQ(s.target_phase->shooted->text, "0");
    EXPECT_EQ(s.game->bulletleft->text, "3");
}

TEST(MissionFlow, PickButtonByDistanceWhileTheGunIsLive) {
    MissionRun run(2);
    run.play(1);
    auto& s = run.scene;
    run.flags().gun = true;
    // The offset lies on one axis, so the distance is the x value: 3.0 still counts as near and
    // 3.01 does not.
    s.player->position = s.sniper_gun->position + platform::Vec3{3.0f, 0, 0};
    run.frames(1);
    EXPECT_TRUE(MissionRun::shown(s.pick_button)) << "3.0 is within reach";
    s.player->position = s.sniper_gun->position + platform::Vec3{3.01f, 0, 0};
    run.frames(1);
    EXPECT_FALSE(MissionRun::shown(s.pick_button));
    s.player->position = s.sniper_gun->position;
    run.frames(1);
    // press refuses a button that is off screen, so this also proves that standing at the gun
    // brought the button back.
    ASSERT_TRUE(run.press("btnPick"));
    EXPECT_FALSE(MissionRun::shown(s.pick_button));
    run.flags().gun = false;  // the pickup hook
    // Forced on with the player still at the gun, so only the lowered gun flag can explain the
    // button being hidden afterwards.
    s.pick_button->set_active(true);
    run.frames(1);
    EXPECT_FALSE(MissionRun::shown(s.pick_button));
}

TEST(MissionFlow, PauseFreezesAndHidesUntilResume) {
    MissionRun run(2);
    run.open_ads();
    run.play(1);
    auto& s = run.scene;
    run.flags().target = true;
    run.frames(1);
    // Shown by hand so that the pause has a target counter to hide and the resume has one to bring
    // back.
    s.target_counter->set_active(true);
    run.clear_log();
    ASSERT_TRUE(run.press("btnPause"));
    EXPECT_EQ(run.lines(Channel::Ad).size(), 3u) << "rectangle, wide banner, an interstitial";
    EXPECT_TRUE(run.flags().ispause);
    // The press has already raised ispause and requested the ads; the freeze and the hiding are
    // checked after one more frame.
    run.frames(1);
    EXPECT_EQ(run.scale(), 0.0f);
    EXPECT_TRUE(MissionRun::shown(s.pause_panel));
    EXPECT_FALSE(MissionRun::shown(s.player));
    EXPECT_FALSE(MissionRun::shown(s.map));
    EXPECT_FALSE(MissionRun::shown(s.autofire_toggle));
    EXPECT_FALSE(MissionRun::shown(s.target_counter));
    EXPECT_TRUE(run.flags().autopause);
    EXPECT_TRUE(run.engine().audio_paused());
    ASSERT_TRUE(run.press("btnResume"));
    EXPECT_EQ(run.scale(), 1.0f);
    EXPECT_FALSE(run.flags().ispause);
    EXPECT_FALSE(run.flags().autopause);
    for (auto* o : {s.player, s.map, s.autofire_toggle, s.target_counter})
        EXPECT_TRUE(MissionRun::shown(o));
    EXPECT_FALSE(MissionRun::shown(s.pause_panel));
    EXPECT_FALSE(run.engine().audio_paused());
}

TEST(MissionFlow, PauseButtonDoesNothingWhileTheMissionPanelIsUp) {
    MissionRun run(2);
    run.open_ads();
    // load rather than play, since play would close the mission panel. The panel is due after 0.1
    // s, which is 1.6 frames, hence two.
    run.load(1);
    run.frames(2);
    ASSERT_TRUE(MissionRun::shown(run.scene.mission_panel));
    run.clear_log();
    // Calls the handler directly: the pause button is hidden under the mission panel, so press
    // would refuse it and the handler's own check would go untested.
    run.scene.game->pausebutton();
    run.frames(2);
    EXPECT_FALSE(run.flags().ispause);
    EXPECT_TRUE(run.lines(Channel::Ad).empty());
    EXPECT_EQ(run.scale(), 1.0f);
}

TEST(MissionFlow, AutoPreferenceAtTheStart) {
    // Only the value 1 turns auto fire on; 2 behaves like 0, with the fire button shown and the
    // toggle off.
    struct Case {
        int auto_value;
        bool fire_shown, toggle_on;
    } cases[] = {{0, true, false}, {1, false, true}, {2, true, false}};
    for (const auto& c : cases) {
        MissionRun run(2);
        // Stored before load, because the start of the scene reads it.
        run.prefs().set("Auto", c.auto_value);
        run.load(1);
        EXPECT_EQ(MissionRun::shown(run.scene.fire_button), c.fire_shown) << c.auto_value;
        EXPECT_EQ(run.scene.autofire_toggle->toggle->on, c.toggle_on) << c.auto_value;
    }
    // Closing a description writes 0 and shows the fire button; the toggle keeps its state.
    MissionRun run(2);
    run.prefs().set("Auto", 1);
    run.play(1);
    run.kill_all();
    run.seconds(2.5);
    ASSERT_TRUE(run.press("btnCrossDesc1"));
    EXPECT_EQ(run.prefs().get("Auto"), 0);
    EXPECT_TRUE(MissionRun::shown(run.scene.fire_button));
    EXPECT_TRUE(run.scene.autofire_toggle->toggle->on);
}

TEST(MissionFlow, HealthVideoRestoresOrShowsThePoorInternetText) {
    {
        MissionRun run(2);
        run.open_ads();
        run.play(1);
        // Raised by hand in place of a wounded player; one frame later the panel is up and the
        // game frozen.
        run.flags().LowHealth = true;
        run.frames(1);
        ASSERT_TRUE(MissionRun::shown(run.scene.health_panel));
        EXPECT_EQ(run.scale(), 0.0f);
        ASSERT_TRUE(run.press("btnHealthVideo"));
        // helth marks the granted reward until a later frame consumes it, closes the panel and
        // unfreezes the game.
        EXPECT_TRUE(run.flags().helth);
        run.frames(3);
        EXPECT_FALSE(run.flags().helth);
        EXPECT_FALSE(MissionRun::shown(run.scene.health_panel));
        EXPECT_EQ(run.scale(), 1.0f);
    }
    {
        MissionRun run(2);
        run.open_ads();
        // With no rewarded video ready, the press swaps the panel's text and leaves the game
        // frozen, so skipping is what resumes play here.
        run.ads({"rewarded", "unready"});
        run.play(1);
        run.flags().LowHealth = true;
        run.frames(1);
        ASSERT_TRUE(run.press("btnHealthVideo"));
        run.frames(2);
        EXPECT_TRUE(MissionRun::shown(run.scene.health_panel));
        EXPECT_FALSE(MissionRun::shown(run.scene.health_text));
        EXPECT_TRUE(MissionRun::shown(run.scene.poor_text));
        EXPECT_EQ(run.scale(), 0.0f);
        ASSERT_TRUE(run.press("btnSkipHealth"));
        EXPECT_EQ(run.scale(), 1.0f);
    }
}

}  // namespace
}  // namespace commando::testing_mission
