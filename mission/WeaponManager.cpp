/*
 * Polls the purchase preferences each frame and marks the matching ShooterWeapon as owned. The
 * keys, bought_, guns_ and the scene's weapons list run in parallel: index 2 is Ak47 in all four,
 * so a reorder must change them together.
 */
#include "mission/WeaponManager.h"

#include <string>

#include "platform/engine.h"
#include "platform/kit/shooter_weapon.h"
#include "state/game_state.h"

namespace commando::mission {

const platform::ClassInfo& WeaponManager::info() {
    static const platform::FieldInfo fields[] = {platform::computed_field(
        "weapons", platform::ValueKind::Int,
        [](platform::Behaviour* b, platform::Engine&) -> platform::Value {
            return static_cast<int32_t>(static_cast<WeaponManager*>(b)->weapons.size());
        })};
    static const platform::ClassInfo ci{"WeaponManager", {}, fields};
    return ci;
}

void WeaponManager::update() {
    static const char* const keys[] = {state::keys::Mp4, state::keys::Mp5, state::keys::Ak47,
                                       state::keys::Shootgun};
    for (std::size_t i = 0; i < 4; ++i) {
        if (bought_[i].get(engine().prefs()) != 1) continue;
        // A short list, a null entry or a dead object gives null before any lookup is made. Only a
        // bought gun reports it, and the one warned_ flag then silences faults of the other
        // entries too.
        auto* w = (i < weapons.size() && weapons[i] && weapons[i]->alive())
                      ? guns_[i].get(engine(), weapons[i])
                      : nullptr;
        if (w) {
            w->owned = true;
        } else if (!warned_) {
            // A scene fault: say it once, not every frame.
            warned_ = true;
            engine().log().error(std::string("WeaponManager: no ShooterWeapon for \"") + keys[i] +
                                 "\" (entry " + std::to_string(i) + ")");
        }
    }
}

}  // namespace commando::mission
