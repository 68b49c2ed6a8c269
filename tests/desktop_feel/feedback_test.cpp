// The particles and the feedback from the scene view, headless: what each effect sets off, a kill told
// from a hit on the fallen, the hit taken and the death as the camera takes them, the pool's bounds,
// and steady frames that keep off the heap.
#include "desktop/feedback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "desktop/aim.h"
#include "desktop/settings.h"
#include "support/alloc_counter.h"

namespace commando::desktop {
namespace {

std::vector<ParticleQuad> quads(const Particles& p, double now) {
    // The view arguments are the same on each call, so two results differ only through the
    // particles and the time asked for.
    std::vector<ParticleQuad> out;
    out.reserve(Particles::kCapacity);
    p.build(now, glm::vec3(0, 1.6f, 0), glm::vec3(0.5f), 40, 160, out);
    return out;
}

// How far the particles at `now` reach from `centre`, at most.
float reach(const Particles& p, double now, glm::vec3 centre) {
    float most = 0;
    // The size is added to the distance, so this measures to a quad's outer edge and not to its
    // middle. With no particles alive the result is 0.
    for (const ParticleQuad& q : quads(p, now))
        most = std::max(most, glm::distance(glm::vec3(q.at[0], q.at[1], q.at[2]), centre) + q.size);
    return most;
}

TEST(Particles, ABlastIsSizedByItsRadiusAndEndsAndTheSameEffectsDrawTheSame) {
    const glm::vec3 centre(0, 0, 30);
    Particles small, large;
    small.blast(centre, 2, glm::vec4(0), 1.0, false);
    large.blast(centre, 8, glm::vec4(0), 1.0, false);
    // The radii differ by a factor of 4, and the larger blast must reach more than 2.5 times as
    // far at each moment. The upper bound is 8 * 4 = 32 from the centre, which catches debris that
    // flies off.
    for (const double t : {1.05, 1.3, 2.0}) {
        EXPECT_GT(reach(large, t, centre), reach(small, t, centre) * 2.5) << t;
        EXPECT_LT(reach(large, t, centre), 8 * 4.0f) << t;
    }
    EXPECT_GT(small.alive(1.05), 30u);
    // Being alive depends on the time passed in: a blast set off at 1.0 does not exist yet at
    // 0.99, even though it has already been added.
    EXPECT_EQ(small.alive(0.99), 0u) << "before it went off";
    EXPECT_EQ(large.alive(10.0), 0u) << "smoke and debris outlast their time";

    // The same effects in the same order: the same picture, to the bit.
    Particles again;
    // This pool is fresh, while the first one has already been queried at several times. Equal
    // bytes therefore also show that queries leave no trace and that pools share no random state.
    again.blast(centre, 2, glm::vec4(0), 1.0, false);
    const auto a = quads(small, 1.3), b = quads(again, 1.3);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(ParticleQuad)), 0);
}

TEST(Particles, AFullPoolGivesTheOldestWay) {
    Particles p;
    // Impacts start 1 ms apart, from 1.0 to 1.399, so at 1.4 the oldest is 0.4 s old. The pool
    // counts as full only if enough dust lives that long; a larger capacity or shorter-lived dust
    // would need more impacts here.
    for (int i = 0; i < 400; ++i)
        p.impact(glm::vec3(0, 1, 5), glm::vec3(0, 0, -1), ImpactLook::Dust, 1.0 + i * 0.001);
    EXPECT_EQ(p.alive(1.4), Particles::kCapacity);
    // The newest impact is all there.
    Particles one;
    // Same start time as the last impact of the loop, but alone in an empty pool, which gives the
    // undisturbed count for one impact.
    one.impact(glm::vec3(0, 1, 5), glm::vec3(0, 0, -1), ImpactLook::Dust, 1.399);
    const std::size_t per_impact = one.alive(1.4);
    p.impact(glm::vec3(0, 1, 5), glm::vec3(0, 0, -1), ImpactLook::Dust, 1.399);
    // One more impact on a full pool leaves the count at capacity: its particles replace others
    // instead of being added on top or pushing the pool past its bound.
    EXPECT_EQ(p.alive(1.4), Particles::kCapacity);
    EXPECT_GE(per_impact, 8u);
}

