// A mine: damage (a shot or a blast) sets it off. Its destruction routine checks every 0.5 s whether
// the explosion sound has been played and has stopped, then destroys the mine.
#pragma once

#include "platform/behaviour.h"
#include "platform/kit/kit_world.h"
#include "platform/routine.h"

namespace commando::platform::kit {

class Mine : public Behaviour, public Damageable {
  public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    float blastRadius = 4.0f;
    float blastDamage = 80.0f;
    bool exploded = false;
    // The game's mark: the mine has not been counted yet (true from its creation).
    bool NotMineBlast = true;

    void apply_damage(float amount) override;
    void explode();
    bool destroyed() const { return destroyed_; }

  private:
    Routine destruction();
    bool destroyed_ = false;
};

}  // namespace commando::platform::kit
