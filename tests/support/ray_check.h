// One ray asked every way the kit world answers it, against the full walk (KitWorld::raycast_every):
// whether it hits, the nearest collider, its distance and point to the bit, and the yes-or-no of
// ray_blocked and of line_blocked (along the ray as given, and along the line it covers).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/kit/kit_world.h"

namespace commando::testing {

// What differed, or success; `nearest` gets the walk's nearest hit (collider null when none).
inline ::testing::AssertionResult ray_answers_agree(const platform::kit::KitWorld& w, platform::Vec3 origin,
                                                    platform::Vec3 dir, float length, uint32_t mask,
                                                    const platform::SceneObject* ignore,
                                                    platform::kit::RayHit& nearest) {
    using platform::Vec3;
    using platform::kit::RayHit;
    RayHit want, got;
    const bool a = w.raycast_every(origin, dir, length, mask, want, ignore);
    nearest = a ? want : RayHit{};
    if (w.raycast(origin, dir, length, mask, got, ignore) != a)
        return ::testing::AssertionFailure() << "raycast says " << !a << ", the full walk " << a;
    if (a && got.collider != want.collider) return ::testing::AssertionFailure() << "another collider";
    if (a && got.distance != want.distance)
        return ::testing::AssertionFailure() << "distance " << got.distance << " against " << want.distance;
    if (a && !(got.point == want.point)) return ::testing::AssertionFailure() << "another point";
    if (w.ray_blocked(origin, dir, length, mask, ignore) != a)
        return ::testing::AssertionFailure() << "ray_blocked says " << !a;
    // The line form where the length is the direction's own (an enemy's line of sight) ...
    if (length == dir.length() && w.line_blocked(origin, dir, length, mask, ignore) != (a && length > 0))
        return ::testing::AssertionFailure() << "line_blocked along the ray says " << !a;
    // ... and the line the ray covers, against the walk along that line.
    const Vec3 line = dir.normalized() * length;
    const float line_length = line.length();
    RayHit along;
    const bool c = line_length > 0 && w.raycast_every(origin, line, line_length, mask, along, ignore);
    if (w.line_blocked(origin, line, line_length, mask, ignore) != c)
        return ::testing::AssertionFailure() << "line_blocked over the ray's line says " << !c;
    return ::testing::AssertionSuccess();
}

}  // namespace commando::testing