TEST(Particles, ALowerAmountMakesFewerOfEachLookButKeepsItsParts) {
    // Each look at each amount, counted while all of its parts are alive.
    struct Look {
        const char* name;
        void (*make)(Particles&);
        // When to count. The muzzle flash is counted only 0.01 s after it starts, the others after
        // 0.1 s.
        double at;
    };
    static const Look kLooks[] = {
        {"dust",
         [](Particles& p) {
             p.impact({0, 1, 5}, {0, 0, -1}, ImpactLook::Dust, 1.0);
         },
         1.1},
        {"body",
         [](Particles& p) {
             p.impact({0, 1, 5}, {0, 0, -1}, ImpactLook::Body, 1.0);
         },
         1.1},
        {"muzzle",
         [](Particles& p) {
             p.muzzle({0, 1, 5}, {0, 0, 1}, 1.0, false);
         },
         1.01},
        {"blast",
         [](Particles& p) {
             p.blast({0, 0, 5}, 3, glm::vec4(0), 1.0, false);
         },
         1.1},
    };
    for (const Look& look : kLooks) {
        std::size_t n[3];
        // The index is cast straight to ParticleAmount, so the enum must keep its values 0, 1, 2
        // in the order few, some, many.
        for (int a = 0; a < 3; ++a) {
            Particles p;
            p.set_amount(static_cast<ParticleAmount>(a));
            look.make(p);
            n[a] = p.alive(look.at);
        }
        const std::size_t few = n[0], some = n[1], many = n[2];
        // Only the two ends must differ. The middle amount may tie with a neighbour, which leaves
        // room for looks made of few particles.
        EXPECT_LT(few, many) << look.name;
        EXPECT_LE(few, some) << look.name;
        EXPECT_LE(some, many) << look.name;
        EXPECT_GE(few, 2u) << look.name << ": a part of the look went missing";
    }
    // A blast on some is between the two.
    Particles some, many;
    some.set_amount(ParticleAmount::some);
    some.blast({0, 0, 5}, 3, glm::vec4(0), 1.0, false);
    // No amount is set on this pool, so the comparison also relies on the default being above
    // "some".
    many.blast({0, 0, 5}, 3, glm::vec4(0), 1.0, false);
    EXPECT_LT(some.alive(1.1), many.alive(1.1));
}

// A view with the player at the origin looking along +z and enemies ahead.
view::SceneView scene(int enemies) {
    view::SceneView v;
    v.scene_changed = false;
    v.camera.present = true;
    v.camera.eye = {0, 1.6f, 0};
    v.player.present = true;
    v.player.max_hit_points = v.player.hit_points = 100;
    for (int i = 0; i < enemies; ++i) {
        view::Actor& a = v.actors.push();
        // Handles start at slot 10, so an enemy's index and its slot are never the same number.
        // Along x, enemy 0 stands at -2, enemy 1 at -1, and so on.
        a.handle = {static_cast<uint32_t>(10 + i), 1};
        a.kind = view::Kind::Enemy;
        a.position = {static_cast<float>(i) - 2.0f, 0, 20};
    }
    return v;
}

// Adds a shot that lands on the given enemy, at that enemy's x. The index must be below the count
// passed to scene().
view::Effect& impact(view::SceneView& v, int enemy, bool killed) {
    view::Effect& e = v.effects.push();
    e.kind = view::EffectKind::Impact;
    e.point = {v.actors[enemy].position.x, 1.2f, 20};
    e.surface = view::Surface::Body;
    e.actor = v.actors[enemy].handle;
    e.killed = killed;
    return e;
}

// A shot into a wall to the player's right.
void wall_hit(view::SceneView& v) {
    view::Effect& e = v.effects.push();
    e.kind = view::EffectKind::Impact;
    e.point = {3, 1, 12};
    e.surface = view::Surface::Wall;
}

TEST(Feedback, AHitMarksAKillOnceAndAShotAtTheFallenIsNoKill) {
    const Settings settings;
    const World world{settings};
    Feedback f;
    view::SceneView v = scene(2);
    v.time = 1;
    impact(v, 0, false);
    f.after_read(v, settings, world);
    EXPECT_TRUE(f.hit_marker(1.1));
    EXPECT_FALSE(f.kill_marker(1.1));
    // The end is exclusive: at exactly kHitSeconds after the hit the marker is already gone.
    EXPECT_FALSE(f.hit_marker(1 + Feedback::kHitSeconds));

    // The view keeps its effects until they are cleared; left in, the first hit would be read a
    // second time.
    v.effects.clear();
    v.time = 2;
    impact(v, 0, true);
    // The killing shot arrives in the same view that first shows the enemy down, so a fallen
    // target alone must not rule out a kill. The next step sends the same impact, but the enemy
    // was already down in the view before.
    v.actors[0].alive = false;
    f.after_read(v, settings, world);
    EXPECT_TRUE(f.kill_marker(2.1));

    // Later pellets into the body on the ground: a hit, never a kill again.
    v.effects.clear();
    v.time = 3;
    impact(v, 0, true);
    f.after_read(v, settings, world);
    EXPECT_TRUE(f.hit_marker(3.05));
    EXPECT_FALSE(f.kill_marker(3.05));
    // A wall: dust, no marker.
    v.effects.clear();
    v.time = 4;
    wall_hit(v);
    f.after_read(v, settings, world);
    EXPECT_FALSE(f.hit_marker(4.05));
    EXPECT_GT(f.particles().alive(4.05), 0u);
}

