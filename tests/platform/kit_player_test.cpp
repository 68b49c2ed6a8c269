#include "kit_fixture.h"

#include <bit>

namespace kit_test {
namespace {

// The numbers run 100, 70, 70 while invulnerable, 1, then 0.5. Death is hit points below 1, not at
// zero, so the player still stands at exactly 1.
TEST_F(KitTest, DamageLowersHitPointsAndDeathComesBelowOne) {
    use_hooks();
    PlayerRig rig;
    load([&](Engine& e) { rig = build_player(e, {}, 0, rifle_only()); });
    ShooterPlayer& p = *rig.player;
    hooks.calls.clear();

    p.take_damage(30);
    EXPECT_FLOAT_EQ(p.hitPoints, 70);
    EXPECT_FLOAT_EQ(p.healthDisplay, 70);
    p.invulnerable = true;
    p.take_damage(30);
    EXPECT_FLOAT_EQ(p.hitPoints, 70) << "invulnerable";
    p.invulnerable = false;
    p.take_damage(69);
    EXPECT_FALSE(p.dead()) << "exactly 1 is still alive";
    p.take_damage(0.5f);
    EXPECT_TRUE(p.dead());
    // Four damage entries for four calls: the hook also runs for the hit that invulnerability
    // absorbs. The death entry follows the damage entry of the same hit.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"player_damaged", "player_damaged", "player_damaged",
                                                     "player_damaged", "player_dies"}));
    hooks.calls.clear();
    // A player already below 1 neither loses more nor calls a hook, so death is not reported
    // twice.
    p.take_damage(10);
    EXPECT_FLOAT_EQ(p.hitPoints, 0.5f) << "below 1 the damage returns at once";
    EXPECT_TRUE(hooks.calls.empty());
}

// Takes the conditions that hold the step back one at a time, and shows the step running again
// after the timed ones before the next begins.
TEST_F(KitTest, LookAtStepRunsOnlyWhileThePlayerIsFreeAndNothingIsWithinReach) {
    use_hooks();
    PlayerRig rig;
    ShooterEnemy* enemy = nullptr;
    load([&](Engine& e) {
        rig = build_player(e, {}, 0, rifle_only());
        enemy = &build_enemy(e, "Enemy", {0, 0, 20}, harmless());
    });
    ShooterPlayer& p = *rig.player;
    // Otherwise the sprint would carry the player towards the enemy and change the distances that
    // the later parts rely on.
    p.walkSpeed = p.sprintSpeed = 0;  // sprint in place
    auto looks = [&] { return hooks.count("look Body"); };

    hooks.calls.clear();
    frames(3);
    EXPECT_EQ(looks(), 3u);
    EXPECT_TRUE(p.lookTarget);

    hooks.calls.clear();
    p.moveInput = {0, 0, 1};
    p.sprintInput = true;
    frames(5);
    p.sprintInput = false;
    p.moveInput = {};
    // The rest of 0.4 s is 24 frames. After 23 it still holds, and the 3 frames that follow take
    // it past the end.
    frames(23);
    EXPECT_EQ(looks(), 0u) << "sprinting and the 0.4 s after it";
    frames(3);
    EXPECT_GT(looks(), 0u);

    hooks.calls.clear();
    // Takes bullets out of the magazine so that there is something to reload. The reload lasts 60
    // frames: still going after 50, over after 65.
    rig.weapons[0]->bulletsLeft = 5;
    p.reload();
    ASSERT_TRUE(rig.weapons[0]->reloading());
    frames(50);
    EXPECT_EQ(looks(), 0u) << "reloading";
    frames(15);
    EXPECT_FALSE(rig.weapons[0]->reloading());
    EXPECT_GT(looks(), 0u);

    hooks.calls.clear();
    p.command_followers();
    // The 0.5 s rest is 30 frames, so 25 fall inside it and 35 go beyond.
    frames(25);
    EXPECT_EQ(looks(), 0u) << "an order to followers rests the step for 0.5 s";
    frames(10);
    EXPECT_GT(looks(), 0u);

    hooks.calls.clear();
    p.carrying = true;
    frames(3);
    EXPECT_EQ(looks(), 0u) << "carrying";
    // Cleared before the next part, where a leftover flag would keep the step still whatever the
    // enemy's distance.
    p.carrying = false;

    // Something within reach along the aim: the reach ray hits it, so the step does not run.
    enemy->object().position = {0, 0, 2.5f};
    frames(1);  // the body follows in the enemy's step
    hooks.calls.clear();
    frames(3);
    EXPECT_EQ(looks(), 0u) << "an enemy within reach";
}

