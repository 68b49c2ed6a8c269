/*
 * Checks when the pistol fires by itself: the stored Auto value must be exactly 1 and the aim ray
 * must meet an enemy that is neither behind a wall nor too near. The preference is set before the
 * scene is loaded, then game time runs and the shots are counted. The last test replaces the ray's
 * result through the aim command.
 */
#include "kit_fixture.h"

namespace mission_kit_test {
namespace {

// The player looks along +z at an enemy 20 units away.
class AutoFire : public MissionKitTest {
  protected:
    void load_facing(float enemy_z, bool wall) {
        MissionOptions o;
        o.mission_control = false;  // the enemy group stays active
        o.enemies = 0;
        // Captured by value, since the scene builder keeps its own copy beyond this call. For an
        // enemy at z = 20 the wall fills z from 15 to 15.5.
        o.extra = [=, this](Engine& e) {
            enemy = &build_enemy(e, "Facing", {0, 0, enemy_z}, MissionOptions{}.enemy);
            if (wall) build_wall(e, "Wall", {-3, 0, enemy_z - 5}, {3, 3, enemy_z - 4.5f});
        };
        load(o);
    }
    int shots() { return s.rig.weapons[Pistol]->shotsFired; }
    ShooterEnemy* enemy = nullptr;
};

TEST_F(AutoFire, FiresAtFleshOnlyWhenAutoIsExactlyOne) {
    for (int32_t value : {0, 2, 1}) {
        prefs().set(state::keys::Auto, value);
        load_facing(20, false);
        seconds(1);
        if (value == 1) {
            EXPECT_GT(shots(), 2);
            EXPECT_LT(enemy->hitPoints, 100);
        } else {
            EXPECT_EQ(shots(), 0) << "Auto " << value;
        }
    }
}

TEST_F(AutoFire, AWallInFrontOfTheEnemyFiresNothing) {
    prefs().set(state::keys::Auto, 1);
    load_facing(20, true);
    seconds(1);
    EXPECT_EQ(shots(), 0);
}

TEST_F(AutoFire, AnEnemyWithinReachIsNotFiredAt) {
    prefs().set(state::keys::Auto, 1);
    load_facing(2.5f, false);
    seconds(1);
    EXPECT_EQ(shots(), 0);
}

TEST_F(AutoFire, ForcedAimDecidesWhatTheRayHits) {
    prefs().set(state::keys::Auto, 1);
    load_facing(20, true);
    ASSERT_TRUE(kit({"aim", "enemy"}));
    seconds(1);
    EXPECT_GT(shots(), 2) << "through the wall: the script says the ray hits the enemy";
    // The count after the forced enemy aim; with "wall" and then "none" forced for a second each,
    // it must not grow.
    const int n = shots();
    ASSERT_TRUE(kit({"aim", "wall"}));
    seconds(1);
    ASSERT_TRUE(kit({"aim", "none"}));
    seconds(1);
    EXPECT_EQ(shots(), n);
    ASSERT_TRUE(kit({"aim", "free"}));
}

}  // namespace
}  // namespace mission_kit_test
