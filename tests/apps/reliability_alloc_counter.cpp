// The counting global operator new and delete of test_apps (see support/alloc_counter.h). Relaxed
// atomics: the counts are read only once the threads that allocate have been waited for.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "support/alloc_counter.h"

namespace {

// Process-wide by nature: they count the process's heap.
std::atomic<int64_t> g_live{0};
// Sum of the usable sizes of live blocks, as the allocator reports them, so it can exceed the
// bytes asked for.
std::atomic<int64_t> g_bytes{0};
// Only grows: release leaves it alone, so the difference between two readings counts allocations
// even when their blocks are already freed.
std::atomic<int64_t> g_total{0};

// Throws on null before touching a counter, so a failed allocation leaves all three unchanged.
void* counted(void* p) {
    if (!p) throw std::bad_alloc();
    g_live.fetch_add(1, std::memory_order_relaxed);
    g_total.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

// Deleting null is legal and was never counted, hence the early return.
void release(void* p) noexcept {
    if (!p) return;
    g_live.fetch_sub(1, std::memory_order_relaxed);
    // The size must be read while the block is still allocated, and by the same measure that
    // counted added.
    g_bytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

void* aligned(std::size_t n, std::align_val_t a) {
    void* p = nullptr;
    // posix_memalign refuses alignments below a pointer's size: with 8-byte pointers, a request
    // for 4 becomes 8.
    const std::size_t al = std::max(static_cast<std::size_t>(a), sizeof(void*));
    // It reports failure by its return value, so p is set to null for counted to throw on.
    if (posix_memalign(&p, al, n ? n : 1) != 0) p = nullptr;
    return counted(p);
}

}  // namespace

namespace commando::testing {
// Three separate loads, not one snapshot: an allocation running meanwhile may show in one count
// and not another.
HeapCounts heap_counts() {
    return {g_live.load(std::memory_order_relaxed), g_bytes.load(std::memory_order_relaxed),
            g_total.load(std::memory_order_relaxed)};
}
}  // namespace commando::testing

// malloc(0) may return null, which counted would take for exhaustion, so a zero size asks for one
// byte.
void* operator new(std::size_t n) {
    return counted(std::malloc(n ? n : 1));
}
void* operator new[](std::size_t n) {
    return counted(std::malloc(n ? n : 1));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return counted(std::malloc(n ? n : 1));
    } catch (...) {
        // The bad_alloc from counted must end here, since leaving a noexcept function would
        // terminate the process.
        return nullptr;
    }
}
// Forwards to the single-object form, which does the counting, so the block is counted once.
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return ::operator new(n, std::nothrow);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return aligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return aligned(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return aligned(n, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return ::operator new(n, a, std::nothrow);
}

// Every form of delete ends in release: malloc and posix_memalign blocks are both freed by
// std::free, and the size comes from the allocator, so the size and alignment arguments go unused.
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
