// The save against what a real machine does to it: a full disk, a log left by a killed process
// beside a file put in the save's place, a second writer, another program's lock, a crafted file.
// Each case runs the real program, as a player (or the desktop front end) would.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sqlite_prefs.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using commando::platform::SqlitePrefStore;

namespace {

std::string sq(const std::string& s) {
    return "'" + s + "'";
}

std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void sql(const std::string& path, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

class SaveFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = commando::testing::fresh_test_dir("commando-faults");
        save = (dir / "save.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // `commando ARGS`, with `prefix` shell commands before it (limits), stopped after 60 s.
    static Shell commando(const std::string& args, const std::string& prefix = "") {
        return shell(prefix + "exec timeout -s KILL 60 " + sq(COMMANDO_BINARY) + " " + args);
    }
    std::map<std::string, int32_t> contents() {
        std::string error;
        auto s = SqlitePrefStore::open(save, error, false);
        EXPECT_TRUE(s) << error;
        std::map<std::string, int32_t> m;
        if (s)
            for (auto& [k, v] : s->entries())
                m[k] = v;
        return m;
    }
    // A process that wrote `values` and was killed before it closed the save: its log and lock file
    // stay behind.
    void killed_writer(const std::map<std::string, int32_t>& values) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string error;
            auto s = SqlitePrefStore::open(save, error);
            if (!s) ::_exit(3);
            for (auto& [k, v] : values)
                s->set(k, v);
            s->commit();
            ::_exit(0);  // no destructor: as a kill would leave it
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(fs::exists(save + "-wal"));
    }

    fs::path dir;
    std::string save;
};

// A full disk (here: a file-size limit, which fails writes the same way) must not pass for success:
// the failure is told at once, the run ends non-zero, and a heartbeat names only what is in the file.
TEST_F(SaveFaults, FullDiskIsReportedAndNoUnsavedClearIsAnnounced) {
    // 1. The console, with a limit of 50 KB a file (runs anywhere): eight thousand new keys need the
    // file to grow past it, and no fold of the log into the file can make that room.
    const std::string limit = "trap '' XFSZ; ulimit -f 100; ";
    ASSERT_EQ(commando("save set Cash 500 --save " + sq(save)).status, 0);
    {
        std::ofstream script(dir / "t.scn");
        script << "pref set Cash 7\nframe\npref get Cash\n";
        for (int i = 0; i < 8000; ++i)
            script << "pref set K" << i << " " << i << "\n";
        script << "frame\n";
    }
    Shell c = commando("script --save " + sq(save) + " " + sq((dir / "t.scn").string()), limit);
    EXPECT_EQ(c.status, 1) << c.err;
    EXPECT_NE(c.err.find("cannot save"), std::string::npos) << c.err;
    EXPECT_NE(c.err.find("changed keys could not be saved"), std::string::npos) << c.err;
    EXPECT_EQ(contents().count("K7999"), 0u);

    // 2. The autoplay on a really full disk: a small file system (mounting one needs root).
    const fs::path mnt = dir / "small";
    fs::create_directories(mnt);
    if (shell("mount -t tmpfs -o size=256k tmpfs " + sq(mnt.string())).status != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string at;
        ~Unmount() { shell("umount " + sq(at)); }
    } unmount{mnt.string()};
    save = (mnt / "save.db").string();
    ASSERT_EQ(commando("save set Cash 500 --save " + sq(save)).status, 0);
    // room for the lock file and the log's index, none for the log itself
    ASSERT_EQ(shell("free=$(($(stat -f -c '%a*%S' " + sq(mnt.string()) +
                    "))); head -c $((free - 36864)) /dev/zero > " + sq((mnt / "filler").string()))
                  .status,
              0);
    Shell r = commando("autoplay --quiet --heartbeat --missions 0-4 --save " + sq(save));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot save"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err;
    int last = -1;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("cleared ", 0) == 0) last = std::stoi(line.substr(8));
    auto m = contents();
    EXPECT_LE(last + 1, m["Unlocked_level"]) << "a heartbeat announced a clear the file does not hold\n"
                                             << r.out;
    // with room again the campaign goes on from what was saved
    fs::remove(mnt / "filler");
    Shell again = commando("autoplay --quiet --missions 0-1 --save " + sq(save));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_GE(contents()["Unlocked_level"], 2);
}

