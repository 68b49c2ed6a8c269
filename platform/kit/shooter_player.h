// The shooter kit's player: hit points, damage and death, movement with a position and an aim (yaw and
// pitch in degrees, yaw 0 looking along +z), the use action within reach and the every-frame look-at
// step. Lives on an object tagged "Player"; its weapon set sits on the same object.
#pragma once

#include <cstdint>

#include "platform/behaviour.h"
#include "platform/kit/kit_world.h"
#include "platform/math.h"

namespace commando::platform::kit {

class ShooterWeapon;
class WeaponSet;

class ShooterPlayer : public Behaviour, public Damageable {
  public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    enum class UseResult { Nothing, Used, Refused };

    float hitPoints = 100.0f;
    float maxHitPoints = 100.0f;
    bool invulnerable = false;
    // Shown on the kit's own health display; refreshed by damage.
    float healthDisplay = 100.0f;

    float walkSpeed = 4.0f;
    float sprintSpeed = 7.0f;
    // How far the player reaches to use objects, along the aim.
    float reachDistance = 3.0f;
    float eyeHeight = 1.6f;
    float radius = 0.4f;
    float height = 1.8f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    uint32_t rayMask = kPlayerRayMask;
    // The look-at step's ray length.
    float aimDistance = 1000.0f;

    // Input for this frame on: x strafes right, z walks forward (each -1..1).
    Vec3 moveInput;
    bool sprintInput = false;
    bool fireInput = false;
    // Carrying an object: the player is not free to act.
    bool carrying = false;

    // What the look-at step last hit (the kit's crosshair); `lookTarget` is empty when nothing.
    RayHit lookHit;
    bool lookTarget = false;
    // The "Game Type" preference, read at start (0 for a single-player mission).
    int32_t gameType = 0;

    // --- operations
    // Lowers the hit points (unless invulnerable); returns at once when they are already below 1.
    void take_damage(float amount);
    void apply_damage(float amount) override { take_damage(amount); }
    // Runs when the hit points fall below 1.
    void die();
    bool dead() const { return dead_; }

    UseResult use();
    // Fires the current weapon once if it is ready.
    bool fire();
    void reload();
    void next_weapon();
    // An order to following characters: the look-at step rests for 0.5 s.
    void command_followers();

    Vec3 camera() const { return object().position + Vec3{0, eyeHeight, 0}; }
    Vec3 aim_direction() const;
    // Turns the aim to a point.
    void face(Vec3 point);
    void teleport(Vec3 position);

    // The weapon set on the player's object or else on its first child that has one; found again
    // only after the scene's objects or behaviours changed.
    WeaponSet* weapon_set() const;
    ShooterWeapon* current_weapon() const;
    bool sprinting() const { return sprinting_; }
    // Not reloading, switching, carrying, sprinting, nor within 0.4 s after a sprint.
    bool free_to_act() const;
    // A ray along the aim: the forced answer of a script, else the geometry.
    bool cast_aim(float length, RayHit& hit, bool reach_ray);

    void start() override;
    void update() override;

  private:
    // The engine's kit world, found once: an engine keeps its extensions while it lives.
    KitWorld& world() {
        if (!world_) world_ = &world_of(engine());
        return *world_;
    }
    // The look-at step with the aim ray's answer.
    void look_at(bool any, const RayHit& hit);
    void bound_use() { (void)use(); }
    void bound_fire() { (void)fire(); }

    KitWorld* world_ = nullptr;
    bool dead_ = false;
    bool sprinting_ = false;
    // The distance of the last free aim ray's hit, or -1 when it met nothing: the next frame's aim
    // asks just past it first.
    float aim_seen_ = -1;
    double since_sprint_ = 1e9;
    double last_command_ = -1e9;
    mutable WeaponSet* weapon_set_ = nullptr;
    mutable uint64_t weapon_set_at_ = UINT64_MAX;  // the engine's structure_changes() then
    // The last answers of aim_direction() and face(), with what they were worked out from (bit for
    // bit): the same input gives them again without the trigonometry.
    mutable bool aim_known_ = false;
    mutable uint32_t aim_from_[2] = {};  // yaw, pitch
    mutable Vec3 aim_dir_;
    bool face_known_ = false;
    uint32_t face_from_[3] = {};  // the offset from the eye to the point faced
    float face_yaw_ = 0, face_pitch_ = 0;
    Vec3 face_forward_;
};

}  // namespace commando::platform::kit
