/*
 * Plays short scenes on a test engine to check how enemies see, walk, fire, die and come back,
 * then checks an event list without an engine. The scene tests build their objects inside load(),
 * keep pointers to them, and let game time pass with seconds() between assertions. Hook calls
 * gather in one list, cleared before the part that is compared exactly. Shot counts follow from
 * elapsed time over the fire interval, so durations and intervals belong together.
 */
#include "kit_fixture.h"

namespace kit_test {
namespace {

TEST_F(KitTest, EnemyDiesOnceByRagdollOrByReplacementModel) {
    use_hooks();
    ShooterEnemy* ragdoll = nullptr;
    ShooterEnemy* stiff = nullptr;
    load([&](Engine& e) {
        ragdoll = &build_enemy(e, "A", {0, 0, 20}, harmless());
        EnemySpec one = harmless();
        one.ragdoll_bodies = 1;
        stiff = &build_enemy(e, "B", {5, 0, 20}, one);
    });
    hooks.calls.clear();
    // 60 leaves it alive and the hooks silent; the next 40 makes 100 in all and must bring both
    // hooks, in this order.
    ragdoll->take_damage(60);
    EXPECT_TRUE(hooks.calls.empty());
    ragdoll->take_damage(40);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"hit_points_gone", "ragdoll_death"}));
    EXPECT_TRUE(ragdoll->ragdollActive);
    EXPECT_EQ(ragdoll->body_collider(), nullptr) << "a dead body is nothing to aim at";
    ragdoll->take_damage(40);
    EXPECT_EQ(hooks.calls.size(), 2u) << "0 or below: the damage returns at once";

    hooks.calls.clear();
    stiff->take_damage(500);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"hit_points_gone"}) << "no hook on the model swap";
    EXPECT_TRUE(stiff->died_by_model());
    EXPECT_TRUE(stiff->replacement->active_self());
    EXPECT_FALSE(stiff->object().children()[0]->active_self()) << "the body is swapped out";
}

TEST_F(KitTest, EnemySeesWalksUpAndFiresAtItsInterval) {
    PlayerRig rig;
    ShooterEnemy* enemy = nullptr;
    Collider* wall = nullptr;
    load([&](Engine& e) {
        rig = build_player(e, {}, 0, rifle_only());
        EnemySpec s;
        s.accuracy = 1;
        s.damage = 5;
        s.fire_interval = 1;
        s.stand_off = 8;
        s.walk_speed = 2.5f;
        enemy = &build_enemy(e, "Enemy", {0, 0, 20}, s);
        // The wall crosses the line from the player at z 0 to the enemy at z 20, so it blocks
        // sight until it is switched off.
        wall = &build_wall(e, "Wall", {-5, 0, 12}, {5, 3, 12.5f});
    });
    seconds(3);
    EXPECT_FALSE(enemy->sees_player());
    EXPECT_EQ(enemy->shotsFired, 0);
    EXPECT_FLOAT_EQ(enemy->object().position.z, 20) << "it does not walk to what it cannot see";

    wall->object().set_active(false);
    // Just over one interval, so one shot is due: accuracy 1 makes it hit, and damage 5 takes the
    // player from 100 to 95.
    seconds(1.01);
    EXPECT_TRUE(enemy->sees_player());
    EXPECT_EQ(enemy->shotsFired, 1);
    EXPECT_FLOAT_EQ(rig.player->hitPoints, 95);
    // 11.51 s have now passed in view, which gives 11 shots at one a second. The walk of 12 m at
    // 2.5 m/s takes 4.8 s, so the enemy has long stopped at 8 and fires on from there.
    seconds(10.5);
    EXPECT_NEAR(enemy->object().position.z, 8.0f, 0.05f) << "up to its stand-off distance";
    EXPECT_NEAR(enemy->object().children()[0]->position.z, 8.0f, 0.05f) << "the body follows";
    EXPECT_EQ(enemy->shotsFired, 11);

    enemy->object().position = {0, 0, 50};
    const int before = enemy->shotsFired;
    seconds(3);
    EXPECT_EQ(enemy->shotsFired, before) << "out of sight range";
}

