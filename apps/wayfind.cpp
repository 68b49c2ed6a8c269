#include "apps/wayfind.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

namespace commando::apps {

using platform::Vec3;

float flat_distance(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    d.y = 0;
    return d.length();
}

// A slab test on the two ground axes.
bool crosses(const WallBox& w, Vec3 a, Vec3 b, float grow) {
    const Vec3 m = w.centre;
    const float lo[2] = {m.x - w.half.x - grow, m.z - w.half.z - grow};
    const float hi[2] = {m.x + w.half.x + grow, m.z + w.half.z + grow};
    const float o[2] = {a.x, a.z}, d[2] = {b.x - a.x, b.z - a.z};
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 2; ++i) {
        if (std::abs(d[i]) < 1e-6f) {
            if (o[i] <= lo[i] || o[i] >= hi[i]) return false;
            continue;
        }
        float u = (lo[i] - o[i]) / d[i], v = (hi[i] - o[i]) / d[i];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 >= t1) return false;
    }
    return true;
}

bool blocked(std::span<const WallBox> walls, Vec3 a, Vec3 b, float grow) {
    return std::any_of(walls.begin(), walls.end(), [&](const WallBox& w) { return crosses(w, a, b, grow); });
}

namespace {

// Up to here the slab test's differences and quotients stay finite, which the quick rejection needs.
constexpr float kSureRange = 1e30f;

bool in_sure_range(float v) {
    return std::fabs(v) < kSureRange;  // false for NaN and infinities too
}

bool same_walls(std::span<const WallBox> a, const std::vector<WallBox>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_wall);
}

// The bounds `crosses` computes for the wall, ordered; both infinite when too large to be sure of.
void sure_bounds(float centre, float half, float grow, float& lo, float& hi) {
    const float a = centre - half - grow, b = centre + half + grow;
    if (in_sure_range(a) && in_sure_range(b)) {
        lo = std::min(a, b);
        hi = std::max(a, b);
    } else {
        lo = -std::numeric_limits<float>::infinity();
        hi = std::numeric_limits<float>::infinity();
    }
}

// Four floats, and four lanes of comparison results (all bits set where true), as the compiler's
// vector extension gives them: the processor's vector instructions where it has them.
typedef float V4 __attribute__((vector_size(16)));
typedef int32_t V4i __attribute__((vector_size(16)));
V4 splat(float v) {
    return V4{v, v, v, v};
}
V4 load4(const float* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// `blocked` with the walls' kept bounds. A segment whose ends both lie on the far side of a bound
// cannot pass the slab test: the rounded differences keep their order, so the quotients stay at or
// beyond the segment's ends. Such walls are skipped; every other wall gets the exact test.
bool blocked_kept(const WayScratch& sc, std::span<const WallBox> walls, Vec3 a, Vec3 b, float grow) {
    if (!in_sure_range(a.x) || !in_sure_range(a.z) || !in_sure_range(b.x) || !in_sure_range(b.z))
        return blocked(walls, a, b, grow);
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const float z0 = std::min(a.z, b.z), z1 = std::max(a.z, b.z);
    const float* lx = sc.lo_x.data();
    const float* hx = sc.hi_x.data();
    const float* lz = sc.lo_z.data();
    const float* hz = sc.hi_z.data();
    // Four walls' quick tests side by side (the bounds are padded to a multiple of four with walls no
    // segment comes near), then the exact test of each near one: any crossing will do.
    const V4 vx0 = splat(x0), vx1 = splat(x1), vz0 = splat(z0), vz1 = splat(z1);
    for (std::size_t i = 0; i < sc.lo_x.size(); i += 4) {
        const V4i near =
            (vx1 > load4(lx + i)) & (vx0 < load4(hx + i)) & (vz1 > load4(lz + i)) & (vz0 < load4(hz + i));
        if ((near[0] | near[1] | near[2] | near[3]) == 0) continue;
        for (std::size_t k = 0; k < 4; ++k)
            if (near[k] && crosses(walls[i + k], a, b, grow)) return true;
    }
    return false;
}

}  // namespace

Vec3 way_point(std::span<const WallBox> walls, Vec3 pos, Vec3 goal, float radius, WayScratch& sc) {
    return way_point(walls, 0, pos, goal, radius, sc);
}