// The rim of reach: a wall whose face lies exactly at the reach is within it, and a reach longer than
// the aim ray still keeps the step from running. A step that does not run leaves the last target.
TEST_F(KitTest, LookAtStepRunsExactlyWhenNothingIsWithinReach) {
    // looks is false in two different situations: the step was held back, or it ran and its aim
    // ray found nothing. target tells them apart.
    struct Case {
        float reach, aim, face;  // the wall's near face, straight ahead of the eye
        bool looks, target;      // the step saw the wall; the target shown after the frame
    };
    const Case cases[] = {
        {.reach = 3, .aim = 1000, .face = 3.0f, .looks = false, .target = true},
        {.reach = 3, .aim = 1000, .face = 3.001f, .looks = true, .target = true},
        {.reach = 3, .aim = 1000, .face = 0.0f, .looks = false, .target = true},  // the eye at the face
        {.reach = 3, .aim = 3, .face = 3.0f, .looks = false, .target = true},
        {.reach = 5, .aim = 3, .face = 4.0f, .looks = false, .target = true},   // reach past the aim
        {.reach = 5, .aim = 3, .face = 6.0f, .looks = false, .target = false},  // both fall short
        {.reach = 0, .aim = 1000, .face = 2.0f, .looks = true, .target = true},
    };
    for (const Case& c : cases) {
        use_hooks();
        PlayerRig rig;
        load([&](Engine& e) {
            rig = build_player(e, {}, 0, rifle_only());
            build_wall(e, "Wall", {-1, 0, c.face}, {1, 3, c.face + 1});
        });
        // Set after load(), whose own frame ran with the default distances; the single frame below
        // is the one under test.
        rig.player->reachDistance = c.reach;
        rig.player->aimDistance = c.aim;
        // Starts as true so that a step that is held back leaves it true, while a step that runs
        // and misses sets it to false. With reach 5, aim 3 and the wall at 6, both rays fall short
        // and it ends false.
        rig.player->lookTarget = true;
        hooks.calls.clear();
        frames(1);
        EXPECT_EQ(hooks.count("look Wall"), c.looks ? 1u : 0u) << "reach " << c.reach << " face " << c.face;
        EXPECT_EQ(rig.player->lookTarget, c.target) << "reach " << c.reach << " face " << c.face;
        if (c.looks) {
            // The player stands at z = 0, so the distance equals the wall's near face.
            EXPECT_EQ(rig.player->lookHit.distance, c.face);
        }
    }
}

// Facing a point and the aim's direction keep their last answers: whatever was set or moved in
// between, each call gives what the trigonometry gives, to the bit.
TEST_F(KitTest, FacingAndAimDirectionAnswerAsWorkedOutAfresh) {
    PlayerRig rig;
    load([&](Engine& e) { rig = build_player(e, {}, 0, rifle_only()); });
    ShooterPlayer& p = *rig.player;
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    auto fresh_dir = [&] {
        constexpr float kDegrees = 3.14159265358979f / 180.0f;
        const float y = p.yaw * kDegrees, q = p.pitch * kDegrees;
        return Vec3{std::sin(y) * std::cos(q), std::sin(q), std::cos(y) * std::cos(q)};
    };
    const Vec3 point{3, 2, 7};
    p.face(point);
    const float yaw = p.yaw, pitch = p.pitch;
    const Vec3 forward = p.object().forward;
    for (int step = 0; step < 4; ++step) {
        if (step == 1) p.yaw = p.pitch = 0;  // set by a script between two calls
        if (step == 2) p.object().forward = {1, 0, 0};
        if (step == 3) p.object().position.x = 1;  // the eye moved: worked out anew
        p.face(point);
        if (step < 3) {
            EXPECT_EQ(bits(p.yaw), bits(yaw)) << step;
            EXPECT_EQ(bits(p.pitch), bits(pitch)) << step;
            EXPECT_EQ(p.object().forward, forward) << step;
        } else {
            EXPECT_NE(bits(p.yaw), bits(yaw));
        }
        const Vec3 d = p.aim_direction(), f = fresh_dir();
        EXPECT_TRUE(bits(d.x) == bits(f.x) && bits(d.y) == bits(f.y) && bits(d.z) == bits(f.z)) << step;
        p.pitch = -p.pitch;  // and the aim's direction follows a changed pitch
        const Vec3 d2 = p.aim_direction(), f2 = fresh_dir();
        EXPECT_TRUE(bits(d2.y) == bits(f2.y) && bits(d2.x) == bits(f2.x)) << step;
        p.pitch = -p.pitch;
    }
}

