// An enemy of the shooter kit: hit points, a weapon's damage, a simple deterministic fighter and a
// death by ragdoll or by a replacement model. Its body parts are child objects tagged "Flesh" with
// colliders on the enemy layer; they follow the enemy as it walks.
//
// The fighter: while the player stands within sight range and nothing on layer 0 blocks the line from
// eye to eye, it turns toward him, walks up to its stand-off distance and fires every fire interval;
// each shot hits with the chance `accuracy`, drawn from the engine's generator.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/kit/kit_event.h"
#include "platform/kit/kit_world.h"
#include "platform/math.h"

namespace commando::platform::kit {

class Collider;

class ShooterEnemy : public Behaviour, public Damageable {
  public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    // A dead enemy leaves the frame's walk; set through its field (or followed by hit_points_set()),
    // a value above 0 brings it back.
    float hitPoints = 100.0f;
    float maxHitPoints = 100.0f;
    // Damage of one of its shots that hits.
    float damage = 4.0f;
    float accuracy = 0.25f;
    float fireInterval = 1.5f;
    float sightRange = 45.0f;
    float standOff = 8.0f;
    float walkSpeed = 2.5f;
    float eyeHeight = 1.6f;
    float radius = 0.4f;
    float height = 1.8f;
    // Rigid bodies of its ragdoll: more than one lets it die as a ragdoll.
    int32_t ragdollBodies = 11;
    bool ragdollActive = false;
    // Swapped in for the body when it dies without a ragdoll (may be empty).
    SceneObject* replacement = nullptr;

    // Fired once, when the hit points first fall to 0 or below; handlers are bound in the scene.
    KitEvent onDie;

    int32_t shotsFired = 0;

    // Returns at once when the hit points are already 0 or below.
    void take_damage(float amount);
    void apply_damage(float amount) override { take_damage(amount); }
    bool dead() const { return hitPoints <= 0; }
    // To call after writing hitPoints directly: a dead enemy raised above 0 takes part again.
    void hit_points_set();
    bool died_by_ragdoll() const { return died_by_ragdoll_; }
    bool died_by_model() const { return died_by_model_; }
    bool sees_player() const { return sees_player_; }

    // The collider of its first living body part (for aim and tests); null when none.
    Collider* body_collider() const;

    void awake() override;
    void update() override;

  private:
    void ragdoll_death();
    void model_death();
    void body_off();
    void follow_body();

    struct Part {
        SceneObject* object;
        Vec3 offset;
    };
    std::vector<Part> parts_;
    KitWorld* world_ = nullptr;  // the engine's, found at awake
    double fire_clock_ = 0;
    bool sees_player_ = false;
    bool died_by_ragdoll_ = false;
    bool died_by_model_ = false;
};

}  // namespace commando::platform::kit
