// The countdown of the timed missions and the target phase of the sniper missions.
#include "mission/kit_actions.h"
#include "tests/content/mission_harness.h"

namespace commando::testing_mission {
namespace {

// Goes from the enemy phase through both descriptions; returns the countdown's start value of each
// phase as the panel comes up again.
struct PhaseTimes {
    float enemy = -1, gun = -1, target = -1;
};

PhaseTimes run_phases(MissionRun& run, int mission) {
    PhaseTimes t;
    run.play(mission);
    auto& s = run.scene;
    s.shooter->hitPoints = 150;  // no health offer in the way
    t.enemy = s.countdown->Timer();
    run.kill_all();
    run.seconds(2.5);
    EXPECT_FALSE(MissionRun::shown(s.countdown_panel)) << "hidden under the description";
    run.press("btnCrossDesc1");
    EXPECT_TRUE(MissionRun::shown(s.countdown_panel));
    t.gun = s.countdown->Timer();
    // The pickup hook.
    run.flags().target = true;
    run.flags().gun = false;
    run.flags().des2 = true;
    run.seconds(2.5);
    EXPECT_FALSE(MissionRun::shown(s.countdown_panel));
    run.press("btnCrossDesc2");
    t.target = s.countdown->Timer();
    return t;
}

TEST(Countdown, StartValuesByPhaseAndSceneName) {
    struct Case {
        int scene;
        std::string name;
        float enemy, gun, target;
    } cases[] = {
        {13, "Level 13 zorun", 75, 30, 35},
        {15, "Level 15 zorun", 100, 35, 60},
        {11, "Level 11 zorun", 60, 30, 25},
        {13, "Level 13", 480, 480, 480},  // any other name
    };
    for (const auto& c : cases) {
        MissionRun run(c.scene, c.name);
        PhaseTimes t = run_phases(run, c.scene - 1);
        EXPECT_EQ(t.enemy, c.enemy) << c.name;
        EXPECT_EQ(t.gun, c.gun) << c.name;
        EXPECT_EQ(t.target, c.target) << c.name;
    }
}

TEST(Countdown, BothFlagsRaisedKeepTheValueInAListedScene) {
    MissionRun run(13);
    run.play(12);
    auto& s = run.scene;
    run.seconds(1);
    const float held = s.countdown->Timer();
    EXPECT_EQ(held, 74.0f);
    run.flags().gun = true;
    run.flags().target = true;
    s.countdown_panel->set_active(false);
    s.countdown_panel->set_active(true);
    EXPECT_EQ(s.countdown->Timer(), held);

    MissionRun other(13, "Level 13");
    other.play(12);
    other.seconds(1);
    other.flags().gun = true;
    other.flags().target = true;
    other.scene.countdown_panel->set_active(false);
    other.scene.countdown_panel->set_active(true);
    EXPECT_EQ(other.scene.countdown->Timer(), 480.0f);
}

TEST(Countdown, CountsOnlyAtTheNormalRateAndShowsTwoDigits) {
    MissionRun run(13);
    run.play(12);
    auto& s = run.scene;
    s.countdown->set_Timer(75.4f + 0.0625f);
    run.frames(1);
    EXPECT_EQ(s.countdown->minutes->text, "01");
    EXPECT_EQ(s.countdown->seconds->text, "15");
    s.countdown->set_Timer(9.5f);
    run.frames(1);
    EXPECT_EQ(s.countdown->minutes->text, "00");
    EXPECT_EQ(s.countdown->seconds->text, "09");
    for (float rate : {0.5f, 0.0f, 2.0f}) {
        const float before = s.countdown->Timer();
        run.engine().clock().set_time_scale(rate);
        run.frames(20);
        EXPECT_EQ(s.countdown->Timer(), before) << rate;
    }
}

TEST(Countdown, AtZeroRaisesLooselvlEveryRunningFrameUntilTheGameOver) {
    MissionRun run(13);
    run.play(12);
    auto& s = run.scene;
    run.frames(1);
    const std::string minutes = s.countdown->minutes->text, seconds = s.countdown->seconds->text;
    s.countdown->set_Timer(0.05f);
    run.frames(1);
    EXPECT_FLOAT_EQ(s.countdown->Timer(), 0.05f - 0.0625f);
    EXPECT_EQ(s.countdown->minutes->text, minutes);
    EXPECT_EQ(s.countdown->seconds->text, seconds);
    EXPECT_TRUE(run.flags().looselvl);
    // The controller lowers it and starts a fail routine each frame; the countdown raises it again.
    int frames = 1;
    while (!MissionRun::shown(s.gameover_panel) && frames < 200) {
        EXPECT_TRUE(run.flags().looselvl) << frames;
        run.frames(1);
        ++frames;
    }
    // raised, consumed by the controller, 2 s of the fail routine, then the game-over step
    EXPECT_EQ(frames, 1 + 1 + frames_for(2.0) + 1);
    EXPECT_EQ(run.scale(), 0.0f);
    EXPECT_FALSE(MissionRun::shown(s.countdown_panel));
    EXPECT_FALSE(run.flags().looselvl);
    const float left = s.countdown->Timer();
    run.frames(100);
    EXPECT_FALSE(run.flags().looselvl);
    EXPECT_EQ(s.countdown->Timer(), left);
}

// The target phase of mission 4: five dummies and five bullets.
struct TargetPhase : ::testing::Test {
    MissionRun run{5};
    mission::targets* t = nullptr;
    void SetUp() override {
        run.play(4);
        // The sniper gun is taken: its pickup brings the bullets and the hook starts the target phase.
        std::string error;
        const std::vector<std::string> pickup{"pickup"};
        ASSERT_TRUE(mission::kit_action(
            run.engine(), pickup, [this] { run.frames(1); }, error))
            << error;
        run.frames(frames_for(2.0) + 1);
        ASSERT_TRUE(run.press("btnCrossDesc2"));
        run.frames(1);
        t = run.scene.target_phase;
        ASSERT_TRUE(t->started());
        ASSERT_EQ(run.scene.sniper_weapon->bulletsLeft, 5);
        run.clear_log();
    }
    // One shot, one counted hit, as the hit hook counts.
    void hit() {
        run.scene.sniper_weapon->bulletsLeft -= 1;
        if (!run.st().targets.kill) {
            run.st().targets.kill = true;
            t->Die_enemy += 1;
        }
    }
};

TEST_F(TargetPhase, FifthHitWinsOnce) {
    for (int i = 0; i < 5; ++i) {
        hit();
        run.frames(1);
        EXPECT_FALSE(run.st().targets.kill) << "lowered every frame";
    }
    EXPECT_TRUE(run.flags().item_picked);
    EXPECT_EQ(run.scene.target_phase->shooted->text, "5");
    run.frames(frames_for(3.0) + 2);
    EXPECT_TRUE(MissionRun::shown(run.scene.gameclear_panel));
    run.frames(20);
    EXPECT_EQ(run.logged("zorun enemy finish"), 1);
    EXPECT_EQ(run.logged("zorun loose"), 0) << "the last bullet hit the last target";
    EXPECT_FALSE(MissionRun::shown(run.scene.gameover_panel));
}

TEST_F(TargetPhase, TwoHitsInOneFrameCountOnce) {
    hit();
    hit();
    run.frames(1);
    EXPECT_EQ(t->Die_enemy, 1);
}

TEST_F(TargetPhase, EmptyGunBeforeTheLastTargetLoses) {
    for (int i = 0; i < 4; ++i) {
        hit();
        run.frames(1);
    }
    run.scene.sniper_weapon->bulletsLeft = 0;  // the fifth shot missed
    int frames = 0;
    while (!MissionRun::shown(run.scene.gameover_panel) && frames < 200) {
        run.frames(1);
        ++frames;
        EXPECT_EQ(run.logged("zorun loose"), frames);
    }
    EXPECT_EQ(frames, 1 + 1 + frames_for(2.0) + 1);
    EXPECT_FALSE(run.flags().item_picked);
    EXPECT_FALSE(MissionRun::shown(run.scene.target_counter));
    // The empty gun goes on asking for a fail routine on the frozen screen; none is added.
    const auto routines = run.engine().live_routines();
    const auto pending = run.scene.game->pending_die_waits();
    run.frames(300);
    EXPECT_EQ(run.engine().live_routines(), routines);
    EXPECT_EQ(run.scene.game->pending_die_waits(), pending);
    EXPECT_EQ(run.logged("zorun loose"), frames + 300);
    EXPECT_FALSE(MissionRun::shown(run.scene.gameclear_panel));
}

TEST(TargetPhaseEdge, NoTargetsWinsInTheFirstFrame) {
    content::MissionTemplateOptions o = content::mission_template_options(2);
    o.targets = 0;
    MissionRun run(2, {}, o);
    run.play(1);
    run.flags().target = true;
    run.frames(2);
    EXPECT_TRUE(run.flags().item_picked);
    EXPECT_EQ(run.logged("zorun enemy finish"), 1);
}

}  // namespace
}  // namespace commando::testing_mission
