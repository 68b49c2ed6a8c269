// A simple collider on a scene object: a sphere or an axis-aligned box around the object's position
// (plus an offset), on the object's layer. Solid colliders stop movement; trigger colliders are
// passed through and only report entries.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/scene_object.h"

namespace commando::platform::kit {

class Collider : public Behaviour {
  public:
    enum class Shape { Sphere, Box };

    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    static Collider& sphere(Engine& e, SceneObject& o, float radius, Vec3 offset = {});
    static Collider& box(Engine& e, SceneObject& o, Vec3 half_extents, Vec3 offset = {}, bool solid = true);

    Shape shape = Shape::Sphere;
    Vec3 offset;
    float radius = 0.5f;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    // Read when the kit world takes the collider in: change them later through the bindings (or call
    // KitWorld::refile), so that the world's lists follow.
    bool solid = false;
    bool trigger = false;
    // A wall: its object, offset, shape, size and trigger flag stay as they are from the moment the
    // kit world takes it in (its awake) until it leaves, so the world keeps it in its broad phase.
    // Only boxes qualify; KitWorld::refile() takes back a collider that is changed after all.
    bool fixed = false;

    // Inline: every ray and move asks it of every collider.
    Vec3 centre() const { return object().position + offset; }
    // Active: enabled, on a living, effectively active object.
    bool live() const;
    // Distance along a normalised ray to the first contact, if within max_distance.
    bool intersect(Vec3 origin, Vec3 dir, float max_distance, float& t) const;
    bool contains(Vec3 point) const;
    // The box's corners as the exact ray test takes them.
    void box_bounds(float lo[3], float hi[3]) const;
    // The slab test of a normalised ray against the box lo..hi: the distance to the first contact.
    static bool slab(Vec3 origin, Vec3 dir, float max_distance, const float lo[3], const float hi[3],
                     float& t);

    // Its place in the kit world's list (0 while it is not in it).
    uint64_t order() const { return order_; }

    void awake() override;
    void on_destroy() override;

  private:
    friend class KitWorld;
    bool registered_ = false;
    uint64_t order_ = 0;  // the world's list order; 0: not in the world
    bool filed_fixed_ = false;
    bool filed_trigger_ = false;
    bool filed_solid_ = false;
};

}  // namespace commando::platform::kit
