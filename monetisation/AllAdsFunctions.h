// The ad facade: the one object through which every screen shows and hides ads and asks for a
// rewarded video. The first facade of the process survives every scene load.
#pragma once

#include <atomic>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ads/primary_network.h"
#include "platform/ads/secondary_network.h"
#include "platform/behaviour.h"

namespace commando::monetisation {

class AllAdsFunctions : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    // The persistent facade, found among the loaded scenes when the slot is empty; null when none exists.
    static AllAdsFunctions* Instance(platform::Engine& engine);

    void awake() override;       // creation: keep the first facade, destroy duplicates
    void on_destroy() override;  // the interstitial stops calling a facade that is gone

    void initAdmobBanner(std::string_view admobID);
    void initAdmobRectangle(std::string_view admobID);
    void initAdmobBannerNative(std::string_view admobID);
    void initAdmobNativeDescription(std::string_view admobID);
    void initAdmobBannerCustom(std::string_view admobID);
    void initAdmobInterstitial(std::string_view interstitialID);

    // Before its view has been set up, a show or hide does nothing.
    void showBanner();
    void hideBanner();
    void showRectangle();
    void hideRectangle();
    void showNative();
    void hideNative();
    void showNativeD();
    void hideNativeD();
    void showbaraBanner();
    void hidebaraBanner();

    void ShowInterstitail();
    void HideAdmobInterstitial();
    void showUnityInterstital();
    void showInterstetialUnity();
    void ShowRewardedAd();

    bool pending_interstitial_show() const { return showAdmobInsterstitial; }

    // The sizes the game adds to the primary network's named ones.
    static constexpr platform::ads::AdSize kSquare{200, 200};
    static constexpr platform::ads::AdSize kWideBanner{468, 60};

  private:
    using View = platform::ads::BannerView;
    using Request = platform::ads::AdRequest;
    using Position = platform::ads::AdPosition;

    static Request createAdRequest() { return Request{}; }
    void init_view(View*& view, Request& request, std::string_view label, std::string_view id,
                   platform::ads::AdSize size, Position at_left);
    static void show_view(View* view);
    static void hide_view(View* view);

    // Loads the existing interstitial again; on the interstitial's thread too.
    void requestInterstitial();
    // The interstitial's handlers; they run on the primary network's thread and touch only
    // `interstitial`, `showAdmobInsterstitial` and the log.
    void admobClosed();
    void interstitial_loaded();
    // The rewarded video's result, on the game's thread. It uses no state of the facade, so it holds
    // also when the result arrives after the facade is gone.
    static void HandleShowResult(platform::Engine& engine, platform::ads::ShowResult result);
    static void reward_unavailable(platform::Engine& engine);

    // Fields in the game's declaration order (the statics `_instance` and `BannerAtLeft` live in the
    // game state).
    std::atomic<platform::ads::InterstitialAd*> interstitial{nullptr};
    View* bannerView = nullptr;
    View* bannerViewRectangle = nullptr;
    View* bannerNative = nullptr;
    View* nativeDescription = nullptr;
    View* bannerSmartCustom = nullptr;
    Request request;
    Request requestRectangle;
    Request requestNative;
    Request requestNativeD;
    Request requestSmartCustom;
    std::atomic<bool> showAdmobInsterstitial{false};

    // The handlers attached to interstitials, removed again when the facade goes.
    std::vector<std::pair<platform::ads::InterstitialAd*, platform::ads::Subscription>> subscriptions_;
};

// Runs `op` on the persistent facade when there is one; a screen that asks for an ad before any
// facade exists (a mission loaded without the menu scene) simply gets none.
template <class Fn>
void with_ads(platform::Engine& engine, Fn&& op) {
    if (auto* ads = AllAdsFunctions::Instance(engine)) op(*ads);
}

// Hides all ads: banner, description square, rectangle, wide banner, square, in this order.
void hide_all_ads(platform::Engine& engine);

}  // namespace commando::monetisation
