/*
 * While both objects are live, measures the gap between the player and an objective each frame and
 * switches a button on once the gap falls under 3 units. `DoButton`, reachable by name through the
 * class table, raises the clear flag in the shared game state.
 */
#include "mission/objectives.h"

#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::mission {

const platform::ClassInfo& objectives::info() {
    static const platform::OpInfo ops[] = {platform::op<&objectives::DoButton>("DoButton")};
    static const platform::FieldInfo fields[] = {
        platform::field<&objectives::player>("player"), platform::field<&objectives::objective>("objective"),
        platform::field<&objectives::btnDo>("btnDo"),
        platform::computed_field("distance", platform::ValueKind::Float,
                                 [](platform::Behaviour* b, platform::Engine&) -> platform::Value {
                                     return static_cast<objectives*>(b)->distance;
                                 })};
    static const platform::ClassInfo ci{"objectives", ops, fields};
    return ci;
}

void objectives::update() {
    // A missing, dead or inactive objective ends the frame here, so `distance` keeps its last
    // measured value.
    if (!objective || !objective->alive() || !objective->active_in_hierarchy()) return;
    if (!player || !player->alive()) return;
    distance = platform::distance(player->position, objective->position);
    // Shown once, never hidden again.
    if (distance < 3.0f && btnDo) btnDo->set_active(true);
}

void objectives::DoButton() {
    state::of(engine()).gamecontroler.isgmeclear = true;
}

}  // namespace commando::mission
