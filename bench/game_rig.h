// A whole game driven the way a console script drives it: scene loads, frames, bound operations
// (pressed through their on-screen button when there is one), fields set through their bindings and
// the shooter kit's actions. The benchmarks use it to bring a scene into the phase they measure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/game.h"
#include "platform/engine.h"

namespace commando::bench {

inline constexpr double kFrameDt = 1.0 / 60;

class GameRig {
  public:
    GameRig();

    platform::Engine& engine() { return game_->engine(); }
    content::Game& game() { return *game_; }

    void frames(int n);
    // Frames until at least `seconds` of unscaled time have passed.
    void wait(double seconds);
    void load(int build_index);
    // A mission scene as the briefing opens it: the index under "Load_Things", then its scene.
    void load_mission(int mission_index);

    // CLASS.OP with no argument: its on-screen button is pressed when one is bound to it, else it is
    // called as the console's `call` does. False (with the reason in `error`) when it cannot be reached.
    bool call(std::string_view cls, std::string_view op);
    // CLASS.NAME = VALUE through the field's binding, as the console's `set` does.
    bool set_bool(std::string_view cls, std::string_view name, bool value);
    bool set_int(std::string_view cls, std::string_view name, int32_t value);
    // A field as the console prints it; empty when it does not resolve.
    std::string get(std::string_view cls, std::string_view name);
    int32_t get_int(std::string_view cls, std::string_view name);
    bool showing(std::string_view cls, std::string_view field);
    bool kit(std::vector<std::string> words);

    // Behaviours that the per-frame step runs now.
    int runnable_behaviours();
    // Living enemies on active objects, and how many of them see the player.
    int living_enemies(int* seeing = nullptr);
    // Shots the scene's enemies have fired so far.
    int64_t enemy_shots();

    const std::string& error() const { return error_; }
    // Steps that had to raise what a kit hook raises because the scene lacked the content for them.
    int fallbacks = 0;

    // Records why a step failed; always false.
    bool fail(std::string why) {
        error_ = std::move(why);
        return false;
    }

  private:
    bool set_value(std::string_view cls, std::string_view name, const platform::Value& v);

    std::unique_ptr<content::Game> game_;
    std::string error_;
};

// The phases the frame benchmarks measure.
enum class Phase {
    Menu,         // the menu scene on its main panel
    EnemyPhase,   // the mission with the most enemies, its enemies fighting an invulnerable player
    TargetPhase,  // a sniper mission after the pickup and the second description
    Frozen,       // a sniper mission frozen under its first description panel
};

const char* phase_name(Phase p);

// Mission indices used for the mission phases.
int enemy_phase_mission();   // the catalogue's mission with the most enemies
int target_phase_mission();  // a sniper mission without countdown

// Brings `rig` into `phase`. False, with the failing step in rig.error(), when a step does not work.
bool enter_phase(GameRig& rig, Phase phase);
// Whether the rig is still in `phase` (false with the reason in rig.error()).
bool in_phase(GameRig& rig, Phase phase);

// CPU time the whole process has used, in seconds (the campaign figures count CPU, not wall time).
double process_cpu_seconds();

}  // namespace commando::bench
