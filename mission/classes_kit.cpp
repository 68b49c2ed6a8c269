/*
 * Supplies the class descriptions of the kit side: the info() of the objective and hook classes,
 * and two descriptions made here that add game statics to ShooterPlayer and ShooterWeapon. The
 * small accessors find each static in the state of the engine they are given, so nothing is stored
 * in this code itself. kit_classes() hands the whole set out as one span.
 */
#include "mission/Blast.h"
#include "mission/ItemBlast.h"
#include "mission/WeaponManager.h"
#include "mission/animationdisabled.h"
#include "mission/classes.h"
#include "mission/hacking.h"
#include "mission/hitbullet.h"
#include "mission/objectives.h"
#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::mission {

namespace {

// Returns a reference, not a copy, so a write through the field reaches the game state.
platform::BehaviourRef& player_instance(platform::Engine& e) {
    return state::of(e).ShooterPlayer.instance;
}
bool& player_low(platform::Engine& e) {
    return state::of(e).ShooterPlayer.low;
}
bool& player_add_health(platform::Engine& e) {
    return state::of(e).ShooterPlayer.AddHealth;
}
platform::BehaviourRef& weapon_instance(platform::Engine& e) {
    return state::of(e).ShooterWeapon.instance;
}

// The statics the game adds to the kit's types; the console merges them with the kit's own fields
// by class name.
const platform::ClassInfo& shooter_player_statics() {
    // Each accessor is a template argument of static_field, which is why they are plain functions
    // without captures.
    static const platform::FieldInfo fields[] = {platform::static_field<&player_instance>("instance"),
                                                 platform::static_field<&player_low>("low"),
                                                 platform::static_field<&player_add_health>("AddHealth")};
    static const platform::ClassInfo ci{"ShooterPlayer", {}, fields};
    return ci;
}

const platform::ClassInfo& shooter_weapon_statics() {
    static const platform::FieldInfo fields[] = {platform::static_field<&weapon_instance>("instance")};
    static const platform::ClassInfo ci{"ShooterWeapon", {}, fields};
    return ci;
}

}  // namespace

std::span<const platform::ClassInfo* const> kit_classes() {
    // Static, since the span refers to this array after the return.
    static const platform::ClassInfo* const list[] = {
        &shooter_player_statics(),  &shooter_weapon_statics(), &objectives::info(),
        &hacking::info(),           &ItemBlast::info(),        &Blast::info(),
        &animationdisabled::info(), &hitbullet::info(),        &WeaponManager::info()};
    return list;
}

}  // namespace commando::mission
