// The stand-ins for the outside services (two ad networks, analytics, push messaging), owned by the
// engine. They count unscaled time; what they deliver on the game's thread is delivered in pump().
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/ads/primary_network.h"
#include "platform/ads/secondary_network.h"
#include "platform/analytics.h"
#include "platform/messaging.h"

namespace commando::platform {

class Engine;

namespace ads {
class SimPrimaryNetwork;
class SimSecondaryNetwork;
}  // namespace ads
namespace analytics {
class SimAnalytics;
}
namespace messaging {
class SimMessaging;
}

class Services {
  public:
    explicit Services(Engine& engine);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // Once per frame, after a scene load takes effect and before the start step: analytics checks
    // complete (on the analytics thread, waited for), then rewarded results that are due arrive.
    void pump();
    // Nothing for pump() to deliver now or later.
    bool idle() const;

    // What the game talks to.
    ads::PrimaryAdNetwork& primary_ads();
    ads::SecondaryAdNetwork& secondary_ads();
    analytics::AnalyticsService& analytics();
    messaging::PushMessaging& messaging();

    // The simulations behind them, for scripts and tests.
    ads::SimPrimaryNetwork& sim_primary() { return *primary_; }
    ads::SimSecondaryNetwork& sim_secondary() { return *secondary_; }
    const ads::SimPrimaryNetwork& sim_primary() const { return *primary_; }
    const ads::SimSecondaryNetwork& sim_secondary() const { return *secondary_; }
    analytics::SimAnalytics& sim_analytics() { return *analytics_; }
    messaging::SimMessaging& sim_messaging() { return *messaging_; }

  private:
    std::unique_ptr<messaging::SimMessaging> messaging_;
    std::unique_ptr<ads::SimSecondaryNetwork> secondary_;
    std::unique_ptr<ads::SimPrimaryNetwork> primary_;
    std::unique_ptr<analytics::SimAnalytics> analytics_;
};

// The console's `ads ...` commands (the words after `ads`): how the ad stand-ins answer from now on,
// `ads load` and `ads close`. False, with a message, for a malformed command or one that has nothing
// to act on.
bool ads_command(Services& services, std::span<const std::string> words, std::string& error);
// `messaging token TEXT`, `messaging message SENDER [DATA]`.
bool messaging_command(Services& services, std::span<const std::string> words, std::string& error);
// `analytics status NAME`: the status of the dependency checks completing from now on.
bool analytics_command(Services& services, std::span<const std::string> words, std::string& error);

}  // namespace commando::platform
