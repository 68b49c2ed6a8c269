/*
 * Takes hits until the points run out, then lowers the object a little each frame until it rests
 * at groundY; falling and landed mark the stages.
 */
#include "platform/kit/falling_object.h"

#include <algorithm>

#include "platform/engine.h"

namespace commando::platform::kit {

const ClassInfo& FallingObject::info() {
    static const FieldInfo fields[] = {field<&FallingObject::hitPoints>("hitPoints"),
                                       field<&FallingObject::falling>("falling"),
                                       field<&FallingObject::landed>("landed")};
    static const ClassInfo ci{"FallingObject", {}, fields};
    return ci;
}

void FallingObject::apply_damage(float amount) {
    // Damage counts only while the object still hangs.
    if (falling || landed) return;
    hitPoints -= amount;
    if (hitPoints <= 0) falling = true;
}

void FallingObject::update() {
    if (!falling) return;
    Vec3 p = object().position;
    // Clamped to land exactly: at speed 6, a 0.1 s frame drops 0.6, so from 0.5 up it stops at
    // groundY.
    p.y = std::max(groundY, p.y - fallSpeed * engine().clock().delta_time());
    world_of(engine()).place(object(), p);
    if (p.y <= groundY) {
        falling = false;
        landed = true;
    }
}

}  // namespace commando::platform::kit
