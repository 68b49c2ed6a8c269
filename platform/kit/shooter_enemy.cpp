/*
 * Runs an enemy from frame to frame and takes it through its death. update() asks the KitWorld for
 * the player, tests range and line of sight, then turns, walks and fires, while the parts recorded
 * by awake() are carried along. Damage comes in through take_damage(), which picks one of two
 * deaths, both using body_off(). At 0 hit points or below update() leaves the frame's walk, and
 * hit_points_set() rejoins it.
 */
#include "platform/kit/shooter_enemy.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/kit/collider.h"
#include "platform/kit/kit_hooks.h"
#include "platform/kit/shooter_player.h"

namespace commando::platform::kit {

namespace {
// Hit points set from outside (the console, a binding) may bring a dead enemy back: it then takes its
// place in the frame's walk again.
FieldInfo hit_points_field() {
    FieldInfo f = field<&ShooterEnemy::hitPoints>("hitPoints");
    // The plain field's setter writes first, because hit_points_set() decides by the new value.
    f.set = [](Behaviour* b, Engine& e, const Value& v) {
        field<&ShooterEnemy::hitPoints>("hitPoints").set(b, e, v);
        static_cast<ShooterEnemy*>(b)->hit_points_set();
    };
    return f;
}
}  // namespace

const ClassInfo& ShooterEnemy::info() {
    static const FieldInfo fields[] = {hit_points_field(),
                                       field<&ShooterEnemy::maxHitPoints>("maxHitPoints"),
                                       field<&ShooterEnemy::damage>("damage"),
                                       field<&ShooterEnemy::accuracy>("accuracy"),
                                       field<&ShooterEnemy::fireInterval>("fireInterval"),
                                       field<&ShooterEnemy::sightRange>("sightRange"),
                                       field<&ShooterEnemy::standOff>("standOff"),
                                       field<&ShooterEnemy::walkSpeed>("walkSpeed"),
                                       field<&ShooterEnemy::ragdollBodies>("ragdollBodies"),
                                       field<&ShooterEnemy::ragdollActive>("ragdollActive"),
                                       field<&ShooterEnemy::shotsFired>("shotsFired")};
    static const ClassInfo ci{"ShooterEnemy", {}, fields};
    return ci;
}

void ShooterEnemy::awake() {
    world_ = &world_of(engine());
    parts_.clear();
    parts_.reserve(object().children().size());
    // Offsets are plain differences of position, taken once: a part 1.5 above the enemy stays
    // there and does not swing round when the enemy turns. A child added later does not follow.
    for (SceneObject* c : object().children())
        parts_.push_back(Part{c, c->position - object().position});
}

void ShooterEnemy::follow_body() {
    for (const Part& p : parts_)
        if (p.object->alive()) p.object->position = object().position + p.offset;
}

void ShooterEnemy::hit_points_set() {
    if (!dead()) rejoin_walk();
}

void ShooterEnemy::update() {
    if (dead()) {
        leave_walk();  // nothing to do until its hit points are set again
        return;
    }
    follow_body();
    const double dt = engine().clock().delta_time();
    if (dt <= 0) return;
    KitWorld& w = world_ ? *world_ : world_of(engine());
    ShooterPlayer* p = w.player();
    // Cleared ahead of the tests, so each early return below leaves it false; a frame without
    // elapsed time keeps the last answer.
    sees_player_ = false;
    if (!p || p->dead() || !p->object().alive() || !p->object().active_in_hierarchy()) return;

    const Vec3 eye = object().position + Vec3{0, eyeHeight, 0};
    const Vec3 to = p->camera() - eye;
    const float d = to.length();
    if (d > sightRange) {
        fire_clock_ = 0;
        return;
    }
    if (w.line_blocked(eye, to, d, kSightMask, &object())) {
        // Losing sight throws away the time gathered, so the enemy waits a whole fireInterval
        // after seeing the player again.
        fire_clock_ = 0;
        return;
    }
    sees_player_ = true;

    const Vec3 flat{to.x, 0, to.z};
    const float flat_d = flat.length();
    if (flat_d > 0) object().forward = flat * (1.0f / flat_d);  // flat.normalized(), its length known
    if (flat_d > standOff) {
        // The step is cut to end at the stand-off: at speed 2.5 and dt 0.1 it is 0.25, but 0.1
        // when flat_d is 8.1 and standOff 8.
        const float step = std::min(walkSpeed * static_cast<float>(dt), flat_d - standOff);
        w.move_body(object(), radius, height, object().forward * step);
        follow_body();
    }

    fire_clock_ += dt;
    if (fire_clock_ + 1e-9 >= fireInterval) {
        // Subtracting keeps the excess: 1.6 s against an interval of 1.5 leaves 0.1 towards the
        // next shot. The 1e-9 above keeps rounding in the summed frame times from delaying a shot
        // by a frame.
        fire_clock_ -= fireInterval;
        ++shotsFired;
        if (object().audio) object().audio->play();
        const bool hits = engine().rng().unit() < accuracy;
        // Worked out again because move_body() may have moved the enemy since the sight test.
        Vec3 eye = object().position;
        eye.y += eyeHeight;
        w.record(KitEffect::Kind::EnemyShot, eye, &object(), p->camera(), 0, hits);
        if (hits) p->take_damage(damage);
    }
}

void ShooterEnemy::take_damage(float amount) {
    if (hitPoints <= 0) return;
    hitPoints -= amount;
    if (hitPoints > 0) return;
    KitWorld& w = world_of(engine());
    if (w.hooks) w.hooks->enemy_hit_points_gone(*this);
    // Read after the hook, so a change it makes to either field counts. A single body, or a
    // ragdoll already active, leads to the model death.
    if (ragdollBodies > 1 && !ragdollActive)
        ragdoll_death();
    else
        model_death();
}

void ShooterEnemy::ragdoll_death() {
    KitWorld& w = world_of(engine());
    if (w.hooks) w.hooks->enemy_ragdoll_death(*this);
    ragdollActive = true;
    died_by_ragdoll_ = true;
    body_off();
}

void ShooterEnemy::model_death() {
    died_by_model_ = true;
    body_off();
    for (const Part& p : parts_)
        if (p.object->alive()) p.object->set_active(false);
    if (replacement && replacement->alive()) {
        // Moved before it is switched on, so it does not become active at its old place.
        replacement->position = object().position;
        replacement->set_active(true);
    }
}

void ShooterEnemy::body_off() {
    // The dead body is no longer something to aim at or to bump into.
    for (const Part& p : parts_)
        if (p.object->alive())
            for (auto& b : p.object->behaviours())
                if (auto* c = dynamic_cast<Collider*>(b.get())) c->set_enabled(false);
    if (auto* c = object().get<Collider>()) c->set_enabled(false);
}

Collider* ShooterEnemy::body_collider() const {
    for (const Part& p : parts_) {
        if (!p.object->alive() || p.object->tag() != "Flesh") continue;
        if (auto* c = p.object->get<Collider>(); c && c->live()) return c;
    }
    if (auto* c = object().get<Collider>(); c && c->live()) return c;
    return nullptr;
}

}  // namespace commando::platform::kit
