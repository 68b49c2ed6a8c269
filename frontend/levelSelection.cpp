/*
 * Switches between the panels `main`, `levelsp` and `store`, and hands the player's choice on
 * through the preferences. `start` gives the two stored indices a first value and clears the
 * locks, `LoadLevel` records the mission and shows the store, and `levelback` returns to the main
 * panel. No scene is loaded here: a later mission start reads the recorded `Load_Things`.
 */
#include "frontend/levelSelection.h"

#include "frontend/common.h"
#include "monetisation/AllAdsFunctions.h"
#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::frontend {

namespace keys = state::keys;

const platform::ClassInfo& levelSelection::info() {
    using L = levelSelection;
    static const platform::OpInfo ops[] = {
        platform::op<&L::LoadLevel>("LoadLevel"),
        platform::op<&L::levelback>("levelback"),
    };
    static const platform::FieldInfo fields[] = {
        platform::field<&L::store>("store"),
        platform::field<&L::levelsp>("levelsp"),
        platform::field<&L::main>("main"),
    };
    static const platform::ClassInfo ci{"levelSelection", ops, fields};
    return ci;
}

void levelSelection::start() {
    engine().clock().set_time_scale(1);
    auto& prefs = engine().prefs();
    if (!prefs.has(keys::Load_Things)) prefs.set(keys::Load_Things, 0);
    if (!prefs.has(keys::Unlocked_level)) prefs.set(keys::Unlocked_level, 0);
    // The stored index is inclusive: 2 hides the locks of missions 0, 1 and 2, and 0 still opens
    // the first mission. The signed comparison makes a negative value hide none.
    for (std::size_t i = 0; i < levelsLocks.size(); ++i)
        if (static_cast<int64_t>(i) <= prefs.get(keys::Unlocked_level)) set_active(levelsLocks[i], false);
}

void levelSelection::LoadLevel(int levelNbr) {
    monetisation::with_ads(engine(), [](monetisation::AllAdsFunctions& a) { a.showRectangle(); });
    set_active(main, false);
    set_active(levelsp, false);
    set_active(store, true);
    engine().prefs().set(keys::Load_Things, levelNbr);
}

void levelSelection::levelback() {
    set_active(main, true);
    set_active(levelsp, false);
    set_active(store, false);
}

}  // namespace commando::frontend
