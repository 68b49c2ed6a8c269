/*
 * Drives the player from his input fields: movement, aim, shots, damage and death. Each frame
 * update() settles sprinting, moves the body, then casts the aim and passes the result to
 * look_at(); use() casts the shorter reach ray itself. Both go through cast_aim(), whether the aim
 * is free or forced. The aim direction, the facing and the weapon set are kept between calls and
 * worked out again when what they depend on changes. After die(), update(), use() and fire() stop
 * at their dead_ test, though the frame hook still runs.
 */
#include "platform/kit/shooter_player.h"

#include <algorithm>
#include <cmath>

#include "platform/compat.h"
#include "platform/engine.h"
#include "platform/kit/kit_hooks.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_pickup.h"
#include "platform/kit/weapon_set.h"

namespace commando::platform::kit {

namespace {
constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr double kSprintRest = 0.4;
// Scaled seconds after command_followers() during which update() casts no aim ray and leaves
// lookTarget and lookHit alone.
constexpr double kCommandRest = 0.5;
}  // namespace

const ClassInfo& ShooterPlayer::info() {
    static const OpInfo ops[] = {op<&ShooterPlayer::bound_use>("use"), op<&ShooterPlayer::bound_fire>("fire"),
                                 op<&ShooterPlayer::reload>("reload"),
                                 op<&ShooterPlayer::next_weapon>("next_weapon")};
    static const FieldInfo fields[] = {field<&ShooterPlayer::hitPoints>("hitPoints"),
                                       field<&ShooterPlayer::maxHitPoints>("maxHitPoints"),
                                       field<&ShooterPlayer::invulnerable>("invulnerable"),
                                       field<&ShooterPlayer::walkSpeed>("walkSpeed"),
                                       field<&ShooterPlayer::reachDistance>("reachDistance"),
                                       field<&ShooterPlayer::yaw>("yaw"),
                                       field<&ShooterPlayer::pitch>("pitch"),
                                       field<&ShooterPlayer::carrying>("carrying"),
                                       field<&ShooterPlayer::lookTarget>("lookTarget")};
    static const ClassInfo ci{"ShooterPlayer", ops, fields};
    return ci;
}

void ShooterPlayer::start() {
    KitWorld& w = world();
    if (w.hooks) w.hooks->player_start(*this);
    w.set_player(this);
    gameType = engine().prefs().get("Game Type");
    healthDisplay = hitPoints;
}

void ShooterPlayer::update() {
    KitWorld& w = world();
    if (w.hooks) w.hooks->player_frame(*this);
    if (dead_) return;
    const double dt = engine().clock().delta_time();

    const bool moving = moveInput.x != 0 || moveInput.z != 0;
    const bool sprint_now = sprintInput && moveInput.z > 0 && !carrying;
    // The rest is counted from the frame in which sprinting stops, that frame's dt included: with
    // frames of 0.25 s it reads 0.25, then 0.5, which passes kSprintRest.
    if (sprinting_ && !sprint_now) since_sprint_ = 0;
    sprinting_ = sprint_now;
    if (!sprinting_) since_sprint_ += dt;

    if (moving && dt > 0) {
        const float speed = sprinting_ ? sprintSpeed : walkSpeed;
        const float s = std::sin(yaw * kDegrees), c = std::cos(yaw * kDegrees);
        Vec3 local{moveInput.x, 0, moveInput.z};
        // Diagonal input (1, 1) has length 1.41 and is cut to 1, so it is no faster than straight
        // ahead; shorter input keeps its length and moves slower.
        if (local.length() > 1) local = local.normalized();
        // Forward is (sin yaw, 0, cos yaw); right is (cos yaw, 0, -sin yaw).
        const Vec3 delta =
            Vec3{local.z * s + local.x * c, 0, local.z * c - local.x * s} * (speed * float(dt));
        w.move_body(object(), radius, height, delta);
    }

    if (free_to_act() && engine().clock().scaled_time() - last_command_ >= kCommandRest) {
        RayHit hit;
        if (w.aim_mode == AimMode::Free && reachDistance >= 0 && reachDistance <= aimDistance) {
            // One ray serves both: where a hit lies along the aim does not depend on how far the ray
            // goes, so something is within reach exactly when the longer ray's nearest hit is.
            const bool any = cast_aim(aimDistance, hit, false);
            // With a reach of 2 and an aimDistance of 100, a hit at 1.5 changes nothing, a hit at
            // 30 goes to look_at(), and a miss clears lookTarget.
            if (!any || !(hit.distance <= reachDistance)) look_at(any, hit);
        } else if (!cast_aim(reachDistance, hit, true)) {
            // The hit is passed by reference, so look_at() reads what cast_aim() has just filled
            // in, whatever the order in which the arguments are evaluated.
            look_at(cast_aim(aimDistance, hit, false), hit);
        }
    }
    if (fireInput) fire();
}

void ShooterPlayer::look_at(bool any, const RayHit& hit) {
    if (!any) {
        lookTarget = false;
        return;
    }
    KitWorld& w = world();
    // The hook runs while lookHit still holds the previous hit. A miss does not clear lookHit, so
    // it counts just while lookTarget is true.
    if (w.hooks) w.hooks->look_at_hit(*this, hit);
    // The kit's own use of the hit: the crosshair marks what it points at.
    lookHit = hit;
    lookTarget = true;
}

bool ShooterPlayer::cast_aim(float length, RayHit& hit, bool reach_ray) {
    KitWorld& w = world();
    const Vec3 eye = camera();
    if (w.aim_mode != AimMode::Free) {
        // A forced aim answers every ray along the aim wherever its target stands, except that the
        // reach ray still measures the real distance.
        if (!w.forced_hit(eye, hit)) return false;
        return !reach_ray || hit.distance <= length;
    }
    const Vec3 dir = aim_direction();
    if (reach_ray) return w.raycast(eye, dir, length, rayMask, hit, &object());
    // The aim rarely moves far between frames, so a ray just past last frame's hit mostly meets
    // something, and costs less than the whole length. Each hit's distance and point do not depend
    // on how far a ray goes, so the nearest within a shorter length that holds one is the whole
    // ray's answer, ties included.
    if (aim_seen_ >= 0) {
        // A last hit at 16 gives a ray of 17.5; the added 0.5 leaves room when the last hit was
        // very close. If this ray meets nothing, the full one follows.
        const float near = aim_seen_ * 1.0625f + 0.5f;
        if (near < length && w.raycast(eye, dir, near, rayMask, hit, &object())) {
            aim_seen_ = hit.distance;
            return true;
        }
    }
    const bool any = w.raycast(eye, dir, length, rayMask, hit, &object());
    // The -1 marks a miss, and the next call then goes straight to the full ray.
    aim_seen_ = any ? hit.distance : -1;
    return any;
}

void ShooterPlayer::take_damage(float amount) {
    if (hitPoints < 1) return;
    if (!invulnerable) hitPoints -= amount;
    healthDisplay = hitPoints;
    KitWorld& w = world();
    if (w.hooks) w.hooks->player_damaged(*this);
    // Death comes below 1, not at 0: 10.5 less 10 leaves 0.5 and is fatal. The test follows the
    // hook, so hit points it restores prevent the death.
    if (hitPoints < 1 && !dead_) die();
}

void ShooterPlayer::die() {
    KitWorld& w = world();
    if (w.hooks) w.hooks->player_dies(*this);
    // The kit's own death steps: the death sound, and no more movement.
    if (object().audio) object().audio->play();
    moveInput = {};
    sprintInput = false;
    fireInput = false;
    dead_ = true;
}

ShooterPlayer::UseResult ShooterPlayer::use() {
    if (dead_) return UseResult::Nothing;
    RayHit hit;
    if (!cast_aim(reachDistance, hit, true)) return UseResult::Nothing;
    // The collider hit may sit on a child of the pickup, so the search climbs the parents.
    WeaponPickup* pickup = find_up<WeaponPickup>(hit.object);
    if (!pickup || !pickup->enabled()) return UseResult::Nothing;
    return pickup->use(*this) ? UseResult::Used : UseResult::Refused;
}

bool ShooterPlayer::fire() {
    if (dead_) return false;
    ShooterWeapon* w = current_weapon();
    return w && w->fire();
}

void ShooterPlayer::reload() {
    if (ShooterWeapon* w = current_weapon()) w->start_reload();
}

void ShooterPlayer::next_weapon() {
    if (WeaponSet* s = weapon_set()) s->next();
}

void ShooterPlayer::command_followers() {
    last_command_ = engine().clock().scaled_time();
}

Vec3 ShooterPlayer::aim_direction() const {
    // Compared as bits, so the kept direction serves exactly the same yaw and pitch. Yaw 90 with
    // pitch 0 gives about (1, 0, 0), and a small positive pitch looks up.
    const uint32_t from[2] = {platform::bit_cast<uint32_t>(yaw), platform::bit_cast<uint32_t>(pitch)};
    if (aim_known_ && from[0] == aim_from_[0] && from[1] == aim_from_[1]) return aim_dir_;
    const float y = yaw * kDegrees, p = pitch * kDegrees;
    aim_dir_ = Vec3{std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
    aim_from_[0] = from[0];
    aim_from_[1] = from[1];
    aim_known_ = true;
    return aim_dir_;
}

void ShooterPlayer::face(Vec3 point) {
    const Vec3 d = point - camera();
    const uint32_t from[3] = {platform::bit_cast<uint32_t>(d.x), platform::bit_cast<uint32_t>(d.y),
                              platform::bit_cast<uint32_t>(d.z)};
    // The result depends on d alone. The kept values are written back because yaw, pitch or
    // forward may have changed since.
    if (face_known_ && from[0] == face_from_[0] && from[1] == face_from_[1] && from[2] == face_from_[2]) {
        yaw = face_yaw_;
        pitch = face_pitch_;
        object().forward = face_forward_;
        return;
    }
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    if (flat == 0 && d.y == 0) return;
    // The inverse of aim_direction(): d = (3, 4, 0) gives flat 3, yaw 90 and pitch about 53.1.
    yaw = std::atan2(d.x, d.z) / kDegrees;
    pitch = std::atan2(d.y, flat) / kDegrees;
    object().forward = Vec3{d.x, 0, d.z}.normalized();
    face_yaw_ = yaw;
    face_pitch_ = pitch;
    face_forward_ = object().forward;
    std::copy(from, from + 3, face_from_);
    face_known_ = true;
}

void ShooterPlayer::teleport(Vec3 position) {
    world().place(object(), position);
}

WeaponSet* ShooterPlayer::weapon_set() const {
    const uint64_t now = engine().structure_changes();
    // The search is repeated when the engine's structure count has moved; a null result is kept as
    // well. It covers the player's own object, then its direct children in order, no deeper.
    if (weapon_set_at_ == now) return weapon_set_;
    weapon_set_at_ = now;
    weapon_set_ = object().get<WeaponSet>();
    for (std::size_t i = 0; !weapon_set_ && i < object().children().size(); ++i)
        weapon_set_ = object().children()[i]->get<WeaponSet>();
    return weapon_set_;
}

ShooterWeapon* ShooterPlayer::current_weapon() const {
    WeaponSet* s = weapon_set();
    return s ? s->current() : nullptr;
}

bool ShooterPlayer::free_to_act() const {
    // Relies on update() having settled sprinting_ and since_sprint_ for the frame first. Without
    // a weapon set or a current weapon, the tests below do not hold the player back.
    if (carrying || sprinting_ || since_sprint_ < kSprintRest) return false;
    if (WeaponSet* s = weapon_set()) {
        if (s->switching()) return false;
        if (ShooterWeapon* w = s->current(); w && w->reloading()) return false;
    }
    return true;
}

}  // namespace commando::platform::kit
