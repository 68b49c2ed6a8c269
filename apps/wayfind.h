// The autoplay bot's way round walls: free functions over a list of wall footprints on the ground
// plane (x, z), with no engine in sight, so they can be tested on a hand-made floor plan.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace commando::apps {

// A wall's box as the way-finder sees it; only x and z count.
struct WallBox {
    platform::Vec3 centre;
    platform::Vec3 half;
};

// The same numbers (as the way-finder tells kept walls from new ones).
inline bool same_wall(const WallBox& a, const WallBox& b) {
    return a.centre.x == b.centre.x && a.centre.y == b.centre.y && a.centre.z == b.centre.z &&
           a.half.x == b.half.x && a.half.y == b.half.y && a.half.z == b.half.z;
}

// Distance on the ground plane, height ignored.
float flat_distance(platform::Vec3 a, platform::Vec3 b);

// Does the flat segment a-b cross the wall grown by `grow` on every side? With a == b: is the point
// inside it? Touching the grown edge is not crossing.
bool crosses(const WallBox& w, platform::Vec3 a, platform::Vec3 b, float grow);

// Does a straight walk from `a` to `b` run into any of the walls (each grown by `grow`)?
bool blocked(std::span<const WallBox> walls, platform::Vec3 a, platform::Vec3 b, float grow);

// Working lists kept between calls, so that finding a way allocates nothing once they have grown.
// While the walls and the walker stay the same, the corners, which are clear, their distances and
// which pairs see each other are kept too; while the goal stays put as well, which corners see it.
// That is most of the work, and the walls rarely change in a mission.
struct WayScratch {
    std::vector<WallBox> walls;  // the walls the kept answers are for
    uint64_t walls_version = 0;  // and the caller's number for them (0: none)
    float radius = -1;
    // Every wall's grown box on each ground axis, widened to +-infinity where the numbers are too
    // large for the quick rejection to be sure: a segment wholly to one side of it cannot cross. Padded
    // to a multiple of four with boxes no segment is near.
    std::vector<float> lo_x, hi_x, lo_z, hi_z;
    std::vector<platform::Vec3> corners;  // the clear corners, in wall order (y unused)
    // Up to this many clear corners their distances are kept, one float per ordered pair (4 MiB at
    // most); a plan with more measures them as it goes.
    std::size_t kept_distances = 1024;
    std::vector<float> corner_dist;  // by ordered pair of clear corners (empty: too many to keep)
    std::vector<char> sees;          // by ordered pair of clear corners: 0 not asked, 1 free, 2 blocked

    bool goal_kept = false;
    float goal_x = 0, goal_z = 0;
    bool goal_seen = false;       // by any clear corner
    std::vector<char> sees_goal;  // by clear corner: 1 free, 0 blocked

    std::vector<float> dist;  // by node: the start, the goal, then the clear corners
    std::vector<int> prev;
    std::vector<char> done;
    std::vector<std::pair<float, int>> queue;  // a heap of (distance, node)
};

// Where a walker of `radius` at `pos` heads for `goal`: the goal itself when the straight way is
// free, else the first corner on the shortest way round the walls (corners a step clear of each
// wall, at the walker's height). With no way round: the goal, so the walker tries it head on.
platform::Vec3 way_point(std::span<const WallBox> walls, platform::Vec3 pos, platform::Vec3 goal,
                         float radius, WayScratch& scratch);
// The same for a caller that numbers its lists of walls: a `version` other than 0 that equals the last
// call's promises the very same walls, and spares comparing them with the kept ones.
platform::Vec3 way_point(std::span<const WallBox> walls, uint64_t version, platform::Vec3 pos,
                         platform::Vec3 goal, float radius, WayScratch& scratch);

}  // namespace commando::apps
