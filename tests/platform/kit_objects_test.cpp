/*
 * Checks the kit's scene objects and the collision queries they rest on. The object tests build a
 * small scene, act on it directly, run the clock past a sound or a frame, and compare the recorded
 * hooks and the object's state. The two large random tests work differently: they put a plain loop
 * over the world's colliders beside raycast and move_body and demand identical answers, down to
 * the last float bit or coordinate. Their generators have fixed seeds, so a failing index can be
 * run again.
 */
#include <random>

#include "kit_fixture.h"
#include "platform/minimap.h"

namespace kit_test {
namespace {

// If 3 units is half the radius, the blast reaches 6, and the 60 points Near loses are half of a
// 120 point blast. Far, at 7, lies outside and keeps its 100.
TEST_F(KitTest, ExplosiveBlastsAroundThenIsDestroyedOnceItsSoundHasStopped) {
    use_hooks();
    ExplosiveObject* x = nullptr;
    ShooterEnemy* near = nullptr;
    ShooterEnemy* far = nullptr;
    load([&](Engine& e) {
        x = &build_explosive(e, "Barrel", {0, 0, 0}, false);
        near = &build_enemy(e, "Near", {3, 0, 0}, harmless());
        far = &build_enemy(e, "Far", {7, 0, 0}, harmless());
    });
    // Taken while the object lives: the raw pointer must not be used after destruction, whereas
    // resolving the handle then gives null.
    const ObjHandle h = x->object().handle();
    hooks.calls.clear();
    // Damage adds up: the first 5 points leave the barrel whole and the next 5 set it off.
    x->apply_damage(5);
    EXPECT_FALSE(x->exploded);
    x->apply_damage(5);
    ASSERT_TRUE(x->exploded);
    EXPECT_FLOAT_EQ(near->hitPoints, 40) << "half the blast at half the radius";
    EXPECT_FLOAT_EQ(far->hitPoints, 100);

    // The 1.5 s sound: a 0.2 s check after it finds it over.
    seconds(1.45);
    // At 1.45 s the sound is still playing. The second wait brings the total to 1.9 s, past the
    // end at 1.5 s plus one more 0.2 s check.
    EXPECT_NE(engine().resolve(h), nullptr);
    EXPECT_TRUE(hooks.calls.empty() || hooks.calls.back() != "explosive_destroyed Barrel");
    seconds(0.45);
    EXPECT_EQ(engine().resolve(h), nullptr);
    EXPECT_EQ(hooks.count("explosive_destroyed Barrel"), 1u);
}

// A pooled explosive is switched off and reset where a plain one is destroyed, so x stays usable
// to the end and no explosive_destroyed entry appears.
TEST_F(KitTest, PooledExplosiveGoesBackToItsPoolAndPausedAudioHoldsTheRoutine) {
    use_hooks();
    ExplosiveObject* x = nullptr;
    load([&](Engine& e) { x = &build_explosive(e, "Pooled", {0, 0, 0}, true); });
    hooks.calls.clear();
    x->apply_damage(100);
    engine().set_paused_audio(true);
    // Far longer than the sound, so elapsed time alone must not end the routine; it has to see the
    // sound finish.
    seconds(5);
    EXPECT_TRUE(x->object().active_self()) << "the sound has not finished";
    engine().set_paused_audio(false);
    seconds(2);
    EXPECT_TRUE(x->object().alive());
    EXPECT_FALSE(x->object().active_self());
    // Back in the pool it is ready for its next use: no longer exploded and at full hit points.
    EXPECT_FALSE(x->exploded);
    EXPECT_FLOAT_EQ(x->hitPoints, x->maxHitPoints);
    EXPECT_TRUE(hooks.calls.empty());
}

// A is damaged by hand, B stands 2 units away and goes off with it, and C at 20 is out of the
// blast.
TEST_F(KitTest, MinesGoOffByBlastAndAreRemovedAfterTheirSound) {
    use_hooks();
    Mine* a = nullptr;
    Mine* b = nullptr;
    Mine* c = nullptr;
    load([&](Engine& e) {
        a = &build_mine(e, "A", {0, 0, 0});
        b = &build_mine(e, "B", {2, 0, 0});
        c = &build_mine(e, "C", {20, 0, 0});
    });
    EXPECT_EQ(engine().ext<Minimap>().markers().size(), 3u);
    hooks.calls.clear();
    a->apply_damage(1);
    EXPECT_TRUE(b->exploded) << "set off by the blast";
    EXPECT_FALSE(c->exploded);
    seconds(0.9);
    EXPECT_TRUE(hooks.calls.empty());
    seconds(0.7);
    // At 1.6 s in total both sounds are over. The exact list also fixes the order, A before B, and
    // shows that C was not removed.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"mine_destroyed A", "mine_destroyed B"}));
    EXPECT_TRUE(a->NotMineBlast) << "the kit leaves the game's mark alone";
}

// Covers three outcomes: ammunition for a weapon already owned, a refusal when that weapon is
// full, and an item with weapon index -1 that is simply taken.
TEST_F(KitTest, PickupGivesAWeaponOrAmmunitionOrRefuses) {
    use_hooks();
    PlayerRig rig;
    WeaponPickup* gun = nullptr;
    WeaponPickup* ammo = nullptr;
    WeaponPickup* item = nullptr;
    load([&](Engine& e) {
        rig = build_player(e, {}, 0, rifle_only());
        gun = &build_pickup(e, "RifleAgain", {0, 0, 1}, 0, 5);
        ammo = &build_pickup(e, "Ammo", {0, 0, 1}, 0, 5);
        // Staying in the scene lets the same pickup be used twice, and is why its second hook
        // still sees it alive.
        ammo->vanishOnUse = false;
        item = &build_pickup(e, "Laptop", {0, 0, 1}, -1, 0);
    });
    ShooterWeapon& w = *rig.weapons[0];
    w.bulletsLeft = 10;
    // Leaves room for exactly two pickups of 5: 10 + 10 is 20 of 30, then 25, then 30, at which
    // point the rifle is full and the third use is refused.
    w.reserveAmmo = 10;
    hooks.calls.clear();
    EXPECT_TRUE(ammo->use(*rig.player));
    EXPECT_EQ(w.reserveAmmo, 15);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"pickup_first alive=1", "pickup_last alive=1"}));
    EXPECT_TRUE(ammo->use(*rig.player));
    EXPECT_TRUE(w.ammo_full());
    hooks.calls.clear();
    EXPECT_FALSE(gun->use(*rig.player)) << "full ammunition";
    EXPECT_TRUE(hooks.calls.empty()) << "a refused pickup runs no removal";
    EXPECT_TRUE(gun->object().alive());

    EXPECT_TRUE(item->use(*rig.player));
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"pickup_first alive=1", "pickup_last alive=0"}))
        << "it vanishes between the two hook points";
    // The hook already saw the item as not alive; the search by name is made once a frame has
    // passed.
    frames(1);
    EXPECT_EQ(engine().find_by_name("Laptop"), nullptr);
}

