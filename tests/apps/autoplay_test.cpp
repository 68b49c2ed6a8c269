#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "apps/autoplay.h"

using namespace commando;
namespace fs = std::filesystem;

namespace {

std::string table(const apps::AutoplayReport& r) {
    std::ostringstream out;
    apps::print_report(r, out, false);
    return out.str();
}

apps::AutoplayOptions range(int a, int b, uint64_t seed = 1) {
    apps::AutoplayOptions o;
    o.first = a;
    o.last = b;
    o.missions_given = true;
    o.seed = seed;
    return o;
}

TEST(Autoplay, ClearsTheFirstMissionsAndTheSameSeedGivesTheSameTable) {
    auto a = apps::autoplay(range(0, 2), nullptr);
    EXPECT_TRUE(a.ok) << table(a);
    ASSERT_EQ(a.missions.size(), 3u) << table(a);
    auto b = apps::autoplay(range(0, 2), nullptr);
    EXPECT_EQ(table(a), table(b));
}

// The whole campaign takes well under a second headless: both front ends, two seeds.
TEST(Autoplay, ClearsTheWholeCampaignWithEitherFrontEndAndAnySeed) {
    struct Case {
        content::Frontend frontend;
        uint64_t seed;
    } cases[] = {
        {content::Frontend::Classic, 1}, {content::Frontend::Alternate, 1}, {content::Frontend::Classic, 9}};
    for (const auto& c : cases) {
        apps::AutoplayOptions o;
        o.frontend = c.frontend;
        o.seed = c.seed;
        auto r = apps::autoplay(o, nullptr);
        EXPECT_TRUE(r.ok) << table(r);
        EXPECT_EQ(r.missions.size(), 35u) << table(r);
    }
}

// Without --missions the run starts after the last cleared mission, through the menu as a player
// who comes back to the game (past mission 4 the alternate store has no gun to sell).
TEST(Autoplay, ResumesFromADurableSaveWithEitherFrontEnd) {
    for (auto frontend : {content::Frontend::Classic, content::Frontend::Alternate}) {
        fs::path dir = fs::temp_directory_path() / ("commando-autoplay-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto o = range(0, 5);
        o.frontend = frontend;
        o.save_path = (dir / "save.db").string();
        auto first = apps::autoplay(o, nullptr);
        ASSERT_TRUE(first.ok) << table(first);
        apps::AutoplayOptions resume;
        resume.frontend = frontend;
        resume.save_path = o.save_path;
        resume.last = 7;
        auto second = apps::autoplay(resume, nullptr);
        EXPECT_TRUE(second.ok) << table(second);
        ASSERT_EQ(second.missions.size(), 2u) << table(second);
        EXPECT_EQ(second.missions.front().mission, 6) << table(second);
        fs::remove_all(dir);
    }
}

// Replays of the first missions leave more coins, so the store sells a different gun and the fights
// go another way: with the shotgun, the last enemy of mission 34 stands beyond a long wall that the
// bot once walked into for the rest of the try.
TEST(Autoplay, ClearsTheCampaignAfterReplaysChangedItsGun) {
    fs::path dir = fs::temp_directory_path() / ("commando-replays-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto o = range(0, 1);
    o.save_path = (dir / "save.db").string();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(apps::autoplay(o, nullptr).ok);
    apps::AutoplayOptions rest;
    rest.save_path = o.save_path;
    auto r = apps::autoplay(rest, nullptr);
    EXPECT_TRUE(r.ok) << table(r);
    ASSERT_FALSE(r.missions.empty());
    EXPECT_EQ(r.missions.back().mission, 34) << table(r);
    EXPECT_EQ(r.missions.back().gun, "Shotgun") << "the case no longer takes the other gun";
    fs::remove_all(dir);
}

// How a mission that is not cleared ends: a try that runs out of time is restarted from the pause
// panel until the tries are used up; a locked mission is reported at once, with no try.
TEST(Autoplay, ReportsStuckAndLockedMissions) {
    auto stuck = range(0, 0);
    stuck.try_seconds = 5;
    stuck.max_tries = 2;
    auto s = apps::autoplay(stuck, nullptr);
    EXPECT_FALSE(s.ok);
    ASSERT_EQ(s.missions.size(), 1u);
    EXPECT_STREQ(s.missions[0].ending, "stuck");
    EXPECT_EQ(s.missions[0].tries, 2) << table(s);
    EXPECT_EQ(s.missions[0].last_phase, "sniper gun") << "five seconds reach past the enemy group only";

    auto l = apps::autoplay(range(3, 4), nullptr);  // a fresh save has only mission 0 open
    EXPECT_FALSE(l.ok);
    ASSERT_EQ(l.missions.size(), 1u) << table(l);
    EXPECT_STREQ(l.missions[0].ending, "locked");
    EXPECT_EQ(l.missions[0].tries, 0);
    EXPECT_LT(l.game_seconds, 10) << "gave up on the locked button at once";
}

// What the seed drives shows in the table: the enemies' hit rolls change the hit points lost.
TEST(Autoplay, TheHitPointsLostShowWhatTheSeedChanges) {
    auto lost = [](uint64_t seed) {
        apps::AutoplayOptions o;
        o.seed = seed;
        auto r = apps::autoplay(o, nullptr);
        EXPECT_TRUE(r.ok) << table(r);
        float sum = 0;
        for (const auto& m : r.missions)
            sum += m.hp_lost;
        return std::make_pair(sum, table(r));
    };
    auto [one, t1] = lost(1);
    auto [seven, t7] = lost(7);
    EXPECT_GT(one, 0) << t1;
    EXPECT_GT(seven, 0) << t7;
    EXPECT_NE(one, seven) << t1 << t7;
    EXPECT_NE(t1.find(" hp_lost "), std::string::npos) << t1;
}

// The progress bar stays off where it would garble the output, and its colour yields to NO_COLOR.
TEST(Autoplay, ProgressBarFollowsTheTerminal) {
    struct Case {
        bool quiet, tty;
        const char* term;
        bool drawn;
    } cases[] = {
        {false, true, "xterm-256color", true}, {false, true, nullptr, true}, {false, true, "dumb", false},
        {false, false, "xterm", false},        {true, true, "xterm", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apps::progress_wanted(c.quiet, c.tty, c.term), c.drawn) << (c.term ? c.term : "(unset)");
    EXPECT_TRUE(apps::colour_wanted(nullptr));
    EXPECT_TRUE(apps::colour_wanted(""));
    EXPECT_FALSE(apps::colour_wanted("1"));
    for (bool colour : {true, false}) {
        auto o = range(0, 0);
        o.progress = true;
        o.colour = colour;
        std::ostringstream bar;
        auto r = apps::autoplay(o, &bar);
        EXPECT_TRUE(r.ok);
        EXPECT_NE(bar.str().find("] mission 0 try 1: "), std::string::npos);
        EXPECT_EQ(bar.str().find("\033[32m") != std::string::npos, colour);
    }
}

}  // namespace