// A log left by a killed process belongs to the file it was written against; put anything else in
// the save's place and the log is set aside, never replayed into it.
TEST_F(SaveFaults, StaleLogIsNeverReplayedIntoAnotherFile) {
    // 1. a restored backup: a save of its own, with many keys
    killed_writer({{"Cash", 111}, {"Unlocked_level", 3}});
    const std::string backup = (dir / "backup.db").string();
    {
        std::string error;
        auto b = SqlitePrefStore::open(backup, error);
        ASSERT_TRUE(b) << error;
        for (int i = 0; i < 300; ++i)
            b->set("key" + std::to_string(i), i);
        b->commit();
    }
    fs::remove(save);
    fs::copy_file(backup, save);
    const std::string restored = bytes(save);
    Shell r = commando("save show --save " + sq(save));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("set aside"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("key299 = 299"), std::string::npos);
    EXPECT_EQ(r.out.find("Cash"), std::string::npos) << "the stale log was replayed";
    EXPECT_TRUE(bytes(save) == restored) << "looking changed the file";
    EXPECT_EQ(contents().size(), 300u);

    // 2. another application's database in log mode: refused and not changed at all
    fs::remove_all(dir);
    fs::create_directories(dir);
    killed_writer({{"Cash", 222}});
    fs::remove(save);
    // made elsewhere: made in place, the database library would replay the stale log into it
    const std::string other = (dir / "other.db").string();
    sql(other, "PRAGMA journal_mode=WAL; CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('mine');");
    fs::rename(other, save);
    const std::string foreign = bytes(save);
    for (const char* cmd : {"save show", "save set Cash 1", "autoplay --quiet --missions 0"}) {
        Shell f = commando(std::string(cmd) + " --save " + sq(save));
        EXPECT_EQ(f.status, 2) << cmd << ": " << f.err;
        EXPECT_NE(f.err.find("another application"), std::string::npos) << f.err;
        EXPECT_TRUE(bytes(save) == foreign) << cmd << " changed another application's file";
        // the game's own log (its lock file names it) does not stay there for the next program to
        // replay into the file
        if (std::string(cmd) == "save show") {
            EXPECT_NE(f.err.find("-wal: a leftover log that does not belong to the save (" + save +
                                 " is not the file it was written for"),
                      std::string::npos)
                << f.err;
        }
    }
    EXPECT_FALSE(fs::exists(save + "-wal"));
    EXPECT_TRUE(fs::exists(save + "-wal.stale"));
    EXPECT_TRUE(bytes(save) == foreign);
    sql(save, "SELECT * FROM notes");  // whole for its own application

    // 3. no save at all (deleted to start over): the old progress does not come back
    fs::remove_all(dir);
    fs::create_directories(dir);
    killed_writer({{"Cash", 333}, {"Unlocked_level", 9}});
    fs::remove(save);
    EXPECT_EQ(commando("save show --save " + sq(save)).status, 1);
    Shell n = commando("save set Cash 5 --save " + sq(save));
    EXPECT_EQ(n.status, 0) << n.err;
    auto m = contents();
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m["Cash"], 5);

    // 4. a save of this game not in log mode (another tool's copy): the log is not its own
    fs::remove_all(dir);
    fs::create_directories(dir);
    killed_writer({{"Cash", 555}});
    fs::remove(save);
    const std::string copy = (dir / "copy.db").string();
    sql(copy,
        "PRAGMA application_id = 1129137231; PRAGMA user_version = 1;"
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
        "INSERT INTO prefs VALUES('Level', 8);");
    fs::rename(copy, save);
    Shell c = commando("save show --save " + sq(save));
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_NE(c.err.find("is not in log mode); set aside as " + save + "-wal.stale"), std::string::npos)
        << c.err;
    EXPECT_EQ(c.out, "Level = 8\n");
}