TEST_F(KitTest, TriggersHearEntriesOnly) {
    // Stands on the trigger's own object and keeps the name of whatever enters, so repeated
    // entries show up as repeated names.
    struct Volume : Behaviour, ContactListener {
        static const ClassInfo& info() {
            static const ClassInfo ci{"Volume", {}, {}};
            return ci;
        }
        const ClassInfo& class_info() const override { return info(); }
        std::vector<std::string> entered;
        void on_trigger_enter(SceneObject& o) override { entered.push_back(o.name()); }
    };
    Volume* v = nullptr;
    SceneObject* rock = nullptr;
    load([&](Engine& e) {
        SceneObject& t = e.create("Trigger");
        t.position = {10, 0, 0};
        add_trigger(e, t, {1, 1, 1});
        v = &e.add<Volume>(t);
        rock = &e.create("Rock");
    });
    KitWorld& w = world_of(engine());
    w.place(*rock, {10, 0, 0});
    // A move from one point inside the volume to another is not a new entry, so the list still
    // holds one name.
    w.place(*rock, {10.5f, 0, 0});
    EXPECT_EQ(v->entered, std::vector<std::string>{"Rock"});
    // Going out adds nothing, but it ends the stay, so the next move inside counts as a second
    // entry.
    w.place(*rock, {0, 0, 0});
    w.place(*rock, {9.5f, 0.5f, 0});
    EXPECT_EQ(v->entered.size(), 2u);
    RayHit hit;
    EXPECT_FALSE(w.raycast({10, 0, -5}, {0, 0, 1}, 10, ~0u, hit)) << "rays pass through triggers";
}

