/*
 * Builds sphere and box colliders and answers geometric questions about them: where a ray first
 * touches, and whether a point lies inside. The factories attach a collider and then fill in its
 * shape; awake() hands it to the engine's kit world, and on_destroy() takes it out again.
 * intersect() and contains() work from centre(), so they use the object's position at the time of
 * the call. Neither asks live(), which is a separate question for the caller.
 */
#include "platform/kit/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/kit/kit_world.h"

namespace commando::platform::kit {

namespace {
// A flag the world files colliders by (solid, trigger): set through its binding, it files the collider
// anew, so the world's lists follow.
template <bool Collider::*Flag>
constexpr FieldInfo filed_flag(std::string_view name) {
    return computed_field(
        name, ValueKind::Bool, [](Behaviour* b, Engine&) { return Value{static_cast<Collider*>(b)->*Flag}; },
        [](Behaviour* b, Engine& e, const Value& v) {
            auto* c = static_cast<Collider*>(b);
            // The flag changes first, so that refile() sorts the collider by its new value.
            c->*Flag = detail::as_bool(v);
            world_of(e).refile(*c);
        });
}
}  // namespace

const ClassInfo& Collider::info() {
    static const FieldInfo fields[] = {field<&Collider::radius>("radius"),
                                       filed_flag<&Collider::solid>("solid"),
                                       filed_flag<&Collider::trigger>("trigger")};
    static const ClassInfo ci{"Collider", {}, fields};
    return ci;
}

Collider& Collider::sphere(Engine& e, SceneObject& o, float radius, Vec3 offset) {
    Collider& c = e.add<Collider>(o);
    c.shape = Shape::Sphere;
    c.radius = radius;
    c.offset = offset;
    return c;
}

Collider& Collider::box(Engine& e, SceneObject& o, Vec3 half_extents, Vec3 offset, bool solid) {
    Collider& c = e.add<Collider>(o);
    c.shape = Shape::Box;
    c.halfExtents = half_extents;
    c.offset = offset;
    c.solid = solid;
    return c;
}

bool Collider::live() const {
    return enabled() && object().alive() && object().active_in_hierarchy();
}

bool Collider::intersect(Vec3 origin, Vec3 dir, float max_distance, float& t) const {
    const Vec3 c = centre();
    if (shape == Shape::Sphere) {
        // With a unit dir, a hit solves t*t + 2*b*t + cc = 0. Radius 1 at the origin, ray from z =
        // -5 along +z: b = -5, cc = 24, disc = 1, t = 5 - 1 = 4.
        const Vec3 m = origin - c;
        const float b = m.dot(dir);
        const float cc = m.dot(m) - radius * radius;
        if (cc <= 0) {  // starts inside
            t = 0;
            return true;
        }
        // Outside and heading away from the centre: both roots would be negative.
        if (b > 0) return false;
        const float disc = b * b - cc;
        if (disc < 0) return false;
        t = -b - std::sqrt(disc);
        return t <= max_distance;
    }
    float lo[3], hi[3];
    box_bounds(lo, hi);
    return slab(origin, dir, max_distance, lo, hi, t);
}

void Collider::box_bounds(float lo[3], float hi[3]) const {
    const Vec3 c = centre();
    lo[0] = c.x - halfExtents.x;
    lo[1] = c.y - halfExtents.y;
    lo[2] = c.z - halfExtents.z;
    hi[0] = c.x + halfExtents.x;
    hi[1] = c.y + halfExtents.y;
    hi[2] = c.z + halfExtents.z;
}

bool Collider::slab(Vec3 origin, Vec3 dir, float max_distance, const float lo[3], const float hi[3],
                    float& t) {
    // Starting at 0 rejects boxes behind the ray and gives t = 0 when it starts inside.
    float tmin = 0, tmax = max_distance;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing could give infinity or NaN, so the origin must
        // already lie between them.
        if (std::fabs(d[i]) < 1e-8f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i];
        float t2 = (hi[i] - o[i]) / d[i];
        // Along a negative direction the ray meets the hi face first.
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    t = tmin;
    return true;
}

bool Collider::contains(Vec3 p) const {
    const Vec3 c = centre();
    // Compares squares to spare a root; a point on the surface counts as inside.
    if (shape == Shape::Sphere) return (p - c).dot(p - c) <= radius * radius;
    return std::fabs(p.x - c.x) <= halfExtents.x && std::fabs(p.y - c.y) <= halfExtents.y &&
           std::fabs(p.z - c.z) <= halfExtents.z;
}

void Collider::awake() {
    world_of(engine()).add(*this);
    registered_ = true;
}

void Collider::on_destroy() {
    // A collider whose awake() never ran was never added, so there is nothing to remove.
    if (registered_) world_of(engine()).remove(*this);
    registered_ = false;
}

}  // namespace commando::platform::kit
