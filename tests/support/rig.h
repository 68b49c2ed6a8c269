// The one set-up every engine and game test starts from. A rig owns the save (an in-memory store), the
// engine and, through it, the game's state (an engine extension); it captures the log from the start.
// It offers what every test does with them: run frames or seconds, press an on-screen button, read the
// log. The harnesses derive from it and keep only their scene set-up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/press.h"
#include "state/game_state.h"

namespace commando::testing {

// The frame time of a test unless its harness says otherwise: 1/60 s, the game's own frame and the
// console's and the bot's default, so a test runs the frames a player's device runs. A harness whose
// cases count frames at another step passes its own and says why.
inline constexpr double kFrameTime = 1.0 / 60;

class Rig {
  public:
    explicit Rig(double dt = kFrameTime, uint64_t seed = 1) : dt_(dt), engine_(prefs_, seed) {
        engine_.log().set_capture(true);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    platform::Engine& engine() { return engine_; }
    platform::MemoryPrefStore& prefs() { return prefs_; }
    state::GameState& st() { return state::of(engine_); }
    double dt() const { return dt_; }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine_.run_frame(dt_);
    }
    // Whole frames for about `s` seconds (the nearest count).
    void seconds(double s) { frames(static_cast<int>(s / dt_ + 0.5)); }

    // A player's tap: every bound operation of the named button or toggle, unless it is off screen or
    // locked (then the failure says why).
    ::testing::AssertionResult press(std::string_view name) {
        std::string error;
        if (!platform::press(engine_, name, error)) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }

    // The log's lines of one channel since the last clear, in order.
    std::vector<std::string> lines(platform::Channel c) {
        std::vector<std::string> out;
        for (const auto& l : engine_.log().captured())
            if (l.channel == c) out.push_back(l.text);
        return out;
    }
    int count(platform::Channel c, std::string_view text) {
        int n = 0;
        for (const auto& l : engine_.log().captured())
            n += l.channel == c && l.text == text;
        return n;
    }
    // How often an information line was written.
    int logged(std::string_view text) { return count(platform::Channel::Info, text); }
    std::vector<std::string> errors() { return lines(platform::Channel::Error); }
    void clear_log() { engine_.log().clear_captured(); }

  private:
    double dt_;
    platform::MemoryPrefStore prefs_;
    platform::Engine engine_;
};

}  // namespace commando::testing
