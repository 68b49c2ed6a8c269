/*
 * Wears a pane down with each hit and, once its points are used up, opens the way at once but
 * leaves the removal to a delayed call. The broken flag makes this happen a single time.
 */
#include "content/mission_pane.h"

#include "mission/animationdisabled.h"
#include "platform/kit/collider.h"
#include "platform/scene_object.h"

namespace commando::content {

const platform::ClassInfo& BreakablePane::info() {
    // apply_damage schedules break_finished by this string, so the two must stay the same.
    static const platform::OpInfo ops[] = {platform::op<&BreakablePane::break_finished>("break_finished")};
    static const platform::FieldInfo fields[] = {
        platform::field<&BreakablePane::hitPoints>("hitPoints"),
        platform::field<&BreakablePane::breakSeconds>("breakSeconds"),
        platform::field<&BreakablePane::broken>("broken")};
    static const platform::ClassInfo ci{"BreakablePane", ops, fields};
    return ci;
}

void BreakablePane::apply_damage(float amount) {
    if (broken || !object().alive()) return;
    hitPoints -= amount;
    // Exactly zero counts as broken: 90 points fall to three hits of 30.
    if (hitPoints > 0) return;
    broken = true;
    // The shards no longer stop anyone: shots and the player pass at once.
    for (auto& b : object().behaviours())
        if (auto* c = dynamic_cast<platform::kit::Collider*>(b.get())) c->set_enabled(false);
    if (object().animator) object().animator->enabled = true;
    invoke("break_finished", breakSeconds);
}

void BreakablePane::break_finished() {
    if (auto* a = object().get<mission::animationdisabled>()) a->disabledanimator();
}

}  // namespace commando::content
