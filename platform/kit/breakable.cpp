/*
 * Subtracts damage from hitPoints until none are left, then latches broken and enables the
 * object's animator if it has one. Damage after that returns early, leaving hitPoints at its final
 * value.
 */
#include "platform/kit/breakable.h"

#include "platform/scene_object.h"

namespace commando::platform::kit {

const ClassInfo& Breakable::info() {
    static const FieldInfo fields[] = {field<&Breakable::hitPoints>("hitPoints"),
                                       field<&Breakable::broken>("broken")};
    static const ClassInfo ci{"Breakable", {}, fields};
    return ci;
}

void Breakable::apply_damage(float amount) {
    if (broken) return;
    hitPoints -= amount;
    if (hitPoints > 0) return;
    broken = true;
    if (object().animator) object().animator->enabled = true;
}

}  // namespace commando::platform::kit
