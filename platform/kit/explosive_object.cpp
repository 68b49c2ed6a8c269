/*
 * Turns lost hit points, or a direct explode() call, into one blast followed by a delayed
 * clean-up. explode() latches exploded, starts the sound and the destruction() routine, then
 * applies the blast. The routine waits for the sound to finish, then either resets and deactivates
 * a pooled object or destroys it and notifies the hooks.
 */
#include "platform/kit/explosive_object.h"

#include "platform/engine.h"
#include "platform/kit/kit_hooks.h"

namespace commando::platform::kit {

namespace {
constexpr double kCheckEvery = 0.2;

bool sound_over(const SceneObject& o) {
    // An object without audio counts as finished, so its clean-up goes ahead at the first check.
    return !o.audio || o.audio->stopped_after_playing();
}
}  // namespace

const ClassInfo& ExplosiveObject::info() {
    static const OpInfo ops[] = {op<&ExplosiveObject::explode>("explode")};
    static const FieldInfo fields[] = {field<&ExplosiveObject::hitPoints>("hitPoints"),
                                       field<&ExplosiveObject::blastRadius>("blastRadius"),
                                       field<&ExplosiveObject::blastDamage>("blastDamage"),
                                       field<&ExplosiveObject::pooled>("pooled"),
                                       field<&ExplosiveObject::exploded>("exploded"),
                                       field<&ExplosiveObject::debris>("debris")};
    static const ClassInfo ci{"ExplosiveObject", ops, fields};
    return ci;
}

void ExplosiveObject::apply_damage(float amount) {
    if (exploded) return;
    hitPoints -= amount;
    if (hitPoints <= 0) explode();
}

void ExplosiveObject::explode() {
    if (exploded || !object().alive() || !object().active_in_hierarchy()) return;
    // Set before the blast, so damage that comes back to this object meanwhile is ignored by
    // apply_damage().
    exploded = true;
    hitPoints = 0;
    if (object().audio) object().audio->play();
    KitWorld& w = world_of(engine());
    if (debris && debris->alive()) w.place(*debris, debrisTarget);
    // The routine first, so that what the blast sets off is removed after this one.
    start_routine(destruction(), "explosive destruction");
    w.blast(object().position, blastRadius, blastDamage, &object());
}

Routine ExplosiveObject::destruction() {
    // Waits before testing, so clean-up comes at least one interval after the explosion, even
    // without sound.
    do {
        co_await wait(kCheckEvery);
    } while (!sound_over(object()));
    if (pooled) {
        // Restores the state before deactivating, so the object can explode again once it is
        // reactivated.
        hitPoints = maxHitPoints;
        exploded = false;
        if (object().audio) object().audio->stop();
        object().set_active(false);
        co_return;
    }
    detach_stuck(object());
    // This only marks the object for removal at the end of the frame, so the hook below can still
    // be handed *this.
    engine().destroy(object());
    destroyed_ = true;
    KitWorld& w = world_of(engine());
    if (w.hooks) w.hooks->explosive_destroyed(*this);
}

}  // namespace commando::platform::kit
