/*
 * Holds the fixed data of the missions and answers lookups into it: enemy counts, description
 * texts, coin rewards and countdown times. The tables are constexpr and never change, so the
 * functions keep no state and can be called in any order. Three kinds of key are in use: enemy
 * counts and texts go by the zero-based mission index, coins by the scene's build index, which is
 * one higher, and countdowns by scene name. A key without an entry gives an empty optional, 0
 * coins or a null pointer, and the caller decides what to do then.
 */
#include "mission/catalogue.h"

#include <array>

namespace commando::mission {

namespace {

// Every per-mission table is sized by its rows and checked against the count, so a mission added
// without its row fails to compile rather than reading a zero or past the end.
constexpr auto kEnemies = std::to_array<int32_t>({
    4,  5,  6,  8,  10, 8,  8,  10, 10, 12,  // 0..9
    4,  6,  8,  10, 12, 6,  8,  10, 12, 14,  // 10..19
    5,  7,  9,  11, 15, 15, 16, 16, 15, 17,  // 20..29
    19, 19, 21, 21, 28,                      // 30..34
});
// The assert checks the number of rows only. Two swapped rows still compile, so a new count must
// go in at its mission's position.
static_assert(kEnemies.size() == kMissionCount);

// Heads the first description of the sniper missions only; the item missions start directly with
// the congratulation.
constexpr std::string_view kInterval = "Interval";
constexpr std::string_view kHero = "Congratulations!!! hero";
constexpr std::string_view kCommando = "Congratulations!!! Commando";

// The phase lines of the sniper missions' first description.
constexpr std::string_view kP0 =
    "You have killed all the enemies. Now follow the map and pick special sniper gun to shoot the target.";
// Used by missions 10 to 13 and 15 to 19. The 30 seconds named here agree with the second number
// of those missions' rows in kCountdowns, so change the two together.
constexpr std::string_view kP30 =
    "You have killed all the enemies. Now follow the map and pick special sniper gun to shoot the target. "
    "you have only 30 seconds.";
// Used by mission 14 alone, whose kCountdowns row, "Level 15 zorun", has 35 as its second number.
constexpr std::string_view kP35 =
    "You have killed all the enemies. Now follow the map and pick special sniper gun to shoot the target. "
    "you have only 35 seconds.";

// The sniper missions' (0..19) descriptions in mission order: the first's congratulation and phase
// line, and the second. The texts keep their spelling.
struct SniperTexts {
    // Views of string literals, which live as long as the program, so a row copies no text and
    // nothing has to be freed.
    std::string_view congratulation, phase, second;
};
// The position is the mission index, and the trailing numbers are only comments. Missions 1 and 3
// use kHero, the others kCommando.
constexpr auto kSniperTexts = std::to_array<SniperTexts>({
    {kCommando, kP0,
     "You have picked the gun. Now you have only one bullet to shoot one target. If you miss the target, "
     "mission will be fail"},  // 0
    {kHero, kP0,
     "You have picked the gun. Now you have only two bullets to shoot two targets. If you miss the target, "
     "mission will be fail"},  // 1
    {kCommando, kP0,
     "You have picked the gun. Now you have only three bullets to shoot three targets. If you miss the "
     "target, mission will be fail"},  // 2
    {kHero, kP0,
     "You have picked the gun. Now you have only four bullets to shoot four targets. If you miss the target, "
     "mission will be fail"},  // 3
    {kCommando, kP0,
     "You have picked the gun. Now you have only five bullets to shoot five targets. If you miss the target, "
     "mission will be fail"},  // 4
    {kCommando, kP0,
     "You have picked the gun. Now you have only one bullet to shoot one enemy. be carefull he shoot you. If "
     "you miss the target, mission will be fail"},  // 5
    {kCommando, kP0,
     "You have picked the gun. Now you have only 2 bullet to shoot 2 enemies. be carefull they also shoot "
     "you. If you miss the target, mission will be fail"},  // 6
    {kCommando, kP0,
     "You have picked the gun. Now you have only 3 bullet to shoot 3 enemies. be carefull they also shoot "
     "you. If you miss the target, mission will be fail"},  // 7
    {kCommando, kP0,
     "You have picked the gun. Now you have only 4 bullet to shoot 4 enemies. be carefull they also shoot "
     "you. If you miss the target, mission will be fail"},  // 8
    {kCommando, kP0,
     "You have picked the gun. Now you have only 5 bullet to shoot 5 enemies. be carefull they also shoot "
     "you. If you miss the target, mission will be fail"},  // 9
    {kCommando, kP30,
     "You have picked the gun. Now you have only 1 bullet to shoot 1 enemies. be carefull they also shoot "
     "you. you have only 25 seconds. If you miss the target, mission will be fail"},  // 10
    {kCommando, kP30,
     "You have picked the gun. Now you have only 2 bullet to shoot 2 enemies. be carefull they also shoot "
     "you. you have only 30 seconds. If you miss the target, mission will be fail"},  // 11
    {kCommando, kP30,
     "You have picked the gun. Now you have only 3 bullet to shoot 3 enemies. be carefull they also shoot "
     "you. you have only 40 seconds. If you miss the target, mission will be fail"},  // 12
    {kCommando, kP30,
     "You have picked the gun. Now you have only 4 bullet to shoot 4 enemies. be carefull they also shoot "
     "you. you have only 45 seconds. If you miss the target, mission will be fail"},  // 13
    {kCommando, kP35,
     "You have picked the gun. Now you have only 5 bullet to shoot 5 enemies. be carefull they also shoot "
     "you. you have only 60 seconds. If you miss the target, mission will be fail"},  // 14
    {kCommando, kP30,
     "Commando there are secret information on intellegence base that 2 enemies are hidden near the tower "
     "shown in map search them and kill them. you have only 2 bullets to shoot them. be carefull they also "
     "shoot you. you have only 60 seconds. If you miss the target, mission will be fail"},  // 15
    {kCommando, kP30,
     "Commando there are secret information on intellegence base that 3 enemies are hidden near the water "
     "tank shown in map search them and kill them. you have only 3 bullets to shoot them. be carefull they "
     "also shoot you. you have only 75 seconds. If you miss the target, mission will be fail"},  // 16
    {kCommando, kP30,
     "Commando there are secret information on intellegence base that 4 enemies are hidden near the water "
     "tank shown in map search them and kill them. you have only 4 bullets to shoot them. be carefull they "
     "also shoot you. you have only 75 seconds. If you miss the target, mission will be fail"},  // 17
    {kCommando, kP30,
     "Commando there are secret information on intellegence base that 5 enemies are hidden near the water "
     "tower shown in map search them and kill them. you have only 5 bullets to shoot them. be carefull they "
     "also shoot you. you have only 75 seconds. If you miss the target, mission will be fail"},  // 18
    {kCommando, kP30,
     "Commando there are secret information on intellegence base that 7 enemies are hidden near the water "
     "tower shown in map search them and kill them. you have only 7 bullets to shoot them. be carefull they "
     "also shoot you. you have only 60 seconds. If you miss the target, mission will be fail"},  // 19
});
// Ties the row count to the first item mission: moving that boundary means adding or removing rows
// here and in kObjective.
static_assert(kSniperTexts.size() == kFirstItemMission);

// The objective line of missions 20..34, in mission order; the trailing blanks of 28 and 33 and the
// double blanks of 30 and 31 belong to the texts.
constexpr auto kObjective = std::to_array<std::string_view>({
    "You have killed all the enemies. Now follow the map and pick the kay",                          // 20
    "You have killed all the enemies. Now follow the map and Find out the Briefcase",                // 21
    "You have killed all the enemies. Now follow the map and pick up the laptop",                    // 22
    "You have killed all the enemies. Now follow the map and Find out the key of Secret Briefcase",  // 23
    "You have killed all the enemies. Now follow the map and free some civilian",                    // 24
    "You have killed all the enemies. Now follow the map and break bullet proof mirror door and pick weapon "
    "box",                                                                                             // 25
    "You have killed all the enemies. Now follow the map and Blast the oil supply of enemy vehicles",  // 26
    "You have killed all the enemies. Now follow the map and Blast the spaceship by blasting oil tank near "
    "the spaceship",                                                                                     // 27
    "You have killed all the enemies. Now follow the map and Blast Atleast Two Land Mine ",              // 28
    "You have killed all the enemies. Now follow the map and Hack the server and fetch important data",  // 29
    "You have killed all the enemies. Now follow the map and Rescue some  Businessman",                  // 30
    "You have killed all the enemies. Now follow the map and Break bullet proof glass and blast  four land  "
    "mines!",                                                                        // 31
    "You have killed all the enemies. Now follow the map and pick chemical Flask!",  // 32
    "You have killed all the enemies. Now follow the map and A time Bomb is fixed at a location , you Have "
    "to find and pick that time bomb! ",                                                         // 33
    "You have killed all the enemies. Now follow the map and pick key to escape from basecamp",  // 34
});
// Adjacent literals join into one string, so a comma lost between two objectives would merge them;
// the table would then hold 14 entries instead of 15 and this check would fail.
static_assert(kObjective.size() == kMissionCount - kFirstItemMission);

// The row notes count scenes from 1 while the array counts from 0: the 3500 that ends the first
// row is scene 12, at position 11.
constexpr auto kCoins = std::to_array<int32_t>({
    1000, 1500, 2000, 1800, 2000, 2500, 2100, 2100, 2200, 3000, 3000, 3500,  // scenes 1..12
    3500, 4000, 5000, 1000, 1500, 1800, 2000, 2500, 2100, 2100, 2200, 3000,  // scenes 13..24
    3000, 3500, 3500, 4000, 5000, 1000, 1500, 2000, 1800, 2000, 2500,        // scenes 25..35
});
// One reward per mission, sniper and item missions alike.
static_assert(kCoins.size() == kMissionCount);

// Pairs a scene name with its times, because the countdown is looked up by name and not by mission
// index.
struct ListedScene {
    std::string_view name;
    CountdownTimes times;
};

// The timed missions' (10..19), by scene name.
constexpr auto kCountdowns = std::to_array<ListedScene>({
    {"Level 11 zorun", {60, 30, 25}},
    {"Level 12 zorun", {70, 30, 30}},
    {"Level 13 zorun", {75, 30, 35}},
    {"Level 14 zorun", {90, 30, 40}},
    {"Level 15 zorun", {100, 35, 60}},
    {"Level 16 zorun", {60, 30, 60}},
    {"Level 17 zorun", {70, 30, 75}},
    {"Level 18 zorun", {75, 30, 75}},
    {"Level 19 zorun", {90, 30, 75}},
    {"Level 20 zorun", {90, 30, 60}},
});
// Covers the missions from the first timed one up to, but not including, the first item mission.
// The number in a scene name is the mission index plus one, so index 10 is "Level 11 zorun".
static_assert(kCountdowns.size() == kFirstItemMission - kFirstTimedMission);

}  // namespace

// An empty result differs from a count of 0, which lets the mission controller keep the scene's
// own total. For example, index 14 gives 12 and index 34 gives 28.
std::optional<int32_t> enemy_count(int32_t index) {
    if (!in_catalogue(index)) return std::nullopt;
    return kEnemies[static_cast<std::size_t>(index)];
}

// Builds the two label texts of a mission. The first is assembled anew on each call from shared
// pieces, while the second comes whole from the table.
std::optional<Descriptions> descriptions(int32_t index) {
    if (!in_catalogue(index)) return std::nullopt;
    Descriptions d;
    if (sniper_mission(index)) {
        const SniperTexts& t = kSniperTexts[static_cast<std::size_t>(index)];
        // Three lines: for index 0, "Interval", then "Congratulations!!! Commando", then kP0. The
        // breaks are added here because the pieces carry none.
        d.first.append(kInterval).append("\n").append(t.congratulation).append("\n").append(t.phase);
        d.second = t.second;
    } else {
        // Two lines, and second stays empty. The subtraction relies on sniper_mission having taken
        // every index below the first item mission: index 20 reads entry 0 and index 34 entry 14,
        // while a smaller index would turn negative and, after the cast, read far past the table.
        d.first.append(kCommando).append("\n").append(
            kObjective[static_cast<std::size_t>(index - kFirstItemMission)]);
    }
    return d;
}

// Takes the scene's build index, not the mission index: scene 1 gives 1000 and scene 35 gives
// 2500.
int32_t coins_for_scene(int32_t build_index) {
    // The shift by one comes before the range check, so scene 0 becomes -1 and earns 0, as does
    // scene 36, whose index 35 lies past the last mission.
    if (!in_catalogue(build_index - 1)) return 0;
    return kCoins[static_cast<std::size_t>(build_index - 1)];
}

// The returned pointer leads into the constant table: it stays valid for the whole run and the
// caller must not free it.
const CountdownTimes* countdown_times(std::string_view scene_name) {
    // Iterating by reference matters, since the address of a copy's times would dangle after the
    // return. Names must match exactly, including case and blanks.
    for (const auto& s : kCountdowns)
        if (s.name == scene_name) return &s.times;
    // Null is the normal answer for a scene without a countdown, so callers have to test for it.
    return nullptr;
}

}  // namespace commando::mission
