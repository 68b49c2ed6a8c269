// A rig holding a whole game: the game's state, its rules in the shooter kit and, unless the options
// turn them off, its scenes (menu 0, missions 1 to 35), on the rig's own save and engine.
#pragma once

#include "content/game.h"
#include "tests/support/rig.h"

namespace commando::testing {

class GameRig : public Rig {
  public:
    explicit GameRig(const content::GameOptions& options = {}, double dt = kFrameTime)
        : Rig(dt, options.seed) {
        content::set_up_game(engine(), options);
    }
};

}  // namespace commando::testing
