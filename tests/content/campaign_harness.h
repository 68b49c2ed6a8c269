// Plays the game's own scenes, built from the shipped data files, as the console does: frames of
// 1/60 s, presses of on-screen buttons by object name, calls of bound operations by class name, and
// the console's kit actions. Nothing sets a flag or a field.
#pragma once

#include <gtest/gtest.h>

#include "platform/press.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "content/game.h"
#include "mission/kit_actions.h"
#include "platform/engine.h"
#include "state/game_state.h"
#include "tests/support/game_rig.h"

namespace commando::testing_campaign {

using platform::SceneObject;

inline constexpr double kDt = testing::kFrameTime;

class CampaignRun : public testing::GameRig {
  public:
    explicit CampaignRun(content::Frontend f = content::Frontend::Classic) : GameRig(options(f)) {}

    const state::GamecontrolerStatics& flags() { return st().gamecontroler; }

    // The smallest whole number of frames that lasts at least `s` seconds.
    void wait(double s) {
        const double until = engine().clock().unscaled_time() + s - 1e-9;
        while (engine().clock().unscaled_time() < until)
            engine().run_frame(kDt);
    }
    // Runs frames until `done` holds, at most `s` seconds; true when it held.
    template <class F>
    bool wait_for(F done, double s) {
        const double until = engine().clock().unscaled_time() + s;
        while (!done()) {
            if (engine().clock().unscaled_time() >= until) return false;
            engine().run_frame(kDt);
        }
        return true;
    }

    // The menu scene first, as the game starts: it holds the ad facade the mission panels call.
    void open_menu() {
        engine().load_scene(0);
        frames(3);
    }
    // The mission's scene loaded for it, as the briefing's start does.
    void load_mission(int mission) {
        prefs().set(state::keys::Load_Things, mission);
        engine().load_scene(mission + 1);
        frames(1);
    }

    SceneObject* find(std::string_view name, bool on_screen_only = false) {
        SceneObject* found = nullptr;
        for (SceneObject* o : engine().objects())
            if (o->name() == name) {
                if (o->active_in_hierarchy()) return o;
                if (!found) found = o;
            }
        return on_screen_only ? nullptr : found;
    }
    bool shown(std::string_view name) {
        SceneObject* o = find(name, true);
        return o != nullptr;
    }

    // The console's `call CLASS.OP`: the first behaviour of the class in scene order.
    bool call(std::string_view cls, std::string_view op) {
        for (SceneObject* o : engine().objects())
            for (auto& b : o->behaviours())
                if (b->class_info().name == cls) {
                    const platform::OpInfo* info = b->class_info().find_op(op);
                    if (!info) return false;
                    info->call(*b, platform::Arg{});
                    return true;
                }
        return false;
    }

    // The console's `kit ACTION ...`; a refused action fails the test with its message.
    bool kit(std::initializer_list<std::string> words) {
        std::vector<std::string> w(words);
        std::string error;
        const bool ok = mission::kit_action(
            engine(), w, [this] { frames(1); }, error);
        EXPECT_TRUE(ok) << "kit " << w[0] << ": " << error;
        return ok;
    }

    template <class T>
    T* first() {
        for (SceneObject* o : engine().objects())
            if (o->alive())
                if (T* t = o->get<T>()) return t;
        return nullptr;
    }

  private:
    static content::GameOptions options(content::Frontend f) {
        content::GameOptions o;
        o.frontend = f;
        return o;
    }
};

}  // namespace commando::testing_campaign
