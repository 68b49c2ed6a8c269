#include "desktop/cubes.h"

#include <gtest/gtest.h>

#include "support/alloc_counter.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

namespace commando::desktop {
namespace {

// A camera at the origin looking along +z, as the world's is built (mirrored x).
glm::mat4 camera(glm::vec3 eye = glm::vec3(0, 1.7f, 0), glm::vec3 ahead = glm::vec3(0, 0, 1)) {
    return glm::perspective(glm::radians(65.0f), 16.0f / 9.0f, 0.05f, 400.0f) *
           glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) *
           glm::lookAt(eye, eye + ahead, glm::vec3(0, 1, 0));
}

// Boxes are told apart by their red channel.
glm::vec4 tag(int n, float alpha = 1) {
    return {static_cast<float>(n) / 100.0f, 0.5f, 0.5f, alpha};
}
int tag_of(const Cubes::Instance& i) {
    return static_cast<int>(i.colour[0] * 100.0f + 0.5f);
}
std::vector<int> tags(const std::vector<Cubes::Instance>& list, std::size_t from, std::size_t to) {
    std::vector<int> out;
    for (std::size_t i = from; i < to; ++i)
        out.push_back(tag_of(list[i]));
    return out;
}

TEST(CubesPlan, FrustumKeepsWhatReachesIntoTheViewAndDropsTheRest) {
    const Frustum view(camera());
    struct Case {
        glm::vec3 centre;
        float radius;
        bool seen;
    };
    const Case cases[] = {
        {{0, 1.7f, 10}, 0.5f, true},     // straight ahead
        {{0, 1.7f, -10}, 0.5f, false},   // behind
        {{0, 1.7f, -0.3f}, 0.5f, true},  // behind, but reaching past the eye
        {{30, 1.7f, 10}, 0.5f, false},   // far off to one side
        {{30, 1.7f, 10}, 25.0f, true},   // off to one side, big enough to reach in
        {{0, 1.7f, 450}, 10.0f, false},  // beyond the far plane
        {{0, 1.7f, 395}, 10.0f, true},   // across the far plane
        {{0, 60, 10}, 1.0f, false},      // overhead
        {{0, -0.06f, 0}, 565.0f, true},  // the ground the eye stands over
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.sees(c.centre, c.radius), c.seen)
            << c.centre.x << ' ' << c.centre.y << ' ' << c.centre.z << " r " << c.radius;
}

TEST(CubesPlan, OpaqueNearestFirstTransparentFarthestFirstTiesInQueueOrderAndUnseenDropped) {
    Cubes c;
    const glm::vec3 half(0.4f);
    c.add_box({0, 1.7f, 30}, half, tag(1));
    c.add_box({0, 1.7f, 5}, half, tag(2));
    c.add_box({2, 1.7f, 12}, half, tag(3));
    c.add_box({-2, 1.7f, 12}, half, tag(4));  // as far as 3: after it, as queued
    c.add_box({0, 1.7f, -8}, half, tag(5));   // behind the eye
    c.add_box({0, 1.7f, 8}, half, tag(6, 0.5f));
    c.add_box({0, 1.7f, 20}, half, tag(7, 0.5f));
    c.add_box({0, 1.7f, 14}, half, tag(8, 0.5f));
    c.add_box({0, 1.7f, 90}, half, tag(9));  // into the fog
    c.plan(camera(), {0, 1.7f, 0}, 40.0f);
    const auto& p = c.planned();
    EXPECT_EQ(tags(p, 0, c.planned_plain()), (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(tags(p, c.planned_plain(), c.planned_solid()), (std::vector<int>{9}));
    EXPECT_EQ(tags(p, c.planned_solid(), p.size()), (std::vector<int>{7, 8, 6}));
    // The same queue again plans the same way.
    c.clear();
    EXPECT_EQ(c.queued(), 0u);
    c.add_box({-2, 1.7f, 12}, half, tag(4));
    c.add_box({2, 1.7f, 12}, half, tag(3));
    c.plan(camera(), {0, 1.7f, 0}, 40.0f);
    EXPECT_EQ(tags(c.planned(), 0, c.planned().size()), (std::vector<int>{4, 3}));
}

TEST(CubesPlan, FarDetailsAreLeftOutButAFarFiguresHeadIsKept) {
    struct Case {
        const char* what;
        float distance;
        glm::vec3 half;
        bool kept;
    };
    const Case cases[] = {
        {"an eye near", 3, {0.025f, 0.015f, 0.005f}, true},
        {"an eye far off", 80, {0.025f, 0.015f, 0.005f}, false},
        {"a hand far off", 80, {0.05f, 0.05f, 0.06f}, false},
        {"a head far off", 80, {0.13f, 0.14f, 0.13f}, true},
        {"a head at the draw distance", 150, {0.13f, 0.14f, 0.13f}, true},
    };
    for (const Case& k : cases) {
        Cubes c;
        c.add(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0, 1.7f, k.distance)), 2.0f * k.half),
              tag(1));
        // As the window plans: under two and a half pixels of a 720-pixel-high view.
        c.plan(camera(), {0, 1.7f, 0}, 40.0f, 160.0f, 2.5f * 2 * std::tan(glm::radians(32.5f)) / 720);
        EXPECT_EQ(c.planned().size(), k.kept ? 1u : 0u) << k.what;
    }
}

