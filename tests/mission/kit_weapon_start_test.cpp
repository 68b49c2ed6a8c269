/*
 * Checks which weapon the player holds when a mission starts and which ones become owned. The
 * saved preferences and the scene's owned flags must be in place before the start code runs, so
 * each test writes preferences first and then calls load(). The starting choice needs a valid
 * index whose weapon is owned, and otherwise falls back to the pistol. Purchases are applied after
 * that choice, so a bought gun can be owned without being the one in hand.
 */
#include "kit_fixture.h"

namespace mission_kit_test {
namespace {

struct StartCase {
    // When false, the preference is not written at all, and the value read and logged is 0.
    bool set = false;  // "Weapon" holds `weapon`
    int32_t weapon = 0;
    bool ak47_owned_in_scene = false;
    int32_t expected;
    bool error = false;
};

class StartingWeapon : public MissionKitTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartingWeapon, ReadsWeaponAndFallsBackToTheFirst) {
    const StartCase c = GetParam();
    if (c.set) prefs().set(state::keys::Weapon, c.weapon);
    MissionOptions o;
    // Ownership is set while the scene is being built, which is early enough for the starting
    // choice to see it.
    if (c.ak47_owned_in_scene) o.extra = [this](Engine&) { s.rig.weapons[Ak47]->owned = true; };
    load(o);
    EXPECT_EQ(s.rig.set->current_index(), c.expected);
    EXPECT_EQ(st().ShooterWeapon.instance.get(engine()), s.rig.weapons[c.expected])
        << "the weapon created last";
    EXPECT_EQ(logged(std::to_string(c.set ? c.weapon : 0)), 1u) << "the value, as a decimal line";
    // Only an index outside the weapon list, such as 7 or -2, is reported as an error. A valid
    // index for a gun that is not owned falls back silently.
    EXPECT_EQ(errors().size(), c.error ? 1u : 0u);
    EXPECT_EQ(st().ShooterPlayer.instance.get(engine()), s.rig.player) << "set when the player starts";
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, StartingWeapon,
    ::testing::Values(
        StartCase{.weapon = 0, .expected = Pistol},
        StartCase{.set = true, .weapon = Ak47, .ak47_owned_in_scene = true, .expected = Ak47},
        StartCase{.set = true, .weapon = Ak47, .expected = Pistol},
        StartCase{.set = true, .weapon = 7, .ak47_owned_in_scene = true, .expected = Pistol, .error = true},
        StartCase{
            .set = true, .weapon = -2, .ak47_owned_in_scene = true, .expected = Pistol, .error = true}));

TEST_F(MissionKitTest, WeaponManagerGivesBoughtGunsAfterTheStartingChoice) {
    prefs().set(state::keys::Weapon, Mp4);
    prefs().set(state::keys::Mp4, 1);
    prefs().set(state::keys::Mp5, 2);
    // The key spelled Shootgun is the one that grants the Shotgun slot.
    prefs().set(state::keys::Shootgun, 1);
    load();
    EXPECT_EQ(s.rig.set->current_index(), Pistol) << "the scene's owned flags decide the start";
    EXPECT_TRUE(s.rig.weapons[Mp4]->owned);
    EXPECT_FALSE(s.rig.weapons[Mp5]->owned) << "2 is not bought";
    EXPECT_FALSE(s.rig.weapons[Ak47]->owned);
    EXPECT_TRUE(s.rig.weapons[Shotgun]->owned);
    // Clears the purchase after the gun was granted, then runs a frame to show that ownership is
    // not recomputed from the preference.
    prefs().set(state::keys::Mp4, 0);
    frames(1);
    EXPECT_TRUE(s.rig.weapons[Mp4]->owned) << "it never takes a gun away";
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace mission_kit_test
