// The bot's way round walls, on hand-made floor plans.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "apps/wayfind.h"
#include "support/alloc_counter.h"

namespace commando::apps {
namespace {

using platform::Vec3;

// One wall 4 m wide (x) and 1 m deep (z), standing across the way from the origin to +z.
const WallBox kCrossWall{{0, 1, 5}, {2, 1, 0.5f}};

// The plain way-finder, kept as the measure of the quick one: every question asked afresh, the next
// node found by a full scan. The quick one must give the same point, bit for bit.
Vec3 plain_way_point(const std::vector<WallBox>& walls, Vec3 pos, Vec3 goal, float radius) {
    const float skin = radius * 0.5f;
    if (!blocked(walls, pos, goal, skin)) return goal;
    const float clear = radius + 0.65f;
    std::vector<Vec3> nodes{pos, goal};
    for (std::size_t i = 0; i < walls.size() * 4; ++i) {
        const WallBox& w = walls[i / 4];
        const float sx = (i & 2) ? 1.0f : -1.0f, sz = (i & 1) ? 1.0f : -1.0f;
        const Vec3 corner{w.centre.x + sx * (w.half.x + clear), 0, w.centre.z + sz * (w.half.z + clear)};
        if (!blocked(walls, corner, corner, skin)) nodes.push_back(Vec3{corner.x, pos.y, corner.z});
    }
    const std::size_t n = nodes.size();
    std::vector<float> dist(n, std::numeric_limits<float>::max());
    std::vector<int> prev(n, -1);
    std::vector<char> done(n, 0);
    dist[0] = 0;
    for (;;) {
        std::size_t u = n;
        for (std::size_t i = 0; i < n; ++i)
            if (!done[i] && dist[i] < std::numeric_limits<float>::max() && (u == n || dist[i] < dist[u]))
                u = i;
        if (u == n || u == 1) break;
        done[u] = 1;
        for (std::size_t v = 1; v < n; ++v) {
            if (done[v]) continue;
            const float len = dist[u] + flat_distance(nodes[u], nodes[v]);
            if (len < dist[v] && !blocked(walls, nodes[u], nodes[v], skin)) {
                dist[v] = len;
                prev[v] = static_cast<int>(u);
            }
        }
    }
    if (prev[1] < 0) return goal;
    int step = 1;
    while (prev[static_cast<std::size_t>(step)] != 0)
        step = prev[static_cast<std::size_t>(step)];
    return nodes[static_cast<std::size_t>(step)];
}

bool same_bits(Vec3 a, Vec3 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// Floor plans on a whole-metre grid (so that many ways round are equally long and the order among
// equals decides), plans with walls touching and overlapping, and walks that start or end inside a
// wall or on a corner. One scratch serves them all, as in a mission: walls kept, goals moving, walls
// changing now and then.
TEST(WayFind, KeptAnswersGiveTheSamePointAsAskingAfresh) {
    std::mt19937 rng(20261225);
    auto whole = [&](int lo, int hi) {
        return static_cast<float>(lo + static_cast<int>(rng() % (hi - lo + 1)));
    };
    auto fine = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() % 10000) / 10000.0f;
    };
    WayScratch sc, numbered;
    int detours = 0;
    for (int plan = 0; plan < 60; ++plan) {
        sc.kept_distances = plan % 4 == 3 ? 0 : 1024;  // some plans measure the corners as they go
        numbered.kept_distances = sc.kept_distances;
        const bool grid = plan % 2 == 0;
        std::vector<WallBox> walls;
        const int count = 1 + static_cast<int>(rng() % 14);
        for (int i = 0; i < count; ++i) {
            if (grid)
                walls.push_back(
                    {{whole(-12, 12), 1, whole(-12, 12)}, {whole(1, 4) * 0.5f, 1, whole(1, 4) * 0.5f}});
            else
                walls.push_back({{fine(-15, 15), 1, fine(-15, 15)}, {fine(0.2f, 5), 1, fine(0.2f, 5)}});
        }
        const float radius = plan % 3 == 0 ? 0.4f : 0.5f;
        for (int walk = 0; walk < 40; ++walk) {
            Vec3 pos =
                grid ? Vec3{whole(-16, 16), 0, whole(-16, 16)} : Vec3{fine(-18, 18), 0.3f, fine(-18, 18)};
            Vec3 goal =
                grid ? Vec3{whole(-16, 16), 0, whole(-16, 16)} : Vec3{fine(-18, 18), 0, fine(-18, 18)};
            if (walk % 10 == 9) pos = walls[0].centre;  // inside a wall
            if (walk % 7 == 6) goal = walls.back().centre;
            for (int step = 0; step < 3; ++step) {
                const Vec3 want = plain_way_point(walls, pos, goal, radius);
                const Vec3 got = way_point(walls, pos, goal, radius, sc);
                ASSERT_TRUE(same_bits(want, got))
                    << "plan " << plan << " walk " << walk << " step " << step << ": want " << want.x << ","
                    << want.z << " got " << got.x << "," << got.z;
                // A caller that numbers its plans (two numbers a plan: the walls compared once more)
                // is answered the same.
                const uint64_t version = static_cast<uint64_t>(plan) * 2 + 1 + (walk == 20 ? 1 : 0);
                ASSERT_TRUE(same_bits(want, way_point(walls, version, pos, goal, radius, numbered)))
                    << "numbered: plan " << plan << " walk " << walk << " step " << step;
                if (!same_bits(got, goal)) ++detours;
                pos = pos + (got - pos) * 0.25f;  // a few steps along the way, the goal kept
            }
        }
    }
    EXPECT_GT(detours, 500);  // the plans do make the walker go round
}

// The bot asks every frame: once its lists have grown, the same walk again allocates nothing.
TEST(WayFind, AWalkAskedAgainAllocatesNothing) {
    const std::vector<WallBox> walls{{{0, 1, 14}, {6, 1, 0.5f}},
                                     {{-4, 1, 8}, {2, 1, 0.5f}},
                                     {{5, 1, 4}, {0.5f, 1, 3}},
                                     {{-8, 1, 20}, {1, 1, 4}},
                                     {{9, 1, 18}, {3, 1, 1}}};
    WayScratch sc;
    auto walk = [&] {
        Vec3 pos{0.5f, 0, 0};
        int turns = 0;
        for (int step = 0; step < 200; ++step) {
            const Vec3 goal{step % 50 < 25 ? 0.0f : 3.0f, 0, 24};  // the goal moves now and then
            const Vec3 to = way_point(walls, pos, goal, 0.4f, sc);
            if (to.x != goal.x || to.z != goal.z) ++turns;
            const Vec3 d = to - pos;
            const float len = flat_distance(to, pos);
            if (len > 0.2f) pos = pos + d * (0.2f / len);
        }
        return turns;
    };
    EXPECT_GT(walk(), 0);
    const int64_t before = commando::testing::heap_counts().total_allocations;
    walk();
    EXPECT_EQ(commando::testing::heap_counts().total_allocations, before);
}

// Walls and walkers far out, or at no number at all, take the exact tests: the same answer as asking
// afresh.
TEST(WayFind, NumbersOutOfRangeGiveTheSamePointAsAskingAfresh) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<WallBox>> plans{
        {kCrossWall, {{2e30f, 1, 5}, {1, 1, 1}}},
        {kCrossWall, {{3e38f, 1, -3e38f}, {3e38f, 1, 3e38f}}},
        {kCrossWall, {{0, 1, 8}, {inf, 1, 0.5f}}},
        {kCrossWall, {{nan, 1, 8}, {1, 1, 0.5f}}},
    };
    const Vec3 starts[] = {{0.5f, 0, 0}, {3e38f, 0, 0}, {-inf, 0, 0}, {nan, 0, 0}, {0, 0, 1e31f}};
    const Vec3 goals[] = {{0, 0, 10}, {0, 0, -3e38f}, {inf, 0, 10}, {0, 0, nan}};
    WayScratch sc;
    for (const auto& walls : plans)
        for (Vec3 pos : starts)
            for (Vec3 goal : goals) {
                const Vec3 want = plain_way_point(walls, pos, goal, 0.4f);
                const Vec3 got = way_point(walls, pos, goal, 0.4f, sc);
                EXPECT_TRUE(same_bits(want, got))
                    << pos.x << "," << pos.z << " -> " << goal.x << "," << goal.z;
            }
}

