// The broad phase against the full walk (KitWorld::raycast_every, blocked_every): the same collider,
// the same distance to the bit, the first of equals, the same blocker, on random worlds of fixed boxes
// and moving colliders, for several cell sizes.
#include <cmath>
#include <random>

#include "kit_fixture.h"
#include "tests/support/ray_check.h"

namespace kit_test {
namespace {

struct World {
    std::vector<Collider*> twinned;  // the first of two equal boxes in one place
    SceneObject* ignored = nullptr;
    SceneObject* body = nullptr;
};

// Fixed boxes on whole and half metres (so rays and bodies meet their faces, edges and corners
// exactly), twins at the same place, a few huge and a few far out; moving boxes and spheres on three
// layers; triggers, switched-off colliders, inactive objects and ones under the ignored object.
World build_world(Engine& e, std::mt19937& rng) {
    World w;
    auto fine = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() % 100000) / 100000.0f;
    };
    auto half = [&](int lo, int hi) {
        return static_cast<float>(lo * 2 + static_cast<int>(rng() % (2 * (hi - lo) + 1))) * 0.5f;
    };
    w.ignored = &e.create("Ignored");
    w.body = &e.create("Body");
    Collider::sphere(e, *w.body, 0.3f).solid = true;
    for (int i = 0; i < 160; ++i) {
        SceneObject& o = e.create("Wall");
        const bool far = i % 9 == 0;
        const bool huge = i % 31 == 0;
        o.position = far ? Vec3{fine(-900, 900), fine(-2, 4), fine(-900, 900)}
                         : Vec3{half(-30, 30), half(-1, 2), half(-30, 30)};
        if (i % 17 == 0) o.set_parent(w.ignored);
        const Vec3 size = huge ? Vec3{half(20, 60), half(1, 3), half(20, 60)}
                               : Vec3{half(0, 4) + 0.25f, half(1, 3), half(0, 4) + 0.25f};
        Collider& c = Collider::box(e, o, size, {}, i % 13 != 0);
        c.fixed = true;
        if (i % 7 == 0) {  // a twin in the same place: the first one added wins every tie
            SceneObject& t = e.create("Twin");
            t.position = o.position;
            Collider::box(e, t, size, {}, true).fixed = true;
            w.twinned.push_back(&c);
        }
    }
    for (int i = 0; i < 60; ++i) {
        SceneObject& o = e.create("Thing");
        o.position = {half(-30, 30), fine(-2, 3), half(-30, 30)};
        if (i % 3 == 0) o.set_layer(layers::Enemy);
        if (i % 5 == 0) o.set_layer(layers::Usable);
        if (i % 11 == 0) o.set_parent(w.ignored);
        Collider& c = i % 2 == 0
                          ? Collider::sphere(e, o, half(0, 3) + 0.5f)
                          : Collider::box(e, o, {half(0, 3) + 0.5f, 1, half(0, 3) + 0.5f}, {}, i % 4 == 1);
        c.solid = c.solid || i % 6 == 0;
        c.trigger = i % 10 == 9;
    }
    return w;
}

