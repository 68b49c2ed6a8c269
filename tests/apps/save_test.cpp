#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "apps/save_cmd.h"
#include "apps/script.h"

using namespace commando;
namespace fs = std::filesystem;

namespace {

class SaveFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("commando-save-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::all, ec);
        for (auto& e : fs::directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    static std::string bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    int save(const std::string& action, const std::string& path, std::string key = "", int32_t v = 0) {
        out.str("");
        err.str("");
        return apps::run_save_command({action, key, v, path}, out, err);
    }
    fs::path dir;
    std::ostringstream out, err;
};

TEST_F(SaveFiles, ShowGetSetDeleteRoundTrip) {
    std::string p = (dir / "s.db").string();
    EXPECT_EQ(save("show", p), 1) << "looking never creates a save";
    EXPECT_FALSE(fs::exists(p));
    EXPECT_EQ(save("set", p, "Cash", 250), 0) << err.str();
    EXPECT_EQ(save("set", p, "Weapon", -2), 0);
    EXPECT_EQ(save("show", p), 0);
    EXPECT_EQ(out.str(), "Cash = 250\nWeapon = -2\n");
    EXPECT_EQ(save("get", p, "Level"), 0);
    EXPECT_EQ(out.str(), "Level absent\n");
    EXPECT_EQ(save("delete", p, "Cash"), 0);
    EXPECT_EQ(save("get", p, "Cash"), 0);
    EXPECT_EQ(out.str(), "Cash absent\n");
}

// Every kind of bad file is refused by the tools and by the console, named, and left as it was.
TEST_F(SaveFiles, BadFilesAreRefusedUntouched) {
    std::ofstream(dir / "random.db", std::ios::binary) << std::string("\x13\x37garbage\x00\xff", 11);
    std::ofstream(dir / "empty.db");
    fs::create_directories(dir / "dir.db");
    for (const char* name : {"random.db", "empty.db", "dir.db"}) {
        fs::path p = dir / name;
        std::string before = fs::is_directory(p) ? "" : bytes(p);
        EXPECT_EQ(save("show", p.string()), 1) << name;
        EXPECT_NE(err.str().find(p.string()), std::string::npos) << err.str();
        EXPECT_EQ(save("set", p.string(), "Cash", 1), 1) << name;

        apps::ScriptOptions o;
        o.save_path = p.string();
        std::istringstream script("pref set Cash 5\n");
        std::ostringstream sout, serr;
        EXPECT_EQ(apps::run_script(o, script, "t.scn", sout, serr), 2) << name;
        EXPECT_NE(serr.str().find(p.string()), std::string::npos) << serr.str();
        if (!fs::is_directory(p)) {
            EXPECT_EQ(bytes(p), before) << name;
        }
    }
}

TEST_F(SaveFiles, UnwritableSaveIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    std::string p = (dir / "ro.db").string();
    ASSERT_EQ(save("set", p, "Cash", 7), 0);
    fs::permissions(p, fs::perms::owner_read);
    std::string before = bytes(p);
    EXPECT_EQ(save("set", p, "Cash", 9), 1);
    EXPECT_NE(err.str().find("cannot be written"), std::string::npos) << err.str();
    EXPECT_EQ(bytes(p), before);
}

TEST_F(SaveFiles, ConsoleKeepsEveryCommittedChange) {
    std::string p = (dir / "game.db").string();
    apps::ScriptOptions o;
    o.save_path = p;
    {
        std::istringstream script("pref set Cash 900\nframe\npref set Level 4\n");
        std::ostringstream sout, serr;
        ASSERT_EQ(apps::run_script(o, script, "t.scn", sout, serr), 0) << serr.str();
    }
    std::istringstream script("expect pref Cash 900\nexpect pref Level 4\n");
    std::ostringstream sout, serr;
    EXPECT_EQ(apps::run_script(o, script, "t.scn", sout, serr), 0) << serr.str();
}

}  // namespace
