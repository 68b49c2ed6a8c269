// Builders for the kit's pieces, for scene builders and tests: each creates the objects, colliders,
// tags, layers and sounds that the piece expects. Call them while a scene is being built.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/math.h"

namespace commando::platform {
class Engine;
class SceneObject;
}  // namespace commando::platform

namespace commando::platform::kit {

class Breakable;
class Collider;
class ExplosiveObject;
class Mine;
class ShooterEnemy;
class ShooterPlayer;
class ShooterWeapon;
class WeaponPickup;
class WeaponSet;

struct WeaponSpec {
    std::string name = "Pistol";
    int32_t bullets = 12;
    int32_t magazine = 12;
    int32_t reserve = 48;
    int32_t max_ammo = 96;
    float fire_interval = 0.25f;
    float reload_time = 1.2f;
    float damage = 25.0f;
    int32_t pellets = 1;
    float spread = 0.0f;
    float range = 300.0f;
    bool owned = false;
};

struct PlayerRig {
    SceneObject* object = nullptr;
    ShooterPlayer* player = nullptr;
    WeaponSet* set = nullptr;
    std::vector<ShooterWeapon*> weapons;
};

// The player tagged "Player", standing at `position` and looking along `yaw` degrees, with one child
// object per weapon (inactive until taken in hand).
PlayerRig build_player(Engine& e, Vec3 position, float yaw, std::span<const WeaponSpec> weapons,
                       SceneObject* parent = nullptr);

struct EnemySpec {
    float hit_points = 100.0f;
    float damage = 4.0f;
    float accuracy = 0.25f;
    float fire_interval = 1.5f;
    float sight = 45.0f;
    float stand_off = 8.0f;
    float walk_speed = 2.5f;
    int32_t ragdoll_bodies = 11;
};

// An enemy with one body part tagged "Flesh" on the enemy layer, and a replacement model (inactive).
ShooterEnemy& build_enemy(Engine& e, std::string name, Vec3 position, const EnemySpec& spec,
                          SceneObject* parent = nullptr);
// A solid box on layer 0 between two corners.
Collider& build_wall(Engine& e, std::string name, Vec3 min, Vec3 max, SceneObject* parent = nullptr);
// A pickup tagged "Usable" with a minimap marker; weapon_index -1 makes an item.
WeaponPickup& build_pickup(Engine& e, std::string name, Vec3 position, int32_t weapon_index, int32_t ammo,
                           SceneObject* parent = nullptr);
// A shooting dummy: a breakable object on layer 0 with an animator.
Breakable& build_dummy(Engine& e, std::string name, Vec3 position, SceneObject* parent = nullptr);
ExplosiveObject& build_explosive(Engine& e, std::string name, Vec3 position, bool pooled,
                                 SceneObject* parent = nullptr);
// A mine with a minimap marker.
Mine& build_mine(Engine& e, std::string name, Vec3 position, SceneObject* parent = nullptr);
// Makes a box trigger around the object's position.
Collider& add_trigger(Engine& e, SceneObject& o, Vec3 half_extents);

}  // namespace commando::platform::kit
