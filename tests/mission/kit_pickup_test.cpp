/*
 * Takes pickups in a loaded mission scene and checks which gamecontroler flags rise and which log
 * lines appear. Each test fills a MissionOptions, calls load(), takes a pickup with the kit
 * command and then reads the shared state. Two parameterised suites split the cases: the sniper
 * pickup under two mission numbers, and an item marked as a mission pick under three. The mission
 * number decides whether a mission pick raises item_picked or target.
 */
#include "kit_fixture.h"

namespace mission_kit_test {
namespace {

class SniperPickup : public MissionKitTest, public ::testing::WithParamInterface<int> {};

TEST_P(SniperPickup, EverySuccessfulPickupStartsTheTargetPhase) {
    MissionOptions o;
    o.mission = GetParam();
    load(o);
    s.objective->set_active(true);
    frames(1);
    ASSERT_TRUE(kit({"pickup"}));
    EXPECT_TRUE(st().gamecontroler.target);
    EXPECT_FALSE(st().gamecontroler.gun);
    EXPECT_TRUE(st().gamecontroler.des2);
    EXPECT_EQ(logged("pickup removed"), 1u);
    EXPECT_EQ(logged("testing"), 0u);
    EXPECT_TRUE(s.rig.weapons[Sniper]->owned);
    EXPECT_TRUE(s.sniper_pickup->object().get<MinimapMarker>()->removed()) << "removed at once";
    frames(1);

    // Ammunition for an owned weapon that is not full is a successful pickup too; full is refused.
    st().gamecontroler.target = false;
    st().gamecontroler.des2 = false;
    WeaponPickup* ammo = nullptr;
    engine().build([&] { ammo = &build_pickup(engine(), "Ammo", {0, 0, -6}, Pistol, 5); });
    // Keeps the pickup in place, so the same object can be used once with room for ammunition and
    // once without.
    ammo->vanishOnUse = false;
    ShooterWeapon& pistol = *s.rig.weapons[Pistol];
    // Leaves room for exactly 3 more rounds. The pickup offers 5, so the first use succeeds and
    // fills the weapon, and the second is refused.
    pistol.reserveAmmo = pistol.maxAmmo - pistol.bulletsLeft - 3;
    ASSERT_TRUE(ammo->use(player()));
    EXPECT_TRUE(st().gamecontroler.target);
    st().gamecontroler.target = false;
    ASSERT_FALSE(ammo->use(player()));
    EXPECT_FALSE(st().gamecontroler.target) << "a refused pickup starts nothing";
    EXPECT_EQ(logged("pickup removed"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Hooks, SniperPickup, ::testing::Values(0, 19));

class MissionPick : public MissionKitTest, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(MissionPick, RaisesItemPickedOnlyInTheItemMissions) {
    const auto [mission, raises] = GetParam();
    MissionOptions o;
    o.mission = mission;
    // Builds the scene without its own target-phase pickup, so the Laptop is what the kit command
    // takes.
    o.target_phase = false;
    WeaponPickup* item = nullptr;
    o.extra = [&](Engine& e) {
        item = &build_pickup(e, "Laptop", {0, 0, 10}, -1, 0);
        item->useable = item->mission_pick = true;
    };
    load(o);
    // Drops the lines written while loading, because the last check compares the whole Info log.
    clear_log();
    ASSERT_TRUE(kit({"pickup"}));
    EXPECT_EQ(st().gamecontroler.item_picked, raises);
    EXPECT_EQ(st().gamecontroler.target, !raises) << "missions 0-19 start the target phase for any pickup";
    EXPECT_EQ(lines(Channel::Info), (std::vector<std::string>{"testing", "pickup removed"}));
}

// 19 and 20 sit on either side of the change: 19 still starts the target phase, 20 raises
// item_picked instead.
INSTANTIATE_TEST_SUITE_P(Hooks, MissionPick,
                         ::testing::Values(std::pair{19, false}, std::pair{20, true}, std::pair{34, true}));

}  // namespace
}  // namespace mission_kit_test