// The wall at 10 hides the enemy at 20 until it is switched off; then the mask is narrowed to hide
// the enemy as well.
TEST_F(KitTest, AimRayStopsAtTheFirstThingOnTheMask) {
    use_hooks();
    PlayerRig rig;
    Collider* wall = nullptr;
    load([&](Engine& e) {
        rig = build_player(e, {}, 0, rifle_only());
        build_enemy(e, "Enemy", {0, 0, 20}, harmless());
        wall = &build_wall(e, "Wall", {-5, 0, 10}, {5, 3, 10.5f});
    });
    hooks.calls.clear();
    frames(1);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"look Wall"});
    wall->object().set_active(false);
    frames(1);
    // The list was not cleared, so the earlier wall entry is still in front and the last entry is
    // the one to read.
    EXPECT_EQ(hooks.calls.back(), "look Body");
    rig.player->rayMask = layer_bit(layers::Default);
    hooks.calls.clear();
    frames(1);
    EXPECT_TRUE(hooks.calls.empty()) << "the enemy layer is off the mask";
    EXPECT_FALSE(rig.player->lookTarget);
}

// The aim ray asks just past last frame's hit first: whatever comes nearer, goes, moves farther or
// ties, every frame's hit is the whole ray's to the bit.
TEST_F(KitTest, AimRayGivesTheWholeRaysHitAsTheSceneChanges) {
    use_hooks();
    PlayerRig rig;
    Collider *near = nullptr, *twin = nullptr;
    SceneObject* enemy = nullptr;
    load([&](Engine& e) {
        rig = build_player(e, {}, 0, rifle_only());
        build_wall(e, "Far", {-5, 0, 30}, {5, 3, 31});
        twin = &build_wall(e, "Twin", {-5, 0, 30}, {5, 3, 31});  // a tie: Far, added first, wins
        near = &build_wall(e, "Near", {-5, 0, 8}, {5, 3, 9});
        enemy = &build_enemy(e, "Enemy", {0, 0, 20}, harmless()).object();
    });
    KitWorld& world = world_of(engine());
    const std::function<void()> steps[] = {
        [] {},
        [&] { near->object().set_active(false); },  // the hit moves from 8 m to the enemy
        [&] { enemy->set_active(false); },          // and on to the far walls
        [&] {
            rig.player->teleport({0, 0, 25});
        },  // nearer
        [&] {
            rig.player->teleport({0, 0, -40});
        },  // farther
        [&] {
            rig.player->face({0, 0, 100});
        },
        [&] {
            rig.player->face({0, 1000, 0});
        },  // up: nothing
        [&] {
            rig.player->face({0, 0, 100});
        },
        [&] { near->object().set_active(true); },
        [&] {
            twin->object().set_active(false);
            near->object().set_active(false);
        },
        [&] { rig.player->aimDistance = 60; },  // the far walls at 70 m: out of range
        [&] { rig.player->aimDistance = 1000; },
    };
    int step = 0;
    for (const auto& change : steps) {
        change();
        frames(1);
        RayHit whole;
        const bool any = world.raycast_every(rig.player->camera(), rig.player->aim_direction(),
                                             rig.player->aimDistance, rig.player->rayMask, whole, rig.object);
        ASSERT_EQ(rig.player->lookTarget, any) << "step " << step;
        if (any) {
            EXPECT_EQ(rig.player->lookHit.collider, whole.collider) << "step " << step;
            EXPECT_EQ(std::bit_cast<uint32_t>(rig.player->lookHit.distance),
                      std::bit_cast<uint32_t>(whole.distance))
                << "step " << step;
            const Vec3 p = rig.player->lookHit.point, q = whole.point;
            EXPECT_EQ(std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(q.x)) << "step " << step;
            EXPECT_EQ(std::bit_cast<uint32_t>(p.y), std::bit_cast<uint32_t>(q.y)) << "step " << step;
            EXPECT_EQ(std::bit_cast<uint32_t>(p.z), std::bit_cast<uint32_t>(q.z)) << "step " << step;
        }
        ++step;
    }
}

