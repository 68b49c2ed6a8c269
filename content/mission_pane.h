// A bullet-proof pane (a mirror door, a glass wall) in front of a mission's objective: shots and blasts
// wear it down; when it gives way its colliders go at once, its break animation plays, and the
// animation's end calls `disabledanimator` of the `animationdisabled` on the same object, which
// removes the pane 0.8 s later.
#pragma once

#include "platform/behaviour.h"
#include "platform/kit/kit_world.h"

namespace commando::content {

class BreakablePane : public platform::Behaviour, public platform::kit::Damageable {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    float hitPoints = 90.0f;
    // The length of the break animation, in game seconds.
    float breakSeconds = 0.5f;
    bool broken = false;

    void apply_damage(float amount) override;
    // The break animation's end event.
    void break_finished();
};

}  // namespace commando::content
