#include "apps/wayfind.h"

#include <algorithm>
#include <cmath>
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

bool same_walls(std::span<const WallBox> a, const std::vector<WallBox>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const WallBox& x, const WallBox& y) {
               return x.centre.x == y.centre.x && x.centre.y == y.centre.y && x.centre.z == y.centre.z &&
                      x.half.x == y.half.x && x.half.y == y.half.y && x.half.z == y.half.z;
           });
}

}  // namespace

Vec3 way_point(std::span<const WallBox> walls, Vec3 pos, Vec3 goal, float radius, WayScratch& sc) {
    const float skin = radius * 0.5f;  // a body touching a wall is still outside this
    if (!blocked(walls, pos, goal, skin)) return goal;
    const float clear = radius + 0.65f;
    const std::size_t corners = walls.size() * 4;
    if (sc.radius != radius || !same_walls(walls, sc.walls)) {
        sc.walls.assign(walls.begin(), walls.end());
        sc.radius = radius;
        sc.corner_clear.assign(corners, 0);
        sc.sees.assign(corners * corners, 0);
        // Only x and z count in every test below, so a corner's clearance holds at any height.
        for (std::size_t i = 0; i < corners; ++i) {
            const WallBox& w = walls[i / 4];
            const float sx = (i & 2) ? 1.0f : -1.0f, sz = (i & 1) ? 1.0f : -1.0f;
            const Vec3 corner{w.centre.x + sx * (w.half.x + clear), 0, w.centre.z + sz * (w.half.z + clear)};
            sc.corner_clear[i] = !blocked(walls, corner, corner, skin);
        }
    }
    sc.nodes.assign({pos, goal});
    sc.corner_of.assign({-1, -1});
    for (std::size_t i = 0; i < corners; ++i) {
        if (!sc.corner_clear[i]) continue;
        const WallBox& w = walls[i / 4];
        const float sx = (i & 2) ? 1.0f : -1.0f, sz = (i & 1) ? 1.0f : -1.0f;
        sc.nodes.push_back(
            Vec3{w.centre.x + sx * (w.half.x + clear), pos.y, w.centre.z + sz * (w.half.z + clear)});
        sc.corner_of.push_back(static_cast<int>(i));
    }
    // Whether u sees v; between two corners the answer is kept for the next call.
    auto free_way = [&](std::size_t u, std::size_t v) {
        if (sc.corner_of[u] < 0 || sc.corner_of[v] < 0)
            return !blocked(walls, sc.nodes[u], sc.nodes[v], skin);
        char& kept = sc.sees[static_cast<std::size_t>(sc.corner_of[u]) * corners +
                             static_cast<std::size_t>(sc.corner_of[v])];
        if (kept == 0) kept = blocked(walls, sc.nodes[u], sc.nodes[v], skin) ? 2 : 1;
        return kept == 1;
    };
    // Dijkstra over the corners that see each other; the graph is a few dozen nodes.
    const std::size_t n = sc.nodes.size();
    sc.dist.assign(n, std::numeric_limits<float>::max());
    sc.prev.assign(n, -1);
    sc.done.assign(n, 0);
    sc.dist[0] = 0;
    for (;;) {
        std::size_t u = n;
        for (std::size_t i = 0; i < n; ++i)
            if (!sc.done[i] && sc.dist[i] < std::numeric_limits<float>::max() &&
                (u == n || sc.dist[i] < sc.dist[u]))
                u = i;
        if (u == n || u == 1) break;
        sc.done[u] = 1;
        for (std::size_t v = 1; v < n; ++v) {
            if (sc.done[v]) continue;
            const float len = sc.dist[u] + flat_distance(sc.nodes[u], sc.nodes[v]);
            if (len < sc.dist[v] && free_way(u, v)) {
                sc.dist[v] = len;
                sc.prev[v] = static_cast<int>(u);
            }
        }
    }
    if (sc.prev[1] < 0) return goal;
    int step = 1;
    while (sc.prev[static_cast<std::size_t>(step)] != 0)
        step = sc.prev[static_cast<std::size_t>(step)];
    return sc.nodes[static_cast<std::size_t>(step)];
}

}  // namespace commando::apps
