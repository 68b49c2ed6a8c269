#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sqlite_prefs.h"

using namespace commando::platform;
namespace fs = std::filesystem;

namespace {

class SqlitePrefs : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("commando-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "save.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }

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
        s->set("Cash", 500);
        s->set("Weapon", 3);
        s->commit();
        s->set("Cash", 700);
        s->remove("Weapon");
        s->commit();
        s->set("Unlocked_level", -5);  // committed by the destructor
    }
    auto s = SqlitePrefStore::open(path, error);
    ASSERT_TRUE(s) << error;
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
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
        std::string b = bytes_of(truncated);
        write_file(truncated, b.substr(0, b.size() / 2 + 100));
    }
    std::string random = (dir / "random.db").string();
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise.push_back(static_cast<char>((i * 7919 + 13) % 251));
    write_file(random, noise);
    std::string empty = (dir / "empty.db").string();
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
    auto size_before = fs::file_size(path + "-wal");
    for (int i = 0; i < 100; ++i) {
        s->set("Weapon", 1);
        s->commit();
    }
    EXPECT_EQ(fs::file_size(path + "-wal"), size_before);
}

}  // namespace