// The pickup at z = 4 gives weapon 1 and 4 bullets, with the glass between it and the player.
TEST_F(KitTest, UseTakesTheNearestUsableTheReachRayHits) {
    PlayerRig rig;
    WeaponPickup* pickup = nullptr;
    Collider* wall = nullptr;
    std::vector<WeaponSpec> specs = rifle_only();
    WeaponSpec sniper;
    sniper.name = "Sniper";
    sniper.bullets = 0;
    sniper.reserve = 0;
    sniper.magazine = 4;
    sniper.max_ammo = 4;
    specs.push_back(sniper);
    load([&](Engine& e) {
        rig = build_player(e, {}, 0, specs);
        pickup = &build_pickup(e, "SniperPickup", {0, 0, 4}, 1, 4);
        wall = &build_wall(e, "Glass", {-1, 0, 2.8f}, {1, 3, 3.0f});
    });
    ShooterPlayer& p = *rig.player;
    p.face(pickup->object().position + Vec3{0, 0.5f, 0});
    EXPECT_EQ(p.use(), ShooterPlayer::UseResult::Nothing) << "out of reach, and behind the glass";
    p.teleport({0, 0, 2});
    // The aim has to be set again, because the direction to the pickup has changed with the
    // player's place.
    p.face(pickup->object().position + Vec3{0, 0.5f, 0});
    EXPECT_EQ(p.use(), ShooterPlayer::UseResult::Nothing) << "the glass is nearer";
    wall->object().set_active(false);
    // Neither the player nor the aim has changed since the refusal, and no frame has run: the
    // glass alone made the difference.
    EXPECT_EQ(p.use(), ShooterPlayer::UseResult::Used);
    EXPECT_TRUE(rig.weapons[1]->owned);
    EXPECT_EQ(rig.weapons[1]->bulletsLeft, 4);
    EXPECT_EQ(p.current_weapon(), rig.weapons[1]) << "a new weapon is taken in hand";
}

TEST_F(KitTest, WalkingSlidesAlongWallsAndTellsBothSides) {
    // Sits on the wall's object and so shows that the thing walked into is told of it, by the
    // walker's name.
    struct Bumps : Behaviour, ContactListener {
        static const ClassInfo& info() {
            static const ClassInfo ci{"Bumps", {}, {}};
            return ci;
        }
        const ClassInfo& class_info() const override { return info(); }
        std::vector<std::string> seen;
        void on_collision_enter(SceneObject& o) override { seen.push_back(o.name()); }
    };
    PlayerRig rig;
    Bumps* bumps = nullptr;
    load([&](Engine& e) {
        rig = build_player(e, {}, 0, rifle_only());
        Collider& w = build_wall(e, "Wall", {-5, 0, 3}, {5, 3, 4});
        bumps = &e.add<Bumps>(w.object());
    });
    ShooterPlayer& p = *rig.player;
    p.moveInput = {0, 0, 1};
    seconds(2);
    EXPECT_NEAR(p.object().position.z, 3 - p.radius, 0.1f) << "stopped at the wall";
    EXPECT_FALSE(bumps->seen.empty());
    // Looks at the first entry alone, so the test does not fix how often a lasting contact is
    // reported.
    EXPECT_EQ(bumps->seen[0], "Player");
    // Walking diagonally into it slides along it.
    p.moveInput = {1, 0, 1};
    seconds(1);
    // The wall reaches to x = 5. Moving past x = 2 while z stays below the near face at 3 means
    // the sideways part of the step survived and the forward part did not.
    EXPECT_GT(p.object().position.x, 2.0f);
    EXPECT_LT(p.object().position.z, 3.0f);
}

}  // namespace
}  // namespace kit_test
