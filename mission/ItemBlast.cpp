#include "mission/ItemBlast.h"

#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::mission {

namespace {
bool& isdestroy_flag(platform::Engine& e) {
    return state::of(e).ItemBlast.isdestroy;
}
int32_t& minblast_count(platform::Engine& e) {
    return state::of(e).ItemBlast.MinBlast;
}
}  // namespace

const platform::ClassInfo& ItemBlast::info() {
    static const platform::FieldInfo fields[] = {
        platform::static_field<&isdestroy_flag>("isdestroy"),
        platform::field<&ItemBlast::Total_mineblast>("Total_mineblast"),
        platform::static_field<&minblast_count>("MinBlast")};
    static const platform::ClassInfo ci{"ItemBlast", {}, fields};
    return ci;
}

// `isdestroy` is lowered by the player's start at the beginning of each mission scene (the kit hooks),
// not here: an explosive destroyed before this objective became active still counts.
void ItemBlast::start() {
    state::of(engine()).ItemBlast.MinBlast = 0;
}

void ItemBlast::update() {
    auto& s = state::of(engine());
    // Two independent tests; the destruction waits for the end of the frame, so both may act.
    if (s.ItemBlast.isdestroy) {
        engine().destroy(object());
        s.gamecontroler.item_picked = true;
    }
    if (Total_mineblast == s.ItemBlast.MinBlast) {
        engine().destroy(object());
        s.gamecontroler.item_picked = true;
    }
}

}  // namespace commando::mission
