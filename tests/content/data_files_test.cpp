/*
 * Exercises the mission file loader against real data instead of hand-made fixtures. The shipped
 * files must all load and agree with the enemy counts the game expects. Copies of them, each with
 * one piece of text replaced, must be refused with a message that gives path, line and reason. The
 * examples in the format's documentation go through the same parser from memory, so the document
 * cannot drift from the checker. Because the damaged copies are made by text search, rewording or
 * reformatting a shipped file can break a case here without any change to the loader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/mission_checks.h"
#include "content/mission_data.h"
#include "state/missions.h"

using namespace commando::content;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty string, not an error; the damage test notices that
// when its search text is not found.
std::string read(const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(MissionData, EveryShippedFileLoads) {
    for (int i = 0; i < commando::state::kMissionCount; ++i) {
        std::string error;
        auto m = load_mission_data(mission_file(i), i, expected_enemy_count(i), error);
        ASSERT_TRUE(m) << error;
        EXPECT_EQ(static_cast<int>(m->enemies.spawns.size()), m->enemies.count);
        // Comparing the two truth values checks both directions: missions 0 to 19 must be sniper
        // missions, and no later one may be.
        EXPECT_EQ(m->objective.kind == ObjectiveKind::Sniper, i <= 19) << i;
    }
}

// A damaged copy of a real file is refused with its path, the line of the fault and what is wrong.
TEST(MissionData, DamagedCopiesAreRefusedWithPathAndLine) {
    // The process id in the directory name keeps test processes that run at the same time from
    // overwriting each other's copies.
    auto tmp = fs::temp_directory_path() / ("commando-data-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    struct Case {
        int mission;
        std::string from, to;  // text replaced in the original
        std::string says;
    } cases[] = {
        {5, "    [-8.2, 0.0, 12.5],\n", "", "'enemies.spawns' holds 7 points for 8 enemies"},
        {5, "count = 8", "count = 7",
         "'enemies.count' is 7 but mission 5 has 8 enemies in the game's catalogue (mission/catalogue.cpp)"},
        {5, "hit_points = 44.0", "hit_points = \"lots\"", "'enemies.hit_points' must be a number"},
        {5, "kind = \"sniper\"", "kind = \"teleport\"", "unknown objective kind 'teleport'"},
        {5, "kind = \"sniper\"", "kind = \"pickup\"", "mission 5 is a sniper mission"},
        {5, "bullets = 1\n", "", "missing field 'objective.bullets'"},
        {5, "sight = 28.0", "sight = 28.0\nsmell = 3", "unknown field 'enemies.smell'"},
        {5, "[player]", "[player", "expected"},
        {5, "index = 5", "index = 6", "'index' is 6 but the file is for mission 5"},
        {5, "[-8.2, 0.0, 12.5]", "[70.0, 0.0, 20.0]", "'enemies.spawns' [70, 0, 20] lies inside a wall"},
        {5, "[0.0, 0.0, 86.0]", "[0.0, 0.0, 400.0]", "lies off the ground"},
        {17, "bullet_limit = 14\n", "", "missing field 'bullet_limit'"},
        {17, "bullet_limit = 14", "bullet_limit = 9",
         "'bullet_limit' must be at least the 10 enemies of mission 17"},
        {28, "[-5.0, 0.0, 42.0]", "[-12.0, 0.0, 42.0]", "mine [-12, 0, 42] stands within the blast of mine"},
        {28, "required = 2", "required = 5", "fewer mines than 'objective.required'"},
        {27, "trigger = [10.0, 2.0, 52.0]", "trigger = [-8.0, 2.0, 46.0]",
         "the explosive stands inside the trigger"},
        {25, "hit_points = 90.0 }", "hit_points = 0.0 }", "'objective.barrier.hit_points' must be between 1"},
        {29, "kind = \"hacking\"", "kind = \"sniper\"", "mission 29 is an item mission"},
        {29, "index = 29", "index = 29\nbullet_limit = 30",
         "'bullet_limit' applies to missions 15 to 19 only"},
    };
    // Each case starts from a fresh read of the original, so a copy carries only its own damage.
    for (const auto& c : cases) {
        std::string text = read(mission_file(c.mission));
        // Only the first match is replaced, so `from` has to be specific enough to hit the
        // intended place first.
        auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        char name[32];
        std::snprintf(name, sizeof name, "mission_%02d.toml", c.mission);
        const std::string path = (tmp / name).string();
        std::ofstream(path) << text;
        std::string error;
        EXPECT_FALSE(load_mission_data(path, c.mission, expected_enemy_count(c.mission), error)) << c.says;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the path.
        EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // PATH:LINE:COLUMN:, the line being the damaged one (or the list it sits in)
        std::string rest = error.substr(path.size() + 1);
        // Stops here if no line number follows the path, because std::stoi throws on text without
        // digits. The cast matters since std::isdigit is undefined for negative char values.
        ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(rest[0]))) << error;
        const int line = std::stoi(rest);
        // Text before `at` is the same in the original and the copy, so counting its newlines
        // gives the line where the damage begins.
        const int damaged_line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
        EXPECT_GE(line, 1) << error;
        // The extra line allows for replacements that add one: with "sight = 28.0\nsmell = 3" the
        // unknown field sits one line below the spot that was found. Earlier lines are accepted
        // too, as a fault may be reported at the start of its list or table.
        EXPECT_LE(line, damaged_line + 1) << error;
    }
    fs::remove_all(tmp);
}

TEST(MissionData, MissingFileIsRefused) {
    std::string error;
    EXPECT_FALSE(load_mission_data("/nonexistent/mission_00.toml", 0, -1, error));
    // The whole message is compared: with no text read there is no line or column to give.
    EXPECT_EQ(error, "/nonexistent/mission_00.toml: no such mission file");
}

// The format's documentation shows files the checker takes: its whole example, and each objective
// example in place of that one's objective.
TEST(MissionData, TheDocumentedExamplesAreSound) {
    const std::string doc =
        read((fs::path(COMMANDO_TEST_DATA).parent_path() / "docs" / "content.md").string());
    std::vector<std::string> blocks;
    for (std::size_t at = doc.find("```toml\n"); at != std::string::npos; at = doc.find("```toml\n", at)) {
        // Skips the 8 characters of the opening fence and its newline, so the block starts at its
        // first line of TOML.
        at += 8;
        const std::size_t end = doc.find("```", at);
        ASSERT_NE(end, std::string::npos);
        blocks.push_back(doc.substr(at, end - at));
        at = end + 3;
    }
    // The first block is the complete file; at least two objective examples must follow, or the
    // loop below would prove too little.
    ASSERT_GE(blocks.size(), 3u);
    const std::string& whole = blocks[0];
    std::string error;
    auto m = parse_mission_data(whole, "content.md", 5, expected_enemy_count(5), error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->enemies.count, 8);
    // Keeps everything ahead of the objective, so each later block can be put in its place as the
    // end of the file.
    const std::string before_objective = whole.substr(0, whole.find("[objective]"));
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        // an item mission: mission 25's index and enemy count
        std::string text = before_objective + blocks[i];
        text.replace(text.find("index = 5"), 9, "index = 25");
        const int n = expected_enemy_count(25);
        std::string spawns;
        // Lays n points in a row, one unit apart and centred near x = 0: for n = 4 the x values
        // are -2, -1, 0 and 1. The comma left after the last point is legal in a TOML array.
        for (int k = 0; k < n; ++k)
            spawns += "[" + std::to_string(k - n / 2) + ".0, 0.0, 10.0], ";
        // Looks first for a bracket at the start of a line, which closes the whole list; a plain
        // search for "]\n" could stop at the end of a single point.
        const auto s0 = text.find("spawns = ["), s1 = text.find("]\n", text.find("\n]", s0));
        text.replace(s0, s1 - s0 + 1, "spawns = [" + spawns + "]");
        // The count has to change together with the list, since the loader refuses a file where
        // the two differ.
        text.replace(text.find("count = 8"), 9, "count = " + std::to_string(n));
        EXPECT_TRUE(parse_mission_data(text, "content.md", 25, n, error)) << error << "\n" << text;
    }
}

}  // namespace
