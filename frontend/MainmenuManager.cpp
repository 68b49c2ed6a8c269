/*
 * Chooses the menu's first panel from two saved flags and then switches panels as its operations
 * are called. start tests next, then home, and otherwise shows the splash, which splashh replaces
 * with the main panel. Each of these routes also asks for the banner. From the main panel,
 * startBattle leads to the mission list and Exitbtn to a confirmation, which NoBtn cancels and
 * yesbtn accepts.
 */
#include "frontend/MainmenuManager.h"

#include "frontend/common.h"
#include "monetisation/AllAdsFunctions.h"
#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::frontend {

namespace keys = state::keys;
using monetisation::AllAdsFunctions;
using monetisation::with_ads;

const platform::ClassInfo& MainmenuManager::info() {
    using M = MainmenuManager;
    static const platform::OpInfo ops[] = {
        platform::op<&M::splashh>("splashh"), platform::op<&M::startBattle>("startBattle"),
        platform::op<&M::Exitbtn>("Exitbtn"), platform::op<&M::NoBtn>("NoBtn"),
        platform::op<&M::yesbtn>("yesbtn"),   platform::op<&M::rate>("rate"),
        platform::op<&M::more>("more"),
    };
    static const platform::FieldInfo fields[] = {
        platform::field<&M::Exit>("Exit"),
        platform::field<&M::Mian>("Mian"),
        platform::field<&M::levelsPanel>("levelsPanel"),
        platform::field<&M::Store>("Store"),
        platform::field<&M::splash>("splash"),
        platform::field<&M::rate_url>("rate_url"),
        platform::field<&M::more_url>("more_url"),
    };
    static const platform::ClassInfo ci{"MainmenuManager", ops, fields};
    return ci;
}

void MainmenuManager::start() {
    engine().clock().set_time_scale(1);
    auto& prefs = engine().prefs();
    // "next" wins: after the last mission the player goes straight back to the mission list, and
    // a "home" left alongside it waits for the following load of the menu.
    if (prefs.get(keys::next) == 1) {
        with_ads(engine(), [](AllAdsFunctions& a) { a.showbaraBanner(); });
        // Cleared as it is used, so that a later load of the menu does not open the mission list
        // again.
        prefs.set(keys::next, 0);
        set_active(Exit, false);
        set_active(Mian, false);
        set_active(levelsPanel, true);
        set_active(Store, false);
        return;
    }
    if (prefs.get(keys::home) == 1) {
        // Works once as well: this load skips the splash, and a later one shows it unless the flag
        // is set again.
        prefs.set(keys::home, 0);
        set_active(splash, false);
        set_active(Exit, false);
        set_active(Mian, true);
        set_active(levelsPanel, false);
        set_active(Store, false);
        with_ads(engine(), [](AllAdsFunctions& a) { a.showbaraBanner(); });
        return;
    }
    set_active(splash, true);
    set_active(Exit, false);
    set_active(Mian, false);
    set_active(levelsPanel, false);
    set_active(Store, false);
    // The string is the name under which info() lists the method that ends the splash, so the two
    // have to change together.
    invoke("splashh", 2.0);
    with_ads(engine(), [](AllAdsFunctions& a) { a.showbaraBanner(); });
}

void MainmenuManager::splashh() {
    set_active(splash, false);
    set_active(Exit, false);
    set_active(Mian, true);
    set_active(levelsPanel, false);
    set_active(Store, false);
}

// Only swaps panels: the mission list opens and no scene is loaded.
void MainmenuManager::startBattle() {
    set_active(Mian, false);
    set_active(levelsPanel, true);
}

// Pairs with NoBtn: the rectangle requested here is hidden there, so another way back to the main
// panel would have to hide it too.
void MainmenuManager::Exitbtn() {
    with_ads(engine(), [](AllAdsFunctions& a) {
        a.showUnityInterstital();
        a.showRectangle();
    });
    set_active(Exit, true);
    set_active(Mian, false);
}

void MainmenuManager::NoBtn() {
    with_ads(engine(), [](AllAdsFunctions& a) {
        a.ShowInterstitail();
        a.hideRectangle();
    });
    set_active(Exit, false);
    set_active(Mian, true);
}

void MainmenuManager::yesbtn() {
    engine().app().quit();
}

void MainmenuManager::rate() {
    open_link(engine(), rate_url, "rate");
}

void MainmenuManager::more() {
    open_link(engine(), more_url, "more");
}

}  // namespace commando::frontend
