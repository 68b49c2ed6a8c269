/*
 * Runs the save tool, the script console and the autoplay on real save files in a temporary
 * directory, and checks what they print, return and leave on disk. The tests share a fixture whose
 * helper sends one command to the save tool and captures both streams; what was really stored is
 * then read back, as raw bytes or through a later command. The statuses follow one scheme: 0 is
 * done, 1 is a request that failed or found nothing, and 2 is bad input, be it a key, a value or a
 * file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sqlite3.h>

#include "apps/autoplay.h"
#include "apps/save_cmd.h"
#include "apps/script.h"
#include "support/full_disk_vfs.h"
#include "support/temp_dir.h"

using namespace commando;
namespace fs = std::filesystem;

namespace {

// Gives each test its own fresh directory, so the same file names can be used again from test to
// test.
class SaveFiles : public ::testing::Test {
  protected:
    void SetUp() override { dir = commando::testing::fresh_test_dir("commando-save"); }
    void TearDown() override {
        std::error_code ec;
        // The directory's own permissions come back first, since it must be readable to be listed
        // and writable to lose its entries. The error code overloads keep a failure here from
        // throwing out of the teardown.
        fs::permissions(dir, fs::perms::all, ec);
        for (auto& e : fs::directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    // Reads the file as raw bytes for before-and-after comparison. A file that cannot be opened
    // gives an empty string, not an error.
    static std::string bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Both streams are emptied first, so after the call they hold the output of this one command
    // only. The value travels in the number field here; the table of SaveToolGuardsKeysAndValues
    // passes it as text instead.
    int save(const std::string& action, const std::string& path, std::string key = "", int32_t v = 0) {
        out.str("");
        err.str("");
        return apps::run_save_command({action, key, v, path, "", false}, out, err);
    }
    fs::path dir;
    std::ostringstream out, err;
};

TEST_F(SaveFiles, ShowGetSetDeleteRoundTrip) {
    std::string p = (dir / "s.db").string();
    // An absent file answers 1, unlike a file that is there but is no save, which answers 2.
    EXPECT_EQ(save("show", p), 1) << "looking never creates a save";
    EXPECT_FALSE(fs::exists(p));
    EXPECT_EQ(save("set", p, "Cash", 250), 0) << err.str();
    EXPECT_EQ(save("set", p, "Weapon", -2), 0);
    EXPECT_EQ(save("show", p), 0);
    EXPECT_EQ(out.str(), "Cash = 250\nWeapon = -2\n");
    EXPECT_EQ(save("get", p, "Level"), 1) << "an absent key is a failed get";
    EXPECT_EQ(out.str(), "Level absent\n");
    EXPECT_EQ(save("delete", p, "Cash"), 0);
    EXPECT_EQ(save("get", p, "Cash"), 1);
    EXPECT_EQ(out.str(), "Cash absent\n");
}

// Every kind of bad file is refused by the tools and by the console, named, and left as it was.
TEST_F(SaveFiles, BadFilesAreRefusedUntouched) {
    // The length is given because the bytes contain a zero: 2 + 7 + 2 makes 11, while a plain C
    // string would end after 9.
    std::ofstream(dir / "random.db", std::ios::binary) << std::string("\x13\x37garbage\x00\xff", 11);
    // SQLite itself opens a file of no length as a new, empty database, so refusing this one takes
    // a check beyond opening it.
    std::ofstream(dir / "empty.db");
    fs::create_directories(dir / "dir.db");
    for (const char* name : {"random.db", "empty.db", "dir.db"}) {
        fs::path p = dir / name;
        std::string before = fs::is_directory(p) ? "" : bytes(p);
        // not a save: bad input, the same status as the console's
        EXPECT_EQ(save("show", p.string()), 2) << name;
        EXPECT_NE(err.str().find(p.string()), std::string::npos) << err.str();
        EXPECT_EQ(save("set", p.string(), "Cash", 1), 2) << name;

        apps::ScriptOptions o;
        o.save_path = p.string();
        // A single writing command: had the console accepted the file, its bytes would change and
        // the comparison below would fail.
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
    // The save must be made while the file is still writable; only then are its permissions cut
    // down to reading.
    ASSERT_EQ(save("set", p, "Cash", 7), 0);
    fs::permissions(p, fs::perms::owner_read);
    std::string before = bytes(p);
    // The file is a sound save that cannot be changed, hence 1 and not the 2 of a bad file.
    EXPECT_EQ(save("set", p, "Cash", 9), 1);
    EXPECT_NE(err.str().find("cannot be written"), std::string::npos) << err.str();
    EXPECT_EQ(bytes(p), before);
}

TEST_F(SaveFiles, ConsoleKeepsEveryCommittedChange) {
    std::string p = (dir / "game.db").string();
    apps::ScriptOptions o;
    o.save_path = p;
    {
        // One change comes before a frame and one after the last frame, so the end of the script
        // must store its changes too.
        std::istringstream script("pref set Cash 900\nframe\npref set Level 4\n");
        std::ostringstream sout, serr;
        ASSERT_EQ(apps::run_script(o, script, "t.scn", sout, serr), 0) << serr.str();
    }
    // A second run knows only what the file holds; a lost key would fail its expect and turn the
    // status to 1.
    std::istringstream script("expect pref Cash 900\nexpect pref Level 4\n");
    std::ostringstream sout, serr;
    EXPECT_EQ(apps::run_script(o, script, "t.scn", sout, serr), 0) << serr.str();
}

}  // namespace

namespace {

// The save tool guards the save: only keys the game uses, whole numbers, printable names; and the
// exit status says what happened.
TEST_F(SaveFiles, SaveToolGuardsKeysAndValues) {
    const std::string p = (dir / "s.db").string();
    struct Case {
        apps::SaveCommand cmd;
        int status;
        const char* says;  // on standard error, or standard output for a 0
    };
    // The rows run in order on one file and build on each other: Csh is refused without the flag,
    // stored with it, and found by the last get. The integer rows sit at the 32-bit edges:
    // 2147483648 is one too many, -2147483648 just fits.
    const std::vector<Case> cases = {
        {{"set", "Cash", 0, p, "250", false}, 0, ""},
        {{"set", "Csh", 0, p, "1", false},
         2,
         "unknown key 'Csh'; the game uses Ak47, Auto, Cash, Game Type,"},
        {{"set", "Csh", 0, p, "1", true}, 0, ""},
        {{"set", "Cash", 0, p, "12x", false},
         2,
         "VALUE must be a whole number from -2147483648 to 2147483647, not '12x'"},
        {{"set", "Cash", 0, p, "1.5", false}, 2, "VALUE must be a whole number"},
        {{"set", "Cash", 0, p, "2147483648", false}, 2, "VALUE must be a whole number"},
        {{"set", "Cash", 0, p, "-2147483648", false}, 0, ""},
        {{"set", "a\nb", 0, p, "1", true}, 2, "'a\\x0ab' is not a key"},
        {{"set", "\x1b[31m", 0, p, "1", true}, 2, "is not a key"},
        {{"set", "", 0, p, "1", true}, 2, "'' is not a key"},
        {{"set", "caf\xe9", 0, p, "1", true},
         2,
         "is not a key: a key is a name of printable characters in UTF-8"},
        {{"set", "\xc0\xaf", 0, p, "1", true}, 2, "is not a key"},  // an overlong '/'
        {{"set", "caf\xc3\xa9", 0, p, "1", true}, 0, ""},
        {{"get", "Level", 0, p, "", false}, 1, ""},
        {{"get", "Csh", 0, p, "", false}, 0, "Csh = 1\n"},
    };
    for (const auto& c : cases) {
        out.str("");
        err.str("");
        EXPECT_EQ(apps::run_save_command(c.cmd, out, err), c.status)
            << c.cmd.action << " " << c.cmd.key << ": " << err.str();
        const std::string said = c.status == 0 ? out.str() : err.str();
        EXPECT_NE(said.find(c.says), std::string::npos) << c.cmd.key << ": " << said;
    }
    // Only accepted rows may have left a trace: Cash was 250 and then overwritten by the lowest
    // integer, and none of the refused keys appears.
    EXPECT_EQ(save("show", p), 0);
    EXPECT_EQ(out.str(), "Cash = -2147483648\nCsh = 1\ncaf\xc3\xa9 = 1\n");
}

// A key written by another tool is shown escaped, never as raw control characters.
TEST_F(SaveFiles, ShowNeverPrintsControlCharacters) {
    const std::string p = (dir / "s.db").string();
    ASSERT_EQ(save("set", p, "Cash", 1), 0);
    // Writing through SQLite directly goes round the key check of the save tool, which would
    // refuse this name. The set above has already created the table.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "INSERT INTO prefs VALUES('x\x1b]0;pwned\x07\ny', 2)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(save("show", p), 0) << err.str();
    // Each control byte becomes a backslash, an x and two hex digits, so the newline (0x0a) prints
    // as \x0a and the entry stays on one line.
    EXPECT_EQ(out.str(), "Cash = 1\nx\\x1b]0;pwned\\x07\\x0ay = 2\n");
}

// A damaged save is the same bad input to every command.
TEST_F(SaveFiles, DamagedSaveGivesOneStatusEverywhere) {
    const std::string p = (dir / "s.db").string();
    ASSERT_EQ(save("set", p, "Cash", 1), 0);
    {
        // Opening for reading as well as writing keeps the contents; writing alone would truncate
        // the file.
        std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
        // With pages of 4096 bytes this is 8 bytes into the second page, and bytes 4104 to 4303
        // are overwritten. The first page stays whole, so the damage lies in the table and not in
        // the file header.
        f.seekp(4096 + 8);
        f << std::string(200, '\xee');  // the table's page, past its header
    }
    for (const char* action : {"show", "get", "set", "delete"})
        EXPECT_EQ(save(action, p, "Cash", 2), 2) << action << ": " << err.str();
    apps::ScriptOptions o;
    o.save_path = p;
    // The script touches no key, so the console has to find the damage without being asked for a
    // value.
    std::istringstream script("frame\n");
    std::ostringstream sout, serr;
    EXPECT_EQ(apps::run_script(o, script, "t.scn", sout, serr), 2) << serr.str();
    apps::AutoplayOptions a;
    a.save_path = p;
    a.first = a.last = 0;
    a.missions_given = true;
    std::ostringstream aout, aerr;
    EXPECT_EQ(apps::run_autoplay(a, aout, aerr), 2) << aerr.str();
}

}  // namespace

namespace {

// The autoplay on a full disk, in this process (runs anywhere): every failure is told, the run fails,
// and no "cleared" is announced that the file does not hold.
TEST_F(SaveFiles, AutoplayOnAFullDiskFailsAndAnnouncesNothingUnsaved) {
    const std::string p = (dir / "s.db").string();
    ASSERT_EQ(save("set", p, "Cash", 500), 0);
    apps::AutoplayOptions a;
    a.save_path = p;
    a.first = 0;
    // Both ends count: 0 to 2 is three missions, as the total below says.
    a.last = 2;
    a.missions_given = true;
    a.heartbeat = true;
    std::ostringstream aout, aerr;
    // Declared outside the block so that the result outlives the disk object, which is gone before
    // the save is read back.
    int status;
    {
        FullDiskVfs disk;
        disk.full = true;
        status = apps::run_autoplay(a, aout, aerr);
    }
    EXPECT_EQ(status, 1) << aerr.str();
    EXPECT_NE(aerr.str().find("cannot save (database or disk is full)"), std::string::npos) << aerr.str();
    EXPECT_NE(aerr.str().find("changed keys of this run could not be saved"), std::string::npos)
        << aerr.str();
    // The missions still count as cleared in the total, but the line for a single one may not
    // appear when its result was not stored.
    EXPECT_EQ(aout.str().find("cleared 0\n"), std::string::npos) << aout.str();
    EXPECT_NE(aout.str().find("total: 3 of 3 missions cleared"), std::string::npos) << aout.str();
    EXPECT_EQ(save("show", p), 0);
    EXPECT_EQ(out.str(), "Cash = 500\n");
}

}  // namespace