// The same file after the kill: its log is replayed, nothing committed is lost.
TEST_F(SaveFaults, OwnLogIsReplayedAfterAKill) {
    killed_writer({{"Cash", 444}, {"Unlocked_level", 7}});
    Shell r = commando("save show --save " + sq(save));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Cash = 444\nUnlocked_level = 7\n");
    EXPECT_EQ(contents()["Cash"], 444);
}

// One process holds the save while it plays; a second one is refused at once with the holder's pid.
TEST_F(SaveFaults, SecondWriterIsRefusedWithTheHoldersPid) {
    std::string error;
    auto first = SqlitePrefStore::open(save, error);
    ASSERT_TRUE(first) << error;
    first->set("Cash", 900);
    first->commit();
    const std::string says = save + " is in use by another commando (pid " + std::to_string(::getpid()) + ")";

    auto second = SqlitePrefStore::open(save, error);
    EXPECT_FALSE(second);
    EXPECT_EQ(error, says);

    for (const char* cmd :
         {"autoplay --quiet --missions 0", "save set Cash 1", "save show", "script /dev/null"}) {
        Shell r = commando(std::string(cmd) + " --save " + sq(save));
        EXPECT_EQ(r.status, 1) << cmd << ": " << r.err;
        EXPECT_NE(r.err.find(says), std::string::npos) << cmd << ": " << r.err;
    }
    first->set("Level", 4);
    first.reset();
    auto m = contents();
    EXPECT_EQ(m["Cash"], 900) << "a refused writer undid the first one's progress";
    EXPECT_EQ(m["Level"], 4);
    EXPECT_FALSE(fs::exists(save + ".lock")) << "a closed save leaves no lock file";
}

// Another program holding the save's write lock: the console says so and fails, instead of waiting
// two seconds a frame without a word.
TEST_F(SaveFaults, SaveLockedByAnotherProgramIsReported) {
    ASSERT_EQ(commando("save set Cash 5 --save " + sq(save)).status, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(save.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "BEGIN EXCLUSIVE; INSERT INTO prefs VALUES('Level', 1);", nullptr, nullptr, nullptr),
        SQLITE_OK);
    std::ofstream(dir / "t.scn") << "pref set Cash 6\nframe 3\n";
    Shell r = commando("script --save " + sq(save) + " " + sq((dir / "t.scn").string()));
    // the bot plays on until the save has stayed locked past the limit, and says so once
    Shell bot = commando("autoplay --quiet --missions 0 --save " + sq(save));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("locked by another program"), std::string::npos) << r.err;
    std::size_t first = r.err.find("locked by another program");
    EXPECT_EQ(r.err.find("locked by another program", first + 1), std::string::npos) << "said more than once";
    EXPECT_EQ(bot.status, 1) << bot.err;
    const std::size_t gave_up = bot.err.find("giving up");
    EXPECT_NE(gave_up, std::string::npos) << bot.err;
    EXPECT_EQ(bot.err.find("giving up", gave_up + 1), std::string::npos)
        << "said more than once: " << bot.err;
    EXPECT_EQ(contents()["Cash"], 5);
}

