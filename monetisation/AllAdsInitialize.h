// The service bootstrap: sets up the ad facade's views and interstitial and both ad networks once
// per process, and with every start of its scene checks the analytics dependencies and listens to
// push messaging. Stands in a scene beside the facade.
#pragma once

#include <string>
#include <string_view>

#include "monetisation/ad_identifiers.h"
#include "platform/behaviour.h"
#include "platform/messaging.h"

namespace commando::monetisation {

class AllAdsInitialize : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    AllAdsInitialize() = default;
    // The identifiers as the scene stores them with the object.
    explicit AllAdsInitialize(const AdIdentifiers& ids);

    void awake() override;  // creation: time scale 1, the once-per-process ad set-up, primary init
    void start() override;  // dependency check and the two messaging subscriptions

    void InitUnityadd(std::string_view _unityid);

    // The messaging handlers use nothing of the object (they outlive it): `sender` is the engine
    // whose log they write to.
    static void OnTokenReceived(platform::Engine& sender,
                                const platform::messaging::TokenReceivedArgs& token);
    static void OnMessageReceived(platform::Engine& sender,
                                  const platform::messaging::MessageReceivedArgs& e);

    void showAdmobBanner();
    void hideAdmobBanner();
    void showRectangle();
    void hideAdmobRectangle();
    void showNativeRect();
    void hideNativeRect();
    void showbaraywalabanner();
    void hidebaraywalabanner();
    void showAdmobInterstitial();
    void hideInterstitial();

  private:
    std::string appId;
    std::string BannerId;
    std::string RectangleID;
    std::string NativeID;
    std::string NativeDID;
    std::string cSmartBanner;
    std::string InterstitialId;
    std::string unityID;
};

}  // namespace commando::monetisation
