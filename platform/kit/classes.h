// The shooter kit's behaviour classes (and the minimap's marker), for lookups by name.
#pragma once

#include <span>

#include "platform/behaviour.h"

namespace commando::platform::kit {

std::span<const ClassInfo* const> classes();

}  // namespace commando::platform::kit
