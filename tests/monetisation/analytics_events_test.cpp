/*
 * Checks which analytics event goes out for a button name, a level number or a mission's outcome,
 * and which inputs send nothing. Each test loads a scene in an AdRig, clears the log, makes the
 * call and compares the lines on the log's Event channel with the expected list. Clearing comes
 * after loading and before each case, so that what is compared comes from that call alone.
 * Comparing whole lists also catches an event sent twice.
 */
#include <gtest/gtest.h>

#include <climits>

#include "rig.h"
#include "state/missions.h"

using namespace commando;
using commando::testing::AdRig;
using monetisation::FireBaseAnalytics;

namespace {

std::vector<std::string> events_of(AdRig& rig) {
    return rig.lines(platform::Channel::Event);
}

// Names are matched exactly, with case and spaces counting: "play" sends an event, while "Play"
// and "play " send none. An event's own name is not accepted as a button name either.
TEST(AnalyticsEvents, ButtonNames) {
    struct Case {
        const char* name;
        const char* event;  // "" = nothing
    };
    const Case cases[] = {
        {"play", "kelto_playbtn"},
        {"more", "kelto_morebtn"},
        {"rate", "kelto_ratebtn"},
        {"exit", "kelto_exitbtn"},
        {"yes", "kelto_exityesbtn"},
        {"no", "kelto_exitnobtn"},
        {"levelback", "kelto_levelbackbtn"},
        {"buy", "kelto_buy_btn"},
        {"storeback", "kelto_storebackbtn"},
        {"storeolay", "kelto_storeplaybtn"},
        {"cashreward", "kelto_rewardedbtncash"},
        {"pausebtn", "kelto_pausebtn"},
        {"resume", "kelto_resumebtn"},
        {"replay", "kelto_replaybtn"},
        {"home", "kelto_homebtn"},
        {"next", "kelto_nextbtn"},
        {"rewardedhealth", "kelto_rewardedbtnhealth"},
        {"skiphealth", "kelto_skipbtnhealth"},
        {"Play", ""},
        {"play ", ""},
        {" play", ""},
        {"storeplay", ""},
        {"kelto_playbtn", ""},
        {"", ""},
    };
    AdRig rig;
    rig.load(AdRig::kMenu);
    auto* analytics = FireBaseAnalytics::instance(rig.engine());
    ASSERT_NE(analytics, nullptr);
    for (const Case& c : cases) {
        rig.clear_log();
        analytics->Button_Click(c.name);
        const auto sent = events_of(rig);
        // An empty expected name stands for silence, so its first character is the terminator and
        // the else branch demands an empty list.
        if (*c.event)
            EXPECT_EQ(sent, std::vector<std::string>{c.event}) << '"' << c.name << '"';
        else
            EXPECT_TRUE(sent.empty()) << '"' << c.name << '"';
    }
}

// The event's form depends on the number: 14 has two underscores after "kelto", 1 to 13, 15 and 16
// have one, and 17 to 25 use "level_" except for 20, which sends nothing. Numbers outside 1 to 25
// are silent too.
TEST(AnalyticsEvents, LevelButtons) {
    std::vector<std::pair<int, std::string>> cases = {
        {14, "kelto__levelbtn14"},
        {15, "kelto_levelbtn15"},
        {16, "kelto_levelbtn16"},
        {20, ""},
        {26, ""},
        {0, ""},
        {-1, ""},
        {INT_MIN, ""},
        {INT_MAX, ""},
    };
    for (int n = 1; n <= 13; ++n)
        cases.emplace_back(n, "kelto_levelbtn" + std::to_string(n));
    for (int n : {17, 18, 19, 21, 22, 23, 24, 25})
        cases.emplace_back(n, "level_" + std::to_string(n));
    AdRig rig;
    rig.load(AdRig::kMenu);
    for (const auto& [level, event] : cases) {
        rig.clear_log();
        FireBaseAnalytics::instance(rig.engine())->levelsbuttons(level);
        const auto sent = events_of(rig);
        if (!event.empty())
            EXPECT_EQ(sent, std::vector<std::string>{event}) << level;
        else
            EXPECT_TRUE(sent.empty()) << level;
    }
}

// The number in the event is the scene's build index, while the catalogue counts from zero: scene
// 7 is looked up as mission 6 and sends "kelto_completelvl7", then "kelto__looselvl7". Scenes 0
// and 36 ask the catalogue about -1 and 35, just outside the missions.
TEST(AnalyticsEvents, MissionOutcomesByBuildIndex) {
    AdRig rig;
    // Each scene gets its own analytics object, because instance() is dereferenced below in all
    // five scenes, including those that must stay silent.
    for (int i = 0; i <= 36; ++i)
        rig.engine().register_scene(
            i, "Level", [](platform::Engine& e) { e.add<FireBaseAnalytics>(e.create("FireBaseAnalytics")); });
    for (int scene : {0, 1, 7, 35, 36}) {
        rig.load(scene);
        rig.clear_log();
        FireBaseAnalytics::instance(rig.engine())->levelcompleted();
        FireBaseAnalytics::instance(rig.engine())->levelloosed();
        const auto sent = events_of(rig);
        if (commando::state::in_catalogue(scene - 1))
            EXPECT_EQ(sent, (std::vector<std::string>{"kelto_completelvl" + std::to_string(scene),
                                                      "kelto__looselvl" + std::to_string(scene)}));
        else
            EXPECT_TRUE(sent.empty()) << scene;
    }
}

// Two objects in one scene show that the later one wins. In the empty scene instance() is null,
// yet the static level_button still sends, since it needs just the engine.
TEST(AnalyticsEvents, InstanceIsTheLastCreatedAndSendingNeedsNoObject) {
    AdRig rig;
    rig.engine().register_scene(3, "Two", [](platform::Engine& e) {
        e.add<FireBaseAnalytics>(e.create("First"));
        e.add<FireBaseAnalytics>(e.create("Second"));
    });
    rig.load(3);
    EXPECT_EQ(&FireBaseAnalytics::instance(rig.engine())->object(), rig.engine().find_by_name("Second"));
    rig.load(AdRig::kEmpty);
    EXPECT_EQ(FireBaseAnalytics::instance(rig.engine()), nullptr);
    rig.clear_log();
    FireBaseAnalytics::level_button(rig.engine(), 14);
    EXPECT_EQ(events_of(rig), std::vector<std::string>{"kelto__levelbtn14"});
}

}  // namespace
