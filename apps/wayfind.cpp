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

Vec3 way_point(std::span<const WallBox> walls, Vec3 pos, Vec3 goal, float radius, WayScratch& sc) {
    const float skin = radius * 0.5f;  // a body touching a wall is still outside this
    if (!blocked(walls, pos, goal, skin)) return goal;
    const float clear = radius + 0.65f;
    sc.nodes.assign({pos, goal});
    for (const WallBox& w : walls) {
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const Vec3 corner{w.centre.x + sx * (w.half.x + clear), pos.y,
                                  w.centre.z + sz * (w.half.z + clear)};
                if (!blocked(walls, corner, corner, skin)) sc.nodes.push_back(corner);
            }
    }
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
            if (len < sc.dist[v] && !blocked(walls, sc.nodes[u], sc.nodes[v], skin)) {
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
