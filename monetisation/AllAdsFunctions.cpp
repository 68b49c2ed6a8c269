/*
 * Manages the banner views and the interstitial, and decides which of two ad networks serves a
 * request. `awake` and `Instance` settle on a single facade through a slot in the game state; the
 * init methods must run before their ads can be shown. An interstitial asked for too early is
 * remembered in an atomic flag, which the load handler consumes on the network's thread. For
 * rewarded videos, flags in the game state say what was asked for, and the result handler turns
 * them into a reward or a refusal.
 */
#include "monetisation/AllAdsFunctions.h"

#include <cstdint>
#include <limits>

#include "platform/engine.h"
#include "platform/services.h"
#include "state/game_state.h"

namespace commando::monetisation {

using platform::Engine;
using platform::ads::AdPosition;
using platform::ads::ShowResult;

namespace {

platform::BehaviourRef& instance_slot(Engine& e) {
    return state::of(e).AllAdsFunctions._instance;
}
bool& banner_at_left(Engine& e) {
    return state::of(e).AllAdsFunctions.BannerAtLeft;
}

// The facade in the slot, unless its object is gone or on its way out.
AllAdsFunctions* kept_facade(Engine& e) {
    auto* f = instance_slot(e).as<AllAdsFunctions>(e);
    return f && f->object().alive() ? f : nullptr;
}

}  // namespace

const platform::ClassInfo& AllAdsFunctions::info() {
    using S = AllAdsFunctions;
    static const platform::OpInfo ops[] = {
        platform::op<&S::initAdmobBanner>("initAdmobBanner"),
        platform::op<&S::initAdmobRectangle>("initAdmobRectangle"),
        platform::op<&S::initAdmobBannerNative>("initAdmobBannerNative"),
        platform::op<&S::initAdmobNativeDescription>("initAdmobNativeDescription"),
        platform::op<&S::initAdmobBannerCustom>("initAdmobBannerCustom"),
        platform::op<&S::showBanner>("showBanner"),
        platform::op<&S::hideBanner>("hideBanner"),
        platform::op<&S::showRectangle>("showRectangle"),
        platform::op<&S::hideRectangle>("hideRectangle"),
        platform::op<&S::showNative>("showNative"),
        platform::op<&S::hideNative>("hideNative"),
        platform::op<&S::showNativeD>("showNativeD"),
        platform::op<&S::hideNativeD>("hideNativeD"),
        platform::op<&S::showbaraBanner>("showbaraBanner"),
        platform::op<&S::hidebaraBanner>("hidebaraBanner"),
        platform::op<&S::initAdmobInterstitial>("initAdmobInterstitial"),
        platform::op<&S::ShowInterstitail>("ShowInterstitail"),
        platform::op<&S::HideAdmobInterstitial>("HideAdmobInterstitial"),
        platform::op<&S::showUnityInterstital>("showUnityInterstital"),
        platform::op<&S::showInterstetialUnity>("showInterstetialUnity"),
        platform::op<&S::ShowRewardedAd>("ShowRewardedAd"),
    };
    static const platform::FieldInfo fields[] = {
        platform::static_field<&instance_slot>("_instance"),
        platform::static_field<&banner_at_left>("BannerAtLeft"),
        platform::computed_field(
            "showAdmobInsterstitial", platform::ValueKind::Bool,
            [](platform::Behaviour* b, Engine&) -> platform::Value {
                return static_cast<S*>(b)->showAdmobInsterstitial.load();
            },
            [](platform::Behaviour* b, Engine&, const platform::Value& v) {
                static_cast<S*>(b)->showAdmobInsterstitial = platform::detail::as_bool(v);
            }),
    };
    static const platform::ClassInfo ci{"AllAdsFunctions", ops, fields};
    return ci;
}

// ---------------------------------------------------------------- the one facade

AllAdsFunctions* AllAdsFunctions::Instance(Engine& engine) {
    if (auto* f = kept_facade(engine)) return f;
    // The slot can be empty although a facade exists, for example when another component's `awake`
    // asks before the facade's own has run. Disabled or inactive facades are passed over.
    for (platform::SceneObject* o : engine.objects()) {
        if (!o->alive() || !o->active_in_hierarchy()) continue;
        auto* f = o->get<AllAdsFunctions>();
        if (!f || !f->enabled()) continue;
        instance_slot(engine) = platform::ref_to(*f);
        engine.dont_destroy_on_load(*o);  // reorders the object list: leave the walk now
        return f;
    }
    return nullptr;
}

// Three cases: with no live facade in the slot, this one moves in and is kept across scene loads;
// with another one there, this object is destroyed; when `Instance` has already adopted this one,
// nothing is left to do.
void AllAdsFunctions::awake() {
    AllAdsFunctions* kept = kept_facade(engine());
    if (!kept) {
        instance_slot(engine()) = platform::ref_to(*this);
        engine().dont_destroy_on_load(object());
    } else if (kept != this) {
        engine().destroy(object());
    }
}

// The handlers capture `this`, so they must be detached before the object goes. A facade that
// never set up an interstitial has an empty list and detaches nothing.
void AllAdsFunctions::on_destroy() {
    for (auto& [ad, s] : subscriptions_)
        ad->unsubscribe(s);
    subscriptions_.clear();
}

// ---------------------------------------------------------------- banner views

void AllAdsFunctions::init_view(View*& view, Request& req, std::string_view label, std::string_view id,
                                platform::ads::AdSize size, Position at_left) {
    // `at_left` applies only if `BannerAtLeft` is raised when the view is made: the rectangle then
    // sits bottom left, otherwise top right like the other views. The view is hidden right after
    // its load is requested, so that it waits for a show call.
    const Position where = banner_at_left(engine()) ? at_left : AdPosition::TopRight;
    view = &engine().services().primary_ads().create_banner(label, id, size, where);
    req = createAdRequest();
    view->load(req);
    view->hide();
}

void AllAdsFunctions::initAdmobBanner(std::string_view admobID) {
    init_view(bannerView, request, "bannerView", admobID, platform::ads::kBanner, AdPosition::TopRight);
}
void AllAdsFunctions::initAdmobRectangle(std::string_view admobID) {
    init_view(bannerViewRectangle, requestRectangle, "bannerViewRectangle", admobID,
              platform::ads::kMediumRectangle, AdPosition::BottomLeft);
}
void AllAdsFunctions::initAdmobBannerNative(std::string_view admobID) {
    init_view(bannerNative, requestNative, "bannerNative", admobID, kSquare, AdPosition::TopLeft);
}
void AllAdsFunctions::initAdmobNativeDescription(std::string_view admobID) {
    init_view(nativeDescription, requestNativeD, "nativeDescription", admobID, kSquare,
              AdPosition::BottomLeft);
}
void AllAdsFunctions::initAdmobBannerCustom(std::string_view admobID) {
    init_view(bannerSmartCustom, requestSmartCustom, "bannerSmartCustom", admobID, kWideBanner,
              AdPosition::TopRight);
}

void AllAdsFunctions::show_view(View* view) {
    if (view) view->show();
}
void AllAdsFunctions::hide_view(View* view) {
    if (view) view->hide();
}

void AllAdsFunctions::showBanner() {
    show_view(bannerView);
}
void AllAdsFunctions::hideBanner() {
    hide_view(bannerView);
}
void AllAdsFunctions::showRectangle() {
    show_view(bannerViewRectangle);
}
void AllAdsFunctions::hideRectangle() {
    hide_view(bannerViewRectangle);
}
void AllAdsFunctions::showNative() {
    show_view(bannerNative);
}
void AllAdsFunctions::hideNative() {
    hide_view(bannerNative);
}
void AllAdsFunctions::showNativeD() {
    show_view(nativeDescription);
}
void AllAdsFunctions::hideNativeD() {
    hide_view(nativeDescription);
}
void AllAdsFunctions::showbaraBanner() {
    show_view(bannerSmartCustom);
}
void AllAdsFunctions::hidebaraBanner() {
    hide_view(bannerSmartCustom);
}

// ---------------------------------------------------------------- primary interstitial

void AllAdsFunctions::initAdmobInterstitial(std::string_view interstitialID) {
    // The pointer is stored before the handlers are attached, so a handler running on the
    // network's thread finds it set. A load that finishes before the loaded handler is attached is
    // not lost: `ShowInterstitail` asks `is_loaded` itself.
    platform::ads::InterstitialAd& ad = engine().services().primary_ads().create_interstitial(interstitialID);
    interstitial = &ad;
    ad.load(createAdRequest());
    // Attached after the load was asked for: a load that completes at once pops nothing up.
    subscriptions_.emplace_back(&ad, ad.on_closed([this] { admobClosed(); }));
    subscriptions_.emplace_back(&ad, ad.on_loaded([this] { interstitial_loaded(); }));
}

void AllAdsFunctions::requestInterstitial() {
    if (auto* ad = interstitial.load()) ad->load(createAdRequest());
}

void AllAdsFunctions::ShowInterstitail() {
    auto* ad = interstitial.load();
    if (!ad) return;  // not set up yet: nothing to show and nothing to load
    if (ad->is_loaded()) {
        ad->show();
    } else {
        // The flag goes up before the load is asked for; the other way round, a load finishing in
        // between would find it down and leave the ad unshown. Repeated calls during one load
        // raise the same flag, so they lead to one show.
        showAdmobInsterstitial = true;
        requestInterstitial();
    }
}

// `exchange` reads and lowers the flag in one atomic step, so one request cannot be used up by two
// completed loads.
void AllAdsFunctions::interstitial_loaded() {
    if (!showAdmobInsterstitial.exchange(false)) return;  // stays loaded for the next show
    if (auto* ad = interstitial.load()) ad->show();
}

// Loads again after a close, so that the next show can find an ad ready; the new ad shows itself
// only if `showAdmobInsterstitial` is up when it arrives.
void AllAdsFunctions::admobClosed() {
    engine().log().info("interstitial closed.");
    requestInterstitial();
}

// Withdraws a show still waiting for its load. The load itself goes on, and an ad already on
// screen is not closed.
void AllAdsFunctions::HideAdmobInterstitial() {
    showAdmobInsterstitial = false;
}

// ---------------------------------------------------------------- combined interstitials

void AllAdsFunctions::showUnityInterstital() {
    // The secondary network goes first. The fallback may show its ad later, because
    // `ShowInterstitail` waits for a load when none is ready.
    auto& secondary = engine().services().secondary_ads();
    if (secondary.is_ready())
        secondary.show();
    else
        ShowInterstitail();
}

// Reverses the order of `showUnityInterstital` and does not wait: when neither network has an ad
// ready, nothing is shown, requested or remembered.
void AllAdsFunctions::showInterstetialUnity() {
    auto* ad = interstitial.load();
    if (ad && ad->is_loaded()) {
        ad->show();
        return;
    }
    auto& secondary = engine().services().secondary_ads();
    if (secondary.is_ready()) secondary.show();
}

// ---------------------------------------------------------------- rewarded video

void AllAdsFunctions::ShowRewardedAd() {
    // `coins` or `helth` has to be raised before this call, as they are the only record of what
    // the video pays for. Without a ready video the refusal comes at once, inside this call.
    auto& secondary = engine().services().secondary_ads();
    if (!secondary.is_ready("rewardedVideo")) {
        reward_unavailable(engine());
        return;
    }
    platform::ads::ShowOptions options;
    options.result_callback = [e = &engine()](ShowResult r) { HandleShowResult(*e, r); };
    secondary.show("rewardedVideo", std::move(options));
}

void AllAdsFunctions::reward_unavailable(Engine& e) {
    // The coin request is settled first: with both raised, the health request waits.
    auto& s = state::of(e);
    if (s.StoreControler.coins) {
        s.StoreControler.coins = false;
        s.StoreControler.poor = true;
    } else if (s.gamecontroler.helth) {
        s.gamecontroler.helth = false;
        s.gamecontroler.poorInternet = true;
    }
}

void AllAdsFunctions::HandleShowResult(Engine& e, ShowResult result) {
    auto& s = state::of(e);
    switch (result) {
        case ShowResult::Failed:
            reward_unavailable(e);
            e.log().error("The ad failed to be shown.");
            break;
        case ShowResult::Skipped:
            e.log().info("The ad was skipped before reaching the end.");
            break;
        case ShowResult::Finished:
            e.log().info("The ad was successfully shown.");
            // One finished video pays for one request: with both flags raised the coins are paid
            // and `helth` stays up.
            if (s.StoreControler.coins) {
                s.StoreControler.coins = false;
                // Saturates rather than wrapping a balance already near the top of the range.
                const int64_t cash = int64_t{e.prefs().get(state::keys::Cash)} + 100;
                // From 250 the balance becomes 350; from 2147483600 the sum 2147483700 passes the
                // int32 maximum 2147483647, which is stored instead.
                e.prefs().set(state::keys::Cash, static_cast<int32_t>(std::min<int64_t>(
                                                     cash, std::numeric_limits<int32_t>::max())));
            } else if (s.gamecontroler.helth) {
                s.gamecontroler.helth = false;
                // No hit points are added here: the kit's `player_frame` hook lowers this flag on
                // the player's next frame and adds 150.
                s.ShooterPlayer.AddHealth = true;
                s.gamecontroler.given = true;
            }
            break;
        default:
            break;
    }
}

// Covers the five banner views only. An interstitial waiting for its load stays pending;
// `HideAdmobInterstitial` withdraws that one.
void hide_all_ads(Engine& engine) {
    with_ads(engine, [](AllAdsFunctions& a) {
        a.hideBanner();
        a.hideNativeD();
        a.hideRectangle();
        a.hidebaraBanner();
        a.hideNative();
    });
}

}  // namespace commando::monetisation
