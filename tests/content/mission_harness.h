// Drives one mission scene built from the mission template, frame by frame, the way the game and a
// player do: loads it for a mission index, presses buttons by object name (refused when the button is
// off screen), raises what the shooter-kit hooks would raise, and reads the trace.
#pragma once

#include <gtest/gtest.h>

#include "platform/press.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/game.h"
#include "content/mission_scene.h"
#include "content/scenes.h"
#include "monetisation/AllAdsFunctions.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "state/game_state.h"
#include "tests/support/game_rig.h"

namespace commando::testing_mission {

using platform::Channel;
using platform::SceneObject;

// A power of two: sums of frames are exact, so "2 s later" is a whole number of frames.
inline constexpr double kDt = 1.0 / 16;

inline int frames_for(double seconds) {
    return static_cast<int>(std::lround(seconds / kDt));
}

class MissionRun : public testing::GameRig {
  public:
    // Scene `build_index` is built from the template, under `name` (default: the game's own name).
    explicit MissionRun(int build_index, std::string name = {},
                        std::optional<content::MissionTemplateOptions> template_options = std::nullopt)
        : GameRig(no_content(), kDt), build_index_(build_index) {
        // Scene 0 holds the persistent ad facade, as the menu does.
        engine().register_scene(0, "Menu", [](platform::Engine& e) {
            e.add<monetisation::AllAdsFunctions>(e.create("AdsFacade"));
        });
        content::register_mission_scenes(engine());
        const content::MissionTemplateOptions options =
            template_options ? *template_options : content::mission_template_options(build_index);
        if (name.empty()) name = content::mission_scene_name(build_index);
        engine().register_scene(build_index, name, [this, options](platform::Engine& e) {
            scene = content::build_mission_template(e, options);
        });
    }

    state::GamecontrolerStatics& flags() { return st().gamecontroler; }
    int build_index() const { return build_index_; }

    // The ad facade with its views and interstitial set up, as the bootstrap leaves it.
    void open_ads() {
        engine().load_scene(0);
        frames(1);
        auto* ads = monetisation::AllAdsFunctions::Instance(engine());
        ASSERT_NE(ads, nullptr);
        ads->initAdmobBanner("banner");
        ads->initAdmobRectangle("rectangle");
        ads->initAdmobBannerNative("native");
        ads->initAdmobNativeDescription("description");
        ads->initAdmobBannerCustom("custom");
        ads->initAdmobInterstitial("interstitial");
        frames(1);
    }

    // Loads the mission scene for `mission_index` and runs its first frame (load and start).
    void load(int mission_index) {
        prefs().set(state::keys::Load_Things, mission_index);
        engine().load_scene(build_index_);
        frames(1);
        // The kit's start and creation hooks fill these; without them the template's own stand.
        if (!st().ShooterPlayer.instance.get(engine()))
            st().ShooterPlayer.instance = platform::ref_to(*scene.shooter);
        if (!st().ShooterWeapon.instance.get(engine()))
            st().ShooterWeapon.instance = platform::ref_to(*scene.sniper_weapon);
    }

    // Loads the mission and closes its mission panel once it is up: the enemy phase runs.
    void play(int mission_index) {
        load(mission_index);
        frames(2);  // the mission panel comes up 0.1 s after the start
        ASSERT_TRUE(scene.mission_panel->active_in_hierarchy());
        ASSERT_TRUE(press("btnSkip"));
    }

    // Every enemy of the phase dies, as the kill hook counts them.
    void kill_all() { scene.mission->Die_enemy = scene.mission->total_enemy; }

    void ads(std::vector<std::string> words) {
        std::string error;
        ASSERT_TRUE(platform::ads_command(engine().services(), words, error)) << error;
    }

    float scale() { return engine().clock().time_scale(); }
    static bool shown(const SceneObject* o) { return o && o->active_in_hierarchy(); }

    content::MissionScene scene;

  private:
    static content::GameOptions no_content() {
        content::GameOptions o;
        o.register_content = false;
        return o;
    }
    int build_index_;
};

}  // namespace commando::testing_mission
