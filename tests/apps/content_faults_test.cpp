// The content as the commands meet it: a faulty copy stops a run before its first frame with the
// file, line and column; the checker sees the whole folder; an installed command finds its own copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(COMMANDO_TEST_DATA).parent_path() / "content";

class ContentCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = commando::testing::fresh_test_dir("commando-content");
        // the data folders and files only, not the code beside them
        for (const auto& e : fs::directory_iterator(kContent))
            if (e.is_directory() || e.path().extension() == ".toml")
                fs::copy(e.path(), dir / e.path().filename(), fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Replaces the first `from` in mission `n`'s file by `to`.
    void edit(int n, const std::string& from, const std::string& to) {
        commando::testing::replace_first_in_file(mission(n), from, to);
    }
    fs::path mission(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "mission_%02d.toml", n);
        return dir / "missions" / name;
    }
    Shell commando(const std::string& args) const {
        return shell("COMMANDO_CONTENT_DIR='" + dir.string() + "' " + COMMANDO_BINARY + " " + args);
    }
    fs::path dir;
};

// Whatever the fault, every command that plays names it as the checker does and plays nothing: no
// table, no window, exit 1.
TEST_F(ContentCopy, AFaultyFileStopsAutoplayBeforeTheFirstFrame) {
    struct Case {
        int mission;
        const char *from, *to;
        std::string says;  // after "PATH:"
    } cases[] = {
        {3, "index = 3", "index = 3\nindex = \"x\"", ":3:9: "},
        {12, "count = ", "count = 1", "'enemies.count' is 1"},
        {34, "[player]", "[player", ":"},
    };
    for (const auto& c : cases) {
        SetUp();
        edit(c.mission, c.from, c.to);
        for (const char* args : {"autoplay --quiet", "autoplay --quiet --missions 0", "content check", "play",
                                 "replay no-such.replay"}) {
            Shell r = commando(args);
            EXPECT_EQ(r.status, 1) << args << "\n" << r.err;
            EXPECT_EQ(r.err.rfind(mission(c.mission).string() + ":", 0), 0u) << args << "\n" << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            if (std::string(args) != "content check") {
                EXPECT_EQ(r.out, "") << "a frame was played";
            }
        }
    }
    // A missing file too.
    SetUp();
    fs::remove(mission(20));
    Shell r = commando("autoplay --quiet");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(mission(20).string()), std::string::npos) << r.err;
}

// The console keeps its language: a refused load is an error line, and the script goes on.
TEST_F(ContentCopy, TheConsolePrintsARefusedLoadAsAnErrorLine) {
    edit(3, "index = 3", "index = 3\nindex = \"x\"");
    Shell r = shell("printf 'load 4\\nframe\\nload 3\\nframe\\nscene\\n' | COMMANDO_CONTENT_DIR='" +
                    dir.string() + "' " + COMMANDO_BINARY + " script -");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("error Scene 4 \"Level 4\" couldn't be loaded: " + mission(3).string() + ":3:9: "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("scene 3 \"Level 3\""), std::string::npos) << r.out;
}

// Files among the missions that are not one of the catalogue's are reported, each by name.
TEST_F(ContentCopy, TheCheckerReportsStrayFiles) {
    fs::copy(mission(34), dir / "missions" / "mission_35.toml");
    std::ofstream(dir / "missions" / "notes.txt") << "todo\n";
    fs::create_directories(dir / "missions" / "old");
    Shell r = commando("content check");
    EXPECT_EQ(r.status, 1) << r.err;
    for (const char* name : {"mission_35.toml", "notes.txt", "old"})
        EXPECT_NE(r.err.find((dir / "missions" / name).string() + ": not one of the 35 mission files"),
                  std::string::npos)
            << r.err;
    EXPECT_NE(r.err.find("the count of the game's catalogue in mission/catalogue.h"), std::string::npos)
        << r.err;
    fs::remove_all(dir / "missions" / "old");
    fs::remove(dir / "missions" / "notes.txt");
    fs::remove(dir / "missions" / "mission_35.toml");
    r = commando("content check");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("35 mission files checked"), std::string::npos);
}

// The menu's settings are checked too: the game would play on without them, quietly.
TEST_F(ContentCopy, TheCheckerReadsTheSettings) {
    struct Case {
        const char* file;
        const char *from, *to;
        const char* says;
    } cases[] = {
        {"ads.toml", "unityID = \"test-secondary-game\"", "unityID = 7", "ads.toml:"},
        {"links.toml", "rate = \"https://", "rate = \"file://", "links.toml:"},
    };
    for (const auto& c : cases) {
        SetUp();
        const fs::path p = dir / "settings" / c.file;
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.file;
        text.replace(at, std::string(c.from).size(), c.to);
        std::ofstream(p, std::ios::trunc) << text;
        Shell r = commando("content check");
        EXPECT_EQ(r.status, 1) << c.file << "\n" << r.out;
        EXPECT_EQ(r.err.rfind(p.string() + ":", 0), 0u) << r.err;
    }
}

