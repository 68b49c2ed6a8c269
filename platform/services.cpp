/*
 * Builds the simulated ad, analytics and messaging services, hands them to the game through their
 * abstract interfaces, and lets console commands steer them. Two of them, analytics and the
 * secondary ad network, hold work that waits for pump(); the primary network and messaging are
 * driven here by direct calls. The command functions take the words after the command's own name,
 * check them, and then act on the simulation objects. A command that fails its checks returns
 * false with a message before any setting is changed.
 */
#include "platform/services.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/ads/sim_primary.h"
#include "platform/ads/sim_secondary.h"
#include "platform/analytics_sim.h"
#include "platform/compat.h"
#include "platform/engine.h"
#include "platform/messaging_sim.h"

namespace commando::platform {

// The initializers follow the order of the members in the class, which is the order they are built
// in whatever is written here. Destruction runs the other way, analytics first and messaging last.
// The secondary network and analytics share the engine's one `frame_work_`.
Services::Services(Engine& engine)
    : messaging_(std::make_unique<messaging::SimMessaging>()),
      secondary_(
          std::make_unique<ads::SimSecondaryNetwork>(engine.log(), engine.clock(), &engine.frame_work_)),
      primary_(std::make_unique<ads::SimPrimaryNetwork>(engine.log())),
      analytics_(std::make_unique<analytics::SimAnalytics>(engine.log(), &engine.frame_work_)) {}

// Defaulted here and not in the header, because deleting through the unique_ptr members needs the
// complete simulation types, which the header only declares.
Services::~Services() = default;

// Analytics goes first, so whatever its checks set off has happened before the rewarded results of
// the same frame arrive.
void Services::pump() {
    analytics_->pump();
    secondary_->pump();
}

// Asks the same two services that pump() serves. A primary load still pending does not count,
// since pump() would not complete it; `ads load` does.
bool Services::idle() const {
    return analytics_->pending_checks() == 0 && secondary_->pending_results() == 0;
}

// This accessor and the three after it are defined here because turning a simulation into its
// interface needs the complete type. The sim_ accessors return the type as it is and can stay
// inline in the header.
ads::PrimaryAdNetwork& Services::primary_ads() {
    return *primary_;
}
ads::SecondaryAdNetwork& Services::secondary_ads() {
    return *secondary_;
}
analytics::AnalyticsService& Services::analytics() {
    return *analytics_;
}
messaging::PushMessaging& Services::messaging() {
    return *messaging_;
}

// ---------------------------------------------------------------- console commands

namespace {

bool parse_seconds(const std::string& text, double& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [p, ec] = parse_number(first, last, out);
    // The number must end where the text ends, so trailing characters, as in `5s`, are refused, as
    // are infinities, NaN and negative values. `out` is meaningful only when this returns true.
    return ec == std::errc() && p == last && std::isfinite(out) && out >= 0;
}

// `n` counts the subcommand itself but not the command name: `ads rewarded finished` arrives as
// two words, so its check passes 2.
bool arity(std::span<const std::string> words, std::size_t n, std::string_view usage, std::string& error) {
    if (words.size() == n) return true;
    error = "usage: " + std::string(usage);
    return false;
}

}  // namespace

bool ads_command(Services& services, std::span<const std::string> words, std::string& error) {
    using Primary = ads::SimPrimaryNetwork::LoadMode;
    using Rewarded = ads::SimSecondaryNetwork::RewardedMode;
    auto& primary = services.sim_primary();
    auto& secondary = services.sim_secondary();
    // With no words at all `what` matches none of the branches, and control reaches the error at
    // the end, which tests for that case before it reads words[0].
    const std::string_view what = words.empty() ? std::string_view() : std::string_view(words[0]);

    if (what == "rewarded") {
        constexpr std::string_view usage = "ads rewarded finished|skipped|failed|unready";
        if (!arity(words, 2, usage, error)) return false;
        const std::string& v = words[1];
        if (v == "finished")
            secondary.set_rewarded(Rewarded::Finished);
        else if (v == "skipped")
            secondary.set_rewarded(Rewarded::Skipped);
        else if (v == "failed")
            secondary.set_rewarded(Rewarded::Failed);
        else if (v == "unready")
            secondary.set_rewarded(Rewarded::Unready);
        else {
            error = "unknown rewarded result '" + v + "'; " + std::string(usage);
            return false;
        }
        return true;
    }
    if (what == "interstitial") {
        constexpr std::string_view usage =
            "ads interstitial primary ready|loading|failing, or ads interstitial secondary ready|unready";
        // The count is checked before words[1] and words[2] are read; a span does no bounds check
        // of its own.
        if (!arity(words, 3, usage, error)) return false;
        const std::string& net = words[1];
        const std::string& v = words[2];
        if (net == "primary") {
            if (v == "ready")
                primary.set_load_mode(Primary::Ready);
            else if (v == "loading")
                primary.set_load_mode(Primary::Loading);
            else if (v == "failing")
                primary.set_load_mode(Primary::Failing);
            else {
                error = "unknown primary interstitial mode '" + v + "' (ready, loading or failing)";
                return false;
            }
            return true;
        }
        // The secondary network takes a plain ready flag here, while the primary has three modes
        // because its loads can also hang or fail.
        if (net == "secondary") {
            if (v == "ready")
                secondary.set_default_ready(true);
            else if (v == "unready")
                secondary.set_default_ready(false);
            else {
                error = "unknown secondary interstitial mode '" + v + "' (ready or unready)";
                return false;
            }
            return true;
        }
        error = "unknown ad network '" + net + "' (primary or secondary)";
        return false;
    }
    if (what == "load") {
        if (!arity(words, 1, "ads load", error)) return false;
        // Unlike the mode settings, `load` and `close` act at once on what is there now, so having
        // nothing to act on is reported as a failure.
        if (!primary.complete_pending_loads()) {
            error = "no primary interstitial load is pending";
            return false;
        }
        return true;
    }
    if (what == "close") {
        if (!arity(words, 1, "ads close", error)) return false;
        if (!primary.close_interstitials()) {
            error = "no primary interstitial is on screen";
            return false;
        }
        return true;
    }
    if (what == "video") {
        if (!arity(words, 2, "ads video SECONDS", error)) return false;
        double s = 0;
        // Parsed into a local first, so a bad number leaves the video length as it was.
        if (!parse_seconds(words[1], s)) {
            error = "ads video: '" + words[1] + "' is not a number of seconds (0 or more)";
            return false;
        }
        secondary.set_video_seconds(s);
        return true;
    }
    error = words.empty()
                ? "ads: missing what to set (rewarded, interstitial, load, video or close)"
                : "ads: unknown command '" + words[0] + "' (rewarded, interstitial, load, video or close)";
    return false;
}

bool messaging_command(Services& services, std::span<const std::string> words, std::string& error) {
    auto& m = services.sim_messaging();
    const std::string_view what = words.empty() ? std::string_view() : std::string_view(words[0]);
    if (what == "token") {
        if (!arity(words, 2, "messaging token TEXT", error)) return false;
        // The subscribed handlers run inside this call, on the console's thread, so their effects
        // are in place when the command returns.
        m.deliver_token(words[1]);
        return true;
    }
    if (what == "message") {
        // arity() compares with a single count, so the optional DATA word needs its own test.
        // Anything beyond a third word is refused, not joined to DATA.
        if (words.size() != 2 && words.size() != 3) {
            error = "usage: messaging message SENDER [DATA]";
            return false;
        }
        // Without DATA the handlers still get the message, with an empty view in its place.
        m.deliver_message(words[1], words.size() == 3 ? std::string_view(words[2]) : std::string_view());
        return true;
    }
    error = words.empty() ? "messaging: missing what to deliver (token or message)"
                          : "messaging: unknown command '" + words[0] + "' (token or message)";
    return false;
}

bool analytics_command(Services& services, std::span<const std::string> words, std::string& error) {
    if (words.empty() || words[0] != "status") {
        error = words.empty() ? "analytics: missing what to set (status)"
                              : "analytics: unknown command '" + words[0] + "' (status)";
        return false;
    }
    if (!arity(words, 2, "analytics status NAME", error)) return false;
    auto status = analytics::status_from_name(words[1]);
    // An unknown name gives an empty result, which must be ruled out before the dereference below.
    if (!status) {
        error = "analytics: unknown dependency status '" + words[1] +
                "' (Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, "
                "UnavailablePermission, UnavailableUpdateRequired, UnavailableUpdating or UnavailableOther)";
        return false;
    }
    services.sim_analytics().set_status(*status);
    return true;
}

}  // namespace commando::platform
