/*
 * Checks which deaths reach which counter. A ragdoll death logs "die" and counts for
 * Mission_control until the died flag is set, and for targets in the target phase; a death by
 * replacement model fires onDie but counts nowhere.
 */
#include "kit_fixture.h"

namespace mission_kit_test {
namespace {

TEST_F(MissionKitTest, RagdollKillsCountUntilDiedThenOnlyForTheTargets) {
    load();
    // With a total of 3, the two kills that follow can't complete the enemy phase on their own.
    s.mc->total_enemy = 3;
    s.enemies[0]->take_damage(100);
    EXPECT_EQ(s.mc->Die_enemy, 1);
    EXPECT_EQ(logged("die"), 1u);
    s.enemies[1]->take_damage(1000);
    s.enemies[1]->take_damage(1000);
    EXPECT_EQ(s.mc->Die_enemy, 2) << "one kill per enemy";

    // The enemy phase ends by other means; the target phase is on.
    st().Mission_control.died = true;
    // The objective holds the targets component, which becomes the current instance once it is
    // active; the assertion below makes sure of that before a kill is counted there.
    s.objective->set_active(true);
    st().gamecontroler.target = true;
    ASSERT_EQ(st().targets.instance.get(engine()), s.tg);
    frames(1);
    s.enemies[2]->take_damage(100);
    EXPECT_EQ(s.mc->Die_enemy, 2);
    EXPECT_EQ(s.tg->Die_enemy, 1);
    EXPECT_EQ(logged("die"), 3u);
}

TEST_F(MissionKitTest, ReplacementModelDeathCountsNowhereButOnDieFiresOnce) {
    MissionOptions o;
    // With a single ragdoll body the enemy dies by its replacement model instead of as a ragdoll.
    o.enemy.ragdoll_bodies = 1;
    load(o);
    st().gamecontroler.target = true;
    int fired = 0;
    s.enemies[0]->onDie.add([&] { ++fired; });
    s.enemies[0]->take_damage(100);
    s.enemies[0]->take_damage(100);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(s.enemies[0]->died_by_model());
    EXPECT_EQ(s.mc->Die_enemy, 0);
    EXPECT_EQ(logged("die"), 0u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(MissionKitTest, KillWithoutTheCountersLogsErrors) {
    MissionOptions o;
    o.mission_control = false;
    load(o);
    st().gamecontroler.target = true;  // and no targets instance yet
    s.enemies[0]->take_damage(100);
    EXPECT_EQ(logged("die"), 1u);
    // One error for each of the two counters that can't be reached; the death itself is still
    // logged.
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(MissionKitTest, ConsoleKillPicksTheNextLivingEnemiesInSceneOrder) {
    load();
    s.mc->total_enemy = 3;
    ASSERT_TRUE(kit({"kill", "2"}));
    EXPECT_TRUE(s.enemies[0]->died_by_ragdoll());
    EXPECT_TRUE(s.enemies[1]->died_by_ragdoll());
    EXPECT_FALSE(s.enemies[2]->dead());
    ASSERT_TRUE(kit({"kill-model"}));
    EXPECT_TRUE(s.enemies[2]->died_by_model());
    // Of the three kills only the two by ragdoll count; "kill-model" leaves the number at 2.
    EXPECT_EQ(s.mc->Die_enemy, 2);
    std::string error;
    // With nobody left alive the command fails and reports how many living enemies it found.
    EXPECT_FALSE(kit({"kill"}, &error));
    EXPECT_EQ(error, "only 0 living enemies in the loaded scene");
}

}  // namespace
}  // namespace mission_kit_test
