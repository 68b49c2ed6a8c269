// `commando replay FILE`: plays a recorded session back headless and prints what it reached.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "apps/commands.h"

namespace commando::apps {

struct ReplayOptions {
    std::string file;
    uint64_t until = 0;  // 0: to the end; else stop once this many steps have run
    bool force = false;  // play a recording of other content (with a warning)
    bool window = false;
    bool lockstep = false;  // with window: one step a drawn frame, closing at the end
};

// Exit status: 0 played to its end (or --until) with every checkpoint equal; 1 the state differed
// from the recording's; 2 the file was refused.
int run_replay(const ReplayOptions& options, std::ostream& out, std::ostream& err);

CommandRun setup_replay(CLI::App& sub);

}  // namespace commando::apps
