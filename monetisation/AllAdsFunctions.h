// The ad facade: the one object through which every screen shows and hides ads and asks for a
// rewarded video. The first facade of the process survives every scene load.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "platform/behaviour.h"

namespace commando::monetisation {

class AllAdsFunctions : public platform::Behaviour {
public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    // The persistent facade, found among the loaded scenes when the slot is empty; null when none exists.
    static AllAdsFunctions* Instance(platform::Engine& engine);

    void awake() override;  // creation: keep the first facade, destroy duplicates

    void initAdmobBanner(std::string_view admobID);
    void initAdmobRectangle(std::string_view admobID);
    void initAdmobBannerNative(std::string_view admobID);
    void initAdmobNativeDescription(std::string_view admobID);
    void initAdmobBannerCustom(std::string_view admobID);
    void initAdmobInterstitial(std::string_view interstitialID);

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
