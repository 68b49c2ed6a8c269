// The mission files' cached binary form: it gives back exactly what the parse made, and only for the
// very text, mission and enemy count it was made from; a damaged or stale entry is refused.
#include "content/mission_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "content/mission_checks.h"
#include "content/mission_data.h"
#include "mission/catalogue.h"
#include "platform/text_file.h"
#include "support/temp_dir.h"

namespace commando::content {
namespace {

namespace fs = std::filesystem;

// The text, the index and the enemy count together identify a cache entry; data is what the parser
// made from them and what the entry has to give back.
struct Shipped {
    std::string path, text;
    int index = 0, enemies = 0;
    MissionData data;
};

// Failures are recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value. After a failed read or parse the caller still gets a Shipped, with empty text or default
// data.
Shipped shipped(int index) {
    Shipped s;
    s.path = mission_file(index);
    s.index = index;
    s.enemies = expected_enemy_count(index);
    std::string error;
    auto text = platform::read_text_file(s.path, "mission file", error);
    EXPECT_TRUE(text) << error;
    s.text = text.value_or("");
    auto m = parse_mission_data(s.text, s.path, index, s.enemies, error);
    EXPECT_TRUE(m) << error;
    if (m) s.data = std::move(*m);
    return s;
}

TEST(MissionCache, EveryShippedMissionComesBackAsParsed) {
    for (int i = 0; i < mission::kMissionCount; ++i) {
        const Shipped s = shipped(i);
        const std::string bytes = encode_mission(s.data, s.text, s.index, s.enemies);
        // Bounds the entry by its source plus a fixed allowance: a text of 1000 bytes must encode
        // to fewer than 6096.
        EXPECT_LT(bytes.size(), 2 * s.text.size() + 4096) << i;
        // The path differs from the one parsed, which shows that the result takes it from the
        // caller and not from the entry.
        const auto back = decode_mission(bytes, s.text, s.index, s.enemies, "elsewhere/m.toml");
        ASSERT_TRUE(back) << i;
        EXPECT_EQ(back->path, "elsewhere/m.toml");
        // Encoding the decoded mission again compares everything the format stores in one step,
        // and the differing path must not alter the bytes. A field the encoder left out would
        // still match here, so the next checks compare against the parse itself.
        EXPECT_EQ(encode_mission(*back, s.text, s.index, s.enemies), bytes) << i;
        EXPECT_EQ(back->scenery.size(), s.data.scenery.size()) << i;
        EXPECT_EQ(back->walls.size(), s.data.walls.size()) << i;
        EXPECT_EQ(back->objective.barrier.has_value(), s.data.objective.barrier.has_value()) << i;
    }
}

TEST(MissionCache, AnEntryForAnythingElseOrDamagedIsRefused) {
    const Shipped s = shipped(31);  // mines behind a barrier, and scenery
    const std::string bytes = encode_mission(s.data, s.text, s.index, s.enemies);
    std::string edited = s.text;
    // Flipping one bit keeps the length, so comparing sizes alone would not notice this edit.
    edited[edited.size() / 2] ^= 1;
    struct Case {
        const char* what;
        std::string text;
        int index, enemies;
    };
    // Each case changes one part of the key and keeps the rest, so a wrong hit points to the part
    // that was ignored.
    const Case others[] = {
        {"one byte of the text changed", edited, s.index, s.enemies},
        {"the text grown", s.text + "\n", s.index, s.enemies},
        {"another mission index", s.text, s.index + 1, s.enemies},
        {"another enemy count", s.text, s.index, s.enemies + 1},
    };
    for (const Case& c : others)
        EXPECT_FALSE(decode_mission(bytes, c.text, c.index, c.enemies, s.path)) << c.what;
    // Starts with an empty entry and tries every seventh length; the full length is never reached.
    for (std::size_t n = 0; n < bytes.size(); n += 7)
        EXPECT_FALSE(decode_mission(bytes.substr(0, n), s.text, s.index, s.enemies, s.path))
            << "cut at " << n;
    // Walks back from the last byte through the second half: for 100 bytes it damages 99, 86, 73
    // and 60. Stopping at the middle also keeps the unsigned index from wrapping in entries of 24
    // bytes or more.
    for (std::size_t at = bytes.size() - 1; at > bytes.size() / 2; at -= 13) {
        std::string damaged = bytes;
        damaged[at] ^= 0x20;
        EXPECT_FALSE(decode_mission(damaged, s.text, s.index, s.enemies, s.path)) << "byte " << at;
    }
    EXPECT_FALSE(decode_mission(bytes + "x", s.text, s.index, s.enemies, s.path));
}

TEST(MissionCache, TheEntryInTheFolderIsReplacedWhenTheFileChanges) {
    // The test does not create the cache subfolder itself, so the first read must cope with
    // finding nothing.
    const fs::path dir = testing::fresh_test_dir("mission-cache") / "cache";
    const Shipped s = shipped(3);
    EXPECT_FALSE(read_cached_mission(dir.string(), s.text, s.index, s.enemies, s.path));
    write_cached_mission(dir.string(), s.data, s.text, s.index, s.enemies);
    ASSERT_TRUE(read_cached_mission(dir.string(), s.text, s.index, s.enemies, s.path));
    const std::string edited = s.text + "# edited\n";
    EXPECT_FALSE(read_cached_mission(dir.string(), edited, s.index, s.enemies, s.path));
    // The same parsed data goes in again, so only the text distinguishes this entry from the
    // earlier one.
    write_cached_mission(dir.string(), s.data, edited, s.index, s.enemies);
    EXPECT_TRUE(read_cached_mission(dir.string(), edited, s.index, s.enemies, s.path));
    EXPECT_FALSE(read_cached_mission(dir.string(), s.text, s.index, s.enemies, s.path));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1u) << "one entry a mission, no temporary left";
}

TEST(MissionCache, AFolderThatCannotBeWrittenIsLeftAlone) {
    const fs::path base = testing::fresh_test_dir("mission-cache");
    // A regular file stands where a parent folder is needed, so the folder cannot be created,
    // whatever the user's permissions. The temporary stream closes at the end of the statement.
    std::ofstream(base / "file") << "not a folder";
    const std::string dir = (base / "file" / "cache").string();
    const Shipped s = shipped(0);
    // The write reports nothing; an exception would fail the test, and the miss below is the only
    // visible effect.
    write_cached_mission(dir, s.data, s.text, s.index, s.enemies);
    EXPECT_FALSE(read_cached_mission(dir, s.text, s.index, s.enemies, s.path));
}

TEST(MissionCache, TheFolderIsTheUsersCacheFolder) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // Copied because setenv and unsetenv may invalidate the strings getenv returned.
    const std::string kept_xdg = xdg ? xdg : "", kept_home = home ? home : "";
    struct Case {
        const char* xdg;
        const char* home;
        std::string dir;
    };
    // An absolute XDG_CACHE_HOME wins; an empty, unset or relative one falls back to .cache under
    // HOME. When HOME is relative or unset too, the result is an empty string.
    const Case cases[] = {
        {"/c", "/h", "/c/commando/missions"},
        {"", "/h", "/h/.cache/commando/missions"},
        {nullptr, "/h", "/h/.cache/commando/missions"},
        {"cache", "/h", "/h/.cache/commando/missions"},
        {nullptr, "home", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        c.xdg ? ::setenv("XDG_CACHE_HOME", c.xdg, 1) : ::unsetenv("XDG_CACHE_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        // EXPECT lets the loop go on after a mismatch, so the restoring lines below still run.
        EXPECT_EQ(mission_cache_dir(), c.dir)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    // A variable that was unset at the start is removed again, not left as an empty string.
    xdg ? ::setenv("XDG_CACHE_HOME", kept_xdg.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
    home ? ::setenv("HOME", kept_home.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace commando::content
