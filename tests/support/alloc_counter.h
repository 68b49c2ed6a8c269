// Counts the heap use of a test binary that links the counting global operator new and delete
// (tests/apps/reliability_alloc_counter.cpp). It only counts: every allocation still comes from malloc.
#pragma once

#include <cstdint>

namespace commando::testing {

struct HeapCounts {
    int64_t live_allocations = 0;  // allocations made through operator new and not yet deleted
    int64_t live_bytes = 0;        // their usable sizes
    int64_t total_allocations = 0;
};

HeapCounts heap_counts();

}  // namespace commando::testing