// A surface the renderer does not make, or a theme that does not read, is refused with the place it
// was written: the looks table's materials and each mission's [theme].
TEST_F(ContentCopy, TheCheckerRefusesAnUnknownSurfaceOrAMalformedTheme) {
    struct Case {
        const char* file;  // under the content folder
        const char *from, *to;
        const char* says;
    } cases[] = {
        {"looks.toml", "pattern = \"bricks\"\ntrim = \"#6e6858\"\nmaterial = \"brick\"",
         "pattern = \"bricks\"\ntrim = \"#6e6858\"\nmaterial = \"bricks\"", "unknown material 'bricks'"},
        {"looks.toml", "material = \"plaster\"", "material = 7",
         "'scenery.building.material' must be a string"},
        {"looks.toml", "colour = \"#454850\", material = \"metal\" }",
         "colour = \"#454850\", material = \"chrome\" }", "unknown material 'chrome'"},
        {"missions/mission_00.toml", "ground_material = \"grass\"", "ground_material = \"lawn\"",
         "'theme.ground_material': unknown material 'lawn'"},
        {"missions/mission_05.toml", "wall_material = \"plaster\"", "wall_material = \"none\"",
         "'theme.wall_material': unknown material 'none'"},
        {"missions/mission_04.toml", "stars = true", "stars = \"yes\"",
         "'theme.stars' must be true or false"},
        {"missions/mission_01.toml", "sun_elevation = 28", "sun_elevation = 95",
         "'theme.sun_elevation' must be between 2 and 90"},
        {"missions/mission_02.toml", "sun = \"#f0dcc0\"", "sun = \"bright\"", "'theme.sun' must be a colour"},
        {"missions/mission_03.toml", "sun_azimuth = 290", "sun_azimuth = 290\nfog = 0.5",
         "unknown field 'theme.fog'"},
    };
    for (const auto& c : cases) {
        SetUp();
        const fs::path p = dir / c.file;
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.file << ": " << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        std::ofstream(p, std::ios::trunc) << text;
        // The line of the changed text's last line, where each of these faults is.
        const std::string to(c.to);
        const std::size_t last = at + to.rfind('\n', to.size()) + 1;
        const int line =
            1 + static_cast<int>(std::count(
                    text.begin(),
                    text.begin() + static_cast<long>(to.find('\n') == std::string::npos ? at : last), '\n'));
        Shell r = commando("content check");
        EXPECT_EQ(r.status, 1) << c.file << "\n" << r.out;
        EXPECT_NE(r.err.find(p.string() + ":" + std::to_string(line) + ":"), std::string::npos)
            << "line " << line << "\n"
            << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(ContentFolder, AWrongVariableSaysWhereItLooked) {
    Shell r =
        shell("COMMANDO_CONTENT_DIR=/no/such/content " + std::string(COMMANDO_BINARY) + " autoplay --quiet");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        "no game content found; looked in:\n  $COMMANDO_CONTENT_DIR = /no/such/content: no such folder\n"
        "Set COMMANDO_CONTENT_DIR to the folder that holds missions/ and settings/.\n");
}

// An install is whole: the command in bin/, the content in share/commando, found from anywhere.
TEST(Install, TheInstalledCommandPlaysTheCampaignWithItsOwnContent) {
    const fs::path prefix = fs::temp_directory_path() / ("commando-install-" + std::to_string(::getpid()));
    fs::remove_all(prefix);
    Shell inst = shell(std::string("'") + COMMANDO_CMAKE + "' --install '" + COMMANDO_BUILD_DIR +
                       "' --prefix '" + prefix.string() + "'");
    ASSERT_EQ(inst.status, 0) << inst.out << inst.err;
    ASSERT_TRUE(fs::exists(prefix / "bin" / "commando"));
    ASSERT_TRUE(fs::exists(prefix / "share" / "commando" / "missions" / "mission_34.toml"));
    ASSERT_TRUE(fs::exists(prefix / "share" / "commando" / "settings" / "ads.toml"));
    const std::string run =
        "cd / && unset COMMANDO_CONTENT_DIR && '" + (prefix / "bin" / "commando").string() + "' ";
    Shell r = shell(run + "autoplay --quiet");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("total: 35 of 35 missions cleared"), std::string::npos) << r.out;
    // It reads the installed copy, not the source tree's.
    const fs::path m = prefix / "share" / "commando" / "missions" / "mission_07.toml";
    std::ofstream(m, std::ios::app) << "stray = 1\n";
    r = shell(run + "content check");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(m.string() + ":", 0), 0u) << r.err;
    fs::remove_all(prefix);
}

}  // namespace
