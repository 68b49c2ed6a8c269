/*
 * Runs the SQLite save store against real files in a temporary folder and checks both what it
 * keeps and how it fails. A set or remove is visible to readers at once, commit() or the
 * destructor writes it to the file, and a fresh open proves what arrived there. Failing saves
 * report through the on_problem callback, while failing opens return nothing and fill in an error
 * text and a fault. The tests stage the foreign lock, the clock and the full disk themselves; the
 * default path rules are checked through environment variables.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/lookup.h"
#include "platform/sqlite_prefs.h"
#include "support/full_disk_vfs.h"
#include "support/temp_dir.h"

using namespace commando::platform;
namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder and a save path in it. TearDown runs after the test body's local
// stores are destroyed, so their files are closed before the folder goes.
class SqlitePrefs : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = commando::testing::fresh_test_dir("commando-prefs");
        path = (dir / "save.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // After a spell of failed saves the next commit saves everything, says so once, and the file opened
    // afresh holds it; `s` is the reopened store.
    void commit_saves_again_and_reopen(std::unique_ptr<SqlitePrefStore>& s,
                                       const std::vector<std::string>& told) {
        // Expects told to hold exactly one line, the failure, when called; this commit adds the
        // second. Callers wrap the helper in ASSERT_NO_FATAL_FAILURE, because a failed ASSERT in
        // here leaves only the helper.
        s->commit();
        EXPECT_EQ(s->pending(), 0u);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[1], path + ": saved again");
        // The old store is closed first, so values read later come from the file and not from its
        // memory.
        s.reset();
        std::string error;
        s = SqlitePrefStore::open(path, error);
        ASSERT_TRUE(s) << error;
    }

    static std::string bytes_of(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write_file(const std::string& p, const std::string& data) {
        std::ofstream(p, std::ios::binary) << data;
    }

    fs::path dir;
    std::string path;
};

TEST_F(SqlitePrefs, CommittedChangesSurviveReopening) {
    std::string error;
    {
        auto s = SqlitePrefStore::open(path, error);
        ASSERT_TRUE(s) << error;
        PrefLookup cash("Cash"), weapon("Weapon");  // kept readers see every change at once
        EXPECT_EQ(cash.get(*s), 0);
        s->set("Cash", 500);
        s->set("Weapon", 3);
        EXPECT_EQ(cash.get(*s), 500);
        EXPECT_EQ(weapon.get(*s), 3);
        s->commit();
        s->set("Cash", 700);
        s->remove("Weapon");
        EXPECT_EQ(cash.get(*s), 700);
        EXPECT_EQ(weapon.get(*s), 0);
        s->commit();
        s->set("Unlocked_level", -5);  // committed by the destructor
    }
    auto s = SqlitePrefStore::open(path, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(PrefLookup("Cash").get(*s), 700) << "read from the file";
    EXPECT_EQ(s->get("Cash"), 700);
    EXPECT_FALSE(s->has("Weapon"));
    EXPECT_EQ(s->get("Unlocked_level"), -5);
    EXPECT_EQ(s->entries().size(), 2u);
}

TEST_F(SqlitePrefs, OpenCreatesTheFolder) {
    std::string error;
    std::string nested = (dir / "a" / "b" / "save.db").string();
    EXPECT_TRUE(SqlitePrefStore::open(nested, error)) << error;
    EXPECT_TRUE(fs::exists(nested));
}

TEST_F(SqlitePrefs, RefusesForeignOrDamagedFilesAndLeavesThemUntouched) {
    // a database of another application
    std::string foreign = (dir / "other.db").string();
    {
        sqlite3* db = nullptr;
        sqlite3_open(foreign.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // a real save, truncated
    std::string truncated = (dir / "trunc.db").string();
    {
        std::string error;
        auto s = SqlitePrefStore::open(truncated, error);
        for (int i = 0; i < 200; ++i)
            s->set("key" + std::to_string(i), i);
        s->commit();
    }
    {
        sqlite3* db = nullptr;  // fold the WAL in so the main file holds the data
        sqlite3_open(truncated.c_str(), &db);
        // Leaving WAL mode also removes the -wal file, so the later check for one sees only what a
        // refused open would leave.
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
        std::string b = bytes_of(truncated);
        // The cut keeps the header at the front but ends inside a page, leaving fewer pages than
        // the header counts.
        write_file(truncated, b.substr(0, b.size() / 2 + 100));
    }
    std::string random = (dir / "random.db").string();
    std::string noise;
    // A fixed formula gives the same bytes on every run; the first is 13, so the file cannot begin
    // with SQLite's signature.
    for (int i = 0; i < 4096; ++i)
        noise.push_back(static_cast<char>((i * 7919 + 13) % 251));
    write_file(random, noise);
    std::string empty = (dir / "empty.db").string();
    // SQLite itself takes a zero-length file for a new database, so the store has to refuse it on
    // its own account.
    write_file(empty, "");
    std::string folder = (dir / "folder.db").string();
    fs::create_directories(folder);

    struct Case {
        std::string path;
        std::string says;
    } cases[] = {{foreign, "another application"},
                 {truncated, "damaged"},
                 {random, "not a save file"},
                 {empty, "empty"},
                 {folder, "directory"}};
    for (const auto& c : cases) {
        std::string before = fs::is_directory(c.path) ? "" : bytes_of(c.path);
        std::string error;
        auto s = SqlitePrefStore::open(c.path, error);
        EXPECT_FALSE(s) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        if (!fs::is_directory(c.path)) {
            EXPECT_EQ(bytes_of(c.path), before) << c.path;
        }
        EXPECT_FALSE(fs::exists(c.path + "-wal")) << c.path;
    }
}

TEST_F(SqlitePrefs, UnchangedWritesAreSkipped) {
    std::string error;
    auto s = SqlitePrefStore::open(path, error);
    s->set("Weapon", 1);
    s->commit();
    // In WAL mode a commit that writes appends to this file, so an equal size after 100 commits
    // shows that none of them wrote.
    auto size_before = fs::file_size(path + "-wal");
    for (int i = 0; i < 100; ++i) {
        s->set("Weapon", 1);
        s->commit();
    }
    EXPECT_EQ(fs::file_size(path + "-wal"), size_before);
}

}  // namespace

namespace {

// Another program holds the write lock: the store says so once, keeps the changes, and gives up
// after its limit instead of stalling every frame.
TEST_F(SqlitePrefs, BusySaveIsToldOnceThenGivenUp) {
    std::string error;
    auto s = SqlitePrefStore::open(path, error);
    ASSERT_TRUE(s) << error;
    double clock = 0;
    // The limit is measured on this hand-set clock, so the test reaches it without waiting.
    s->set_busy_limit(10, [&clock] { return clock; });
    std::vector<std::string> told;
    s->on_problem([&told](const std::string& line) { told.push_back(line); });

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and holds it until the rollback, which also
    // undoes the DELETE.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM prefs;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    s->set("Cash", 10);
    // Nine commits at times 0 to 8 all meet the lock yet produce one message. The loop leaves the
    // clock at 9, inside the limit; at 10, counted from the first failure at 0, the store gives
    // up.
    for (clock = 0; clock < 9; clock += 1)
        s->commit();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("locked by another program"), std::string::npos) << told[0];
    EXPECT_EQ(s->pending(), 1u);
    EXPECT_FALSE(s->gave_up());
    EXPECT_FALSE(s->had_failures()) << "busy is not a failed write";
    clock = 10;
    s->commit();
    EXPECT_TRUE(s->gave_up());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("giving up with 1 changed keys not saved"), std::string::npos) << told[1];
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// The lock goes back to free when the lock-holder lets go; a busy spell that ends saves everything.
TEST_F(SqlitePrefs, BusySpellThatEndsSavesEverything) {
    std::string error;
    auto s = SqlitePrefStore::open(path, error);
    ASSERT_TRUE(s) << error;
    std::vector<std::string> told;
    s->on_problem([&told](const std::string& line) { told.push_back(line); });
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    s->set("Cash", 10);
    s->commit();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Set after the failed commit, so the next one must carry a kept change and a new one
    // together.
    s->set("Level", 2);
    ASSERT_NO_FATAL_FAILURE(commit_saves_again_and_reopen(s, told));
    EXPECT_EQ(s->get("Cash"), 10);
    EXPECT_EQ(s->get("Level"), 2);
}

// Looking is read-only: the file keeps its bytes and nothing is made beside it.
TEST_F(SqlitePrefs, ReadOnlyOpenWritesNothing) {
    std::string error;
    {
        auto s = SqlitePrefStore::open(path, error);
        ASSERT_TRUE(s) << error;
        // No commit here: the destructor writes it. Closing the last connection also folds the WAL
        // into save.db, so the bytes read next are the whole save.
        s->set("Cash", 3);
    }
    const std::string before = bytes_of(path);
    SaveOpenOptions o;
    o.read_only = true;
    o.create = false;
    {
        auto s = SqlitePrefStore::open(path, o, error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->get("Cash"), 3);
        // Set and commit on a read-only store must leave the file as it was, even for a value that
        // differs from the 3 on disk.
        s->set("Cash", 4);
        s->commit();
    }
    EXPECT_EQ(bytes_of(path), before);
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"save.db"});
    SaveFault fault = SaveFault::None;
    EXPECT_FALSE(SqlitePrefStore::open((dir / "none.db").string(), o, error, &fault));
    EXPECT_EQ(fault, SaveFault::Failed);
    EXPECT_FALSE(fs::exists(dir / "none.db"));
}

// Messages name the real cause: a folder that cannot be made is not a damaged save.
TEST_F(SqlitePrefs, RefusalsNameTheirCause) {
    // A plain file stands where a folder is needed, so sub cannot be made below it.
    write_file((dir / "file").string(), "x");
    std::string error;
    SaveFault fault = SaveFault::None;
    EXPECT_FALSE(SqlitePrefStore::open((dir / "file" / "sub" / "save.db").string(), {}, error, &fault));
    EXPECT_EQ(fault, SaveFault::Failed);
    EXPECT_NE(error.find("cannot create its folder"), std::string::npos) << error;
    EXPECT_EQ(error.find("damaged"), std::string::npos) << error;

    // 16 + 84 = 100 bytes, the length of SQLite's header. The explicit count of 16 keeps the
    // signature's closing zero byte, which a plain C string would drop. The signature alone does
    // not make the file a save.
    write_file(path, std::string("SQLite format 3\0", 16) + std::string(84, '\0'));
    EXPECT_FALSE(SqlitePrefStore::open(path, {}, error, &fault));
    EXPECT_EQ(fault, SaveFault::NotASave);
    EXPECT_NE(error.find("another application"), std::string::npos) << error;
}

// The base-directory rules: a relative or empty XDG_DATA_HOME is ignored; without an absolute
// HOME there is no place to guess.
TEST(SavePath, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string want;
    };
    // nullptr unsets the variable, while an empty string sets it to nothing; an empty want means
    // that no path can be given.
    const Case cases[] = {
        {"/data", "/home/p", "/data/commando/save.db"},
        {"data", "/home/p", "/home/p/.local/share/commando/save.db"},
        {"", "/home/p", "/home/p/.local/share/commando/save.db"},
        {nullptr, "/home/p", "/home/p/.local/share/commando/save.db"},
        {nullptr, nullptr, ""},
        {"rel", "", ""},
        {nullptr, "home", ""},
    };
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const char* old_home = std::getenv("HOME");
    // Copies are needed because setenv may invalidate what getenv returned. The old pointers are
    // later only tested for null, which tells an unset variable from an empty one.
    const std::string keep_xdg = old_xdg ? old_xdg : "", keep_home = old_home ? old_home : "";
    for (const auto& c : cases) {
        c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        std::string error;
        EXPECT_EQ(default_save_path(&error), c.want) << (c.xdg ? c.xdg : "(unset)");
        if (c.want.empty()) {
            EXPECT_NE(error.find("--save PATH"), std::string::npos) << error;
        }
    }
    // The environment belongs to the whole process, so later tests would otherwise see the last
    // case's values.
    old_xdg ? ::setenv("XDG_DATA_HOME", keep_xdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    old_home ? ::setenv("HOME", keep_home.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace

namespace {

// A full disk: the failure is told once, the changes stay pending and go on being tried, and once
// there is room again they are all written.
TEST_F(SqlitePrefs, FullDiskIsToldOnceAndRetriedUntilThereIsRoom) {
    // Declared before the store so that it outlives it, and in place before the open, when SQLite
    // ties a connection to its VFS.
    FullDiskVfs disk;
    std::string error;
    auto s = SqlitePrefStore::open(path, error);
    ASSERT_TRUE(s) << error;
    std::vector<std::string> told;
    s->on_problem([&told](const std::string& line) { told.push_back(line); });
    s->set("Cash", 1);
    s->commit();
    disk.full = true;
    // Three commits fail from here on, the last with nothing new set, and one message covers them
    // all. Pending counts keys, not tries: Cash and Level make 2.
    s->set("Cash", 2);
    s->commit();
    s->set("Level", 3);
    s->commit();
    s->commit();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0],
              path + ": cannot save (database or disk is full); the changes are kept and tried again");
    EXPECT_EQ(s->pending(), 2u);
    EXPECT_TRUE(s->had_failures());
    disk.full = false;
    ASSERT_NO_FATAL_FAILURE(commit_saves_again_and_reopen(s, told));
    EXPECT_EQ(s->get("Cash"), 2);
    EXPECT_EQ(s->get("Level"), 3);

    // a save that cannot be made on a full disk says so; it is not "damaged"
    disk.full = true;
    SaveFault fault = SaveFault::None;
    EXPECT_FALSE(SqlitePrefStore::open((dir / "new.db").string(), {}, error, &fault));
    EXPECT_EQ(fault, SaveFault::Failed);
    EXPECT_NE(error.find("cannot be created (database or disk is full)"), std::string::npos) << error;
    // A failed creation must leave no stub behind, since an empty file in its place would be
    // refused by later opens.
    EXPECT_FALSE(fs::exists(dir / "new.db"));
}

}  // namespace