TEST_F(KitTest, BroadPhaseFindsWhatTheFullWalkFinds) {
    const float cell_sizes[] = {0, 0.5f, 2, 7, 40};
    for (float cell : cell_sizes) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        std::mt19937 rng(static_cast<unsigned>(cell * 10) + 3);
        World world;
        load([&](Engine& e) { world = build_world(e, rng); });
        KitWorld& w = world_of(engine());
        w.set_cell_size(cell);
        for (std::size_t i = 0; i < w.colliders().size(); ++i) {
            if (i % 19 == 0) w.colliders()[i]->set_enabled(false);
            if (i % 23 == 0) w.colliders()[i]->object().set_active(false);
        }
        ASSERT_GT(w.static_index().entries().size(), 150u);
        auto fine = [&](float lo, float hi) {
            return lo + (hi - lo) * static_cast<float>(rng() % 100000) / 100000.0f;
        };
        const uint32_t masks[] = {kShotMask, kSightMask, kPlayerRayMask, ~0u};
        int hits = 0, ties = 0;
        for (int i = 0; i < 6000; ++i) {
            const std::vector<Collider*>& all = w.colliders();
            const Collider* aim_at =
                i % 8 == 7 ? world.twinned[rng() % world.twinned.size()] : all[rng() % all.size()];
            float lo[3], hi[3];
            aim_at->box_bounds(lo, hi);
            Vec3 origin{fine(-45, 45), fine(-1, 3), fine(-45, 45)};
            if (i % 5 == 0) origin = {std::round(origin.x), std::round(origin.y), std::round(origin.z)};
            if (i % 29 == 0) origin = origin * 20.0f;    // from far off: the rounding grows
            if (i % 11 == 0) origin = aim_at->centre();  // from inside
            // At the centre, a corner or the middle of an edge; along an axis; or anywhere.
            Vec3 target = aim_at->centre();
            if (i % 4 == 1) target = {lo[0], hi[1], lo[2]};
            if (i % 4 == 2) target = {hi[0], lo[1], (lo[2] + hi[2]) * 0.5f};
            Vec3 dir = target - origin;
            if (i % 6 == 3) dir = Vec3{1, 0, 0} * (i % 12 == 3 ? -1.0f : 1.0f);
            if (i % 6 == 5) dir = {fine(-1, 1), fine(-0.3f, 0.3f), fine(-1, 1)};
            if (i % 37 == 0) dir = {0, i % 74 == 0 ? -1.0f : 1.0f, 0};
            if (i % 41 == 0) dir = {0, 0, 0};
            const float length = i % 3 == 0 ? 1000.0f : i % 3 == 1 ? dir.length() : fine(0, 80);
            const uint32_t mask = masks[i % 4];
            const SceneObject* ignore = i % 2 == 0 ? world.ignored : nullptr;
            RayHit nearest;
            ASSERT_TRUE(commando::testing::ray_answers_agree(w, origin, dir, length, mask, ignore, nearest))
                << "ray " << i;
            if (!nearest.collider) continue;
            ++hits;
            ties += std::find(world.twinned.begin(), world.twinned.end(), nearest.collider) !=
                    world.twinned.end();
        }
        EXPECT_GT(hits, 2500);
        EXPECT_GT(ties, 20);

        int stopped = 0;
        for (int i = 0; i < 6000; ++i) {
            const std::vector<Collider*>& all = w.colliders();
            const Collider* near = all[rng() % all.size()];
            float lo[3], hi[3];
            near->box_bounds(lo, hi);
            const float radius = i % 7 == 0 ? 0.0f : i % 7 == 1 ? 1.5f : 0.4f;
            // Exactly against a side or a corner, or just off it, or anywhere.
            Vec3 pos{i % 2 ? lo[0] - radius : hi[0] + radius, 0,
                     i % 3 ? (lo[2] + hi[2]) * 0.5f : hi[2] + radius};
            if (i % 5 == 1) pos = pos + Vec3{fine(-0.02f, 0.02f), 0, fine(-0.02f, 0.02f)};
            if (i % 5 == 2) pos = {fine(-45, 45), fine(-1, 1), fine(-45, 45)};
            SceneObject* want_with = nullptr;
            SceneObject* got_with = nullptr;
            const bool a = w.blocked_every(*world.body, pos, radius, 1.8f, &want_with);
            ASSERT_EQ(w.blocked(*world.body, pos, radius, 1.8f, &got_with), a) << "body " << i;
            ASSERT_EQ(w.blocked(*world.body, pos, radius, 1.8f, nullptr), a) << "body " << i;
            ASSERT_EQ(got_with, want_with) << "body " << i;
            stopped += a;
        }
        EXPECT_GT(stopped, 1500);
    }
}

// A wall made a trigger, a moved wall taken back with refile, walls removed: the broad phase follows.
// Rays that graze a moving box's vertical edge, from near and far and a step in the last place to
// either side: the cheap tests that leave a collider out never leave out one the exact test hits.
TEST_F(KitTest, RaysGrazingMovingBoxesFindWhatTheFullWalkFinds) {
    std::mt19937 rng(11);
    auto fine = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() % 100000) / 100000.0f;
    };
    std::vector<Collider*> boxes;
    load([&](Engine& e) {
        for (int i = 0; i < 12; ++i) {
            SceneObject& o = e.create("Crate");
            o.position = {fine(-200, 200), 0, fine(-200, 200)};
            if (i % 2) o.set_layer(layers::Enemy);
            boxes.push_back(&Collider::box(e, o, {fine(0.1f, 2), 0.9f, fine(0.1f, 2)}, {0, 0.9f, 0}, false));
        }
    });
    const KitWorld& w = world_of(engine());
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        const Collider* box = boxes[rng() % boxes.size()];
        float lo[3], hi[3];
        box->box_bounds(lo, hi);
        const float reach = i % 3 == 0 ? 2.0f : i % 3 == 1 ? 60.0f : 900.0f;
        const float angle = fine(0, 6.2831853f);
        const Vec3 origin{box->centre().x + reach * std::cos(angle), fine(0.1f, 1.7f),
                          box->centre().z + reach * std::sin(angle)};
        Vec3 edge{i % 2 ? lo[0] : hi[0], fine(0.1f, 1.7f), i % 4 < 2 ? lo[2] : hi[2]};
        if (i % 5 == 1) edge.x = std::nextafter(edge.x, edge.x + 1);
        if (i % 5 == 2) edge.z = std::nextafter(edge.z, edge.z - 1);
        const float length = i % 2 ? 1000.0f : (edge - origin).length();
        RayHit nearest;
        ASSERT_TRUE(commando::testing::ray_answers_agree(w, origin, edge - origin, length, kPlayerRayMask,
                                                         nullptr, nearest))
            << "ray " << i;
        hits += nearest.collider != nullptr;
    }
    EXPECT_GT(hits, 1000);
}

