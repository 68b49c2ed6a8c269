// The mission controller in the mission scene template: set-up by mission index, the mission panel,
// the enemy phase and its end.
#include "mission/catalogue.h"
#include "state/missions.h"
#include "tests/content/mission_harness.h"

namespace commando::testing_mission {
namespace {

TEST(MissionSetup, Mission17ShowsCountdownAndBulletsAndEndsOnTheTenthKill) {
    MissionRun run(18);
    run.load(17);
    auto& s = run.scene;
    EXPECT_TRUE(MissionRun::shown(s.enemy_groups[17]));
    for (int i = 0; i < commando::state::kMissionCount; ++i) {
        if (i != 17) {
            EXPECT_FALSE(MissionRun::shown(s.enemy_groups[i])) << i;
        }
    }
    EXPECT_EQ(s.mission->total_enemy, 10);

    run.frames(2);  // 0.1 s: the mission panel over the running scene, the controls hidden
    EXPECT_TRUE(MissionRun::shown(s.mission_panel));
    for (auto* o : {s.health_bar, s.enemy_counter, s.controls, s.pause_button, s.autofire_toggle})
        EXPECT_FALSE(MissionRun::shown(o)) << o->name();
    EXPECT_EQ(run.scale(), 1.0f);

    ASSERT_TRUE(run.press("btnSkip"));
    EXPECT_TRUE(MissionRun::shown(s.countdown_panel));
    EXPECT_TRUE(MissionRun::shown(s.bullets_panel));
    EXPECT_FALSE(MissionRun::shown(s.autofire_toggle));
    for (auto* o : {s.health_bar, s.enemy_counter, s.controls, s.pause_button})
        EXPECT_TRUE(MissionRun::shown(o)) << o->name();
    EXPECT_FALSE(MissionRun::shown(s.mission_panel));

    s.mission->Die_enemy = 9;
    run.frames(3);
    EXPECT_FALSE(run.st().Mission_control.died);
    EXPECT_FALSE(MissionRun::shown(s.objectives[17]));
    s.mission->Die_enemy = 10;  // the tenth kill, as the kill hook counts it
    run.frames(1);
    EXPECT_TRUE(run.st().Mission_control.died);
    EXPECT_TRUE(MissionRun::shown(s.objectives[17]));
    EXPECT_TRUE(run.flags().des1);
    EXPECT_TRUE(run.flags().gun);
    EXPECT_FALSE(MissionRun::shown(s.bullets_panel));
    run.frames(1);
    EXPECT_FALSE(run.flags().des1) << "lowered by the game controller";
    EXPECT_EQ(s.game->anemykillad->text, "10");
    EXPECT_EQ(s.game->total_enemy->text, "10");
    EXPECT_FALSE(MissionRun::shown(s.enemy_counter));
}

TEST(MissionSetup, Mission25HasNoCountdownAndRaisesNoGun) {
    MissionRun run(26);
    run.play(25);
    auto& s = run.scene;
    EXPECT_FALSE(MissionRun::shown(s.countdown_panel));
    EXPECT_FALSE(MissionRun::shown(s.bullets_panel));
    EXPECT_TRUE(MissionRun::shown(s.autofire_toggle));
    EXPECT_EQ(s.mission->total_enemy, 15);
    run.kill_all();
    run.frames(1);
    EXPECT_TRUE(run.flags().des1);
    EXPECT_FALSE(run.flags().gun);
    EXPECT_TRUE(MissionRun::shown(s.objectives[25]));
}

TEST(MissionSetup, DescriptionLabelsFollowTheStoredMission) {
    // Scene 5 loaded with mission 20 stored: the catalogue decides, not the scene.
    MissionRun run(5);
    run.load(20);
    EXPECT_EQ(
        run.scene.mission->desc1->text,
        "Congratulations!!! Commando\nYou have killed all the enemies. Now follow the map and pick the kay");
    EXPECT_EQ(run.scene.mission->desc2->text, "");
    EXPECT_EQ(run.scene.mission->total_enemy, 5);
}

TEST(MissionSetup, IndexOutsideTheCatalogueKeepsTheSceneAndActivatesNothing) {
    for (int index : {-1, 35, 40}) {
        MissionRun run(5);
        run.load(index);
        auto& s = run.scene;
        // Scene 5 was built for mission 4: its count and texts stay.
        EXPECT_EQ(s.mission->total_enemy, 10);
        EXPECT_EQ(s.mission->desc1->text, mission::descriptions(4)->first);
        EXPECT_EQ(s.mission->desc2->text, std::string(mission::descriptions(4)->second));
        for (auto* g : s.enemy_groups)
            EXPECT_FALSE(MissionRun::shown(g));
        run.frames(2);
        ASSERT_TRUE(run.press("btnSkip"));
        run.kill_all();
        run.frames(40);
        EXPECT_TRUE(run.st().Mission_control.died);
        for (auto* o : s.objectives)
            EXPECT_FALSE(MissionRun::shown(o));
        EXPECT_EQ(run.flags().gun, index < 0) << index;  // only the sniper range raises it
    }
}

// A retry restarts the scene: its starts lower what they reset; des1, des2 and autopause carry over.
TEST(MissionSetup, RetryResetsTheStartFlagsAndCarriesTheOthersOver) {
    MissionRun run(5);
    run.play(4);
    run.flags().looselvl = true;
    run.seconds(2.5);
    ASSERT_TRUE(MissionRun::shown(run.scene.gameover_panel));
    ASSERT_TRUE(run.press("btnRetry"));
    auto& g = run.flags();
    for (bool* f : {&g.gun, &g.target, &g.given, &g.LowHealth, &g.poorInternet, &g.helth, &g.item_picked,
                    &g.ispause, &g.isgameover, &g.isgmeclear, &g.looselvl, &g.des1, &g.des2, &g.autopause})
        *f = true;
    run.st().Mission_control.died = true;
    run.frames(1);  // the load, the starts, the first per-frame step
    ASSERT_EQ(run.engine().scene_index(), 5);
    EXPECT_FALSE(run.st().Mission_control.died);
    const bool* lowered[] = {&g.gun,          &g.target,     &g.given,       &g.LowHealth,
                             &g.poorInternet, &g.helth,      &g.item_picked, &g.ispause,
                             &g.isgameover,   &g.isgmeclear, &g.looselvl};
    for (std::size_t i = 0; i < std::size(lowered); ++i)
        EXPECT_FALSE(*lowered[i]) << i;
    EXPECT_TRUE(g.autopause);
    for (auto* o :
         {run.scene.gameover_panel, run.scene.gameclear_panel, run.scene.pause_panel, run.scene.health_panel})
        EXPECT_FALSE(MissionRun::shown(o));
    // The carried des1 and des2 are read in the new scene: both descriptions come up 2 s later.
    run.seconds(2.1);
    EXPECT_TRUE(MissionRun::shown(run.scene.desc1_panel));
    EXPECT_TRUE(MissionRun::shown(run.scene.desc2_panel));
}

TEST(MissionSetup, AutoFireButtonAnimatesOnlyWhileOffAndVisible) {
    MissionRun run(2);
    run.play(1);
    auto& anim = *run.scene.autofire_toggle->animator;
    run.frames(1);
    EXPECT_TRUE(anim.enabled);
    ASSERT_TRUE(run.press("AutoFireToggle"));  // on: "Auto" 1
    EXPECT_EQ(run.prefs().get("Auto"), 1);
    EXPECT_FALSE(MissionRun::shown(run.scene.fire_button));
    run.frames(1);
    EXPECT_FALSE(anim.enabled);
    ASSERT_TRUE(run.press("AutoFireToggle"));
    EXPECT_EQ(run.prefs().get("Auto"), 0);
    EXPECT_TRUE(MissionRun::shown(run.scene.fire_button));
    run.frames(1);
    EXPECT_TRUE(anim.enabled);
    run.scene.controls->set_active(true);
    run.scene.autofire_toggle->set_active(false);
    run.frames(1);
    EXPECT_FALSE(anim.enabled) << "hidden: no animation";
}

}  // namespace
}  // namespace commando::testing_mission
