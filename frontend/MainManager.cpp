/*
 * Moves a menu between panels by switching scene objects on and off. No variable names the current
 * panel; Back works it out from what is active. start publishes this object through the engine's
 * game state, which lets the mission list reach btnStore, and may leave at once for scene 1.
 * update feeds the back key into Back. Quitting takes two steps: Back swaps the main panel for the
 * exit panel, and yes ends the application.
 */
#include "frontend/MainManager.h"

#include "frontend/common.h"
#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::frontend {

namespace keys = state::keys;

namespace {
// The slot is looked up through the engine passed in, so the field table can expose it as a static
// without a C++ static member.
platform::BehaviourRef& instance_slot(platform::Engine& e) {
    return state::of(e).MainManager.instance;
}
}  // namespace

const platform::ClassInfo& MainManager::info() {
    using M = MainManager;
    static const platform::OpInfo ops[] = {
        platform::op<&M::Back>("Back"),         platform::op<&M::btnMenu>("btnMenu"),
        platform::op<&M::btnStore>("btnStore"), platform::op<&M::Battle>("Battle"),
        platform::op<&M::yes>("yes"),           platform::op<&M::rate>("rate"),
        platform::op<&M::more>("more"),
    };
    static const platform::FieldInfo fields[] = {
        platform::static_field<&instance_slot>("instance"), platform::field<&M::UpperMenu>("UpperMenu"),
        platform::field<&M::MainPanel>("MainPanel"),        platform::field<&M::MissionPanel>("MissionPanel"),
        platform::field<&M::StorePanel>("StorePanel"),      platform::field<&M::ExitPanel>("ExitPanel"),
        platform::field<&M::StoreModel>("StoreModel"),      platform::field<&M::bgSprite>("bgSprite"),
        platform::field<&M::rate_url>("rate_url"),          platform::field<&M::more_url>("more_url"),
    };
    static const platform::ClassInfo ci{"MainManager", ops, fields};
    return ci;
}

MainManager* MainManager::instance(platform::Engine& engine) {
    return state::of(engine).MainManager.instance.as<MainManager>(engine);
}

void MainManager::start() {
    state::of(engine()).MainManager.instance = platform::ref_to(*this);
    engine().clock().set_time_scale(1);
    auto& prefs = engine().prefs();
    if (prefs.get(keys::next) == 1) {
        // Cleared before the scene loads, or the next start of this menu would jump away again.
        prefs.set(keys::next, 0);
        engine().load_scene(1);
    }
}

void MainManager::update() {
    if (engine().app().back_key_down()) Back();
}

// The first active panel in this order decides, and one call takes one step: main and exit swap
// with each other, store goes to missions, missions to main.
void MainManager::Back() {
    if (effectively_active(MainPanel)) {
        set_active(MainPanel, false);
        set_active(ExitPanel, true);
    } else if (effectively_active(ExitPanel)) {
        set_active(ExitPanel, false);
        set_active(MainPanel, true);
    } else if (effectively_active(StorePanel)) {
        // The model and the background change along with the panel, undoing what btnStore did. The
        // way back leads to the mission panel even if the store was opened from the main panel.
        set_active(StorePanel, false);
        set_active(MissionPanel, true);
        set_active(StoreModel, false);
        set_active(bgSprite, true);
    } else if (effectively_active(MissionPanel)) {
        set_active(MissionPanel, false);
        set_active(MainPanel, true);
    }
}

void MainManager::btnMenu() {
    set_active(UpperMenu, !effectively_active(UpperMenu));
}

// Closes whichever of the two other panels is active, so it can be called from the main panel as
// well as from the mission list.
void MainManager::btnStore() {
    set_active(StorePanel, true);
    if (effectively_active(MainPanel)) set_active(MainPanel, false);
    if (effectively_active(MissionPanel)) set_active(MissionPanel, false);
    set_active(StoreModel, true);
    set_active(UpperMenu, false);
    set_active(bgSprite, false);
}

void MainManager::Battle() {
    engine().load_scene(1);
}

void MainManager::yes() {
    engine().app().quit();
}

void MainManager::rate() {
    open_link(engine(), rate_url, "rate");
}

void MainManager::more() {
    open_link(engine(), more_url, "more");
}

}  // namespace commando::frontend
