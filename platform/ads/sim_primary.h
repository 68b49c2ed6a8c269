// The simulated primary ad network: every call is reported on the trace's ad channel, banner views
// keep their loaded and visible states, and the interstitial's loaded and closed notifications come
// from the network's own worker thread. Scripts choose whether loads complete at once, on demand or
// fail, and when the player closes an interstitial.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ads/primary_network.h"
#include "platform/worker.h"

namespace commando::platform {
class Trace;
}

namespace commando::platform::ads {

class SimPrimaryNetwork;

class SimBannerView final : public BannerView {
  public:
    SimBannerView(SimPrimaryNetwork& net, std::string label, std::string ad_unit_id, AdSize size,
                  AdPosition position);
    void load(const AdRequest& request) override;
    void show() override;
    void hide() override;

    const std::string& label() const { return label_; }
    const std::string& ad_unit_id() const { return ad_unit_id_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool loaded() const { return loaded_; }
    bool visible() const { return visible_; }

  private:
    SimPrimaryNetwork& net_;
    std::string label_;
    std::string ad_unit_id_;
    AdSize size_;
    AdPosition position_;
    // Made once: showing and hiding may happen in any frame and should not allocate.
    std::string load_line_, show_line_, hide_line_;
    bool loaded_ = false;
    bool visible_ = true;  // a new view shows at once, as the network's do
};

class SimInterstitial final : public InterstitialAd {
  public:
    SimInterstitial(SimPrimaryNetwork& net, std::string ad_unit_id);
    void load(const AdRequest& request) override;
    bool is_loaded() const override { return loaded_; }
    void show() override;
    Subscription on_loaded(Handler handler) override;
    Subscription on_closed(Handler handler) override;
    void unsubscribe(Subscription s) override;

    const std::string& ad_unit_id() const { return ad_unit_id_; }
    bool loading() const { return loading_; }
    bool on_screen() const { return on_screen_; }

  private:
    friend class SimPrimaryNetwork;
    using Handlers = std::vector<std::pair<Subscription, Handler>>;
    // On the network's thread.
    void finish_load(bool ok);
    void finish_close();
    static void raise(const Handlers& handlers);

    SimPrimaryNetwork& net_;
    std::string ad_unit_id_;
    // Written on the network's thread, read on the game's.
    std::atomic<bool> loaded_{false};
    std::atomic<bool> loading_{false};
    std::atomic<bool> on_screen_{false};
    // Changed on the game's thread only, while the network's thread is idle.
    Handlers loaded_handlers_;
    Handlers closed_handlers_;
    Subscription next_subscription_ = 1;
};

class SimPrimaryNetwork final : public PrimaryAdNetwork {
  public:
    // How interstitial loads end from now on.
    enum class LoadMode { Ready, Loading, Failing };

    explicit SimPrimaryNetwork(Trace& trace);
    ~SimPrimaryNetwork() override;

    void initialize(std::string_view app_id) override;
    BannerView& create_banner(std::string_view label, std::string_view ad_unit_id, AdSize size,
                              AdPosition position) override;
    InterstitialAd& create_interstitial(std::string_view ad_unit_id) override;

    void set_load_mode(LoadMode m) { mode_ = m; }
    LoadMode load_mode() const { return mode_; }
    // Completes every pending interstitial load; the loaded notifications arrive on the network's
    // thread and have been handled when this returns. False when no load was pending.
    bool complete_pending_loads();
    // The player closes every interstitial on screen, notified like the loads. False when none was.
    bool close_interstitials();

    // Inspection, for tests and tools.
    bool initialized() const { return initialized_; }
    const std::string& app_id() const { return app_id_; }
    // The newest view created under `label`, or null.
    const SimBannerView* banner(std::string_view label) const;
    std::size_t banner_count() const { return banners_.size(); }
    // Every view created, oldest first (a label made again has its newest view last).
    const std::vector<std::unique_ptr<SimBannerView>>& banners() const { return banners_; }
    // An interstitial is on screen, waiting for the player to close it.
    bool interstitial_on_screen() const;
    std::size_t interstitial_count() const { return interstitials_.size(); }
    // The thread that delivers the interstitial notifications (default id until the first one).
    std::thread::id notification_thread() const { return worker_.id(); }

  private:
    friend class SimBannerView;
    friend class SimInterstitial;
    void report(std::string_view text);
    // Runs a notification on the network's thread. From the game's thread it waits until it and
    // everything it led to have been handled; from the network's thread it is queued behind the
    // running one.
    void notify(std::function<void()> job);

    Trace& trace_;
    std::atomic<LoadMode> mode_{LoadMode::Ready};
    bool initialized_ = false;
    std::string app_id_;
    std::vector<std::unique_ptr<SimBannerView>> banners_;
    std::vector<std::unique_ptr<SimInterstitial>> interstitials_;
    Worker worker_;  // last: joined before the ads it notifies for go away
};

}  // namespace commando::platform::ads
