// The shooter kit's player: hit points, damage and death, movement and aim, the look-at step.
#pragma once

#include "platform/behaviour.h"

namespace commando::platform::kit {

class ShooterPlayer : public Behaviour {
public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    float hitPoints = 100.0f;
    float maxHitPoints = 100.0f;
};

}  // namespace commando::platform::kit
