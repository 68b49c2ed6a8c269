// A worker thread that runs posted jobs in order. The stand-ins use one wherever the outside world
// answers from a thread of its own (interstitial notifications, the analytics dependency check).
//
// Determinism comes from waiting: whoever hands work to the worker from another thread waits until
// the worker has drained its queue, so the game thread never runs while a job does. Jobs that a job
// posts run before that wait returns.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace commando::platform {

class Worker {
  public:
    Worker() = default;
    // Runs what is still queued, then joins the thread.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Queues a job; the thread starts on first use.
    void post(std::function<void()> job);
    // Returns once the queue is empty and no job is running. On the worker itself it returns at once:
    // the caller is a job, and the one waiting outside covers what it posts.
    void wait_idle();
    // post() then wait_idle(); on the worker itself the job is queued behind the current one.
    void run_and_wait(std::function<void()> job);

    bool on_worker_thread() const;
    // The worker's thread id (a default id before the thread has started).
    std::thread::id id() const;

  private:
    void loop();
    // Where there are no threads: runs the queue on the calling thread, jobs they post included.
    void drain();

    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool stop_ = false;
    bool draining_ = false;
    std::thread::id id_;
    std::thread thread_;
};

}  // namespace commando::platform
