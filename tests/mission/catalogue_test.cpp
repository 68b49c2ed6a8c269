/*
 * Checks the mission tables and range predicates against literal values: interval descriptions,
 * enemy counts, coins, countdown times and kinds of mission. Descriptions and enemy counts are
 * looked up by mission index, coins by scene build index and countdown times by scene name, so the
 * keys must not be mixed. A lookup outside its table gives an empty result, a null pointer or, for
 * coins, 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "mission/catalogue.h"

using namespace commando::mission;

namespace {

// The next two strings are built from this one, so it must stay above them: within a file, such
// objects are initialised in order of definition.
const std::string kP0 =
    "You have killed all the enemies. Now follow the map and pick special sniper gun to shoot the target.";
const std::string kP30 = kP0 + " you have only 30 seconds.";
const std::string kP35 = kP0 + " you have only 35 seconds.";

TEST(Catalogue, FirstDescriptionsOfTheSniperMissions) {
    // The rows sit on both sides of a change: 9 has no time limit and 10 has 30 seconds, and 14
    // has 35 seconds between 13 and 15 with 30. Missions 1 and 3 are the rows that congratulate a
    // "hero".
    struct Case {
        int index;
        std::string congratulation;
        const std::string& phase;
    } cases[] = {
        {0, "Congratulations!!! Commando", kP0},   {1, "Congratulations!!! hero", kP0},
        {2, "Congratulations!!! Commando", kP0},   {3, "Congratulations!!! hero", kP0},
        {9, "Congratulations!!! Commando", kP0},   {10, "Congratulations!!! Commando", kP30},
        {13, "Congratulations!!! Commando", kP30}, {14, "Congratulations!!! Commando", kP35},
        {15, "Congratulations!!! Commando", kP30}, {19, "Congratulations!!! Commando", kP30},
    };
    for (const auto& c : cases) {
        auto d = descriptions(c.index);
        ASSERT_TRUE(d) << c.index;
        EXPECT_EQ(d->first, "Interval\n" + c.congratulation + "\n" + c.phase) << c.index;
    }
}

// The item missions, here 20 to 34, start directly with the congratulation, without the "Interval"
// line of the sniper missions. Doubled and trailing blanks belong to the expected text: row 33
// ends in a blank, row 34 does not.
TEST(Catalogue, SecondDescriptionsAndItemLinesKeepTheirExactText) {
    struct Case {
        int index;
        std::string first;  // empty: not checked
        std::string second;
    } cases[] = {
        {1, "",
         "You have picked the gun. Now you have only two bullets to shoot two targets. If you miss the "
         "target, "
         "mission will be fail"},
        {5, "",
         "You have picked the gun. Now you have only one bullet to shoot one enemy. be carefull he shoot "
         "you. If "
         "you miss the target, mission will be fail"},
        {19, "",
         "Commando there are secret information on intellegence base that 7 enemies are hidden near the "
         "water "
         "tower shown in map search them and kill them. you have only 7 bullets to shoot them. be carefull "
         "they "
         "also shoot you. you have only 60 seconds. If you miss the target, mission will be fail"},
        {20,
         "Congratulations!!! Commando\nYou have killed all the enemies. Now follow the map and pick the kay",
         ""},
        {28,
         "Congratulations!!! Commando\nYou have killed all the enemies. Now follow the map and Blast Atleast "
         "Two "
         "Land Mine ",
         ""},
        {30,
         "Congratulations!!! Commando\nYou have killed all the enemies. Now follow the map and Rescue some  "
         "Businessman",
         ""},
        {31,
         "Congratulations!!! Commando\nYou have killed all the enemies. Now follow the map and Break bullet "
         "proof "
         "glass and blast  four land  mines!",
         ""},
        {33,
         "Congratulations!!! Commando\nYou have killed all the enemies. Now follow the map and A time Bomb "
         "is "
         "fixed at a location , you Have to find and pick that time bomb! ",
         ""},
        {34,
         "Congratulations!!! Commando\nYou have killed all the enemies. Now follow the map and pick key to "
         "escape "
         "from basecamp",
         ""},
    };
    for (const auto& c : cases) {
        auto d = descriptions(c.index);
        ASSERT_TRUE(d) << c.index;
        // The sniper rows leave first out, as the test above covers the form of that text; second
        // is compared in every row, without such a skip.
        if (!c.first.empty()) {
            EXPECT_EQ(d->first, c.first) << c.index;
        }
        EXPECT_EQ(std::string(d->second), c.second) << c.index;
    }
}

TEST(Catalogue, TablesCoverMissionsZeroToThirtyFourOnly) {
    EXPECT_EQ(enemy_count(0), 4);
    EXPECT_EQ(enemy_count(17), 10);
    EXPECT_EQ(enemy_count(25), 15);
    EXPECT_EQ(enemy_count(34), 28);
    // 35 is one past the last mission, yet still a valid scene for the coins below, whose checks
    // put their range at 1 to 35.
    for (int outside : {-1, 35, 1000}) {
        EXPECT_FALSE(enemy_count(outside)) << outside;
        EXPECT_FALSE(descriptions(outside)) << outside;
    }
    // Coins go by scene (build index), not by mission index.
    EXPECT_EQ(coins_for_scene(1), 1000);
    EXPECT_EQ(coins_for_scene(3), 2000);
    EXPECT_EQ(coins_for_scene(18), 1800);
    EXPECT_EQ(coins_for_scene(35), 2500);
    EXPECT_EQ(coins_for_scene(0), 0);
    EXPECT_EQ(coins_for_scene(36), 0);
}

TEST(Catalogue, CountdownTimesByExactSceneName) {
    const CountdownTimes* l13 = countdown_times("Level 13 zorun");
    ASSERT_NE(l13, nullptr);
    EXPECT_EQ(l13->enemy_phase, 75);
    EXPECT_EQ(l13->gun_phase, 30);
    EXPECT_EQ(l13->target_phase, 35);
    ASSERT_NE(countdown_times("Level 15 zorun"), nullptr);
    EXPECT_EQ(countdown_times("Level 15 zorun")->gun_phase, 35);
    EXPECT_EQ(countdown_times("Level 11 zorun")->target_phase, 25);
    EXPECT_EQ(countdown_times("Level 20 zorun")->enemy_phase, 90);
    // Near misses: the name without its suffix, with a small first letter, with a trailing blank,
    // one level past 20, and no name. The match is exact, so a renamed scene loses its times until
    // the table follows.
    for (const char* other : {"Level 13", "level 13 zorun", "Level 13 zorun ", "Level 21 zorun", ""})
        EXPECT_EQ(countdown_times(other), nullptr) << other;
}

// The borders lie between 19 and 20 for sniper and item missions, at 10 and 19 for timed ones, and
// between 14 and 15 for arrow and bullet-limited ones. The kinds overlap: 19 is both a sniper and
// a timed mission.
TEST(Catalogue, RangeTests) {
    EXPECT_TRUE(sniper_mission(19));
    EXPECT_FALSE(sniper_mission(20));
    EXPECT_TRUE(item_mission(20));
    EXPECT_FALSE(timed_mission(9));
    EXPECT_TRUE(timed_mission(10));
    EXPECT_TRUE(timed_mission(19));
    EXPECT_FALSE(timed_mission(20));
    EXPECT_FALSE(bullet_limited_mission(14));
    EXPECT_TRUE(bullet_limited_mission(15));
    EXPECT_TRUE(arrow_mission(14));
    EXPECT_FALSE(arrow_mission(15));
}

}  // namespace
