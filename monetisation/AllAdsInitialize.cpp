/*
 * Starts the ad, analytics and messaging services when the scene holding this component loads.
 * `awake` sets up the facade's ads and the secondary network once, guarded by a flag in the game
 * state, while `start` renews the messaging handlers each time it runs. The remaining methods pass
 * calls on to the `AllAdsFunctions` facade and do nothing when there is none. The callbacks given
 * to analytics and messaging capture the engine or its log, not this object, since they may fire
 * after it is gone.
 */
#include "monetisation/AllAdsInitialize.h"

#include "monetisation/AllAdsFunctions.h"
#include "platform/analytics.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "state/game_state.h"

namespace commando::monetisation {

using platform::Engine;

namespace {

// Kept in the game state rather than in the component, so it holds across scene loads; raised
// means that the set-up is still to be done.
bool& initialize_once(Engine& e) {
    return state::of(e).AllAdsInitialize.initializeOnce;
}

}  // namespace

const platform::ClassInfo& AllAdsInitialize::info() {
    using S = AllAdsInitialize;
    static const platform::OpInfo ops[] = {
        platform::op<&S::InitUnityadd>("InitUnityadd"),
        platform::op<&S::showAdmobBanner>("showAdmobBanner"),
        platform::op<&S::hideAdmobBanner>("hideAdmobBanner"),
        platform::op<&S::showRectangle>("showRectangle"),
        platform::op<&S::hideAdmobRectangle>("hideAdmobRectangle"),
        platform::op<&S::showNativeRect>("showNativeRect"),
        platform::op<&S::hideNativeRect>("hideNativeRect"),
        platform::op<&S::showbaraywalabanner>("showbaraywalabanner"),
        platform::op<&S::hidebaraywalabanner>("hidebaraywalabanner"),
        platform::op<&S::showAdmobInterstitial>("showAdmobInterstitial"),
        platform::op<&S::hideInterstitial>("hideInterstitial"),
    };
    static const platform::FieldInfo fields[] = {
        platform::field<&S::appId>("appId"),
        platform::field<&S::BannerId>("BannerId"),
        platform::field<&S::RectangleID>("RectangleID"),
        platform::field<&S::NativeID>("NativeID"),
        platform::field<&S::NativeDID>("NativeDID"),
        platform::field<&S::cSmartBanner>("cSmartBanner"),
        platform::field<&S::InterstitialId>("InterstitialId"),
        platform::field<&S::unityID>("unityID"),
        platform::static_field<&initialize_once>("initializeOnce"),
    };
    static const platform::ClassInfo ci{"AllAdsInitialize", ops, fields};
    return ci;
}

// Only stores the identifiers; no service is touched until `awake`.
AllAdsInitialize::AllAdsInitialize(const AdIdentifiers& ids)
    : appId(ids.appId),
      BannerId(ids.BannerId),
      RectangleID(ids.RectangleID),
      NativeID(ids.NativeID),
      NativeDID(ids.NativeDID),
      cSmartBanner(ids.cSmartBanner),
      InterstitialId(ids.InterstitialId),
      unityID(ids.unityID) {}

void AllAdsInitialize::awake() {
    Engine& e = engine();
    // Runs at every `awake`, outside the guarded block, so a rate left changed by an earlier
    // scene, such as a freeze, does not carry over.
    e.clock().set_time_scale(1.0f);
    if (initialize_once(e)) {
        initialize_once(e) = false;
        // Raised before the views exist: their corners are read when they are made.
        state::of(e).AllAdsFunctions.BannerAtLeft = true;
        // `Instance` can find a facade whose own `awake` has not run, so the order of the two does
        // not matter. A facade must exist by now, though: the flag is already down, and nothing
        // here raises it again.
        with_ads(e, [this](AllAdsFunctions& ads) {
            ads.initAdmobBanner(BannerId);
            ads.initAdmobRectangle(RectangleID);
            ads.initAdmobBannerNative(NativeID);
            ads.initAdmobNativeDescription(NativeDID);
            ads.initAdmobBannerCustom(cSmartBanner);
            ads.initAdmobInterstitial(InterstitialId);
        });
        InitUnityadd(unityID);
    }
    e.services().primary_ads().initialize(appId);
}

void AllAdsInitialize::InitUnityadd(std::string_view _unityid) {
    // The method is also exposed by name in the class table, so it checks first: once the network
    // is initialized, a later call with another identifier has no effect.
    auto& secondary = engine().services().secondary_ads();
    if (!secondary.is_initialized()) secondary.initialize(_unityid, false);
}

void AllAdsInitialize::start() {
    Engine& e = engine();
    // Nothing waits for the check: ads and events go out whatever it finds.
    e.services().analytics().check_and_fix_dependencies(
        [log = &e.log()](platform::analytics::DependencyStatus status) {
            if (status == platform::analytics::DependencyStatus::Available) return;
            log->error("Could not resolve all Firebase dependencies: " +
                       std::string(platform::analytics::status_name(status)));
        });
    // The handlers hold only the engine, which outlives the messaging service, so they stay when this
    // object goes. Each start subscribes them again in place of the previous start's pair: stacking a
    // pair per menu load would grow without bound and log every notification once per past load.
    auto& messaging = e.services().messaging();
    // The handles live in the game state, so this start can find the pair left by a component that
    // is already gone. On the third start the second pair is removed and the third attached, which
    // leaves one pair.
    auto& subs = state::of(e).AllAdsInitialize;
    if (subs.token_subscription) messaging.unsubscribe(subs.token_subscription);
    if (subs.message_subscription) messaging.unsubscribe(subs.message_subscription);
    subs.token_subscription = messaging.on_token_received(
        [ep = &e](const platform::messaging::TokenReceivedArgs& t) { OnTokenReceived(*ep, t); });
    subs.message_subscription = messaging.on_message_received(
        [ep = &e](const platform::messaging::MessageReceivedArgs& m) { OnMessageReceived(*ep, m); });
}

void AllAdsInitialize::OnTokenReceived(Engine& sender, const platform::messaging::TokenReceivedArgs&) {
    // The token is a credential of this install: it stays out of the log.
    sender.log().info("Received Registration Token: ");
}

// Here `e` is the message's arguments and `sender` the engine. Only the origin is logged, not the
// content.
void AllAdsInitialize::OnMessageReceived(Engine& sender, const platform::messaging::MessageReceivedArgs& e) {
    sender.log().info("Received a new message from: " + e.message.from);
}

// ---------------------------------------------------------------- forwarding, for the scene's buttons

void AllAdsInitialize::showAdmobBanner() {
    with_ads(engine(), [](AllAdsFunctions& a) { a.showBanner(); });
}
void AllAdsInitialize::hideAdmobBanner() {
    with_ads(engine(), [](AllAdsFunctions& a) { a.hideBanner(); });
}
void AllAdsInitialize::showRectangle() {
    with_ads(engine(), [](AllAdsFunctions& a) { a.showRectangle(); });
}
void AllAdsInitialize::hideAdmobRectangle() {
    with_ads(engine(), [](AllAdsFunctions& a) { a.hideRectangle(); });
}
// Reaches the square made from `NativeID`; the description square has no forwarder here.
void AllAdsInitialize::showNativeRect() {
    with_ads(engine(), [](AllAdsFunctions& a) { a.showNative(); });
}
void AllAdsInitialize::hideNativeRect() {
    with_ads(engine(), [](AllAdsFunctions& a) { a.hideNative(); });
}
void AllAdsInitialize::showbaraywalabanner() {
    with_ads(engine(), [](AllAdsFunctions& a) { a.showbaraBanner(); });
}
void AllAdsInitialize::hidebaraywalabanner() {
    with_ads(engine(), [](AllAdsFunctions& a) { a.hidebaraBanner(); });
}
// The ad may appear later than the call: when none is loaded, the facade remembers the request and
// shows the ad once its load completes.
void AllAdsInitialize::showAdmobInterstitial() {
    with_ads(engine(), [](AllAdsFunctions& a) { a.ShowInterstitail(); });
}
void AllAdsInitialize::hideInterstitial() {
    with_ads(engine(), [](AllAdsFunctions& a) { a.HideAdmobInterstitial(); });
}

}  // namespace commando::monetisation
