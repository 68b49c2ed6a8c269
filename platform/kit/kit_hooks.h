// The points at which a game changes the shooter kit: one call per hook point, each made from a fixed
// place inside a kit operation. The kit finds the game's implementation through KitWorld::hooks; with
// none set it runs its own steps only.
#pragma once

#include <cstdint>

namespace commando::platform::kit {

class ShooterPlayer;
class ShooterWeapon;
class ShooterEnemy;
class WeaponSet;
class WeaponPickup;
class Breakable;
class ExplosiveObject;
class Mine;
struct RayHit;

class KitHooks {
  public:
    virtual ~KitHooks() = default;

    // Player start, before the kit's own start steps.
    virtual void player_start(ShooterPlayer& player) = 0;
    // First statement of the player's every-frame step (also at time scale 0).
    virtual void player_frame(ShooterPlayer& player) = 0;
    // In the player's damage operation, right after the hit points were lowered.
    virtual void player_damaged(ShooterPlayer& player) = 0;
    // First in the player's death operation.
    virtual void player_dies(ShooterPlayer& player) = 0;
    // First in an enemy's ragdoll death (not called for a replacement-model death).
    virtual void enemy_ragdoll_death(ShooterEnemy& enemy) = 0;
    // A shot hit a breakable object on layer 0: called in place of the kit's damage to it.
    virtual void breakable_hit(Breakable& breakable, ShooterWeapon& weapon) = 0;
    // The removal of a weapon pickup after a successful pickup: first, before the kit's own steps...
    virtual void pickup_removal_first(WeaponPickup& pickup) = 0;
    // ...and last, after them.
    virtual void pickup_removal_last(WeaponPickup& pickup) = 0;
    // A non-pooled explosive object's destruction routine, after the object was destroyed.
    virtual void explosive_destroyed(ExplosiveObject& explosive) = 0;
    // A mine's destruction routine, after the mine was destroyed.
    virtual void mine_destroyed(Mine& mine) = 0;
    // The player's look-at step, after its aim ray hit something; the kit's own use of the hit follows.
    virtual void look_at_hit(ShooterPlayer& player, const RayHit& hit) = 0;
    // The weapon set's start: the index of the weapon to start with.
    virtual int32_t starting_weapon(WeaponSet& set) = 0;
    // A weapon is created (its first activation).
    virtual void weapon_created(ShooterWeapon& weapon) = 0;
    // An enemy's hit points have just fallen to 0 or below, before the kit's death steps.
    virtual void enemy_hit_points_gone(ShooterEnemy& enemy) = 0;
};

}  // namespace commando::platform::kit
