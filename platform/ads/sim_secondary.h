// The simulated secondary ad network: every call is reported on the trace's ad channel; a rewarded
// show plays for a scripted number of unscaled seconds and then delivers its scripted result on the
// game's thread, in the services' pump step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/secondary_network.h"

namespace commando::platform {
class Trace;
class GameClock;
}  // namespace commando::platform

namespace commando::platform::ads {

// The one named placement the network serves.
inline constexpr std::string_view kRewardedPlacement = "rewardedVideo";

class SimSecondaryNetwork final : public SecondaryAdNetwork {
  public:
    // What each following rewarded show answers; Unready: the placement reports not ready.
    enum class RewardedMode { Finished, Skipped, Failed, Unready };

    // wake, when given, is raised with each result put on its way (the engine's sign that a frame
    // has work).
    SimSecondaryNetwork(Trace& trace, const GameClock& clock, bool* wake = nullptr);

    bool is_initialized() const override { return initialized_; }
    void initialize(std::string_view game_id, bool test_mode) override;
    bool is_ready() const override { return default_ready_; }
    void show() override;
    bool is_ready(std::string_view placement) const override;
    void show(std::string_view placement, ShowOptions options) override;

    void set_rewarded(RewardedMode m) { rewarded_ = m; }
    RewardedMode rewarded() const { return rewarded_; }
    // Unscaled seconds a rewarded video plays before its result is delivered; 0: at the next frame.
    void set_video_seconds(double s) { video_seconds_ = s < 0 ? 0 : s; }
    double video_seconds() const { return video_seconds_; }
    void set_default_ready(bool ready) { default_ready_ = ready; }

    // Delivers the results that are due, in the order they fell due. Once per frame.
    void pump() {
        if (!pending_.empty()) deliver_due();
    }
    std::size_t pending_results() const { return pending_.size(); }

    // A rewarded video is on screen: shown and playing, its result not delivered yet.
    bool video_playing() const;
    // The unscaled seconds until the video on screen ends (0 when none).
    double video_left() const;
    // The player skips the video on screen: it ends at the next frame with a skipped result,
    // whatever the script chose. False when no video is playing.
    bool skip_video();
    const std::string& game_id() const { return game_id_; }

  private:
    struct Pending {
        double due;
        long long shown_in_frame;
        ShowResult result;
        std::function<void(ShowResult)> callback;
    };

    void deliver_due();

    Trace& trace_;
    const GameClock& clock_;
    bool* wake_;
    bool initialized_ = false;
    std::string game_id_;
    bool default_ready_ = true;
    RewardedMode rewarded_ = RewardedMode::Finished;
    double video_seconds_ = 0;
    std::vector<Pending> pending_;
};

}  // namespace commando::platform::ads
