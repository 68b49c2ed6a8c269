/*
 * Recycles coroutine frames through per-thread lists of free blocks, one list per size class. The
 * free function must be given the size used for the allocation, since that alone picks the list.
 */
#include "platform/routine.h"

#include <new>

namespace commando::platform {

namespace {
// Size classes of 64 bytes up to 2 KiB; larger frames go straight to the heap.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 32;

// Lives inside the freed block itself, so the lists need no memory of their own.
struct FreeNode {
    FreeNode* next;
};

struct FramePool {
    FreeNode* heads[kClasses] = {};
    ~FramePool() {
        for (auto*& head : heads) {
            while (head) {
                FreeNode* n = head->next;
                ::operator delete(static_cast<void*>(head));
                head = n;
            }
        }
    }
};

FramePool& pool() {
    thread_local FramePool p;
    return p;
}

std::size_t class_of(std::size_t size) {
    // Rounds up: 1 to 64 bytes give class 0, 65 gives 1, 2048 gives 31, and 2049 gives 32, which
    // is past the last list.
    return (size + kClassBytes - 1) / kClassBytes - 1;
}
}  // namespace

void* routine_frame_alloc(std::size_t size) {
    std::size_t c = class_of(size);
    if (c >= kClasses) return ::operator new(size);
    FramePool& p = pool();
    if (FreeNode* n = p.heads[c]) {
        p.heads[c] = n->next;
        return n;
    }
    // Allocates the full class size, so the block can later serve any frame of that class.
    return ::operator new((c + 1) * kClassBytes);
}

void routine_frame_free(void* ptr, std::size_t size) noexcept {
    if (!ptr) return;
    std::size_t c = class_of(size);
    if (c >= kClasses) {
        ::operator delete(ptr);
        return;
    }
    FramePool& p = pool();
    auto* n = static_cast<FreeNode*>(ptr);
    n->next = p.heads[c];
    p.heads[c] = n;
}

}  // namespace commando::platform
