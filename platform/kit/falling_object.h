// An object that falls to the ground once shot enough (a hanging crate, a sign).
#pragma once

#include "platform/behaviour.h"
#include "platform/kit/kit_world.h"

namespace commando::platform::kit {

class FallingObject : public Behaviour, public Damageable {
  public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    float hitPoints = 1.0f;
    float fallSpeed = 6.0f;
    float groundY = 0.0f;
    bool falling = false;
    bool landed = false;

    void apply_damage(float amount) override;
    void update() override;
};

}  // namespace commando::platform::kit
