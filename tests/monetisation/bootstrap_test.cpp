/*
 * Checks what loading the menu scene sets going: the ad networks' setup, the dependency check and
 * the messaging handlers, and then the console commands that steer the simulated services. Loading
 * AdRig::kMenu runs the bootstrap beside the facade, and the tests read the result from the Ad,
 * Error and Log lines or from the simulated networks. One-time setup is remembered in the game
 * state, so the number of menu loads within a test matters. Tests therefore clear the log between
 * the loads they compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "rig.h"

using namespace commando;
using commando::testing::AdRig;
using platform::analytics::DependencyStatus;

namespace {

// The test framework builds a new fixture for each test, so the engine, the networks and the
// once-flag start afresh and no test depends on another's loads.
class Bootstrap : public ::testing::Test {
  protected:
    AdRig rig;
};

TEST_F(Bootstrap, FirstRunSetsUpEverythingOnceLaterRunsOnlyInitThePrimary) {
    rig.load(AdRig::kMenu);
    // The whole list is compared, so the order counts too: each banner is created, loaded and
    // hidden before the next one is created, and the secondary network is initialised before the
    // primary.
    const std::vector<std::string> first = {
        "create bannerView 320x50 top-right",
        "load bannerView",
        "hide bannerView",
        "create bannerViewRectangle 300x250 bottom-left",
        "load bannerViewRectangle",
        "hide bannerViewRectangle",
        "create bannerNative 200x200 top-left",
        "load bannerNative",
        "hide bannerNative",
        "create nativeDescription 200x200 bottom-left",
        "load nativeDescription",
        "hide nativeDescription",
        "create bannerSmartCustom 468x60 top-right",
        "load bannerSmartCustom",
        "hide bannerSmartCustom",
        "interstitial create",
        "interstitial load",
        "secondary init game-1 test=false",
        "primary init app-1",
    };
    EXPECT_EQ(rig.ad_lines(), first);
    // False means the one-time part has been used up. The flag sits in the game state rather than
    // in the scene's object, which is why the second menu load below skips the banners.
    EXPECT_FALSE(rig.st().AllAdsInitialize.initializeOnce);
    EXPECT_TRUE(rig.st().AllAdsFunctions.BannerAtLeft);
    for (const char* v :
         {"bannerView", "bannerViewRectangle", "bannerNative", "nativeDescription", "bannerSmartCustom"})
        EXPECT_FALSE(rig.primary().banner(v)->visible()) << v;

    // The menu is left for an empty scene and loaded again. The counts afterwards show that the
    // network still holds the first five banners and the one interstitial, with no second set
    // beside them.
    rig.clear_log();
    rig.load(AdRig::kEmpty);
    rig.load(AdRig::kMenu);
    EXPECT_EQ(rig.ad_lines(), std::vector<std::string>{"primary init app-1"});
    EXPECT_EQ(rig.primary().banner_count(), 5u);
    EXPECT_EQ(rig.primary().interstitial_count(), 1u);
}

TEST_F(Bootstrap, SecondaryNetworkAlreadyInitialisedIsLeftAlone) {
    // Initialises the network before the bootstrap runs, under an id of its own. That call may log
    // too, so the log is cleared before the menu load; the id still being "earlier" and not
    // "game-1" shows that nothing replaced it.
    rig.secondary().initialize("earlier", false);
    rig.clear_log();
    rig.load(AdRig::kMenu);
    auto lines = rig.ad_lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("secondary init"); }),
        0);
    EXPECT_EQ(rig.secondary().game_id(), "earlier");
}

TEST_F(Bootstrap, CreationUnfreezesTheClock) {
    rig.load(AdRig::kMenu);
    // The clock is stopped before the menu loads again. The load must still take effect at scale
    // 0, or the bootstrap would never get to set the scale back to 1.
    rig.engine().clock().set_time_scale(0);
    rig.load(AdRig::kMenu);
    EXPECT_EQ(rig.engine().clock().time_scale(), 1.0f);
}

TEST_F(Bootstrap, DependencyCheckReportsAnythingButAvailableOnceFromItsOwnThread) {
    rig.load(AdRig::kMenu);
    rig.frames(3);
    EXPECT_TRUE(rig.lines(platform::Channel::Error).empty()) << "available: no line";

    std::optional<std::thread::id> written_on;
    // The sink runs on the thread that writes the line, so the id it stores tells where the error
    // was reported from. It ignores the other channels, since their lines may come from the main
    // thread.
    rig.engine().log().set_sink([&](platform::Channel c, std::string_view) {
        if (c == platform::Channel::Error) written_on = std::this_thread::get_id();
    });
    std::string error;
    // Sets the status that the next check will report; the check that belonged to the first menu
    // load is already done.
    const std::vector<std::string> words = {"status", "UnavailableMissing"};
    ASSERT_TRUE(platform::analytics_command(rig.engine().services(), words, error)) << error;
    rig.load(AdRig::kMenu);  // started in this frame, completes in the next one
    EXPECT_TRUE(rig.lines(platform::Channel::Error).empty());
    rig.frames(3);
    EXPECT_EQ(rig.lines(platform::Channel::Error),
              std::vector<std::string>{"Could not resolve all Firebase dependencies: UnavailableMissing"});
    ASSERT_TRUE(written_on.has_value());
    // The error must come from the service's completion thread and not from the one running
    // frames, so whatever the handler touches has to bear being used off the main thread.
    EXPECT_NE(*written_on, std::this_thread::get_id());
    EXPECT_EQ(*written_on, rig.engine().services().sim_analytics().completion_thread());
    // The sink refers to a local of this test while the rig outlives the body, so it is taken out
    // before that local goes away.
    rig.engine().log().set_sink(nullptr);
}

TEST_F(Bootstrap, MessagingHandlersLogTheSenderNeverTheTokenAndOutliveTheObject) {
    rig.load(AdRig::kMenu);
    auto& m = rig.engine().services().sim_messaging();
    rig.clear_log();
    // The token has a recognisable text so that a leak would show. The expected line stops after
    // "Token: ", and for a message the sender is logged but not the payload.
    m.deliver_token("secret-token-0123");
    m.deliver_message("sender-7", "private payload");
    EXPECT_EQ(rig.all_lines(), (std::vector<std::string>{"log Received Registration Token: ",
                                                         "log Received a new message from: sender-7"}));

    // Each start subscribes again, in place of the last start's pair: a notification is logged once
    // however often the menu was loaded, and the handlers stay after their scene is gone.
    rig.load(AdRig::kMenu);
    rig.load(AdRig::kMenu);
    rig.load(AdRig::kEmpty);
    rig.clear_log();
    m.deliver_token("secret-token-0123");
    EXPECT_EQ(rig.all_lines(), (std::vector<std::string>{"log Received Registration Token: "}));
    // Searches the text of each captured line on any channel, so a token written somewhere other
    // than the expected line would be caught as well.
    for (const auto& l : rig.engine().log().captured())
        EXPECT_EQ(l.text.find("secret"), std::string::npos);
}

TEST_F(Bootstrap, ForwardingOperationsReachTheFacade) {
    rig.load(AdRig::kMenu);
    auto* boot = rig.engine().find_by_name("AdsInitializer")->get<monetisation::AllAdsInitialize>();
    rig.clear_log();
    // Each show or hide must give exactly one line for its own banner, in call order. Two calls
    // wired to the wrong banner, or a call that does nothing, would both break the list.
    boot->showAdmobBanner();
    boot->hideAdmobBanner();
    boot->showRectangle();
    boot->hideAdmobRectangle();
    boot->showNativeRect();
    boot->hideNativeRect();
    boot->showbaraywalabanner();
    boot->hidebaraywalabanner();
    boot->showAdmobInterstitial();
    EXPECT_EQ(rig.ad_lines(), (std::vector<std::string>{
                                  "show bannerView", "hide bannerView", "show bannerViewRectangle",
                                  "hide bannerViewRectangle", "show bannerNative", "hide bannerNative",
                                  "show bannerSmartCustom", "hide bannerSmartCustom", "interstitial show"}));
    // With the network set to Loading and the shown interstitial closed, the next show finds no ad
    // ready. The request is kept as pending, and hideInterstitial withdraws it, so the ad can't
    // pop up later on its own.
    rig.engine().services().sim_primary().set_load_mode(platform::ads::SimPrimaryNetwork::LoadMode::Loading);
    ASSERT_TRUE(rig.ads_cmd({"close"}));
    boot->showAdmobInterstitial();
    EXPECT_TRUE(rig.ads().pending_interstitial_show());
    boot->hideInterstitial();
    EXPECT_FALSE(rig.ads().pending_interstitial_show());
}

// ------------------------------------------------------------------ console commands

TEST(ServiceCommands, MalformedOrPointlessCommandsAreRefused) {
    AdRig rig;
    // Covers a wrong number of words, an unknown word, and a state that belongs to the other
    // network: "unready" is refused for the primary, "loading" for the secondary. Numbers must be
    // finite, not negative and without trailing text, so "1s" and "inf" fail.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"rewarded"},
        {"rewarded", "maybe"},
        {"rewarded", "finished", "again"},
        {"interstitial", "primary"},
        {"interstitial", "primary", "unready"},
        {"interstitial", "secondary", "loading"},
        {"interstitial", "tertiary", "ready"},
        {"video"},
        {"video", "-1"},
        {"video", "abc"},
        {"video", "1s"},
        {"video", "inf"},
        {"load"},   // nothing pending
        {"close"},  // nothing on screen
        {"load", "now"},
        {"fill", "1"},
    };
    for (const auto& words : bad) {
        // A fresh string for each case: a refusal has to write its own reason, and text left by
        // the case before can't stand in for it.
        std::string error;
        EXPECT_FALSE(platform::ads_command(rig.engine().services(), words, error))
            << ::testing::PrintToString(words);
        EXPECT_FALSE(error.empty());
    }
    // The same words pass where they belong: "unready" for the secondary, "failing" for the
    // primary. Zero is a valid video value, so the lower bound is inclusive.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"rewarded", "unready"},
                                                  {"interstitial", "primary", "failing"},
                                                  {"interstitial", "secondary", "unready"},
                                                  {"video", "2.5"},
                                                  {"video", "0"}}) {
        std::string error;
        EXPECT_TRUE(platform::ads_command(rig.engine().services(), words, error)) << error;
    }

    std::string error;
    using W = std::vector<std::string>;
    EXPECT_FALSE(platform::messaging_command(rig.engine().services(), W{}, error));
    EXPECT_FALSE(platform::messaging_command(rig.engine().services(), W{"token"}, error));
    EXPECT_FALSE(platform::messaging_command(rig.engine().services(), W{"ping", "x"}, error));
    // A message needs just its sender, while a token without a value is refused above.
    EXPECT_TRUE(platform::messaging_command(rig.engine().services(), W{"message", "someone"}, error));
    EXPECT_FALSE(platform::analytics_command(rig.engine().services(), W{"status", "Broken"}, error));
    EXPECT_FALSE(platform::analytics_command(rig.engine().services(), W{"status"}, error));
    EXPECT_TRUE(platform::analytics_command(rig.engine().services(), W{"status", "Available"}, error));
}

}  // namespace
