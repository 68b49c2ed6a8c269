// The analytics service as the game sees it: events by name, and a check of the service's
// dependencies that completes on another thread with a status.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace commando::platform::analytics {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

// "Available", "UnavailableDisabled", ... as the enumerators are spelled.
std::string_view status_name(DependencyStatus s);
std::optional<DependencyStatus> status_from_name(std::string_view name);

class AnalyticsService {
  public:
    using Completion = std::function<void(DependencyStatus)>;
    virtual ~AnalyticsService() = default;
    // An event with no parameters.
    virtual void log_event(std::string_view name) = 0;
    // Checks (and where it can, fixes) what the service depends on; `then` runs when the check
    // completes, on the service's own thread.
    virtual void check_and_fix_dependencies(Completion then) = 0;
};

}  // namespace commando::platform::analytics
