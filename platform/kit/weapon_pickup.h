// A weapon pickup: an object tagged "Usable" that the player uses within reach. It gives a weapon of
// the player's set that he does not own yet, or ammunition for one he owns whose ammunition is not
// full; otherwise it refuses. A pickup with no weapon (index -1) is an item: it is always taken.
// After a successful pickup the kit plays its sound and, when it is set to vanish on use, removes it.
#pragma once

#include <cstdint>

#include "platform/behaviour.h"

namespace commando::platform::kit {

class ShooterPlayer;

class WeaponPickup : public Behaviour {
  public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    // Index in the player's weapon set; -1 for an item that gives no weapon.
    int32_t weaponIndex = -1;
    // Ammunition it gives (a new weapon keeps what its magazine already holds and gets this on top).
    int32_t ammo = 0;
    // Scene settings: both true marks the item of an item mission.
    bool useable = false;
    bool mission_pick = false;
    bool vanishOnUse = true;

    int32_t timesTaken = 0;

    // False when refused (nothing changes then).
    bool use(ShooterPlayer& player);

  private:
    void remove_after_pickup();
};

}  // namespace commando::platform::kit