TEST(WayFind, CrossesTellsThroughFromBesideAndInside) {
    struct Case {
        Vec3 a, b;
        float grow;
        bool crosses;
    };
    const Case cases[] = {
        {.a = {0, 0, 0}, .b = {0, 0, 10}, .grow = 0, .crosses = true},     // straight through
        {.a = {3, 0, 0}, .b = {3, 0, 10}, .grow = 0, .crosses = false},    // beside it
        {.a = {3, 0, 0}, .b = {3, 0, 10}, .grow = 1.5f, .crosses = true},  // beside, but the wall grown
        {.a = {2, 0, 0}, .b = {2, 0, 10}, .grow = 0, .crosses = false},    // along the edge is not through
        {.a = {0, 0, 5}, .b = {0, 0, 5}, .grow = 0, .crosses = true},      // a point inside
        {.a = {0, 0, 1}, .b = {0, 0, 1}, .grow = 0, .crosses = false},     // a point outside
        {.a = {0, 0, 0}, .b = {0, 0, 4}, .grow = 0, .crosses = false},     // stops short of it
    };
    for (const Case& c : cases)
        EXPECT_EQ(crosses(kCrossWall, c.a, c.b, c.grow), c.crosses)
            << c.a.x << "," << c.a.z << " -> " << c.b.x << "," << c.b.z << " grow " << c.grow;
}

