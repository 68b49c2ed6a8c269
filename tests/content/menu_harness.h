// Drives a game's menu scene frame by frame the way a player does: presses buttons by object name
// (refused when the button is off screen or locked), reads objects, labels and the trace.
#pragma once

#include <gtest/gtest.h>

#include "platform/press.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/game.h"
#include "content/menu_scene.h"
#include "content/scenes.h"
#include "platform/engine.h"

namespace commando::testing_menu {

using platform::Channel;
using platform::SceneObject;

// A frame of one typing step keeps the briefing's timings exact.
inline constexpr double kDt = 0.05;

inline content::GameOptions options_for(content::Frontend f, bool own_scenes) {
    content::GameOptions o;
    o.frontend = f;
    o.register_content = !own_scenes;
    return o;
}

class MenuRun {
  public:
    explicit MenuRun(content::Frontend f = content::Frontend::Classic) : game_(options_for(f, false)) {
        engine().log().set_capture(true);
    }
    // A classic menu built with other options (the other briefing); the missions as usual.
    explicit MenuRun(const content::MenuOptions& menu)
        : game_(options_for(content::Frontend::Classic, true)) {
        engine().log().set_capture(true);
        engine().register_scene(0, "Menu",
                                [menu](platform::Engine& e) { content::build_classic_menu(e, menu); });
        content::register_mission_scenes(engine());
    }

    platform::Engine& engine() { return game_.engine(); }
    platform::PrefStore& prefs() { return game_.prefs(); }
    state::GameState& state() { return game_.state(); }

    // Loads the menu scene and runs its first frame (load, start).
    void open_menu() {
        engine().load_scene(0);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine().run_frame(kDt);
    }
    // Runs whole frames for about `s` seconds.
    void seconds(double s) { frames(static_cast<int>(s / kDt + 0.5)); }

    SceneObject& obj(std::string_view name) {
        for (SceneObject* o : engine().objects())
            if (o->name() == name) return *o;
        throw std::runtime_error("no object named " + std::string(name) + " in the scene");
    }
    bool shown(std::string_view name) { return obj(name).active_in_hierarchy(); }
    const std::string& text(std::string_view name) { return obj(name).label->text; }

    template <class T>
    T& get() {
        for (SceneObject* o : engine().objects())
            if (T* t = o->get<T>()) return *t;
        throw std::runtime_error(std::string("no ") + std::string(T::info().name) + " in the scene");
    }

    // A player's tap: every bound operation in order, unless the button is off screen or locked.
    ::testing::AssertionResult press(std::string_view name) {
        std::string error;
        if (!platform::press(engine(), name, error)) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }

    // The trace lines of one channel since the last clear, in order.
    std::vector<std::string> lines(Channel c) {
        std::vector<std::string> out;
        for (const auto& l : engine().log().captured())
            if (l.channel == c) out.push_back(l.text);
        return out;
    }
    int count(Channel c, std::string_view text) {
        int n = 0;
        for (const auto& l : lines(c))
            n += l == text;
        return n;
    }
    void clear_trace() { engine().log().clear_captured(); }

    std::string pref(const char* key) {
        return prefs().has(key) ? std::to_string(prefs().get(key)) : "absent";
    }

  private:
    content::Game game_;
};

}  // namespace commando::testing_menu