Vec3 way_point(std::span<const WallBox> walls, uint64_t version, Vec3 pos, Vec3 goal, float radius,
               WayScratch& sc) {
    const float skin = radius * 0.5f;  // a body touching a wall is still outside this
    const bool known = version != 0 && version == sc.walls_version;
    sc.walls_version = version;
    if (sc.radius != radius || (!known && !same_walls(walls, sc.walls))) {
        sc.walls.assign(walls.begin(), walls.end());
        sc.radius = radius;
        const std::size_t w = walls.size();
        // Padded to a multiple of four with bounds that nothing is near (below -infinity, above +infinity).
        const std::size_t padded = (w + 3) / 4 * 4;
        constexpr float kInf = std::numeric_limits<float>::infinity();
        sc.lo_x.assign(padded, kInf);
        sc.hi_x.assign(padded, -kInf);
        sc.lo_z.assign(padded, kInf);
        sc.hi_z.assign(padded, -kInf);
        for (std::size_t i = 0; i < w; ++i) {
            sure_bounds(walls[i].centre.x, walls[i].half.x, skin, sc.lo_x[i], sc.hi_x[i]);
            sure_bounds(walls[i].centre.z, walls[i].half.z, skin, sc.lo_z[i], sc.hi_z[i]);
        }
        // Only x and z count in every test below, so a corner's clearance holds at any height.
        const float clear = radius + 0.65f;
        sc.corners.clear();
        for (std::size_t i = 0; i < w * 4; ++i) {
            const WallBox& wall = walls[i / 4];
            const float sx = (i & 2) ? 1.0f : -1.0f, sz = (i & 1) ? 1.0f : -1.0f;
            const Vec3 corner{wall.centre.x + sx * (wall.half.x + clear), 0,
                              wall.centre.z + sz * (wall.half.z + clear)};
            if (!blocked_kept(sc, walls, corner, corner, skin)) sc.corners.push_back(corner);
        }
        const std::size_t nc = sc.corners.size();
        sc.corner_dist.clear();
        if (nc <= sc.kept_distances) {
            sc.corner_dist.resize(nc * nc);
            for (std::size_t u = 0; u < nc; ++u)
                for (std::size_t v = 0; v < nc; ++v)
                    sc.corner_dist[u * nc + v] = flat_distance(sc.corners[u], sc.corners[v]);
        }
        sc.sees.assign(nc * nc, 0);
        sc.goal_kept = false;
    }
    if (!blocked_kept(sc, walls, pos, goal, skin)) return goal;
    const std::size_t nc = sc.corners.size();
    if (!sc.goal_kept || sc.goal_x != goal.x || sc.goal_z != goal.z) {
        sc.goal_kept = true;
        sc.goal_x = goal.x;
        sc.goal_z = goal.z;
        sc.sees_goal.resize(nc);
        sc.goal_seen = false;
        for (std::size_t k = 0; k < nc; ++k) {
            const bool free = !blocked_kept(sc, walls, sc.corners[k], goal, skin);
            sc.sees_goal[k] = free;
            sc.goal_seen = sc.goal_seen || free;
        }
    }
    // No corner sees the goal, and the start does not: no way round.
    if (!sc.goal_seen) return goal;
    // Nodes: 0 the start, 1 the goal, 2 + k the clear corner k (at the walker's height).
    auto node = [&](std::size_t i) {
        if (i == 0) return pos;
        if (i == 1) return goal;
        const Vec3& c = sc.corners[i - 2];
        return Vec3{c.x, pos.y, c.z};
    };
    // Whether u sees v. The start never sees the goal (that was the first question); what corners see
    // is kept for the next call.
    auto free_way = [&](std::size_t u, std::size_t v) {
        if (u == 0) return v != 1 && !blocked_kept(sc, walls, pos, node(v), skin);
        if (v == 1) return sc.sees_goal[u - 2] != 0;
        char& kept = sc.sees[(u - 2) * nc + (v - 2)];
        if (kept == 0) kept = blocked_kept(sc, walls, node(u), node(v), skin) ? 2 : 1;
        return kept == 1;
    };
    // Dijkstra over the corners that see each other: the nearest node not done next, the lowest
    // number among equals.
    const std::size_t n = nc + 2;
    sc.dist.assign(n, std::numeric_limits<float>::max());
    sc.prev.assign(n, -1);
    sc.done.assign(n, 0);
    sc.queue.clear();
    const auto later = std::greater<std::pair<float, int>>{};
    sc.dist[0] = 0;
    sc.queue.emplace_back(0.0f, 0);
    while (!sc.queue.empty()) {
        std::pop_heap(sc.queue.begin(), sc.queue.end(), later);
        const auto [d, ui] = sc.queue.back();
        sc.queue.pop_back();
        const std::size_t u = static_cast<std::size_t>(ui);
        if (sc.done[u] || d != sc.dist[u]) continue;  // superseded by a shorter way
        if (u == 1) break;
        sc.done[u] = 1;
        // Every node done is at most as far as u, so no shorter way to it can pass here: the test
        // of the length alone leaves those out.
        auto relax = [&](std::size_t v, float len) {
            if (len < sc.dist[v] && free_way(u, v)) {
                sc.dist[v] = len;
                sc.prev[v] = static_cast<int>(u);
                sc.queue.emplace_back(len, static_cast<int>(v));
                std::push_heap(sc.queue.begin(), sc.queue.end(), later);
            }
        };
        const float du = sc.dist[u];
        relax(1, du + flat_distance(node(u), goal));
        if (u == 0) {
            for (std::size_t v = 2; v < n; ++v)
                relax(v, du + flat_distance(pos, node(v)));
        } else if (!sc.corner_dist.empty()) {
            const float* row = sc.corner_dist.data() + (u - 2) * nc;
            for (std::size_t k = 0; k < nc; ++k)
                relax(k + 2, du + row[k]);
        } else {
            const Vec3 from = node(u);
            for (std::size_t v = 2; v < n; ++v)
                relax(v, du + flat_distance(from, node(v)));
        }
    }
    if (sc.prev[1] < 0) return goal;
    int step = 1;
    while (sc.prev[static_cast<std::size_t>(step)] != 0)
        step = sc.prev[static_cast<std::size_t>(step)];
    return node(static_cast<std::size_t>(step));
}

}  // namespace commando::apps
