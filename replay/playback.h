// Plays a recorded session back on a fresh game whose save is an in-memory copy of the one the
// recording started from (the player's own save is never opened), step by step, comparing the state
// digest at every checkpoint; the first difference stops it, named by step and field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/game.h"
#include "replay/replay_file.h"
#include "view/input.h"

namespace commando::replay {

// What a session reached in one mission, as the replay sees it.
struct MissionOutcome {
    int mission = 0;
    const char* ending = "left";  // "cleared", "lost", or "left" (the scene was left another way)
    int tries = 0;
    int kills = 0;
    int shots = 0;
    int coins = 0;      // the save's coins at the last try's end, less those at the previous mission's end
    float hp_lost = 0;  // hit points the player lost over every try (heals not set against it)
    std::string gun;    // the weapon in hand when the first try began
};

class Playback {
  public:
    explicit Playback(const ReplayFile& file);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Runs the next step: its inputs, the frame, the checkpoint if it has one. False once it has
    // stopped (the end, or a difference: then desync() says what).
    bool step();
    bool finished() const { return next_ >= file_.total_steps || !desync_.empty(); }
    uint64_t steps_done() const { return next_; }
    const std::string& desync() const { return desync_; }
    uint64_t checkpoints_checked() const { return checked_; }

    content::Game& game() { return *game_; }
    const std::vector<MissionOutcome>& missions() const { return missions_; }

  private:
    bool apply(const Op& op);
    bool take_input(const Op& op);
    void check(const Checkpoint& c);
    void observe();
    void fail(std::string what);

    const ReplayFile& file_;
    std::unique_ptr<content::Game> game_;
    uint64_t next_ = 0;
    std::size_t next_ops_ = 0, next_checkpoint_ = 0;
    uint64_t checked_ = 0;
    std::string desync_;
    // the recorded digest as of the last checkpoint passed, by field id
    std::vector<FieldValue> recorded_;
    std::vector<char> present_;
    std::vector<char> seen_;
    std::vector<DigestEntry> digest_;
    // a front end's input, held from the step it was recorded in until the next one
    bool inputs_ = false;
    view::PlayerInput input_;
    view::InputResult input_result_;
    const Op* last_input_ = nullptr;
    // the outcome watcher
    std::vector<MissionOutcome> missions_;
    platform::ObjHandle try_of_;  // the game controller of the try being watched
    bool try_over_ = false;
    int32_t cash_mark_ = 0;
    int shots_seen_ = 0, kills_seen_ = 0;  // the try's shots and enemies down, as last observed
    float hp_ = -1;
};

}  // namespace commando::replay
