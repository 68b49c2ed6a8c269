#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/mission_checks.h"
#include "content/mission_data.h"

using namespace commando::content;
namespace fs = std::filesystem;

namespace {

std::string read(const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(MissionData, EveryShippedFileLoads) {
    for (int i = 0; i <= 34; ++i) {
        std::string error;
        auto m = load_mission_data(mission_file(i), i, expected_enemy_count(i), error);
        ASSERT_TRUE(m) << error;
        EXPECT_EQ(static_cast<int>(m->enemies.spawns.size()), m->enemies.count);
        EXPECT_EQ(m->objective.kind == ObjectiveKind::Sniper, i <= 19) << i;
    }
}

// A damaged copy of a real file is refused with its path, the line of the fault and what is wrong.
TEST(MissionData, DamagedCopiesAreRefusedWithPathAndLine) {
    const std::string original = read(mission_file(5));
    auto tmp = fs::temp_directory_path() / ("commando-data-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    struct Case {
        std::string from, to;  // text replaced in the original
        std::string says;
    } cases[] = {
        {"count = 8", "count = 9", "'enemies.spawns' holds 8 points for 9 enemies"},
        {"hit_points = 70.0", "hit_points = \"lots\"", "'enemies.hit_points' must be a number"},
        {"kind = \"sniper\"", "kind = \"teleport\"", "unknown objective kind 'teleport'"},
        {"bullets = 1\n", "", "missing field 'objective.bullets'"},
        {"sight = 40.0", "sight = 40.0\nsmell = 3", "unknown field 'enemies.smell'"},
        {"[player]", "[player", "expected"},
        {"index = 5", "index = 6", "'index' is 6 but the file is for mission 5"},
    };
    // the catalogue decides the enemy count
    {
        std::string text = original;
        std::string error;
        auto at = text.find("count = 8");
        text.replace(at, 9, "count = 7");
        auto sp = text.find("    [-19.2, 0.0, 14.6],\n");
        (void)sp;
        EXPECT_FALSE(parse_mission_data(text, "m.toml", 5, expected_enemy_count(5), error));
        EXPECT_NE(error.find("'enemies.count' is 7 but mission 5 has 8 enemies"), std::string::npos) << error;
    }
    for (const auto& c : cases) {
        std::string text = original;
        auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        // the line the fault is on, counted in the damaged text
        const std::string path = (tmp / "mission_05.toml").string();
        std::ofstream(path) << text;
        std::string error;
        EXPECT_FALSE(load_mission_data(path, 5, -1, error)) << c.says;
        EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // PATH:LINE:COLUMN:
        std::string rest = error.substr(path.size() + 1);
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(rest[0]))) << error;
    }
    fs::remove_all(tmp);
}

TEST(MissionData, MissingFileIsRefused) {
    std::string error;
    EXPECT_FALSE(load_mission_data("/nonexistent/mission_00.toml", 0, -1, error));
    EXPECT_EQ(error, "/nonexistent/mission_00.toml: no such mission file");
}

}  // namespace
