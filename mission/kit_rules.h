// The game's rules inside the shooter kit: its implementation of the kit's thirteen hooks (the
// interface is platform/kit/kit_hooks.h), at fixed points of kit operations, through which kills, target
// hits, low health, the player's death, pickups, explosions and mine blasts reach the shared flags, and the
// player honours auto fire, the starting weapon and the health reward.
#pragma once

#include "platform/engine.h"

namespace commando::mission {

// Installs the hooks in this engine's kit world; call once per engine, before a mission scene loads.
void install_kit_hooks(platform::Engine& engine);

}  // namespace commando::mission
