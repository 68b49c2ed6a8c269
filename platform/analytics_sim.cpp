/*
 * Queues dependency checks and, once pumped, runs their completions one at a time on the worker
 * while the pumping thread waits. Events skip the queue and go straight to the trace. One table
 * serves both directions of the status-name conversion.
 */
#include "platform/analytics_sim.h"

#include <array>
#include <utility>

#include "platform/log.h"

namespace commando::platform::analytics {

namespace {
constexpr std::array<std::pair<DependencyStatus, std::string_view>, 8> kNames{{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}};
}  // namespace

std::string_view status_name(DependencyStatus s) {
    for (const auto& [status, name] : kNames)
        if (status == s) return name;
    // Reached only by a value outside the eight enumerators, since the table lists them all.
    return "UnavailableOther";
}

std::optional<DependencyStatus> status_from_name(std::string_view name) {
    for (const auto& [status, n] : kNames)
        if (n == name) return status;
    return std::nullopt;
}

SimAnalytics::SimAnalytics(Trace& trace, bool* wake) : trace_(trace), wake_(wake) {
    pending_.reserve(4);
    running_.reserve(4);
}

void SimAnalytics::log_event(std::string_view name) {
    trace_.emit(Channel::Event, name);
}

void SimAnalytics::check_and_fix_dependencies(Completion then) {
    pending_.push_back(std::move(then));
    if (wake_) *wake_ = true;
}

void SimAnalytics::complete_pending() {
    // A completion may start another check; that one completes in a later pump.
    running_.swap(pending_);
    // Copied once, so a completion that calls set_status() does not change what the rest of this
    // batch receives.
    const DependencyStatus status = status_;
    for (Completion& then : running_)
        worker_.run_and_wait([&then, status] {
            // Calling an empty std::function would throw.
            if (then) then(status);
        });
    // Must be empty before the next swap, or finished completions would return to pending_ and run
    // again.
    running_.clear();
}

}  // namespace commando::platform::analytics
