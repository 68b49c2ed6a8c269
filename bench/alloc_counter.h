// Counts heap allocations of this process (the benchmark binary replaces the global operator new).
#pragma once

#include <cstdint>

namespace commando::bench {

uint64_t allocations();

}  // namespace commando::bench