// Files with the game's application id but more than its one table: refused before any query
// touches them, left as they were; nothing stored in them runs.
TEST_F(SaveFaults, CraftedSavesAreRefusedUntouched) {
    const std::string header = "PRAGMA application_id = 1129137231; PRAGMA user_version = 1;";
    const std::string table =
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;";
    struct Case {
        const char* name;
        std::string sql;
    };
    const std::vector<Case> cases = {
        {"recursive view",
         "CREATE VIEW prefs(key, value) AS WITH RECURSIVE r(k, v) AS (SELECT 'a', 1 UNION ALL "
         "SELECT k || 'x', v + 1 FROM r) SELECT k, v FROM r;"},
        {"trigger", table + "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;"},
        {"second table", table + "CREATE TABLE extra(x);"},
        {"index", table + "CREATE INDEX i ON prefs(value);"},
        {"text values",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"},
        {"no table", ""},
    };
    for (const auto& c : cases) {
        fs::remove(save);
        sql(save, header + c.sql);
        const std::string before = bytes(save);
        for (const char* cmd : {"save show", "save set Cash 5", "autoplay --quiet --missions 0"}) {
            Shell r = commando(std::string(cmd) + " --save " + sq(save));
            EXPECT_EQ(r.status, 2) << c.name << ", " << cmd << ": " << r.err;
            EXPECT_NE(r.err.find("not a save file"), std::string::npos)
                << c.name << ", " << cmd << ": " << r.err;
            EXPECT_TRUE(bytes(save) == before) << c.name << ", " << cmd;
        }
    }
}

// Leftovers of a save creation stopped by a kill are removed once their process is gone.
TEST_F(SaveFaults, LeftoversOfAKilledCreationAreRemoved) {
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string stem = save + ".new-" + std::to_string(dead);
    const std::string mine = save + ".new-" + std::to_string(::getpid());  // alive: left alone
    for (const std::string& p : {stem, stem + "-journal", mine})
        std::ofstream(p) << "half made";
    Shell r = commando("save set Cash 5 --save " + sq(save));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(stem));
    EXPECT_FALSE(fs::exists(stem + "-journal"));
    EXPECT_TRUE(fs::exists(mine));
}

// The desktop front end opens its save before its window: each bad save is refused as the headless
// commands refuse it, with their words and status, and no window is ever asked for (none could be
// had here: a window attempt would say "no display" instead).
TEST_F(SaveFaults, PlayRefusesABadSaveBeforeItsWindow) {
    const std::string no_window = "unset DISPLAY WAYLAND_DISPLAY; export SDL_VIDEODRIVER=x11; ";
    std::ofstream(dir / "junk.db") << "not a save at all, just some words in a file";
    std::string error;
    auto held = SqlitePrefStore::open(save, error);
    ASSERT_TRUE(held) << error;
    struct Case {
        const char* what;
        std::string args, prefix;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"no place", "", "unset HOME XDG_DATA_HOME; ", 2,
         "no place for the save: neither XDG_DATA_HOME nor HOME is set to an absolute folder; name the "
         "save with --save PATH"},
        {"not a save", "--save " + sq((dir / "junk.db").string()), "", 2, "is not a save file"},
        {"unmakeable", "--save /dev/null/save.db", "", 1, "/dev/null/save.db: cannot be opened"},
        {"in use", "--save " + sq(save), "", 1,
         save + " is in use by another commando (pid " + std::to_string(::getpid()) + ")"},
    };
    for (const Case& c : cases) {
        Shell r = commando("play " + c.args, no_window + c.prefix);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find("no display"), std::string::npos) << c.what << ": the window came first";
    }
    EXPECT_EQ(bytes(dir / "junk.db"), "not a save at all, just some words in a file");
}

// Many changed keys in one frame are one pass over them, not one per key per key.
TEST_F(SaveFaults, ManyKeysInOneFrameAreAllSaved) {
    {
        std::string error;
        auto s = SqlitePrefStore::open(save, error);
        ASSERT_TRUE(s) << error;
        for (int i = 0; i < 100000; ++i)
            s->set("k" + std::to_string(i), i);
        s->set("k5", -5);
        s->remove("k6");
        s->commit();
        EXPECT_EQ(s->last_error(), "");
    }
    auto m = contents();
    EXPECT_EQ(m.size(), 99999u);
    EXPECT_EQ(m["k5"], -5);
    EXPECT_EQ(m.count("k6"), 0u);
    EXPECT_EQ(m["k99999"], 99999);
}

}  // namespace