TEST(Feedback, TheParticlesFollowTheSettings) {
    // The same wall hit with the particles setting on few and on many.
    std::size_t made[2];
    for (int i = 0; i < 2; ++i) {
        Settings settings;
        settings.particles = i == 0 ? ParticleAmount::few : ParticleAmount::many;
        const World world{settings};
        Feedback f;
        // No enemies in the scene, so the wall hit is the only effect that is read.
        view::SceneView v = scene(0);
        v.time = 1;
        wall_hit(v);
        f.after_read(v, settings, world);
        made[i] = f.particles().alive(1.05);
    }
    // Few must still leave something to see; zero would satisfy the comparison below just as well.
    EXPECT_GT(made[0], 0u);
    EXPECT_LT(made[0], made[1]);
}

TEST(Feedback, AHitTakenKicksTheViewUnlessSteadyAndADeathFallsToTheGround) {
    const Settings settings;
    const World world{settings};
    const Aim aim;
    Feedback f;
    view::SceneView v = scene(1);
    v.time = 1;
    // A first read with full health and no effects, so that the drop from 100 to 90 has an earlier
    // state to be measured against.
    f.after_read(v, settings, world);
    view::Effect& shot = v.effects.push();
    shot.kind = view::EffectKind::EnemyShot;
    shot.point = {5, 1.6f, 10};  // ahead and to the right
    shot.to = v.camera.eye;
    shot.hit = true;
    shot.damage = 10;
    v.time = 2;
    v.player.hit_points = 90;
    f.after_read(v, settings, world);
    // The same moment asked for twice: the steady flag changes only the answer, not the stored
    // hit, so both calls can follow one read.
    const CameraNudge kicked = f.nudge(aim, 70, false, 2.05), steady = f.nudge(aim, 70, true, 2.05);
    EXPECT_GT(kicked.pitch, 0.0f);
    EXPECT_NE(kicked.roll, 0.0f);
    EXPECT_EQ(steady.pitch, 0.0f);
    EXPECT_EQ(steady.roll, 0.0f);
    EXPECT_EQ(f.nudge(aim, 70, false, 3.0).pitch, 0.0f) << "the kick outlasts its time";
    EXPECT_EQ(kicked.fov, 70.0f);

    v.effects.clear();
    v.time = 5;
    v.player.hit_points = 0;
    v.player.dead = true;
    f.after_read(v, settings, world);
    // The fall is gradual: the view is lower 0.5 s after the death than after 0.1 s.
    EXPECT_LT(f.nudge(aim, 70, false, 5.1).drop, f.nudge(aim, 70, false, 5.5).drop);
    // Steady suppresses the kick but not the fall. A drop of 1.3 from an eye height of 1.6 ends
    // 0.3 above the ground.
    EXPECT_NEAR(f.nudge(aim, 70, true, 5 + Feedback::kDeathFall).drop, 1.3f, 1e-3f);
}

TEST(Feedback, SteadyFramesOfAFightKeepOffTheHeap) {
    const Settings settings;
    const World world{settings};
    Feedback f;
    view::SceneView v = scene(28);
    // The test's own lists get their room up front, so that growing them does not show up in the
    // allocation count.
    v.effects.reserve(256);
    std::vector<ParticleQuad> out;
    out.reserve(Particles::kCapacity);
    const auto step = [&](int n) {
        v.effects.clear();
        v.time = n / 60.0;
        // One more shot every 6 frames, which is ten a second at 60 frames a second.
        v.player.shots_fired = n / 6;
        // Each enemy fires once in 20 frames, staggered by index. With 28 enemies that is one or
        // two shots a frame: frame 0 has enemies 0 and 20, frame 12 only enemy 8.
        for (int i = 0; i < 28; ++i)
            if ((n + i) % 20 == 0) {
                view::Effect& e = v.effects.push();
                e.kind = view::EffectKind::EnemyShot;
                e.point = v.actors[i].position;
                e.to = v.camera.eye;
                e.hit = i % 3 == 0;
                e.damage = 2;
            }
        // The remainder keeps the index within the 28 enemies.
        if (n % 6 == 0) impact(v, n % 28, false);
        if (n % 90 == 0) {
            view::Effect& b = v.effects.push();
            b.kind = view::EffectKind::Blast;
            b.point = {0, 0, 30};
            b.radius = 6;
        }
        f.after_read(v, settings, world);
        f.particles().build(v.time, glm::vec3(0, 1.6f, 0), glm::vec3(0.5f), 40, 160, out);
        return out.size();
    };
    // These 120 frames include the blasts of frames 0 and 90, so each kind of effect has been
    // handled before counting starts.
    for (int n = 0; n < 120; ++n)
        step(n);  // the first frames size what they use
    const int64_t before = testing::heap_counts().total_allocations;
    std::size_t drawn = 0;
    for (int n = 120; n < 1320; ++n)
        drawn += step(n);
    // Measured over 1200 frames, or 20 seconds of fight, with no allocation allowed at all.
    EXPECT_EQ(testing::heap_counts().total_allocations - before, 0);
    // More than 20 quads a frame on average, so the zero above cannot come from frames that drew
    // nothing.
    EXPECT_GT(drawn, 1200u * 20u);
}

}  // namespace
}  // namespace commando::desktop
