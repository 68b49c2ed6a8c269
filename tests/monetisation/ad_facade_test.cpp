/*
 * Tests the ads facade against a simulated primary network and a secondary network, both reached
 * through AdRig. The facade survives scene loads, creates banner views, and chooses which network
 * shows an interstitial. An interstitial asked for before one has loaded stays pending and is
 * shown by the next successful load, on the network's thread. Rewarded videos come from the
 * secondary network and settle flags and cash in the shared state on the game thread. Tests choose
 * the networks' behaviour first, load a scene, often clear the log, and then compare the exact
 * lines the networks wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "rig.h"

using namespace commando;
using commando::testing::AdRig;
using platform::ads::AdPosition;
using Mode = platform::ads::SimPrimaryNetwork::LoadMode;

namespace {

long count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

class AdFacade : public ::testing::Test {
  protected:
    AdRig rig;
};

TEST_F(AdFacade, FirstFacadeSurvivesLoadsAndDuplicatesRemoveThemselves) {
    rig.load(AdRig::kFacadeOnly);
    // The pointer is kept to prove identity: after two more loads, the facade must be this same
    // object and not a replacement.
    monetisation::AllAdsFunctions* first = &rig.ads();
    rig.load(AdRig::kFacadeOnly);  // the scene's own facade is a duplicate now
    rig.load(AdRig::kEmpty);
    EXPECT_EQ(&rig.ads(), first);
    int facades = 0;
    // Searches the objects themselves and not the instance slot, because a duplicate would not
    // show up in the slot.
    for (platform::SceneObject* o : rig.engine().objects())
        facades += o->get<monetisation::AllAdsFunctions>() != nullptr;
    EXPECT_EQ(facades, 1);
}

TEST_F(AdFacade, InstanceFindsAnActiveFacadeWhenTheSlotIsEmpty) {
    rig.load(AdRig::kFacadeOnly);
    // Empties the slot while the facade object stays alive, which forces Instance() to search the
    // scene.
    rig.st().AllAdsFunctions._instance.reset();
    monetisation::AllAdsFunctions* found = monetisation::AllAdsFunctions::Instance(rig.engine());
    ASSERT_NE(found, nullptr);
    rig.load(AdRig::kEmpty);  // it was marked to survive when found
    EXPECT_EQ(monetisation::AllAdsFunctions::Instance(rig.engine()), found);
}

TEST_F(AdFacade, NoFacadeAnywhereMeansNoAds) {
    rig.load(AdRig::kEmpty);
    EXPECT_EQ(monetisation::AllAdsFunctions::Instance(rig.engine()), nullptr);
    monetisation::hide_all_ads(rig.engine());  // nothing to hide, nothing breaks
    EXPECT_TRUE(rig.ad_lines().empty());
}

TEST_F(AdFacade, ViewCornersAreReadWhenEachViewIsMade) {
    rig.load(AdRig::kFacadeOnly);
    auto& ads = rig.ads();
    ads.initAdmobRectangle("r");  // BannerAtLeft still false: top right
    // Raised after the rectangle was made and before the other four, so the flag's effect can be
    // told apart view by view.
    rig.st().AllAdsFunctions.BannerAtLeft = true;
    ads.initAdmobBannerNative("n");
    ads.initAdmobNativeDescription("d");
    ads.initAdmobBanner("b");
    ads.initAdmobBannerCustom("c");
    rig.st().AllAdsFunctions.BannerAtLeft = false;  // moves nothing already made
    // Showing after the flag went down again checks that a show does not reposition the view
    // either.
    ads.showRectangle();
    ads.showNative();

    struct Want {
        const char* label;
        platform::ads::AdSize size;
        AdPosition at;
    };
    // Only the rectangle and bannerNative follow the flag. The rectangle was made with it down and
    // sits right; bannerNative was made with it up and sits left. The other three were also made
    // with it up, yet keep fixed corners: nativeDescription at the bottom left, bannerView and
    // bannerSmartCustom at the top right.
    for (const Want& w : {Want{"bannerViewRectangle", {300, 250}, AdPosition::TopRight},
                          Want{"bannerNative", {200, 200}, AdPosition::TopLeft},
                          Want{"nativeDescription", {200, 200}, AdPosition::BottomLeft},
                          Want{"bannerView", {320, 50}, AdPosition::TopRight},
                          Want{"bannerSmartCustom", {468, 60}, AdPosition::TopRight}}) {
        const auto* v = rig.primary().banner(w.label);
        ASSERT_NE(v, nullptr) << w.label;
        EXPECT_EQ(v->size(), w.size) << w.label;
        EXPECT_EQ(v->position(), w.at) << w.label;
        EXPECT_TRUE(v->loaded()) << w.label;
    }
    EXPECT_EQ(rig.primary().banner_count(), 5u);
    EXPECT_EQ(rig.ad_lines()[0], "create bannerViewRectangle 300x250 top-right");
    EXPECT_EQ(count(rig.ad_lines(), "create bannerNative 200x200 top-left"), 1);
}

TEST_F(AdFacade, ShowAndHideBeforeSetUpDoNothing) {
    rig.load(AdRig::kFacadeOnly);
    auto& ads = rig.ads();
    ads.showBanner();
    ads.showRectangle();
    ads.showNative();
    ads.showNativeD();
    ads.showbaraBanner();
    // Without set-up this neither starts a load nor leaves a pending show, unlike the same call
    // after the menu scene has loaded.
    ads.ShowInterstitail();
    // The primary has nothing ready, so this goes on to the secondary network and accounts for the
    // single line expected below.
    ads.showInterstetialUnity();
    monetisation::hide_all_ads(rig.engine());
    EXPECT_FALSE(ads.pending_interstitial_show());
    // Only the secondary network's default placement can answer without set-up.
    EXPECT_EQ(rig.ad_lines(), std::vector<std::string>{"secondary show default"});
}

TEST_F(AdFacade, HideAllAdsInItsOrder) {
    // The menu scene creates all five views, so each hide has something to act on. The log is then
    // cleared to leave just the hide lines.
    rig.load(AdRig::kMenu);
    rig.clear_log();
    monetisation::hide_all_ads(rig.engine());
    EXPECT_EQ(rig.ad_lines(), (std::vector<std::string>{"hide bannerView", "hide nativeDescription",
                                                        "hide bannerViewRectangle", "hide bannerSmartCustom",
                                                        "hide bannerNative"}));
}

// ------------------------------------------------------------------ primary interstitial

TEST_F(AdFacade, PendingShowIsServedByTheNextLoadExactlyOnce) {
    // Set before the scene loads, because the menu starts an interstitial load of its own. In
    // Loading mode a load stays open until the ads load command completes it.
    rig.primary().set_load_mode(Mode::Loading);
    rig.load(AdRig::kMenu);
    auto& ads = rig.ads();
    rig.clear_log();
    ads.ShowInterstitail();
    EXPECT_TRUE(ads.pending_interstitial_show());
    EXPECT_EQ(rig.ad_lines(), std::vector<std::string>{"interstitial load"}) << "nothing shows at once";

    ASSERT_TRUE(rig.ads_cmd({"load"}));
    // The completed load uses up the pending show, so later frames or loads have nothing left to
    // serve.
    EXPECT_FALSE(ads.pending_interstitial_show());
    EXPECT_EQ(count(rig.ad_lines(), "interstitial show"), 1);
    EXPECT_FALSE(rig.ads_cmd({"load"})) << "no load is pending any more";
    rig.frames(3);
    EXPECT_EQ(count(rig.ad_lines(), "interstitial show"), 1);
}

TEST_F(AdFacade, HideBeforeTheLoadCompletesKeepsTheAdForLater) {
    rig.primary().set_load_mode(Mode::Loading);
    rig.load(AdRig::kMenu);
    auto& ads = rig.ads();
    rig.clear_log();
    ads.ShowInterstitail();
    // Withdraws only the wish to show. The load goes on, and its ad is kept for the next request.
    ads.HideAdmobInterstitial();
    ASSERT_TRUE(rig.ads_cmd({"load"}));
    EXPECT_EQ(count(rig.ad_lines(), "interstitial show"), 0);
    ads.ShowInterstitail();  // loaded now: shows at once, no further load
    EXPECT_EQ(rig.ad_lines(), (std::vector<std::string>{"interstitial load", "interstitial show"}));
}

TEST_F(AdFacade, FailedLoadKeepsThePendingShowForTheNextSuccessfulOne) {
    // In Failing mode both the menu's own load and the one started by the show request fail, so no
    // ad is available.
    rig.primary().set_load_mode(Mode::Failing);
    rig.load(AdRig::kMenu);
    auto& ads = rig.ads();
    ads.ShowInterstitail();
    EXPECT_TRUE(ads.pending_interstitial_show());
    rig.primary().set_load_mode(Mode::Ready);
    rig.clear_log();
    // In Ready mode the load completes inside this call, so the pending show is served before it
    // returns. Only one show line may appear, although a show was asked for twice.
    ads.ShowInterstitail();
    EXPECT_EQ(rig.ad_lines(), (std::vector<std::string>{"interstitial load", "interstitial show"}));
    EXPECT_FALSE(ads.pending_interstitial_show());
}

TEST_F(AdFacade, ClosingLogsAndLoadsAgainFromTheNetworkThread) {
    rig.load(AdRig::kMenu);  // ready: the first load completed at once
    std::optional<std::thread::id> closed_on, shown_on;
    // The sink records which thread wrote each line. It refers to locals of this test while the
    // rig lives longer, so it must be removed before the test ends.
    rig.engine().log().set_sink([&](platform::Channel c, std::string_view text) {
        if (c == platform::Channel::Info && text == "interstitial closed.")
            closed_on = std::this_thread::get_id();
        if (c == platform::Channel::Ad && text == "interstitial show") shown_on = std::this_thread::get_id();
    });
    auto& ads = rig.ads();
    EXPECT_FALSE(rig.ads_cmd({"close"})) << "nothing on screen yet";
    rig.clear_log();
    ads.ShowInterstitail();
    ASSERT_TRUE(rig.ads_cmd({"close"}));
    // Closing logs first and then starts the next load, so an ad is already on its way for the
    // next request.
    EXPECT_EQ(rig.all_lines(), (std::vector<std::string>{"ad interstitial show", "log interstitial closed.",
                                                         "ad interstitial load"}));
    ASSERT_TRUE(closed_on.has_value());
    EXPECT_NE(*closed_on, std::this_thread::get_id());
    EXPECT_EQ(*closed_on, rig.primary().notification_thread());

    // A pending show served by a load: the show itself comes from the loaded handler's thread.
    rig.primary().set_load_mode(Mode::Loading);
    // The switch to Loading mode affects later loads only. The ad reloaded by the close above is
    // ready, so this call shows it directly on the calling thread.
    ads.ShowInterstitail();  // the reload completed at once: loaded, shows on the game thread
    EXPECT_EQ(*shown_on, std::this_thread::get_id());
    ASSERT_TRUE(rig.ads_cmd({"close"}));  // reload is pending now
    // With the reload still open, this only marks a show as pending. The load command then
    // completes it, and the show comes from the notification thread.
    ads.ShowInterstitail();
    ASSERT_TRUE(rig.ads_cmd({"load"}));
    EXPECT_EQ(*shown_on, rig.primary().notification_thread());
    EXPECT_NE(*shown_on, std::this_thread::get_id());
    rig.engine().log().set_sink(nullptr);
}

TEST_F(AdFacade, CombinedInterstitials) {
    rig.primary().set_load_mode(Mode::Loading);
    rig.load(AdRig::kMenu);
    auto& ads = rig.ads();
    // Neither network can show now: the primary's load is still open and the secondary's default
    // placement is not ready.
    rig.secondary().set_default_ready(false);
    rig.clear_log();

    ads.showInterstetialUnity();  // neither ready: nothing, and nothing left pending
    EXPECT_TRUE(rig.ad_lines().empty());
    EXPECT_FALSE(ads.pending_interstitial_show());

    rig.secondary().set_default_ready(true);
    // The primary is still loading, so this call falls through to the secondary. The next one asks
    // the secondary first, so the two lines are the same.
    ads.showInterstetialUnity();
    ads.showUnityInterstital();
    EXPECT_EQ(rig.ad_lines(), (std::vector<std::string>{"secondary show default", "secondary show default"}));

    rig.secondary().set_default_ready(false);
    rig.clear_log();
    // The two calls differ when neither network is ready: this one leaves a show pending on the
    // primary, while showInterstetialUnity() leaves nothing.
    ads.showUnityInterstital();  // falls back to the primary, which leaves a pending show
    EXPECT_TRUE(ads.pending_interstitial_show());
    EXPECT_EQ(rig.ad_lines(), std::vector<std::string>{"interstitial load"});
    // Completes the load and thereby shows the pending ad, which is the one on screen when the
    // close command runs further down.
    ASSERT_TRUE(rig.ads_cmd({"load"}));
    rig.clear_log();
    rig.secondary().set_default_ready(true);
    ads.ShowInterstitail();
    ads.ShowInterstitail();  // nothing loaded once shown: pending again, and another load
    // Drops the pending show. Otherwise the reload after the close would show its ad at once, and
    // none would be left for the final call.
    ads.HideAdmobInterstitial();
    rig.primary().set_load_mode(Mode::Ready);
    ASSERT_TRUE(rig.ads_cmd({"close"}));
    // The secondary is ready too, so a show line from the primary proves the order of preference
    // and not just a fallback.
    ads.showInterstetialUnity();  // the primary is loaded again and comes first
    EXPECT_EQ(rig.ad_lines().back(), "interstitial show");
}

// ------------------------------------------------------------------ rewarded video

// A flag left out of a row is false; a cash left out is absent.
struct RewardCase {
    // Also used as the test's name suffix, so it must be unique and made of letters and digits
    // only.
    const char* name;
    const char* result;  // the `ads rewarded` answer
    // Flags raised before the show. They say what the player asked the reward for: coins for cash,
    // helth for health.
    bool coins = false, helth = false;
    // An absent value leaves the Cash key unwritten, which is a different starting point from a
    // stored 0.
    std::optional<int> cash = std::nullopt;
    // after the result
    bool coins_after = false, poor = false, helth_after = false, poorInternet = false, given = false,
         AddHealth = false;
    std::optional<int> cash_after = std::nullopt;
    std::vector<std::string> lines = {};  // log and ad lines after the show was asked for
};

// Each case builds its own rig in the test body, so no flags or preferences carry over between
// rows.
class RewardedVideo : public ::testing::TestWithParam<RewardCase> {};

TEST_P(RewardedVideo, SettlesTheRequest) {
    const RewardCase& c = GetParam();
    AdRig rig;
    rig.load(AdRig::kMenu);
    // The outcome is fixed before the show is asked for, since the network uses it to answer that
    // request.
    ASSERT_TRUE(rig.ads_cmd({"rewarded", c.result}));
    auto& s = rig.st();
    s.StoreControler.coins = c.coins;
    s.gamecontroler.helth = c.helth;
    if (c.cash) rig.prefs().set("Cash", *c.cash);
    rig.clear_log();
    rig.ads().ShowRewardedAd();
    // The result is delivered during a frame and not inside ShowRewardedAd(), so one frame has to
    // run before the checks.
    rig.frames();
    // A finished or failed coins request lowers its flag, while a skipped video leaves it up with
    // nothing granted.
    EXPECT_EQ(s.StoreControler.coins, c.coins_after);
    // Poor marks a coins request that failed or found no video ready; poorInternet is its
    // counterpart for health.
    EXPECT_EQ(s.StoreControler.poor, c.poor);
    EXPECT_EQ(s.gamecontroler.helth, c.helth_after);
    EXPECT_EQ(s.gamecontroler.poorInternet, c.poorInternet);
    // A finished health request raises both given and AddHealth, but only when coins was not
    // raised as well.
    EXPECT_EQ(s.gamecontroler.given, c.given);
    EXPECT_EQ(s.ShooterPlayer.AddHealth, c.AddHealth);
    // Presence is checked apart from the value, so a failed request that wrote a Cash entry of 0
    // would be caught.
    EXPECT_EQ(rig.prefs().has("Cash"), c.cash_after.has_value());
    if (c.cash_after) {
        EXPECT_EQ(rig.prefs().get("Cash"), *c.cash_after);
    }
    EXPECT_EQ(rig.all_lines(), c.lines);
}

// The first word is the channel a line was written to, as all_lines() reports it; the rest is the
// text itself.
const std::string kShow = "ad secondary show rewardedVideo";
const std::string kShown = "log The ad was successfully shown.";
const std::string kSkipped = "log The ad was skipped before reaching the end.";
const std::string kFailed = "error The ad failed to be shown.";

// A finished coins request adds 100 to Cash, with an absent value counting as 0: 250 becomes 350.
// The sum stops at the largest 32-bit integer, so 2147483600 becomes 2147483647 and does not wrap.
// When both flags are raised, coins is settled and helth is left as it was, on success and on
// failure alike. An unready video sets the same failure flags as a failed one but expects no
// lines, because no show ever reaches the network.
INSTANTIATE_TEST_SUITE_P(
    Results, RewardedVideo,
    ::testing::Values(RewardCase{.name = "CoinsCashAbsent",
                                 .result = "finished",
                                 .coins = true,
                                 .cash_after = 100,
                                 .lines = {kShow, kShown}},
                      RewardCase{.name = "Coins250",
                                 .result = "finished",
                                 .coins = true,
                                 .cash = 250,
                                 .cash_after = 350,
                                 .lines = {kShow, kShown}},
                      RewardCase{.name = "CoinsNearTheTop",
                                 .result = "finished",
                                 .coins = true,
                                 .cash = 2147483600,
                                 .cash_after = 2147483647,
                                 .lines = {kShow, kShown}},
                      RewardCase{.name = "BothRaisedOnlyCoins",
                                 .result = "finished",
                                 .coins = true,
                                 .helth = true,
                                 .helth_after = true,
                                 .cash_after = 100,
                                 .lines = {kShow, kShown}},
                      RewardCase{.name = "Health",
                                 .result = "finished",
                                 .helth = true,
                                 .given = true,
                                 .AddHealth = true,
                                 .lines = {kShow, kShown}},
                      RewardCase{.name = "NeitherRaised", .result = "finished", .lines = {kShow, kShown}},
                      RewardCase{.name = "SkippedChangesNothing",
                                 .result = "skipped",
                                 .coins = true,
                                 .helth = true,
                                 .cash = 250,
                                 .coins_after = true,
                                 .helth_after = true,
                                 .cash_after = 250,
                                 .lines = {kShow, kSkipped}},
                      RewardCase{.name = "FailedCoins",
                                 .result = "failed",
                                 .coins = true,
                                 .helth = true,
                                 .poor = true,
                                 .helth_after = true,
                                 .lines = {kShow, kFailed}},
                      RewardCase{.name = "FailedHealth",
                                 .result = "failed",
                                 .helth = true,
                                 .poorInternet = true,
                                 .lines = {kShow, kFailed}},
                      RewardCase{.name = "UnreadyCoins", .result = "unready", .coins = true, .poor = true},
                      RewardCase{
                          .name = "UnreadyHealth", .result = "unready", .helth = true, .poorInternet = true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdFacade, RewardArrivesOnTheGameThreadAfterTheVideoPlaysInUnscaledTime) {
    rig.load(AdRig::kMenu);
    // Half a second of video is 30 frames at 1/60 s. With the time scale at 0, a timer on scaled
    // time would never finish it.
    ASSERT_TRUE(rig.ads_cmd({"video", "0.5"}));
    rig.st().StoreControler.coins = true;
    rig.engine().clock().set_time_scale(0);  // the video plays while the game is frozen
    rig.ads().ShowRewardedAd();
    EXPECT_TRUE(rig.st().StoreControler.coins) << "no result before the video has played";
    // One frame short of the full length: the flag must still be up here and fall on the next
    // frame, which pins the delivery to the video's end.
    rig.frames(29);
    EXPECT_TRUE(rig.st().StoreControler.coins);
    rig.frames();  // 30 frames of 1/60 s
    EXPECT_FALSE(rig.st().StoreControler.coins);
    EXPECT_EQ(rig.prefs().get("Cash"), 100);
}

}  // namespace
