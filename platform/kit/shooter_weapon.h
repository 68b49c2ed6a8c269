// One weapon of the player's weapon set: bullets in the magazine and in reserve, rate of fire, reload,
// damage, pellets per shot with a spread, range and an owned flag. Sits on its own object under the
// player; the weapon set activates the object of the weapon in hand.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/behaviour.h"
#include "platform/kit/kit_world.h"

namespace commando::platform::kit {

class ShooterPlayer;
class WeaponSet;

class ShooterWeapon : public Behaviour {
  public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    // The most pellets one shot can fire.
    static constexpr int32_t kMaxPellets = 16;

    std::string displayName;
    int32_t bulletsLeft = 0;
    int32_t magazineSize = 30;
    int32_t reserveAmmo = 0;
    // The most ammunition it holds, magazine and reserve together.
    int32_t maxAmmo = 120;
    // Seconds between two shots.
    float fireInterval = 0.1f;
    float reloadTime = 1.5f;
    float damage = 25.0f;
    int32_t pellets = 1;
    // Half-angle of the spread cone, degrees.
    float spread = 0.0f;
    float range = 300.0f;
    bool owned = false;
    bool autoReload = true;
    uint32_t shotMask = kShotMask;

    int32_t shotsFired = 0;

    // Fires one shot when ready: rays from the player's camera along the aim, one per pellet.
    bool fire();
    // One shot whose hit test is given these objects instead of rays (scripts: "hits N dummies").
    bool fire_at(std::span<SceneObject* const> hits);

    // Owned, in hand and active, not reloading or being switched to, the rate of fire allows, a bullet
    // in the magazine, the player alive and the game clock running.
    bool ready() const;
    // What keeps it from becoming ready however long one waits (null: only time stands between it
    // and its next shot).
    const char* blocker() const;
    bool reloading() const { return reloading_; }
    void start_reload();
    bool ammo_full() const { return bulletsLeft + reserveAmmo >= maxAmmo; }
    // Adds ammunition, the magazine first, up to maxAmmo.
    void add_ammo(int32_t amount);

    ShooterPlayer* player() const { return player_; }
    WeaponSet* weapon_set() const { return set_; }

    void awake() override;
    void update() override;

  private:
    bool shoot_prelude();
    void handle_hit(const RayHit& hit);
    Vec3 pellet_direction(Vec3 aim);

    ShooterPlayer* player_ = nullptr;
    WeaponSet* set_ = nullptr;
    double cooldown_ = 0;
    double reload_left_ = 0;
    bool reloading_ = false;
};

}  // namespace commando::platform::kit
