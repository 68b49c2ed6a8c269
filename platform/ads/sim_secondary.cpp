#include "platform/ads/sim_secondary.h"

#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/log.h"

namespace commando::platform::ads {

namespace {
// The unscaled clock sums frame times: a video of 1 s at 1/60 s frames ends after 60 frames, not 61.
constexpr double kTimeSlack = 1e-9;
}  // namespace

SimSecondaryNetwork::SimSecondaryNetwork(Trace& trace, const GameClock& clock, bool* wake)
    : trace_(trace), clock_(clock), wake_(wake) {
    pending_.reserve(8);
}

void SimSecondaryNetwork::initialize(std::string_view game_id, bool test_mode) {
    trace_.emit(Channel::Ad,
                "secondary init " + std::string(game_id) + (test_mode ? " test=true" : " test=false"));
    initialized_ = true;
    game_id_ = game_id;
}

void SimSecondaryNetwork::show() {
    trace_.emit(Channel::Ad, "secondary show default");
}

bool SimSecondaryNetwork::is_ready(std::string_view placement) const {
    return placement == kRewardedPlacement && rewarded_ != RewardedMode::Unready;
}

void SimSecondaryNetwork::show(std::string_view placement, ShowOptions options) {
    trace_.emit(Channel::Ad, "secondary show " + std::string(placement));
    if (!options.result_callback) return;
    ShowResult result = ShowResult::Failed;  // a placement that is not ready fails to show
    if (is_ready(placement)) {
        switch (rewarded_) {
            case RewardedMode::Finished:
                result = ShowResult::Finished;
                break;
            case RewardedMode::Skipped:
                result = ShowResult::Skipped;
                break;
            case RewardedMode::Failed:
            case RewardedMode::Unready:
                result = ShowResult::Failed;
                break;
        }
    }
    pending_.push_back(Pending{clock_.unscaled_time() + video_seconds_, clock_.frame_count(), result,
                               std::move(options.result_callback)});
    if (wake_) *wake_ = true;
}

void SimSecondaryNetwork::deliver_due() {
    const double now = clock_.unscaled_time();
    const long long frame = clock_.frame_count();
    for (;;) {
        // The earliest due result; among equals the one shown first. A callback may show again:
        // that one counts from this frame and waits for a later one.
        std::size_t pick = pending_.size();
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const Pending& p = pending_[i];
            if (p.shown_in_frame >= frame || p.due > now + kTimeSlack) continue;
            if (pick == pending_.size() || p.due < pending_[pick].due) pick = i;
        }
        if (pick == pending_.size()) return;
        Pending p = std::move(pending_[pick]);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(pick));
        p.callback(p.result);
    }
}

// A failed show never reaches the screen; its callback only waits for the next pump.
bool SimSecondaryNetwork::video_playing() const {
    for (const Pending& p : pending_)
        if (p.result != ShowResult::Failed) return true;
    return false;
}

double SimSecondaryNetwork::video_left() const {
    double left = 0;
    bool any = false;
    for (const Pending& p : pending_)
        if (p.result != ShowResult::Failed) {
            const double l = p.due - clock_.unscaled_time();
            left = any ? std::min(left, l) : l;
            any = true;
        }
    return left > 0 ? left : 0;
}

bool SimSecondaryNetwork::skip_video() {
    bool any = false;
    const double now = clock_.unscaled_time();
    for (Pending& p : pending_)
        if (p.result != ShowResult::Failed) {
            trace_.emit(Channel::Ad, "secondary video skipped by the player");
            p.result = ShowResult::Skipped;
            p.due = std::min(p.due, now);
            any = true;
        }
    return any;
}

}  // namespace commando::platform::ads
