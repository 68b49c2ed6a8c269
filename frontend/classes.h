// The behaviour classes that this layer declares.
#pragma once

#include <span>

#include "platform/behaviour.h"

namespace commando::frontend {

std::span<const platform::ClassInfo* const> classes();

}  // namespace commando::frontend
