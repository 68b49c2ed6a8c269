// An explosive object (a barrel, a fuel tank): damage sets it off; the blast hurts what stands near.
// Its destruction routine then checks every 0.2 s whether the explosion sound (the object's audio
// source) has been played and has stopped; a pooled explosive is then reset and returned to its pool
// (deactivated), any other is destroyed. Metal debris, when set, is flung to a spot.
#pragma once

#include "platform/behaviour.h"
#include "platform/kit/kit_world.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace commando::platform::kit {

class ExplosiveObject : public Behaviour, public Damageable {
  public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    float hitPoints = 10.0f;
    float maxHitPoints = 10.0f;
    float blastRadius = 6.0f;
    float blastDamage = 120.0f;
    bool pooled = false;
    bool exploded = false;
    // Thrown by the blast to debrisTarget (it may land in a trigger).
    SceneObject* debris = nullptr;
    Vec3 debrisTarget;

    void apply_damage(float amount) override;
    void explode();
    bool destroyed() const { return destroyed_; }

  private:
    Routine destruction();
    bool destroyed_ = false;
};

}  // namespace commando::platform::kit
