// A 36th mission added the way docs/adding.md says, in a scratch copy of the source tree: the count,
// a row in each per-mission table, the briefing text, the analytics row, the mission file and the level
// buttons' layout entries. The copy builds, its content check passes and the bot clears the new mission;
// with one table row left out it does not compile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(COMMANDO_TEST_DATA).parent_path();

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts `add` after the first `after` in the file (the test fails when `after` is not there).
void insert_after(const fs::path& p, const std::string& after, const std::string& add) {
    std::string text = read(p);
    const std::size_t at = text.find(after);
    ASSERT_NE(at, std::string::npos) << p << ": " << after;
    text.insert(at + after.size(), add);
    std::ofstream(p, std::ios::binary) << text;
}

void replace(const fs::path& p, const std::string& from, const std::string& to) {
    std::string text = read(p);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << p << ": " << from;
    text.replace(at, from.size(), to);
    std::ofstream(p, std::ios::binary) << text;
}

// The level button and lock of mission `index` in a levels layout, copied from the last one's.
std::string level_entries(const std::string& panel, int index) {
    const std::string n = std::to_string(index);
    return "\n[\"Canvas/" + panel + "/btnLevel" + n +
           "\"]\nrect = [1050, 665, 140, 50]\nanchor = \"center\"\nstyle = \"mission_button\"\ncaption = \"" +
           std::to_string(index + 1) + "\"\n\n[\"Canvas/" + panel + "/Lock" + n +
           "\"]\nrect = [1050, 665, 140, 50]\nanchor = \"center\"\nstyle = \"lock\"\nsprite = \"lock\"\n";
}

TEST(NewMission, A36thMissionAddedAsTheDocsSayBuildsChecksAndPlays) {
    if (shell("command -v ninja && command -v c++").status != 0)
        GTEST_SKIP() << "no ninja or C++ compiler to build a copy with";
    // Inside the build folder, laid out as the tree is, so the compiler cache knows every unchanged file.
    const fs::path copy = fs::path(COMMANDO_BUILD_DIR) / "scratch" / "mission36";
    fs::remove_all(copy);
    fs::create_directories(copy);
    for (const auto& e : fs::directory_iterator(kSource)) {
        const std::string name = e.path().filename().string();
        if (name == "build" || name == ".git") continue;
        fs::copy(e.path(), copy / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }

    // The count.
    replace(copy / "state/missions.h", "kMissionCount = 35;", "kMissionCount = 36;");
    // A row in each per-mission table: enemies, the objective line, the coins, the briefing, analytics.
    const fs::path catalogue = copy / "mission/catalogue.cpp";
    insert_after(catalogue, "19, 19, 21, 21, 28,", " 28,");
    insert_after(catalogue, "pick key to escape from basecamp\",  // 34\n",
                 "    \"You have killed all the enemies. Now follow the map and pick the last key\",\n");
    insert_after(catalogue, "2000, 2500,", " 2500,");
    insert_after(copy / "frontend/briefing_texts.cpp", "pick key to escape from basecamp \",\n",
                 "    \"Kill all target enemies and pick the last key.\",\n");
    insert_after(copy / "monetisation/FireBaseAnalytics.cpp", "// 31..35\n", "    {},  // 36\n");
    // The mission file, and its level buttons in both menus.
    std::string file = read(copy / "content/missions/mission_34.toml");
    const std::size_t index = file.find("index = 34");
    ASSERT_NE(index, std::string::npos);
    file.replace(index, 10, "index = 35");
    std::ofstream(copy / "content/missions/mission_35.toml", std::ios::binary) << file;
    {
        std::ofstream(copy / "content/layout/classic_levels.toml", std::ios::app)
            << level_entries("levelsPanel", 35);
        std::ofstream(copy / "content/layout/alternate_levels.toml", std::ios::app)
            << level_entries("MissionPanel", 35);
    }

    const std::string in_copy = "cd '" + copy.string() + "' && ";
    const std::string cmake = std::string("'") + COMMANDO_CMAKE + "'";
    Shell built = shell(in_copy + cmake + " --preset release >/dev/null && " + cmake +
                        " --build --preset release -j4 --target commando");
    ASSERT_EQ(built.status, 0) << built.out.substr(built.out.size() > 4000 ? built.out.size() - 4000 : 0)
                               << built.err;
    const std::string run = in_copy + "COMMANDO_CONTENT_DIR='" + (copy / "content").string() + "' HOME='" +
                            copy.string() + "' XDG_DATA_HOME='" + copy.string() +
                            "' ./build/release/commando ";
    Shell check = shell(run + "content check");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("36 mission files checked"), std::string::npos) << check.out;
    Shell played = shell(run + "autoplay --missions 0-35 --quiet");
    EXPECT_EQ(played.status, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("\n35      cleared"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("total: 36 of 36 missions cleared"), std::string::npos) << played.out;

    // One row forgotten: the table's own check stops the build.
    replace(catalogue, "2000, 2500, 2500,", "2000, 2500,");
    Shell forgot = shell(in_copy + cmake + " --build --preset release -j4 --target commando");
    EXPECT_NE(forgot.status, 0);
    EXPECT_NE((forgot.out + forgot.err).find("kCoins.size() == kMissionCount"), std::string::npos)
        << forgot.out << forgot.err;
    fs::remove_all(copy);
}

}  // namespace
