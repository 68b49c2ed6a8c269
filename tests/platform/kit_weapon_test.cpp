/*
 * Checks firing, ammunition, what a shot does to what it hits, and which weapon a set starts with.
 * Most tests load a scene, let a first frame pass and fire by hand, waiting out the fire interval
 * between shots. Hits go to the hooks when the world has them and to the kit's own damage
 * otherwise, so one test runs both ways in turn. The pellet test leaves the fixture's engine alone
 * and makes its own, as it needs to choose the seed.
 */
#include "kit_fixture.h"

namespace kit_test {
namespace {

// Follows one rifle through its ammunition: 10 in the magazine and 20 in reserve, emptied to 0,
// then refilled to 10 with 10 left in reserve.
TEST_F(KitTest, WeaponFiresAtItsRateAndReloadsFromTheReserve) {
    PlayerRig rig;
    load([&](Engine& e) { rig = build_player(e, {}, 0, rifle_only()); });
    ShooterWeapon& w = *rig.weapons[0];
    frames(1);  // the weapon's first frame
    ASSERT_TRUE(w.ready());
    EXPECT_TRUE(w.fire());
    EXPECT_FALSE(w.fire()) << "the rate of fire";
    // The interval of 0.25 s is 15 frames, so 14 are one too few.
    frames(14);
    EXPECT_FALSE(w.ready());
    frames(1);
    EXPECT_TRUE(w.fire());
    EXPECT_EQ(w.bulletsLeft, 8);

    for (int i = 0; i < 8; ++i) {
        frames(15);
        ASSERT_TRUE(w.fire()) << i;
    }
    EXPECT_EQ(w.bulletsLeft, 0);
    EXPECT_TRUE(w.reloading()) << "an empty magazine reloads by itself";
    // A blocker is something that waiting will not cure, so a running reload gives null.
    EXPECT_EQ(w.blocker(), nullptr) << "time alone makes it ready";
    seconds(1.05);
    EXPECT_EQ(w.bulletsLeft, 10);
    EXPECT_EQ(w.reserveAmmo, 10);

    // Full: magazine and reserve at maxAmmo.
    EXPECT_FALSE(w.ammo_full());
    // The reserve is capped at 30 less the 10 in the magazine, so 20 of the 100 offered is where
    // it ends.
    w.add_ammo(100);
    EXPECT_EQ(w.reserveAmmo, 20);
    EXPECT_TRUE(w.ammo_full());

    engine().clock().set_time_scale(0);
    frames(20);
    EXPECT_FALSE(w.ready());
    EXPECT_STREQ(w.blocker(), "the game is frozen");
    engine().clock().set_time_scale(1);

    w.bulletsLeft = 0;
    w.reserveAmmo = 0;
    EXPECT_STREQ(w.blocker(), "the weapon has no bullets left");
    // The magazine and reserve are still empty, so this also shows that ownership is reported
    // ahead of missing bullets.
    w.owned = false;
    EXPECT_STREQ(w.blocker(), "the weapon is not owned");
}

// Starts without hooks so that the same shot can be compared before and after they are set.
TEST_F(KitTest, ShotHitsByLayerAndBreakablesGoToTheHook) {
    PlayerRig rig;
    Breakable* dummy = nullptr;
    ShooterEnemy* enemy = nullptr;
    load([&](Engine& e) {
        rig = build_player(e, {}, 0, rifle_only());
        dummy = &build_dummy(e, "Dummy", {0, 0, 10});
        enemy = &build_enemy(e, "Enemy", {0, 0, 20}, harmless());
    });
    ShooterWeapon& w = *rig.weapons[0];
    frames(1);

    // No hooks: the kit damages the dummy.
    ASSERT_TRUE(w.fire());
    EXPECT_FLOAT_EQ(dummy->hitPoints, 25);
    EXPECT_EQ(world_of(engine()).impacts, 1);

    // With hooks: the hook instead of the damage.
    use_hooks();
    frames(15);
    ASSERT_TRUE(w.fire());
    EXPECT_FLOAT_EQ(dummy->hitPoints, 25);
    EXPECT_EQ(hooks.count("breakable_hit Dummy"), 1u);
    EXPECT_EQ(world_of(engine()).impacts, 2) << "impact effects in every case";

    // Behind the dummy, the enemy.
    dummy->object().set_active(false);
    frames(15);
    ASSERT_TRUE(w.fire());
    // The shot now passes the place of the inactive dummy and takes the rifle's 25 from the
    // enemy's 100.
    EXPECT_FLOAT_EQ(enemy->hitPoints, 75);

    // A shot given its hits: two dummies at once.
    dummy->object().set_active(true);
    frames(15);
    // The same dummy is listed twice, and both entries count: one hook call from before plus two
    // makes three.
    SceneObject* two[] = {&dummy->object(), &dummy->object()};
    ASSERT_TRUE(w.fire_at(two));
    EXPECT_EQ(hooks.count("breakable_hit Dummy"), 3u);
}

TEST_F(KitTest, ShotgunPelletsSpreadDeterministically) {
    auto run = [](uint64_t seed) {
        // Declared ahead of the engine that refers to it, so it is destroyed after it.
        MemoryPrefStore prefs;
        Engine e(prefs, seed);
        PlayerRig rig;
        WeaponSpec gun;
        gun.name = "Shotgun";
        gun.owned = true;
        gun.pellets = 8;
        gun.spread = 4;
        e.register_scene(1, "S", [&](Engine& en) {
            rig = build_player(en, {}, 0, std::vector<WeaponSpec>{gun});
            build_wall(en, "Wall", {-20, -10, 10}, {20, 20, 11});
        });
        e.load_scene(1);
        e.run_frame(1.0 / 60);
        e.run_frame(1.0 / 60);
        EXPECT_TRUE(rig.weapons[0]->fire());
        KitWorld& w = world_of(e);
        // Returns copies, as the engine and its world end with this call.
        return std::pair{w.impacts, w.last_impact};
    };
    auto a = run(5), b = run(5);
    EXPECT_EQ(a.first, 8) << "one ray per pellet";
    EXPECT_EQ(a.second, b.second) << "same seed, same pellets";
    // The aim runs straight along x = 0, so a last impact off that line shows the spread at work.
    EXPECT_NE(a.second.x, 0.0f) << "spread moves the pellets off the aim";
}

// owned applies to the weapons after the Pistol; error says whether the start must leave an error
// in the log.
struct StartCase {
    int32_t index;
    bool owned;
    int32_t expected;
    bool error;
};

class WeaponSetStart : public KitTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(WeaponSetStart, PicksTheStartingWeaponByIndexIfOwnedElseTheFirst) {
    const StartCase c = GetParam();
    engine().log().set_capture(true);
    use_hooks();
    // Set before load(), because the hook is asked while the scene starts.
    hooks.start_index = c.index;
    std::vector<WeaponSpec> specs;
    for (const char* n : {"Pistol", "Mp4", "Mp5", "Ak47", "Shotgun"}) {
        WeaponSpec s;
        s.name = n;
        s.owned = std::string(n) == "Pistol" || c.owned;
        specs.push_back(s);
    }
    PlayerRig rig;
    load([&](Engine& e) { rig = build_player(e, {}, 0, specs); });
    EXPECT_EQ(rig.set->current_index(), c.expected);
    // Exactly one weapon object may be active, the chosen one.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rig.weapons[i]->object().active_self(), i == c.expected) << i;
    // An exact list: the player starts, the index is asked once, and weapon_created comes for the
    // chosen weapon and no other.
    std::vector<std::string> expected{"player_start", "starting_weapon",
                                      "weapon_created " + rig.weapons[c.expected]->displayName};
    EXPECT_EQ(hooks.calls, expected);
    bool error = false;
    for (auto& l : engine().log().captured())
        error |= l.channel == Channel::Error;
    EXPECT_EQ(error, c.error);
}

// There are five weapons, so 5 is the first index past the end. 7, 5 and -2 fall back to the first
// weapon with an error; a valid index of an unowned weapon falls back without one.
INSTANTIATE_TEST_SUITE_P(Kit, WeaponSetStart,
                         ::testing::Values(StartCase{3, true, 3, false}, StartCase{3, false, 0, false},
                                           StartCase{0, false, 0, false}, StartCase{7, true, 0, true},
                                           StartCase{5, true, 0, true}, StartCase{-2, true, 0, true}));

}  // namespace
}  // namespace kit_test