// Rays that only just reach a box, or run along its face, hit it as they always did, near the origin
// and far out where float steps are coarse; of two boxes hit at the same distance the first added wins.
TEST_F(KitTest, RaysThatJustReachOrGrazeABoxHitIt) {
    // First and Twin are equal boxes in the same place, so their order of adding is all that can
    // decide between them. Far has its near faces at x = 498 and z = 498.
    Collider* first = nullptr;
    Collider* twin = nullptr;
    Collider* far = nullptr;
    load([&](Engine& e) {
        first = &Collider::box(e, e.create("First"), {1, 1, 1});
        twin = &Collider::box(e, e.create("Twin"), {1, 1, 1});
        SceneObject& f = e.create("Far");
        f.position = {500, 0, 500};
        far = &Collider::box(e, f, {2, 2, 2});
    });
    // A null expect means the ray must miss; distance is then unused. Example: from x = -5 the
    // face at -1 is 4 away, so length 4 hits and 3.99 does not.
    struct Case {
        const char* what;
        Vec3 origin, dir;
        float length;
        Collider* expect;
        float distance;
    };
    const Case cases[] = {
        {"ends on the face", {-5, 0, 0}, {1, 0, 0}, 4, first, 4},
        {"runs along the top face", {-5, 1, 0}, {1, 0, 0}, 10, first, 4},
        {"runs along an edge", {-5, 1, 1}, {1, 0, 0}, 10, first, 4},
        {"stops short", {-5, 0, 0}, {1, 0, 0}, 3.99f, nullptr, 0},
        {"far: ends on the face", {198, 0, 500}, {1, 0, 0}, 300, far, 300},
        {"far: along the side", {498, 2, 0}, {0, 0, 1}, 600, far, 498},
        {"far: from inside", {500, 0, 500}, {0, 1, 0}, 1, far, 0},
    };
    KitWorld& w = world_of(engine());
    for (const Case& c : cases) {
        RayHit hit;
        const bool got = w.raycast(c.origin, c.dir, c.length, ~0u, hit);
        EXPECT_EQ(got, c.expect != nullptr) << c.what;
        // After a miss, wanted or not, there is no hit to compare.
        if (!got || !c.expect) continue;
        EXPECT_EQ(hit.collider, c.expect) << c.what;
        EXPECT_NE(hit.collider, twin) << c.what;
        EXPECT_FLOAT_EQ(hit.distance, c.distance) << c.what;
    }
}

