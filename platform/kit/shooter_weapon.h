// One weapon of the player's weapon set: bullets, magazine and reserve, rate of fire, reload.
#pragma once

#include <cstdint>

#include "platform/behaviour.h"

namespace commando::platform::kit {

class ShooterWeapon : public Behaviour {
public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    int32_t bulletsLeft = 0;
    bool owned = false;
};

}  // namespace commando::platform::kit
