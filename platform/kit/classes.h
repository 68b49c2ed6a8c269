// The shooter kit's behaviour classes.
#pragma once

#include <span>

#include "platform/behaviour.h"

namespace commando::platform::kit {

std::span<const ClassInfo* const> classes();

}  // namespace commando::platform::kit
