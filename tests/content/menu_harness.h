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
#include "tests/support/game_rig.h"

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

class MenuRun : public testing::GameRig {
  public:
    explicit MenuRun(content::Frontend f = content::Frontend::Classic)
        : GameRig(options_for(f, false), kDt) {}
    // A classic menu built with other options (the other briefing); the missions as usual.
    explicit MenuRun(const content::MenuOptions& menu)
        : GameRig(options_for(content::Frontend::Classic, true), kDt) {
        engine().register_scene(0, "Menu",
                                [menu](platform::Engine& e) { content::build_classic_menu(e, menu); });
        content::register_mission_scenes(engine());
    }

    // Loads the menu scene and runs its first frame (load, start).
    void open_menu() {
        engine().load_scene(0);
        frames(1);
    }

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

    std::string pref(const char* key) {
        return prefs().has(key) ? std::to_string(prefs().get(key)) : "absent";
    }
};

}  // namespace commando::testing_menu
