// A whole game: its preference store, engine, shared state and scenes. Two games share nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::content {

enum class Frontend { Classic, Alternate };

struct GameOptions {
    uint64_t seed = 1;
    Frontend frontend = Frontend::Classic;
    // The save store; an in-memory one when null.
    platform::PrefStore* prefs = nullptr;
    // Register the game's own scenes (menu 0, missions 1-35); off for tests that build their own.
    bool register_content = true;
};

// What a game does to its engine: makes the game's state, installs the game's rules in the shooter kit
// and, unless `register_content` is off, registers the scenes. A test rig that owns its engine calls
// it; Game does it in its constructor.
void set_up_game(platform::Engine& engine, const GameOptions& options);

class Game {
  public:
    explicit Game(GameOptions options = {});
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    platform::Engine& engine() { return engine_; }
    state::GameState& state() { return state::of(engine_); }
    platform::PrefStore& prefs() { return *prefs_; }
    const GameOptions& options() const { return options_; }

    // Every behaviour class the game declares, for lookups by name (statics resolve without a scene).
    static const std::vector<const platform::ClassInfo*>& classes();
    static const platform::ClassInfo* find_class(std::string_view name);

  private:
    GameOptions options_;
    std::unique_ptr<platform::MemoryPrefStore> own_prefs_;
    platform::PrefStore* prefs_;
    platform::Engine engine_;
};

}  // namespace commando::content
