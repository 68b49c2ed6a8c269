/*
 * Runs posted jobs one after another, on a thread started by the first post or, where there are no
 * threads, on the caller inside wait_idle or the destructor. The mutex guards the queue and the
 * busy and stop flags. One condition variable wakes the loop for work, the other wakes those
 * waiting for idleness.
 */
#include "platform/worker.h"

#include <utility>

#include "platform/compat.h"

namespace commando::platform {

Worker::~Worker() {
    if constexpr (!kHasThreads) {
        drain();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Worker::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        if (!kHasThreads) return;
        // Still under the mutex, so the new loop cannot take a job before id_ is set.
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { loop(); });
            id_ = thread_.get_id();
        }
    }
    work_.notify_one();
}

void Worker::wait_idle() {
    if constexpr (!kHasThreads) {
        // A job that waits here must not start a second drain, which would run later jobs inside
        // it.
        if (!draining_) drain();
        return;
    }
    std::unique_lock lock(mutex_);
    if (thread_.joinable() && std::this_thread::get_id() == id_) return;
    // A job leaves the queue before it runs, so an empty queue alone does not mean idle.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void Worker::run_and_wait(std::function<void()> job) {
    post(std::move(job));
    wait_idle();
}

bool Worker::on_worker_thread() const {
    if constexpr (!kHasThreads) return draining_;
    std::lock_guard lock(mutex_);
    return thread_.joinable() && std::this_thread::get_id() == id_;
}

std::thread::id Worker::id() const {
    std::lock_guard lock(mutex_);
    return id_;
}

void Worker::drain() {
    draining_ = true;
    id_ = std::this_thread::get_id();
    while (!queue_.empty()) {
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        job();
    }
    draining_ = false;
}

void Worker::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) break;  // stopping, and nothing left to run
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Unlocked while the job runs, so that it can post more jobs; the mutex is not recursive.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
}

}  // namespace commando::platform