// The ray casts against the plain search: every collider tested exactly, in list order, the nearest
// kept and the first of equals. Boxes and spheres of all sizes near and far, on three layers, some of
// them triggers, switched off or under the ignored object; rays of all lengths, some from inside.
TEST_F(KitTest, RayCastsFindWhatTestingEveryColliderFinds) {
    std::mt19937 rng(7);
    // Steps through the range in 100000 parts, from lo up to about hi.
    auto fine = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() % 100000) / 100000.0f;
    };
    SceneObject* ignored = nullptr;
    load([&](Engine& e) {
        ignored = &e.create("Ignored");
        for (int i = 0; i < 120; ++i) {
            SceneObject& o = e.create("Thing");
            // One thing in four is scattered across 800 units each way, the others within 30, so
            // the scene is crowded near the origin and sparse beyond.
            const float spread = i % 4 == 0 ? 800.0f : 30.0f;
            o.position = {fine(-spread, spread), fine(-2, 4), fine(-spread, spread)};
            if (i % 5 == 0) o.set_layer(layers::Enemy);
            // Comes after the Enemy line, so a thing whose index divides by both 5 and 11 ends on
            // IgnoreRaycast.
            if (i % 11 == 0) o.set_layer(layers::IgnoreRaycast);
            // Makes the thing a child, so ignoring the parent has to cover what hangs below it.
            if (i % 13 == 0) o.set_parent(ignored);
            Collider& c = i % 3 == 0 ? Collider::sphere(e, o, fine(0.1f, 3))
                                     : Collider::box(e, o, {fine(0.05f, 6), fine(0.05f, 3), fine(0.05f, 6)},
                                                     {fine(-1, 1), fine(-1, 1), fine(-1, 1)});
            c.trigger = i % 17 == 0;
        }
    });
    KitWorld& w = world_of(engine());
    // Done after the scene has loaded and run a frame, so the world has to respect colliders
    // switched off later, either by themselves or through their object.
    for (std::size_t i = 0; i < w.colliders().size(); ++i) {
        if (i % 19 == 0) w.colliders()[i]->set_enabled(false);
        if (i % 23 == 0) w.colliders()[i]->object().set_active(false);
    }
    // The reference search. best starts as the ray's length and shrinks to the nearest hit so far;
    // a later collider at an equal distance is refused, so the first in the list stays. Until
    // something is found, a hit exactly at the full length still counts.
    auto plain = [&](Vec3 origin, Vec3 dir, float length, uint32_t mask, const SceneObject* ignore,
                     RayHit& hit) {
        dir = dir.normalized();
        // A zero direction has no line to test and counts as a miss.
        if (dir.dot(dir) == 0) return false;
        bool found = false;
        float best = length;
        for (Collider* c : w.colliders()) {
            float t;
            if (c->trigger || !(mask & layer_bit(c->object().layer())) || !c->live()) continue;
            bool under = false;
            // Climbs from the collider's object to the root. With a null ignore nothing matches,
            // since the loop ends before o becomes null.
            for (const SceneObject* o = &c->object(); o; o = o->parent())
                under = under || o == ignore;
            if (under || !c->intersect(origin, dir, best, t) || (found && t >= best)) continue;
            found = true;
            best = t;
            hit.collider = c;
            hit.distance = t;
        }
        return found;
    };
    const uint32_t masks[] = {kShotMask, kSightMask, kPlayerRayMask, ~0u};
    int hits = 0;
    for (int i = 0; i < 3000; ++i) {
        const Collider* aim_at = w.colliders()[rng() % w.colliders().size()];
        // Every seventh ray starts at a collider's centre, hence inside it. When that ray is also
        // an aimed one, the centre cancels out and its direction is just the random offset.
        const Vec3 origin = i % 7 == 0 ? aim_at->centre() : Vec3{fine(-40, 40), fine(0, 3), fine(-40, 40)};
        Vec3 dir = i % 2 == 0 ? aim_at->centre() + Vec3{fine(-1, 1), fine(-1, 1), fine(-1, 1)} - origin
                              : Vec3{fine(-1, 1), fine(-0.2f, 0.2f), fine(-1, 1)};
        if (i % 29 == 0) dir = {0, 0, 0};
        const float length = i % 3 == 0 ? 1000.0f : fine(0, 60);
        const uint32_t mask = masks[i % 4];
        // Even rays ignore the object, and the mask also follows i, so the ignored object is tried
        // with kShotMask and kPlayerRayMask alone.
        const SceneObject* ignore = i % 2 == 0 ? ignored : nullptr;
        RayHit want, got;
        const bool a = plain(origin, dir, length, mask, ignore, want);
        const bool b = w.raycast(origin, dir, length, mask, got, ignore);
        ASSERT_EQ(a, b) << "ray " << i;
        if (!a) continue;
        ++hits;
        EXPECT_EQ(got.collider, want.collider) << "ray " << i;
        // Exact equality on purpose: a search that reaches the same collider by different
        // arithmetic would fail here.
        EXPECT_EQ(got.distance, want.distance) << "ray " << i;
    }
    // Guards against an empty proof, as two searches that both miss would agree every time.
    EXPECT_GT(hits, 1000);
}