// A dead enemy leaves the frame's walk; hit points set again above 0, through its field or written
// and announced, bring it back to walking and firing, in its place in the walk.
TEST_F(KitTest, DeadEnemyComesBackWhenItsHitPointsAreSetAgain) {
    PlayerRig rig;
    ShooterEnemy* first = nullptr;
    ShooterEnemy* second = nullptr;
    load([&](Engine& e) {
        rig = build_player(e, {}, 0, rifle_only());
        EnemySpec s;
        s.accuracy = 0;
        s.fire_interval = 1;
        first = &build_enemy(e, "First", {-2, 0, 20}, s);
        second = &build_enemy(e, "Second", {2, 0, 20}, s);
    });
    seconds(1.01);
    ASSERT_EQ(first->shotsFired, 1);
    ASSERT_EQ(second->shotsFired, 1);
    first->take_damage(1000);
    second->take_damage(1000);
    seconds(0.5);
    const Vec3 at = second->object().position;
    seconds(3);
    EXPECT_EQ(second->object().position, at) << "the dead stand still";
    EXPECT_EQ(second->shotsFired, 1);

    const FieldInfo* hp = ShooterEnemy::info().find_field("hitPoints");
    ASSERT_NE(hp, nullptr);
    // Second is revived before First, the reverse of the order they were built in. A plain write
    // to the member is followed by hit_points_set(); the field's setter needs no such call.
    hp->set(second, engine(), Value{50.0f});
    first->hitPoints = 50;
    first->hit_points_set();
    seconds(1.01);
    EXPECT_EQ(first->shotsFired, 2) << "written and announced";
    EXPECT_EQ(second->shotsFired, 2) << "set through its field";
    EXPECT_LT(second->object().position.z, at.z) << "it walks again";
    // Both started at z 20, mirrored in x, so an equal z means that they took the same steps.
    EXPECT_EQ(first->object().position.z, second->object().position.z) << "both stepped alike";
}

TEST_F(KitTest, EnemyHitChanceComesFromTheSeed) {
    auto run = [](uint64_t seed) {
        MemoryPrefStore prefs;
        Engine e(prefs, seed);
        PlayerRig rig;
        e.register_scene(1, "S", [&](Engine& en) {
            rig = build_player(en, {}, 0, KitTest::rifle_only());
            EnemySpec s;
            s.accuracy = 0.5f;
            s.damage = 1;
            s.fire_interval = 0.5f;
            build_enemy(en, "Enemy", {0, 0, 10}, s);
        });
        e.load_scene(1);
        // 1800 frames of 1/60 s make 30 s, or about 60 shots at one per 0.5 s. The bounds 50 and
        // 90 allow between 10 and 50 hits, and even 60 hits would leave the player alive at 40.
        for (int i = 0; i < 60 * 30; ++i)
            e.run_frame(1.0 / 60);
        return rig.player->hitPoints;
    };
    const float a = run(3);
    EXPECT_EQ(a, run(3));
    EXPECT_GT(a, 100 - 60 + 10) << "about half of 60 shots hit";
    EXPECT_LT(a, 100 - 10);
}

// A handler that binds more handlers, or clears the event, must not pull itself from under its own
// feet: the list reallocates or empties while it runs (a handler this small lives inside the list).
TEST(KitEvent, HandlersMayBindOrClearWhileItFires) {
    KitEvent ev;
    std::vector<std::string> ran;
    ev.add([&ev, &ran] {
        // The push after these 32 additions still uses this handler's captures, so the closure
        // must outlive the list's growth. Afterwards the list holds 2 + 32 = 34.
        for (int i = 0; i < 32; ++i)
            ev.add([&ran] { ran.push_back("late"); });
        ran.push_back("first");
    });
    ev.add([&ran] { ran.push_back("second"); });
    ev.fire();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"})) << "bound during the firing: next time";
    EXPECT_EQ(ev.size(), 34u);

    KitEvent once;
    once.add([&once, &ran] {
        once.clear();
        ran.push_back("clearing");
    });
    once.add([&ran] { ran.push_back("cleared"); });
    ran.clear();
    once.fire();
    EXPECT_EQ(ran, std::vector<std::string>{"clearing"}) << "cleared during the firing: does not run";
}

}  // namespace
}  // namespace kit_test
