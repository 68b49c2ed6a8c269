// Counts heap allocations of this process (the benchmark binary replaces the global operator new).
#pragma once

#include <cstdint>

namespace commando::bench {

uint64_t allocations();

// Steady-state allocation figures are taken over this many frames, after a warm-up.
inline constexpr int kAllocationFrames = 10000;

// The heap allocations per call of `step`, over `calls` calls.
template <class F>
double allocations_per_call(F&& step, int calls = kAllocationFrames) {
    const uint64_t before = allocations();
    for (int i = 0; i < calls; ++i)
        step();
    return static_cast<double>(allocations() - before) / calls;
}

}  // namespace commando::bench