// The very same ray again and again while a fixed wall's life, layer or parent changes in between:
// the walls' kept answer for a repeated ray must follow each change as the full walk does.
TEST_F(KitTest, RepeatedRayFollowsTheWallsItMet) {
    Collider* a = nullptr;
    Collider* b = nullptr;
    SceneObject* ignored = nullptr;
    load([&](Engine& e) {
        a = &build_wall(e, "A", {-1, 0, 5}, {1, 3, 6});
        b = &build_wall(e, "B", {-1, 0, 10}, {1, 3, 11});
        ignored = &e.create("Ignored");
    });
    KitWorld& w = world_of(engine());
    auto expect_hit = [&](Collider* expect, const char* what) {
        for (int twice = 0; twice < 2; ++twice) {
            RayHit hit, every;
            ASSERT_TRUE(w.raycast({0, 1, 0}, {0, 0, 1}, 100, kPlayerRayMask, hit, ignored)) << what;
            ASSERT_TRUE(w.raycast_every({0, 1, 0}, {0, 0, 1}, 100, kPlayerRayMask, every, ignored)) << what;
            EXPECT_EQ(hit.collider, expect) << what;
            EXPECT_EQ(every.collider, expect) << what;
            EXPECT_EQ(hit.distance, every.distance) << what;
        }
    };
    expect_hit(a, "both walls");
    a->set_enabled(false);
    expect_hit(b, "the near wall disabled");
    a->set_enabled(true);
    expect_hit(a, "enabled again");
    a->object().set_active(false);
    expect_hit(b, "its object switched off");
    a->object().set_active(true);
    a->object().set_layer(layers::Player);
    expect_hit(b, "on a layer the ray does not see");
    a->object().set_layer(layers::Default);
    expect_hit(a, "back on its layer");
    a->object().set_parent(ignored);
    expect_hit(b, "under the ignored object");
    a->object().set_parent(nullptr);
    expect_hit(a, "on its own again");
}

TEST_F(KitTest, BroadPhaseFollowsWallsThatChangeOrGo) {
    Collider* a = nullptr;
    Collider* b = nullptr;
    load([&](Engine& e) {
        a = &build_wall(e, "A", {-1, 0, 5}, {1, 3, 6});
        b = &build_wall(e, "B", {-1, 0, 10}, {1, 3, 11});
    });
    KitWorld& w = world_of(engine());
    RayHit hit;
    ASSERT_TRUE(w.raycast({0, 1, 0}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_EQ(hit.collider, a);

    const ClassInfo& info = a->class_info();
    info.find_field("trigger")->set(a, engine(), Value{true});
    ASSERT_TRUE(w.raycast({0, 1, 0}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_EQ(hit.collider, b) << "rays pass through triggers";
    info.find_field("trigger")->set(a, engine(), Value{false});

    a->fixed = false;  // moved after all: taken out of the broad phase first
    w.refile(*a);
    // A moving collider's life between two rays or moves: disabled, its object switched off, both back.
    struct Step {
        bool enabled, active;
        Collider* expect;
    };
    for (const Step& s : {Step{true, true, a}, Step{false, true, b}, Step{true, false, b},
                          Step{false, false, b}, Step{true, true, a}}) {
        a->set_enabled(s.enabled);
        a->object().set_active(s.active);
        ASSERT_TRUE(w.raycast({0, 1, 0}, {0, 0, 1}, 100, ~0u, hit));
        EXPECT_EQ(hit.collider, s.expect) << s.enabled << s.active;
        EXPECT_EQ(w.ray_blocked({0, 1, 0}, {0, 0, 1}, 7, ~0u), s.expect == a) << s.enabled << s.active;
        EXPECT_EQ(w.blocked(b->object(), {0, 1, 5.5f}, 0.3f, 1, nullptr), s.expect == a)
            << s.enabled << s.active;
    }
    a->object().position = {0, 1.5f, 20};
    ASSERT_TRUE(w.raycast({0, 1, 0}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_EQ(hit.collider, b);
    EXPECT_FLOAT_EQ(hit.distance, 10);

    // A moving box made solid through its binding stops a body at once.
    SceneObject* crate = nullptr;
    engine().build([&] {
        crate = &engine().create("Crate");
        crate->position = {5, 0, 0};
        Collider::box(engine(), *crate, {1, 1, 1}, {}, false);
    });
    Collider* crate_box = crate->get<Collider>();
    EXPECT_FALSE(w.blocked(b->object(), {5, 0.5f, 0}, 0.3f, 1, nullptr));
    crate_box->class_info().find_field("solid")->set(crate_box, engine(), Value{true});
    SceneObject* with = nullptr;
    EXPECT_TRUE(w.blocked(b->object(), {5, 0.5f, 0}, 0.3f, 1, &with));
    EXPECT_EQ(with, crate);
    engine().destroy(*crate);

    engine().destroy(b->object());
    engine().run_frame(1.0 / 60);
    ASSERT_TRUE(w.raycast({0, 1, 0}, {0, 0, 1}, 100, ~0u, hit));
    EXPECT_EQ(hit.collider, a);
    EXPECT_FLOAT_EQ(hit.distance, 19.5f);
    EXPECT_EQ(w.colliders().size(), 1u);
}

}  // namespace
}  // namespace kit_test
