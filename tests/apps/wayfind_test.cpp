// The bot's way round walls, on hand-made floor plans.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "apps/wayfind.h"

namespace commando::apps {
namespace {

using platform::Vec3;

// One wall 4 m wide (x) and 1 m deep (z), standing across the way from the origin to +z.
const WallBox kCrossWall{{0, 1, 5}, {2, 1, 0.5f}};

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
