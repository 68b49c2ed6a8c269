/*
 * Loads the scene of the mission recorded under `Load_Things`: a stored 4 loads build index 5, and
 * a stored INT32_MAX gives -1, which the loader refuses.
 */
#include "frontend/forads.h"

#include "frontend/common.h"
#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::frontend {

const platform::ClassInfo& forads::info() {
    static const platform::OpInfo ops[] = {platform::op<&forads::battle>("battle")};
    static const platform::ClassInfo ci{"forads", ops, {}};
    return ci;
}

void forads::battle() {
    engine().load_scene(mission_build_index(engine().prefs().get(state::keys::Load_Things)));
}

}  // namespace commando::frontend
