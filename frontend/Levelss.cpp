/*
 * Opens missions from a list in which the lock objects themselves hold the state: start hides the
 * locks that saved progress has reached, and LoadLevel refuses a mission whose lock still shows.
 * An accepted choice is stored before the store opens, so that the store can read it.
 */
#include "frontend/Levelss.h"

#include "frontend/MainManager.h"
#include "frontend/common.h"
#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::frontend {

namespace keys = state::keys;

const platform::ClassInfo& Levelss::info() {
    static const platform::OpInfo ops[] = {platform::op<&Levelss::LoadLevel>("LoadLevel")};
    static const platform::ClassInfo ci{"Levelss", ops, {}};
    return ci;
}

void Levelss::start() {
    const int64_t level = engine().prefs().get(keys::Level);
    // The bound is inclusive: a Level of 2 hides locks 0, 1 and 2, and a value past the list stops
    // at its end.
    for (int64_t i = 0; i <= level && i < static_cast<int64_t>(lockss.size()); ++i)
        set_active(lockss[static_cast<std::size_t>(i)], false);
}

void Levelss::LoadLevel(int level) {
    if (level < 0 || static_cast<std::size_t>(level) >= lockss.size()) return;
    if (effectively_active(lockss[static_cast<std::size_t>(level)])) return;
    auto& prefs = engine().prefs();
    prefs.set(keys::Load_Things, level);
    // The first mission is never left unaffordable: a player short of 1000 coins is topped up.
    if (level == 0 && prefs.get(keys::Cash) < 1000) prefs.set(keys::Cash, 1000);
    if (MainManager* m = MainManager::instance(engine())) m->btnStore();
}

}  // namespace commando::frontend
