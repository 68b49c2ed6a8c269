/*
 * Reaches a mission goal in two stages: the entry of a "Metal" object only schedules `des`, which
 * later removes this object and raises the shared `item_picked`.
 */
#include "mission/Blast.h"

#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::mission {

const platform::ClassInfo& Blast::info() {
    static const platform::OpInfo ops[] = {platform::op<&Blast::des>("des")};
    static const platform::ClassInfo ci{"Blast", ops, {}};
    return ci;
}

void Blast::on_trigger_enter(platform::SceneObject& other) {
    if (other.tag() == "Metal") invoke("des", 2.0);
}

void Blast::des() {
    engine().destroy(object());
    state::of(engine()).gamecontroler.item_picked = true;
}

}  // namespace commando::mission