// Whether (x, z) on the floor's top lies on one of the planned floor pieces.
bool covered(const std::vector<Cubes::Instance>& list, std::size_t from, std::size_t to, float x, float z) {
    for (std::size_t i = from; i < to; ++i) {
        const Cubes::Instance& b = list[i];
        const float cx = b.model[12], cz = b.model[14], hx = b.model[0] / 2, hz = b.model[10] / 2;
        if (std::abs(x - cx) <= hx && std::abs(z - cz) <= hz) return true;
    }
    return false;
}

TEST(CubesPlan, FloorIsDrawnLastInPiecesThatCoverItWithThePlainOneInsideTheFogStart) {
    // Seen from high above, looking down, so that every piece is in view.
    const glm::mat4 look_down = glm::perspective(glm::radians(120.0f), 1.0f, 0.05f, 2000.0f) *
                                glm::lookAt(glm::vec3(0, 300, 0), glm::vec3(0, 0, 0), glm::vec3(0, 0, 1));
    struct Case {
        glm::vec3 eye;  // where the fog is measured from
        std::size_t plain_pieces;
    };
    const Case cases[] = {{{3, 1.7f, -7}, 1}, {{395, 1.7f, 0}, 1}, {{0, 50, 0}, 0}, {{600, 1.7f, 0}, 0}};
    for (const Case& k : cases) {
        Cubes c;
        c.add_box({0, 1, 0}, glm::vec3(0.5f), tag(1));
        c.add_floor({0, -0.06f, 0}, {400, 0.05f, 400}, tag(2));
        c.add_box({0, 1, 0}, glm::vec3(0.5f), tag(3, 0.5f));
        c.plan(look_down, k.eye, 40.0f);
        const auto& p = c.planned();
        std::size_t plain_floor = 0;
        for (std::size_t i = 0; i < c.planned_plain(); ++i) {
            if (tag_of(p[i]) != 2) continue;
            ++plain_floor;
            // Every corner of the plain piece is nearer than the fog's start.
            for (float sx : {-0.5f, 0.5f})
                for (float sy : {-0.5f, 0.5f})
                    for (float sz : {-0.5f, 0.5f}) {
                        const glm::vec3 corner(p[i].model[12] + sx * p[i].model[0],
                                               p[i].model[13] + sy * p[i].model[5],
                                               p[i].model[14] + sz * p[i].model[10]);
                        EXPECT_LT(glm::length(corner - k.eye), 40.0f);
                    }
        }
        EXPECT_EQ(plain_floor, k.plain_pieces) << k.eye.x << ' ' << k.eye.y;
        // The floor comes after the other opaque boxes of its part, and the transparent box last.
        EXPECT_EQ(tag_of(p.back()), 3);
        for (std::size_t i = 0; i + 1 < c.planned_solid(); ++i)
            if (tag_of(p[i]) == 2 && i + 1 != c.planned_plain()) {
                EXPECT_EQ(tag_of(p[i + 1]), 2) << i;
            }
        // Nothing of the floor is lost between the pieces.
        for (float x = -399.5f; x < 400; x += 7.3f)
            for (float z = -399.5f; z < 400; z += 7.3f)
                ASSERT_TRUE(covered(p, 0, c.planned_solid(), x, z)) << x << ' ' << z;
        // Finely across the seams round the eye (28 m out is about where the plain piece ends).
        for (float t = -60; t < 60; t += 0.01f)
            for (float edge : {-28.0f, 28.0f})
                for (const glm::vec2 at :
                     {glm::vec2(k.eye.x + t, k.eye.z + edge), glm::vec2(k.eye.x + edge, k.eye.z + t)}) {
                    if (std::abs(at.x) >= 400 || std::abs(at.y) >= 400) continue;
                    ASSERT_TRUE(covered(p, 0, c.planned_solid(), at.x, at.y)) << at.x << ' ' << at.y;
                }
    }
}

TEST(CubesPlan, SteadyFramesQueueAndPlanWithoutTheHeap) {
    Cubes c;
    auto frame = [&c](int n) {
        const glm::vec3 eye(0.1f * static_cast<float>(n % 50), 1.7f, 0);
        c.add_floor({0, -0.06f, 0}, {400, 0.05f, 400}, tag(1));
        for (int i = 0; i < 300; ++i) {
            const float a = static_cast<float>(i) * 0.37f;
            c.add_box({40 * std::cos(a), 1, 40 * std::sin(a) + static_cast<float>(i % 7) * 10},
                      glm::vec3(0.5f), tag(2, i % 9 == 0 ? 0.5f : 1.0f));
        }
        c.plan(camera(eye), eye, 40.0f);
        const std::size_t planned = c.planned().size();
        c.clear();
        return planned;
    };
    frame(0);  // the first frame sizes the lists
    const int64_t before = testing::heap_counts().total_allocations;
    std::size_t planned = 0;
    for (int n = 1; n <= 100; ++n)
        planned += frame(n);
    EXPECT_EQ(testing::heap_counts().total_allocations - before, 0);
    EXPECT_GT(planned, 100u * 50u);
}

}  // namespace
}  // namespace commando::desktop
