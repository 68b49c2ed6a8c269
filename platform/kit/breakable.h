// A breakable object: hit points, and when they are gone it breaks (its animator plays the break).
// On layer 0 with an animator it serves as a shooting dummy.
#pragma once

#include "platform/behaviour.h"
#include "platform/kit/kit_world.h"

namespace commando::platform::kit {

class Breakable : public Behaviour, public Damageable {
  public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    float hitPoints = 50.0f;
    bool broken = false;

    void apply_damage(float amount) override;
};

}  // namespace commando::platform::kit
