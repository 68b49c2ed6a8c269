/*
 * Offers a pickup to the player and settles the result. use() unlocks or refills the matching
 * weapon in the player's WeaponSet, then remove_after_pickup() plays the sound and may destroy the
 * object. A refusal returns before timesTaken or any weapon changes.
 */
#include "platform/kit/weapon_pickup.h"

#include <string>

#include "platform/engine.h"
#include "platform/kit/kit_hooks.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_set.h"

namespace commando::platform::kit {

const ClassInfo& WeaponPickup::info() {
    static const FieldInfo fields[] = {
        field<&WeaponPickup::weaponIndex>("weaponIndex"), field<&WeaponPickup::ammo>("ammo"),
        field<&WeaponPickup::useable>("useable"),         field<&WeaponPickup::mission_pick>("mission_pick"),
        field<&WeaponPickup::vanishOnUse>("vanishOnUse"), field<&WeaponPickup::timesTaken>("timesTaken")};
    static const ClassInfo ci{"WeaponPickup", {}, fields};
    return ci;
}

bool WeaponPickup::use(ShooterPlayer& player) {
    // destroy() makes alive() false at once, so a second use in the same frame gives nothing.
    if (!object().alive()) return false;
    if (weaponIndex >= 0) {
        WeaponSet* set = player.weapon_set();
        // With 3 weapons in the set, index 3 or an empty slot is logged and refused.
        if (!set || weaponIndex >= static_cast<int32_t>(set->weapons.size()) || !set->weapons[weaponIndex]) {
            engine().log().error("Pickup '" + object().name() + "': the player has no weapon at index " +
                                 std::to_string(weaponIndex));
            return false;
        }
        ShooterWeapon& w = *set->weapons[weaponIndex];
        if (!w.owned) {
            // Ownership has to be set first: switch_to() turns down a weapon that is not owned.
            w.owned = true;
            w.add_ammo(ammo);
            set->switch_to(weaponIndex);
        } else if (!w.ammo_full()) {
            w.add_ammo(ammo);
        } else {
            return false;
        }
    }
    ++timesTaken;
    remove_after_pickup();
    return true;
}

void WeaponPickup::remove_after_pickup() {
    KitWorld& world = world_of(engine());
    if (world.hooks) world.hooks->pickup_removal_first(*this);
    if (object().audio) object().audio->play();
    if (vanishOnUse) engine().destroy(object());
    // destroy() only marks the object, so the hook can still be handed *this.
    if (world.hooks) world.hooks->pickup_removal_last(*this);
}

}  // namespace commando::platform::kit
