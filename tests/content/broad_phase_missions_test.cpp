// Every shipped mission's world, asked through the broad phase and by the full walk: the same hits at
// the same distances and the same blockers, for rays from all over the ground (the player's eye, the
// enemies', along the walls' faces) and bodies set against every wall.
#include <gtest/gtest.h>

#include <random>

#include "content/game.h"
#include "platform/kit/collider.h"
#include "platform/kit/kit_world.h"
#include "state/missions.h"
#include "tests/support/ray_check.h"

using namespace commando;
using namespace commando::platform;
using namespace commando::platform::kit;

namespace {

TEST(BroadPhaseMissions, EveryMissionAnswersAsTheFullWalkDoes) {
    content::Game game;
    for (int scene = 1; scene <= commando::state::kMissionCount; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        game.engine().load_scene(scene);
        game.engine().run_frame(1.0 / 60);
        ASSERT_EQ(game.engine().scene_index(), scene);
        const KitWorld& w = world_of(game.engine());
        ASSERT_FALSE(w.static_index().empty());
        // Seeding with the scene number makes a failing "ray N" come back on the next run, as the
        // standard fixes the sequence of std::mt19937.
        std::mt19937 rng(static_cast<unsigned>(scene));
        // Splits the span into 100000 steps, lo included and hi left out: for fine(-90, 90) a draw
        // of 50000 gives 0.
        auto fine = [&](float lo, float hi) {
            return lo + (hi - lo) * static_cast<float>(rng() % 100000) / 100000.0f;
        };
        const SceneObject* ignore = nullptr;
        for (const SceneObject* o : game.engine().objects())
            if (o->layer() == layers::Player) ignore = o;
        ASSERT_NE(ignore, nullptr);
        const uint32_t masks[] = {kSightMask, kPlayerRayMask, kShotMask};
        int hits = 0;
        for (int i = 0; i < 1500; ++i) {
            const std::vector<Collider*>& all = w.colliders();
            const Collider* aim_at = all[rng() % all.size()];
            float lo[3], hi[3];
            aim_at->box_bounds(lo, hi);
            // i % 3 also picks the mask below, so the origins at height 1.6 go with kSightMask and
            // those 1 past the box's high z side with the other two.
            const Vec3 origin = i % 3 == 0 ? Vec3{fine(-90, 90), 1.6f, fine(-90, 90)}
                                           : Vec3{std::round(fine(-90, 90)), fine(0, 3), hi[2] + 1};
            Vec3 dir = Vec3{i % 2 ? lo[0] : hi[0], hi[1], lo[2]} - origin;
            // The later override wins: ray 5 gets a nearly level random direction, ray 7 runs
            // along +x, and so does ray 35, a multiple of both.
            if (i % 5 == 0) dir = {fine(-1, 1), fine(-0.1f, 0.1f), fine(-1, 1)};
            if (i % 7 == 0) dir = {1, 0, 0};
            // An even ray still aimed at its box ends right at the corner, the edge case of the
            // length limit; odd rays run on far past it.
            const float length = i % 2 ? 1000.0f : dir.length();
            const uint32_t mask = masks[i % 3];
            RayHit nearest;
            ASSERT_TRUE(commando::testing::ray_answers_agree(w, origin, dir, length, mask, ignore, nearest))
                << "ray " << i;
            hits += nearest.collider != nullptr;
        }
        // Two searches that both find nothing agree as well, so over 300 of the 1500 rays have to
        // hit something for the comparison to mean much.
        EXPECT_GT(hits, 300);
        for (std::size_t i = 0; i < w.colliders().size(); ++i) {
            float lo[3], hi[3];
            w.colliders()[i]->box_bounds(lo, hi);
            // The offsets match the 0.4 passed to both queries: against a box from x = 2 to 3 the
            // body stands at 1.6 and 3.4, just touching, and at 3.41, clear by 0.01.
            for (float off : {-0.4f, 0.4f, 0.41f}) {
                const Vec3 pos{off < 0 ? lo[0] + off : hi[0] + off, lo[1], (lo[2] + hi[2]) * 0.5f};
                SceneObject* want_with = nullptr;
                SceneObject* got_with = nullptr;
                const bool a = w.blocked_every(*ignore, pos, 0.4f, 1.8f, &want_with);
                ASSERT_EQ(w.blocked(*ignore, pos, 0.4f, 1.8f, &got_with), a) << "collider " << i;
                ASSERT_EQ(got_with, want_with) << "collider " << i;
            }
        }
    }
}

}  // namespace