// Bodies walking among boxes and spheres, some steps ending exactly on a box's side or a sphere's rim:
// where each ends up is where testing every collider in full would put it.
TEST_F(KitTest, WalkingBodiesStopWhereTestingEveryColliderStopsThem) {
    std::mt19937 rng(11);
    auto fine = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() % 100000) / 100000.0f;
    };
    SceneObject* body = nullptr;
    load([&](Engine& e) {
        body = &e.create("Body");
        // Added first, so it is collider 0 of the world; the short steps further down count on
        // that.
        Collider::sphere(e, *body, 0.3f).solid = true;  // its own collider never stops it
        for (int i = 0; i < 60; ++i) {
            SceneObject& o = e.create("Thing");
            // Whole-number centres and sizes in half units put box sides and sphere rims on the
            // half-unit grid that the even moves start from.
            o.position = {static_cast<float>(static_cast<int>(rng() % 40)) - 20, fine(-1, 1),
                          static_cast<float>(static_cast<int>(rng() % 40)) - 20};
            if (i % 3 == 0)
                Collider::sphere(e, o, static_cast<float>(1 + rng() % 4) * 0.5f).solid = true;
            else
                Collider::box(
                    e, o,
                    {static_cast<float>(1 + rng() % 6) * 0.5f, 1, static_cast<float>(1 + rng() % 6) * 0.5f});
            if (i % 7 == 0) Collider::box(e, o, {1, 1, 1}, {}, false);  // not solid
        }
    });
    KitWorld& w = world_of(engine());
    // pos is the foot of an upright body. A collider blocks when the height bands overlap and the
    // flat distance is below reach; touching does not block. Example: a box at x = 3 with half
    // width 2 and a body of radius 0.4 at x = 5.3 leave a gap of 0.3, so it blocks; at 5.5 the gap
    // is 0.5 and it does not.
    auto plain_blocked = [&](Vec3 pos, float radius, float height) {
        for (Collider* c : w.colliders()) {
            if (!c->solid || c->trigger || !c->live() || &c->object() == body) continue;
            const Vec3 k = c->centre();
            float lo_y, hi_y, dist2, reach;
            if (c->shape == Collider::Shape::Box) {
                lo_y = k.y - c->halfExtents.y;
                hi_y = k.y + c->halfExtents.y;
                // Zero while the body's centre is within the box's width, so the other axis alone
                // decides.
                const float dx = std::max(std::fabs(pos.x - k.x) - c->halfExtents.x, 0.0f);
                const float dz = std::max(std::fabs(pos.z - k.z) - c->halfExtents.z, 0.0f);
                dist2 = dx * dx + dz * dz;
                reach = radius;
            } else {
                // A sphere acts as an upright cylinder here: its full radius counts at whatever
                // height the bands meet.
                lo_y = k.y - c->radius;
                hi_y = k.y + c->radius;
                const float dx = pos.x - k.x, dz = pos.z - k.z;
                dist2 = dx * dx + dz * dz;
                reach = radius + c->radius;
            }
            if (pos.y + height <= lo_y || pos.y >= hi_y) continue;
            if (dist2 < reach * reach) return true;
        }
        return false;
    };
    int stopped = 0;
    for (int i = 0; i < 4000; ++i) {
        const float radius = i % 5 == 0 ? 0.0f : 0.4f;
        // whole and half metres put many a body exactly against a side or on a rim
        Vec3 from = i % 2 == 0 ? Vec3{static_cast<float>(static_cast<int>(rng() % 80)) * 0.5f - 20, 0,
                                      static_cast<float>(static_cast<int>(rng() % 80)) * 0.5f - 20}
                               : Vec3{fine(-22, 22), fine(-0.5f, 0.5f), fine(-22, 22)};
        Vec3 delta{fine(-1, 1), 0, fine(-1, 1)};
        if (i % 4 == 3) {  // a short step beside a collider's side or rim, from within a few centimetres
            // Index 0 is the body's own collider, so the draw starts at 1.
            const Collider* c = w.colliders()[1 + rng() % (w.colliders().size() - 1)];
            const float side = (c->shape == Collider::Shape::Box ? c->halfExtents.x : c->radius) + radius +
                               fine(-0.03f, 0.03f);
            from = c->centre() + Vec3{rng() % 2 ? side : -side, 0, fine(-0.1f, 0.1f)};
            // The collider's centre may lie above or below the floor; the body goes back to height
            // 0.
            from.y = 0;
            delta = {fine(-0.02f, 0.02f), 0, fine(-0.02f, 0.02f)};
        }
        const Vec3 along_x{from.x + delta.x, from.y, from.z}, along_z{from.x, from.y, from.z + delta.z};
        Vec3 want = from + delta;
        if (plain_blocked(want, radius, 1.8f)) {
            ++stopped;
            // The order matters: full step, then x alone, then z alone, then no move. Where both
            // single steps are free, x wins.
            want = !plain_blocked(along_x, radius, 1.8f)   ? along_x
                   : !plain_blocked(along_z, radius, 1.8f) ? along_z
                                                           : from;
        }
        // Set anew for each move, so one result does not carry into the next.
        body->position = from;
        const Vec3 got = w.move_body(*body, radius, 1.8f, delta);
        ASSERT_TRUE(got == want) << "move " << i << ": " << got.x << "," << got.z << " want " << want.x << ","
                                 << want.z;
    }
    EXPECT_GT(stopped, 500);
}

// No frame runs between remove() and the checks, so the marker must leave the minimap's list
// within the call itself.
TEST_F(KitTest, MinimapMarkerRemovedAtOnce) {
    WeaponPickup* p = nullptr;
    load([&](Engine& e) { p = &build_pickup(e, "Gun", {}, 0, 0); });
    auto* m = p->object().get<MinimapMarker>();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(engine().ext<Minimap>().markers().size(), 1u);
    m->remove();
    EXPECT_TRUE(m->removed());
    EXPECT_TRUE(engine().ext<Minimap>().markers().empty());
}

}  // namespace
}  // namespace kit_test
