/*
 * Fires, reloads and stocks one weapon, and passes each hit on to whatever was struck. fire and
 * fire_at share shoot_prelude, which decides whether a shot leaves and takes the bullet, and
 * handle_hit, which deals the damage by layer; they differ in where the hits come from. update
 * must run every frame, since it counts down the cooldown and finishes the reload that
 * start_reload only begins.
 */
#include "platform/kit/shooter_weapon.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/kit/breakable.h"
#include "platform/kit/collider.h"
#include "platform/kit/falling_object.h"
#include "platform/kit/kit_hooks.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/weapon_set.h"

namespace commando::platform::kit {

namespace {
constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr double kEpsilon = 1e-9;
}  // namespace

const ClassInfo& ShooterWeapon::info() {
    static const OpInfo ops[] = {op<&ShooterWeapon::start_reload>("reload")};
    static const FieldInfo fields[] = {field<&ShooterWeapon::bulletsLeft>("bulletsLeft"),
                                       field<&ShooterWeapon::owned>("owned"),
                                       field<&ShooterWeapon::displayName>("displayName"),
                                       field<&ShooterWeapon::magazineSize>("magazineSize"),
                                       field<&ShooterWeapon::reserveAmmo>("reserveAmmo"),
                                       field<&ShooterWeapon::maxAmmo>("maxAmmo"),
                                       field<&ShooterWeapon::fireInterval>("fireInterval"),
                                       field<&ShooterWeapon::reloadTime>("reloadTime"),
                                       field<&ShooterWeapon::damage>("damage"),
                                       field<&ShooterWeapon::pellets>("pellets"),
                                       field<&ShooterWeapon::spread>("spread"),
                                       field<&ShooterWeapon::range>("range"),
                                       field<&ShooterWeapon::shotsFired>("shotsFired")};
    static const ClassInfo ci{"ShooterWeapon", ops, fields};
    return ci;
}

void ShooterWeapon::awake() {
    // Looked up once and kept. Without a player, fire uses the weapon's own position and forward
    // direction.
    player_ = find_up<ShooterPlayer>(&object());
    set_ = find_up<WeaponSet>(&object());
    KitWorld& w = world_of(engine());
    if (w.hooks) w.hooks->weapon_created(*this);
}

void ShooterWeapon::update() {
    const double dt = engine().clock().delta_time();
    // Time left over is dropped: with an interval of 0.1 and frames of 0.06 the cooldown goes 0.1,
    // 0.04, 0, so a held trigger shoots every second frame.
    cooldown_ = std::max(0.0, cooldown_ - dt);
    if (reloading_) {
        reload_left_ -= dt;
        if (reload_left_ <= kEpsilon) {
            reloading_ = false;
            // With 12 of 30 loaded and 10 in reserve, 10 move and 22 are loaded; with 50 in
            // reserve, 18 move. Ammunition added during the reload may have filled the magazine,
            // and then nothing moves.
            const int32_t moved = std::min(magazineSize - bulletsLeft, reserveAmmo);
            if (moved > 0) {
                bulletsLeft += moved;
                reserveAmmo -= moved;
            }
        }
    }
}

bool ShooterWeapon::ready() const {
    return blocker() == nullptr && !reloading_ && cooldown_ <= kEpsilon && !(set_ && set_->switching());
}

const char* ShooterWeapon::blocker() const {
    if (!owned) {
        return "the weapon is not owned";
    }
    if (!object().alive() || !object().active_in_hierarchy() || !enabled()) {
        return "the weapon is not in hand";
    }
    if (player_ && player_->dead()) {
        return "the player is dead";
    }
    if (engine().clock().time_scale() <= 0) {
        return "the game is frozen";
    }
    // An empty magazine blocks only when waiting cannot fill it: with 20 in reserve it blocks if
    // no reload runs and autoReload is off, but not if autoReload is on.
    if (bulletsLeft <= 0 && (reserveAmmo <= 0 || (!reloading_ && !autoReload))) {
        return "the weapon has no bullets left";
    }
    return nullptr;
}

void ShooterWeapon::start_reload() {
    // A repeated call during a reload returns here, so a held trigger does not restart the timer.
    if (reloading_ || reserveAmmo <= 0 || bulletsLeft >= magazineSize) return;
    reloading_ = true;
    reload_left_ = reloadTime;
}

void ShooterWeapon::add_ammo(int32_t amount) {
    if (amount <= 0) return;
    // The inner max keeps an overfull weapon from losing ammunition. With maxAmmo 120, 20 loaded
    // and 90 in reserve, adding 30 is cut to 10, which all go into a magazine of 30.
    amount = std::min(amount, std::max(0, maxAmmo - bulletsLeft - reserveAmmo));
    const int32_t to_mag = std::min(amount, std::max(0, magazineSize - bulletsLeft));
    bulletsLeft += to_mag;
    reserveAmmo += amount - to_mag;
}

bool ShooterWeapon::shoot_prelude() {
    // Tested before ready(), since blocker lets an empty magazine pass when a reload can still
    // fill it; without this the count could fall below zero.
    if (bulletsLeft <= 0) {
        if (autoReload) start_reload();
        return false;
    }
    if (!ready()) return false;
    --bulletsLeft;
    ++shotsFired;
    cooldown_ = fireInterval;
    if (object().audio) object().audio->play();
    return true;
}

bool ShooterWeapon::fire() {
    if (!shoot_prelude()) return false;
    KitWorld& w = world_of(engine());
    const Vec3 origin = player_ ? player_->camera() : object().position;
    const Vec3 aim = player_ ? player_->aim_direction() : object().forward;
    const SceneObject* ignore = player_ ? &player_->object() : &object();
    // One bullet pays for all pellets. A count of 0 still sends one, and 40 sends 16.
    const int32_t n = std::clamp(pellets, 1, kMaxPellets);
    for (int32_t i = 0; i < n; ++i) {
        const Vec3 dir = pellet_direction(aim);
        RayHit hit;
        bool got;
        if (w.aim_mode != AimMode::Free)
            got = w.forced_hit(origin, hit);
        else
            got = w.raycast(origin, dir, range, shotMask, hit, ignore);
        if (got) handle_hit(hit);
    }
    if (bulletsLeft == 0 && autoReload) start_reload();
    return true;
}

bool ShooterWeapon::fire_at(std::span<SceneObject* const> hits) {
    if (!shoot_prelude()) return false;
    const Vec3 origin = player_ ? player_->camera() : object().position;
    for (SceneObject* o : hits) {
        // Tested at each turn, as an earlier hit may have destroyed a later object. An object
        // listed twice is hit twice.
        if (!o || !o->alive()) continue;
        RayHit hit;
        hit.object = o;
        hit.collider = o->get<Collider>();
        hit.point = o->position;
        hit.distance = distance(origin, o->position);
        handle_hit(hit);
    }
    if (bulletsLeft == 0 && autoReload) start_reload();
    return true;
}

Vec3 ShooterWeapon::pellet_direction(Vec3 aim) {
    if (spread <= 0) return aim;
    Random& r = engine().rng();
    // A draw of 0.75 with a spread of 4 turns the pellet by (1.5 - 1) * 4 = 2 degrees; a draw of
    // 0.5 leaves it straight.
    const float dyaw = (r.unit() * 2 - 1) * spread * kDegrees;
    const float dpitch = (r.unit() * 2 - 1) * spread * kDegrees;
    const float yaw = std::atan2(aim.x, aim.z) + dyaw;
    const float pitch = std::asin(std::clamp(aim.y, -1.0f, 1.0f)) + dpitch;
    return Vec3{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

void ShooterWeapon::handle_hit(const RayHit& hit) {
    SceneObject& o = *hit.object;
    KitWorld& w = world_of(engine());
    if (o.layer() == layers::Default) {
        if (auto* f = o.get<FallingObject>()) f->apply_damage(damage);
        if (auto* b = o.get<Breakable>()) {
            // With hooks set, the breakable's damage is left wholly to the hook.
            if (w.hooks)
                w.hooks->breakable_hit(*b, *this);
            else
                b->apply_damage(damage);
        } else {
            // Explosives, mines and the like.
            for (std::size_t k = 0; k < o.behaviours().size(); ++k) {
                // Index and size are read anew each time, so the loop does not depend on iterators
                // that a change to the behaviour list would break.
                Behaviour* beh = o.behaviours()[k].get();
                // It took its damage above and would otherwise be hit twice.
                if (dynamic_cast<FallingObject*>(beh)) continue;
                if (auto* d = dynamic_cast<Damageable*>(beh)) d->apply_damage(damage);
            }
        }
    } else if (o.layer() == layers::Enemy) {
        if (auto* e = find_up<ShooterEnemy>(&o)) e->take_damage(damage);
    } else {
        for (std::size_t k = 0; k < o.behaviours().size(); ++k)
            if (auto* d = dynamic_cast<Damageable*>(o.behaviours()[k].get())) d->apply_damage(damage);
    }
    // Impact effects, in every case.
    ++w.impacts;
    w.last_impact = hit.point;
    w.record(KitEffect::Kind::Impact, hit.point, hit.object);
}

}  // namespace commando::platform::kit
