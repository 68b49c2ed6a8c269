/*
 * Gathers the class descriptions of the kit's behaviours, and of the minimap marker its builders
 * attach, into one list.
 */
#include "platform/kit/breakable.h"
#include "platform/kit/classes.h"
#include "platform/kit/collider.h"
#include "platform/kit/explosive_object.h"
#include "platform/kit/falling_object.h"
#include "platform/kit/mine.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_pickup.h"
#include "platform/kit/weapon_set.h"
#include "platform/minimap.h"

namespace commando::platform::kit {

std::span<const ClassInfo* const> classes() {
    // Static because the span returned below only points at this array: a local one would be gone
    // by the time the caller reads it.
    static const ClassInfo* const list[] = {
        &ShooterPlayer::info(), &ShooterWeapon::info(), &WeaponSet::info(),     &ShooterEnemy::info(),
        &WeaponPickup::info(),  &Breakable::info(),     &FallingObject::info(), &ExplosiveObject::info(),
        &Mine::info(),          &Collider::info(),      &MinimapMarker::info()};
    return list;
}

}  // namespace commando::platform::kit
