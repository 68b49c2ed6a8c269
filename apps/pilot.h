// The autoplay bot's hands inside a mission scene. It reads more than a player sees: the panels and
// buttons on screen, the kit's objects (enemies, pickups, walls, mines) with their positions and
// hit points, and the game's shared flags and instance slots (which phase the mission is in, the
// target count). It acts only as a player can: it presses on-screen buttons and drives the shooter
// kit's inputs (move, aim, fire, reload, use). It never sets a flag, a key or a field.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::apps {

struct PilotResult {
    bool cleared = false;
    bool lost = false;
    int kills = 0;
    int shots = 0;
    int hits = 0;
    float hp_lost = 0;  // hit points the player lost (heals not set against it)
    std::string gun;
    std::string phase;  // what it was doing last (for progress and for a timeout's report)
};

class Pilot {
  public:
    Pilot(platform::Engine& engine, state::GameState& state, uint64_t seed);

    // Plays the loaded mission scene until the clear or game-over panel shows, or `timeout` game
    // seconds pass. `frame` runs one frame; `tick` is told the phase every so often.
    PilotResult play(double timeout, const std::function<void()>& frame,
                     const std::function<void(const std::string&)>& tick);

    // On the game-over (or clear) panel: retry, next. False when no such button is on screen.
    bool press_retry();
    bool press_next();

  private:
    struct Impl;
    platform::Engine& e_;
    state::GameState& s_;
    uint64_t seed_;
};

}  // namespace commando::apps
