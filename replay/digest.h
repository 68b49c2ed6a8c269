// The state digest of a game: the values that say where a session stands (the scene, the clock's
// scale, every save key, every shared flag and counter, the actors' hit points and positions), each
// under the name the console reads it by, so a replay that diverges can name what differs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "replay/replay_file.h"

namespace commando::replay {

// Fills `out` (cleared first) in a fixed order.
void state_digest(platform::Engine& engine, std::vector<DigestEntry>& out);
uint64_t digest_hash(const std::vector<DigestEntry>& digest);

}  // namespace commando::replay
