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
    bool solid = false;
    bool trigger = false;

    // Inline: every ray and move asks it of every collider.
    Vec3 centre() const { return object().position + offset; }
    // Active: enabled, on a living, effectively active object.
    bool live() const;
    // Distance along a normalised ray to the first contact, if within max_distance.
    bool intersect(Vec3 origin, Vec3 dir, float max_distance, float& t) const;
    bool contains(Vec3 point) const;

    void awake() override;
    void on_destroy() override;

  private:
    bool registered_ = false;
};

}  // namespace commando::platform::kit
