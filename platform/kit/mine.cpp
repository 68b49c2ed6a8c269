/*
 * Makes a mine go off once: damage of whatever amount leads to explode, which deals the blast at
 * once and leaves the removal to a routine.
 */
#include "platform/kit/mine.h"

#include "platform/engine.h"
#include "platform/kit/kit_hooks.h"

namespace commando::platform::kit {

namespace {
constexpr double kCheckEvery = 0.5;
}

const ClassInfo& Mine::info() {
    static const OpInfo ops[] = {op<&Mine::explode>("explode")};
    static const FieldInfo fields[] = {field<&Mine::blastRadius>("blastRadius"),
                                       field<&Mine::blastDamage>("blastDamage"),
                                       field<&Mine::exploded>("exploded")};
    static const ClassInfo ci{"Mine", ops, fields};
    return ci;
}

void Mine::apply_damage(float) {
    explode();
}

void Mine::explode() {
    // The flag is set before the blast, so when mines set each other off, a call coming back to
    // this one ends here.
    if (exploded || !object().alive() || !object().active_in_hierarchy()) return;
    exploded = true;
    if (object().audio) object().audio->play();
    // The routine first, so that a mine the blast sets off is removed after this one.
    start_routine(destruction(), "mine destruction");
    world_of(engine()).blast(object().position, blastRadius, blastDamage, &object());
}

Routine Mine::destruction() {
    // The wait comes before the first test, so even a mine without audio stays for 0.5 s.
    do {
        co_await wait(kCheckEvery);
    } while (object().audio && !object().audio->stopped_after_playing());
    detach_stuck(object());
    engine().destroy(object());
    destroyed_ = true;
    KitWorld& w = world_of(engine());
    if (w.hooks) w.hooks->mine_destroyed(*this);
}

}  // namespace commando::platform::kit
