// Timed routines as C++20 coroutines: `co_await wait(2.0)` suspends for scaled seconds.
// The engine owns the frames, resumes them in its timer step and ends them with their object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include "platform/compat.h"

namespace commando::platform {

class Engine;

// Coroutine frames come from per-thread free lists, so starting routines stops allocating once warm.
void* routine_frame_alloc(std::size_t size);
void routine_frame_free(void* p, std::size_t size) noexcept;

class Routine {
  public:
    struct promise_type {
        Engine* engine = nullptr;
        uint32_t slot = UINT32_MAX;

        Routine get_return_object() {
            return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)};
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }

        static void* operator new(std::size_t size) { return routine_frame_alloc(size); }
        static void operator delete(void* p, std::size_t size) noexcept { routine_frame_free(p, size); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

  private:
    Handle h_;
};

// Awaitable: resume after `seconds` of scaled game time (stalls while the time scale is 0).
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(double seconds) {
    return WaitSeconds{seconds};
}

}  // namespace commando::platform
