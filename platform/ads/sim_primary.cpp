/*
 * Simulates the primary ad network by reporting calls to the trace and keeping the state of each
 * view and interstitial. An interstitial load or close goes through the network's notify to the
 * worker thread, where the ad updates its flags and then runs the subscribed handlers. A call from
 * the game's thread waits for that work, so its results are visible on return; a handler that
 * loads again has its notification queued instead. The network owns the ads and is handed to them
 * by reference, so it must outlive them.
 */
#include "platform/ads/sim_primary.h"

#include <string>

#include "platform/log.h"

namespace commando::platform::ads {

std::string_view position_name(AdPosition p) {
    switch (p) {
        case AdPosition::TopLeft:
            return "top-left";
        case AdPosition::TopRight:
            return "top-right";
        case AdPosition::BottomLeft:
            return "bottom-left";
        case AdPosition::BottomRight:
            return "bottom-right";
    }
    // Reached only by a value outside the enumeration, as the switch returns for each named
    // corner.
    return "top-right";
}

// ---------------------------------------------------------------- banner views

SimBannerView::SimBannerView(SimPrimaryNetwork& net, std::string label, std::string ad_unit_id, AdSize size,
                             AdPosition position)
    : net_(net),
      label_(std::move(label)),
      ad_unit_id_(std::move(ad_unit_id)),
      size_(size),
      position_(position),
      load_line_("load " + label_),
      show_line_("show " + label_),
      hide_line_("hide " + label_) {}

void SimBannerView::load(const AdRequest&) {
    net_.report(load_line_);
    loaded_ = true;
}

void SimBannerView::show() {
    net_.report(show_line_);
    visible_ = true;
}

void SimBannerView::hide() {
    net_.report(hide_line_);
    visible_ = false;
}

// ---------------------------------------------------------------- interstitial

SimInterstitial::SimInterstitial(SimPrimaryNetwork& net, std::string ad_unit_id)
    : net_(net), ad_unit_id_(std::move(ad_unit_id)) {}

void SimInterstitial::load(const AdRequest&) {
    net_.report("interstitial load");
    switch (net_.load_mode()) {
        case SimPrimaryNetwork::LoadMode::Ready:
            // Set before the notification, because finish_load clears it on the worker; setting it
            // afterwards would leave a finished load marked as pending.
            loading_ = true;
            net_.notify([this] { finish_load(true); });
            break;
        case SimPrimaryNetwork::LoadMode::Loading:
            loading_ = true;  // until the script completes it
            break;
        case SimPrimaryNetwork::LoadMode::Failing:
            loading_ = true;
            net_.notify([this] { finish_load(false); });
            break;
    }
}

void SimInterstitial::show() {
    net_.report("interstitial show");
    if (!loaded_) return;  // nothing to show
    // Showing uses up the load, so another load must complete before the next show has any effect.
    loaded_ = false;
    on_screen_ = true;
}

Subscription SimInterstitial::on_loaded(Handler handler) {
    // Both handler lists draw from one counter, so a subscription number is never in both and
    // unsubscribe can search them alike.
    const Subscription s = next_subscription_++;
    loaded_handlers_.emplace_back(s, std::move(handler));
    return s;
}

Subscription SimInterstitial::on_closed(Handler handler) {
    const Subscription s = next_subscription_++;
    closed_handlers_.emplace_back(s, std::move(handler));
    return s;
}

void SimInterstitial::unsubscribe(Subscription s) {
    for (Handlers* list : {&loaded_handlers_, &closed_handlers_})
        std::erase_if(*list, [s](const auto& h) { return h.first == s; });
}

void SimInterstitial::finish_load(bool ok) {
    loading_ = false;
    if (!ok) return;  // a failed load raises nothing that the game listens to
    // Set before the handlers run, so one that asks is_loaded or calls show finds the ad ready.
    loaded_ = true;
    raise(loaded_handlers_);
}

void SimInterstitial::finish_close() {
    // Cleared first, so that a handler which shows the ad again is not overwritten afterwards.
    on_screen_ = false;
    raise(closed_handlers_);
}

void SimInterstitial::raise(const Handlers& handlers) {
    // A handler may subscribe others; walk a copy so that the running one stays put.
    const Handlers copy = handlers;
    // Handlers added during this pass first run at the next notification, and one removed during
    // it still runs this time.
    for (const auto& h : copy)
        h.second();
}

// ---------------------------------------------------------------- network

SimPrimaryNetwork::SimPrimaryNetwork(Trace& trace) : trace_(trace) {}
SimPrimaryNetwork::~SimPrimaryNetwork() = default;

void SimPrimaryNetwork::report(std::string_view text) {
    trace_.emit(Channel::Ad, text);
}

void SimPrimaryNetwork::notify(std::function<void()> job) {
    // A job on the worker that waited for another job on the same worker would never finish, so
    // nested notifications are queued.
    if (worker_.on_worker_thread())
        worker_.post(std::move(job));
    else
        worker_.run_and_wait(std::move(job));
}

void SimPrimaryNetwork::initialize(std::string_view app_id) {
    report("primary init " + std::string(app_id));
    initialized_ = true;
    app_id_ = app_id;
}

BannerView& SimPrimaryNetwork::create_banner(std::string_view label, std::string_view ad_unit_id, AdSize size,
                                             AdPosition position) {
    report("create " + std::string(label) + " " + std::to_string(size.width) + "x" +
           std::to_string(size.height) + " " + std::string(position_name(position)));
    // Views are held by pointer, so references handed out earlier stay valid when the vector
    // grows.
    banners_.push_back(
        std::make_unique<SimBannerView>(*this, std::string(label), std::string(ad_unit_id), size, position));
    return *banners_.back();
}

InterstitialAd& SimPrimaryNetwork::create_interstitial(std::string_view ad_unit_id) {
    report("interstitial create");
    interstitials_.push_back(std::make_unique<SimInterstitial>(*this, std::string(ad_unit_id)));
    return *interstitials_.back();
}

bool SimPrimaryNetwork::complete_pending_loads() {
    bool any = false;
    for (auto& i : interstitials_) {
        if (!i->loading_) continue;
        any = true;
        SimInterstitial* ad = i.get();
        // If a loaded handler loads the same ad again in Loading mode, that load stays pending
        // until the next call, as the loop has already passed the ad.
        notify([ad] { ad->finish_load(true); });
    }
    return any;
}

bool SimPrimaryNetwork::close_interstitials() {
    bool any = false;
    for (auto& i : interstitials_) {
        if (!i->on_screen_) continue;
        any = true;
        SimInterstitial* ad = i.get();
        // Waits for the closed handlers and for any load they start in Ready mode, so a
        // replacement ad can be loaded by the time this returns.
        notify([ad] { ad->finish_close(); });
    }
    return any;
}

bool SimPrimaryNetwork::interstitial_on_screen() const {
    for (const auto& i : interstitials_)
        if (i->on_screen_) return true;
    return false;
}

const SimBannerView* SimPrimaryNetwork::banner(std::string_view label) const {
    // Searched from the back, so a label used twice finds its newest view.
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
        if ((*it)->label() == label) return it->get();
    return nullptr;
}

}  // namespace commando::platform::ads
