// The monetisation tests' rig: the common rig (save, state, engine, log) plus a menu-like scene that
// holds the facade, the bootstrap and the analytics object, and the ad networks' stand-ins at hand.
#pragma once

#include <string>
#include <vector>

#include "monetisation/AllAdsFunctions.h"
#include "monetisation/AllAdsInitialize.h"
#include "monetisation/FireBaseAnalytics.h"
#include "platform/ads/sim_primary.h"
#include "platform/ads/sim_secondary.h"
#include "platform/analytics_sim.h"
#include "platform/engine.h"
#include "platform/messaging_sim.h"
#include "platform/services.h"
#include "state/game_state.h"
#include "tests/support/rig.h"

namespace commando::testing {

// Filled by position, so the order here must follow the members of AdIdentifiers. Each value is
// distinct, which lets a test see an id that went to the wrong place: "app-1" belongs in the
// primary's init line and "game-1" in the secondary's.
inline monetisation::AdIdentifiers test_ids() {
    return {"app-1",         "unit-banner", "unit-rect",  "unit-square",
            "unit-square-d", "unit-wide",   "unit-inter", "game-1"};
}

// Registers three small scenes over the common rig but loads none, so a test can prepare the
// networks or the clock before the bootstrap first runs.
struct AdRig : Rig {
    static constexpr int kMenu = 0;  // facade, bootstrap, analytics
    static constexpr int kFacadeOnly = 1;
    static constexpr int kEmpty = 2;

    AdRig() {
        engine().register_scene(kMenu, "Menu", [](platform::Engine& e) {
            // The facade is created before the bootstrap. Objects wake in creation order, so it is
            // already awake when the bootstrap wakes.
            e.add<monetisation::AllAdsFunctions>(e.create("AdsManager"));
            e.add<monetisation::AllAdsInitialize>(e.create("AdsInitializer"), test_ids());
            e.add<monetisation::FireBaseAnalytics>(e.create("FireBaseAnalytics"));
        });
        engine().register_scene(kFacadeOnly, "Facade", [](platform::Engine& e) {
            e.add<monetisation::AllAdsFunctions>(e.create("Ads"));
        });
        engine().register_scene(kEmpty, "Empty", [](platform::Engine& e) { e.create("Nothing"); });
    }

    // A requested load takes effect at the next frame, so frames are run here and the scene's
    // objects exist on return.
    void load(int scene) {
        engine().load_scene(scene);
        frames();
    }

    // Needs a loaded scene with the facade, kMenu or kFacadeOnly: the pointer is dereferenced
    // without a check.
    monetisation::AllAdsFunctions& ads() { return *monetisation::AllAdsFunctions::Instance(engine()); }
    platform::ads::SimPrimaryNetwork& primary() { return engine().services().sim_primary(); }
    platform::ads::SimSecondaryNetwork& secondary() { return engine().services().sim_secondary(); }

    std::vector<std::string> ad_lines() { return lines(platform::Channel::Ad); }
    // Every line as the console prints it ("ad ...", "log ...").
    std::vector<std::string> all_lines() {
        std::vector<std::string> out;
        for (const auto& l : engine().log().captured())
            out.push_back(std::string(platform::channel_prefix(l.channel)) + " " + l.text);
        return out;
    }

    // Returns whether the command was accepted and drops the error text; tests that need the
    // reason call ads_command themselves.
    bool ads_cmd(std::vector<std::string> words) {
        std::string error;
        return platform::ads_command(engine().services(), words, error);
    }
};

}  // namespace commando::testing
