// The simulated analytics service: events go to the trace's event channel; a dependency check
// completes with the scripted status on the service's worker thread during the next pump, while the
// game's thread waits for it, so its output lands at a fixed point of the frame.
#pragma once

#include <thread>
#include <vector>

#include "platform/analytics.h"
#include "platform/worker.h"

namespace commando::platform {
class Trace;
}

namespace commando::platform::analytics {

class SimAnalytics final : public AnalyticsService {
  public:
    // wake, when given, is raised with each check started (the engine's sign that a frame has work).
    explicit SimAnalytics(Trace& trace, bool* wake = nullptr);

    void log_event(std::string_view name) override;
    void check_and_fix_dependencies(Completion then) override;

    // The status that checks completing from now on report (default Available).
    void set_status(DependencyStatus s) { status_ = s; }
    DependencyStatus status() const { return status_; }

    // Completes the checks started so far. Once per frame, on the game's thread.
    void pump() {
        if (!pending_.empty()) complete_pending();
    }
    std::size_t pending_checks() const { return pending_.size(); }
    // The thread the completions run on (default id until the first one).
    std::thread::id completion_thread() const { return worker_.id(); }

  private:
    void complete_pending();

    Trace& trace_;
    bool* wake_;
    DependencyStatus status_ = DependencyStatus::Available;
    std::vector<Completion> pending_;
    std::vector<Completion> running_;
    Worker worker_;  // last: joined first
};

}  // namespace commando::platform::analytics
