/*
 * Fires the shotgun at the shooting dummies and checks how their hits are counted. SetUp() puts
 * the weapon in the player's hands and activates the objective, and each test then decides whether
 * gamecontroler.target is up. The kit hit command does the aiming and firing, and the results are
 * read from Die_enemy, the dummies and the log. A hit counts only during the target phase, and at
 * most once for a single blast.
 */
#include "kit_fixture.h"

namespace mission_kit_test {
namespace {

class DummyHits : public MissionKitTest {
  protected:
    void SetUp() override {
        prefs().set(state::keys::Weapon, Shotgun);
        MissionOptions o;
        o.extra = [](Engine&) {};
        load(o);
        // The Weapon preference alone does not select a gun the scene does not mark as owned, so
        // ownership is given and the switch made by hand after loading.
        s.rig.weapons[Shotgun]->owned = true;
        s.rig.set->switch_to(Shotgun);
        s.objective->set_active(true);
        frames(1);
    }
};

TEST_F(DummyHits, OneBlastOnTwoDummiesCountsOnceAndTheyTakeNoDamage) {
    st().gamecontroler.target = true;
    // Both dummies are hit by pellets of one shot. The first hit raises the latch, so the second
    // dummy neither counts nor starts its animator.
    ASSERT_TRUE(kit({"hit", "2"}));
    EXPECT_EQ(s.tg->Die_enemy, 1);
    EXPECT_EQ(logged("dummt kill"), 1u);
    EXPECT_TRUE(s.dummies[0]->object().animator->enabled);
    EXPECT_FALSE(s.dummies[1]->object().animator->enabled) << "the second pellet found the latch up";
    EXPECT_FLOAT_EQ(s.dummies[0]->hitPoints, 50);
    EXPECT_FALSE(s.dummies[0]->broken);

    // The same dummy again, in a later frame: it counts again.
    ASSERT_TRUE(kit({"hit", "1"}));
    EXPECT_EQ(s.tg->Die_enemy, 2);
    EXPECT_EQ(logged("dummt kill"), 2u);
}

TEST_F(DummyHits, ADummyShotBeforeTheTargetPhaseNeitherCountsNorTakesDamage) {
    // Guards the premise: activating the objective in SetUp() must not have started the target
    // phase already.
    ASSERT_FALSE(st().gamecontroler.target);
    ASSERT_TRUE(kit({"hit", "1"}));
    EXPECT_EQ(s.tg->Die_enemy, 0);
    EXPECT_FLOAT_EQ(s.dummies[0]->hitPoints, 50);
    EXPECT_FALSE(s.dummies[0]->object().animator->enabled);
    EXPECT_EQ(logged("dummt kill"), 0u);
}

TEST_F(DummyHits, HitWaitsForTheWeaponAndFailsWhenItCannotFire) {
    st().gamecontroler.target = true;
    ASSERT_TRUE(kit({"hit"}));
    // Taken after the first shot, so the difference covers only the second command's wait. At 60
    // frames a second, 14 frames are a little under a quarter of a second.
    const long long before = engine().clock().frame_count();
    ASSERT_TRUE(kit({"hit"}));
    EXPECT_GE(engine().clock().frame_count() - before, 14) << "frames ran until the rate of fire allowed";
    EXPECT_EQ(s.tg->Die_enemy, 2);

    ShooterWeapon& w = *s.rig.weapons[Shotgun];
    // Magazine and reserve are both emptied, so there is nothing to fire and nothing to reload
    // from.
    w.bulletsLeft = 0;
    w.reserveAmmo = 0;
    std::string error;
    EXPECT_FALSE(kit({"hit"}, &error));
    EXPECT_EQ(error, "the current weapon cannot fire: the weapon has no bullets left");
    // The weapon is still empty here, yet the message is about the dummies: the number asked for
    // is checked before the weapon.
    EXPECT_FALSE(kit({"hit", "9"}, &error));
    EXPECT_EQ(error, "only 5 shooting dummies in the loaded scene");
}

}  // namespace
}  // namespace mission_kit_test
