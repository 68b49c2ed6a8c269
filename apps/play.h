// `commando play`: opens the desktop front end on the game's save.
#pragma once

#include "apps/commands.h"

namespace commando::apps {

CommandRun setup_play(CLI::App& sub);

}  // namespace commando::apps
