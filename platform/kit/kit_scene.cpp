/*
 * Assembles playable pieces out of bare scene objects. Each build function creates an object under
 * the given parent, sets its layer and position, adds the behaviour that drives it and a collider,
 * and copies the caller's numbers into public fields; add_trigger instead extends an object that
 * already exists. Nothing is kept here between calls: the results live in the engine passed in,
 * and callers get plain references or pointers to them.
 */
#include "platform/kit/kit_scene.h"

#include <string>
#include <utility>

#include "platform/engine.h"
#include "platform/kit/breakable.h"
#include "platform/kit/collider.h"
#include "platform/kit/explosive_object.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/mine.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_pickup.h"
#include "platform/kit/weapon_set.h"
#include "platform/minimap.h"

namespace commando::platform::kit {

namespace {
AudioSource sound(std::string clip, double seconds) {
    AudioSource a;
    a.clip = std::move(clip);
    a.clip_seconds = seconds;
    return a;
}
}  // namespace

PlayerRig build_player(Engine& e, Vec3 position, float yaw, std::span<const WeaponSpec> weapons,
                       SceneObject* parent) {
    PlayerRig rig;
    SceneObject& o = e.create("Player", parent);
    o.set_tag("Player");
    o.set_layer(layers::Player);
    o.position = position;
    o.audio = sound("player_death", 1.0);
    rig.object = &o;
    rig.player = &e.add<ShooterPlayer>(o);
    rig.player->yaw = yaw;
    // Half the height is also the upward offset, so the box stands on the position: at y = 0 it
    // covers 0 to 1.8.
    Collider::box(e, o, Vec3{0.4f, 0.9f, 0.4f}, Vec3{0, 0.9f, 0}, false);
    rig.set = &e.add<WeaponSet>(o);
    for (const WeaponSpec& s : weapons) {
        SceneObject& wo = e.create(s.name, &o);
        wo.set_layer(layers::Player);
        // Children get the player's position itself, not a zero offset.
        wo.position = position;
        // Switched off before the weapon behaviour is added, because a weapon counts as created at
        // its first activation (see KitHooks::weapon_created).
        wo.set_active(false);
        wo.audio = sound("shot/" + s.name, 0.2);
        ShooterWeapon& w = e.add<ShooterWeapon>(wo);
        w.displayName = s.name;
        w.bulletsLeft = s.bullets;
        w.magazineSize = s.magazine;
        w.reserveAmmo = s.reserve;
        w.maxAmmo = s.max_ammo;
        w.fireInterval = s.fire_interval;
        w.reloadTime = s.reload_time;
        w.damage = s.damage;
        w.pellets = s.pellets;
        w.spread = s.spread;
        w.range = s.range;
        w.owned = s.owned;
        // Both lists follow the order of the specs, so an index means the same weapon in the set,
        // the rig and the caller's span.
        rig.set->weapons.push_back(&w);
        rig.weapons.push_back(&w);
    }
    return rig;
}

ShooterEnemy& build_enemy(Engine& e, std::string name, Vec3 position, const EnemySpec& spec,
                          SceneObject* parent) {
    SceneObject& o = e.create(std::move(name), parent);
    o.set_layer(layers::Enemy);
    o.position = position;
    o.audio = sound("enemy_shot", 0.2);
    ShooterEnemy& enemy = e.add<ShooterEnemy>(o);
    // Both are set together so that the enemy starts at full hit points.
    enemy.hitPoints = enemy.maxHitPoints = spec.hit_points;
    enemy.damage = spec.damage;
    enemy.accuracy = spec.accuracy;
    enemy.fireInterval = spec.fire_interval;
    enemy.sightRange = spec.sight;
    enemy.standOff = spec.stand_off;
    enemy.walkSpeed = spec.walk_speed;
    enemy.ragdollBodies = spec.ragdoll_bodies;
    // The collider sits on this child, so a ray that meets the enemy reports Body as
    // RayHit::object; reach the enemy itself through the parent.
    SceneObject& body = e.create("Body", &o);
    body.set_tag("Flesh");
    body.set_layer(layers::Enemy);
    body.position = position;
    Collider::box(e, body, Vec3{0.3f, 0.9f, 0.3f}, Vec3{0, 0.9f, 0}, false);
    SceneObject& model = e.create("DeadModel", &o);
    model.position = position;
    model.set_active(false);
    enemy.replacement = &model;
    return enemy;
}

Collider& build_wall(Engine& e, std::string name, Vec3 min, Vec3 max, SceneObject* parent) {
    SceneObject& o = e.create(std::move(name), parent);
    o.set_layer(layers::Default);
    // Centre and half size come from the corners: (0, 0, 0) and (4, 3, 1) give a centre of (2,
    // 1.5, 0.5) and half sizes of the same numbers. Keep each part of min at or below max, or the
    // half size turns negative.
    o.position = (min + max) * 0.5f;
    Collider& c = Collider::box(e, o, (max - min) * 0.5f, {}, true);
    // KitWorld files fixed boxes in its static index, whose bounds stay as built, so a wall is not
    // meant to move afterwards.
    c.fixed = true;
    return c;
}

WeaponPickup& build_pickup(Engine& e, std::string name, Vec3 position, int32_t weapon_index, int32_t ammo,
                           SceneObject* parent) {
    SceneObject& o = e.create(std::move(name), parent);
    o.set_tag("Usable");
    o.set_layer(layers::Usable);
    o.position = position;
    o.audio = sound("pickup", 0.3);
    WeaponPickup& p = e.add<WeaponPickup>(o);
    p.weaponIndex = weapon_index;
    p.ammo = ammo;
    Collider::sphere(e, o, 0.5f, Vec3{0, 0.5f, 0});
    e.add<MinimapMarker>(o).icon = "pickup";
    return p;
}

Breakable& build_dummy(Engine& e, std::string name, Vec3 position, SceneObject* parent) {
    SceneObject& o = e.create(std::move(name), parent);
    // On layer 0 a shot goes to KitHooks::breakable_hit in place of the kit's own damage.
    o.set_layer(layers::Default);
    o.position = position;
    o.animator = Animator{};
    Breakable& b = e.add<Breakable>(o);
    Collider::box(e, o, Vec3{0.3f, 0.9f, 0.3f}, Vec3{0, 0.9f, 0}, false);
    return b;
}

ExplosiveObject& build_explosive(Engine& e, std::string name, Vec3 position, bool pooled,
                                 SceneObject* parent) {
    SceneObject& o = e.create(std::move(name), parent);
    o.set_layer(layers::Default);
    o.position = position;
    o.audio = sound("explosive_blast", 1.5);
    ExplosiveObject& x = e.add<ExplosiveObject>(o);
    // A pooled one does not reach KitHooks::explosive_destroyed.
    x.pooled = pooled;
    Collider::sphere(e, o, 0.6f, Vec3{0, 0.6f, 0});
    return x;
}

Mine& build_mine(Engine& e, std::string name, Vec3 position, SceneObject* parent) {
    SceneObject& o = e.create(std::move(name), parent);
    o.set_layer(layers::Default);
    o.position = position;
    o.audio = sound("mine_blast", 1.0);
    Mine& m = e.add<Mine>(o);
    // Set low: with the object at y = 0 the sphere reaches from -0.2 to 0.4.
    Collider::sphere(e, o, 0.3f, Vec3{0, 0.1f, 0});
    e.add<MinimapMarker>(o).icon = "mine";
    return m;
}

Collider& add_trigger(Engine& e, SceneObject& o, Vec3 half_extents) {
    Collider& c = Collider::box(e, o, half_extents, {}, false);
    // Rays and walking bodies pass through a trigger. KitWorld tells the listeners on this object
    // only when a placed object goes from outside to inside, so one that starts within the box is
    // not reported until it leaves and returns.
    c.trigger = true;
    return c;
}

}  // namespace commando::platform::kit