TEST(WayFind, HeadsStraightForTheGoalWhenTheWayIsFree) {
    WayScratch sc;
    const std::vector<WallBox> walls{{{10, 1, 5}, {1, 1, 1}}};
    const Vec3 goal{0, 0, 10};
    const Vec3 p = way_point(walls, {0, 0, 0}, goal, 0.4f, sc);
    EXPECT_EQ(p.x, goal.x);
    EXPECT_EQ(p.z, goal.z);
}

TEST(WayFind, GoesRoundAWallByAFreeCornerThatSeesTheStart) {
    WayScratch sc;
    const std::vector<WallBox> walls{kCrossWall};
    const Vec3 pos{0.5f, 0, 0}, goal{0, 0, 10};
    const float radius = 0.4f;
    const Vec3 p = way_point(walls, pos, goal, radius, sc);
    // A corner beside the wall, on the near side, clear of it, and reachable in a straight line.
    EXPECT_GT(std::abs(p.x), kCrossWall.half.x + radius);
    EXPECT_LT(p.z, kCrossWall.centre.z);
    EXPECT_FALSE(blocked(walls, pos, p, radius * 0.5f));
    EXPECT_FALSE(blocked(walls, p, p, radius * 0.5f));
    // Started right of centre: the right-hand way round is the shorter.
    EXPECT_GT(p.x, 0);
}

TEST(WayFind, WithNoWayRoundItWalksAtTheGoal) {
    // A closed room of four walls around the goal.
    WayScratch sc;
    const std::vector<WallBox> walls{{{0, 1, 14}, {6, 1, 0.5f}},
                                     {{0, 1, 6}, {6, 1, 0.5f}},
                                     {{-6, 1, 10}, {0.5f, 1, 6}},
                                     {{6, 1, 10}, {0.5f, 1, 6}}};
    const Vec3 goal{0, 0, 10};
    const Vec3 p = way_point(walls, {0, 0, 0}, goal, 0.4f, sc);
    EXPECT_EQ(p.x, goal.x);
    EXPECT_EQ(p.z, goal.z);
}

}  // namespace
}  // namespace commando::apps
