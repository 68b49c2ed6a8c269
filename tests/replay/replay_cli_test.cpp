// `commando autoplay --record` and `commando replay` as a user runs them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell.h"

namespace {

namespace fs = std::filesystem;

// The build supplies this path as a macro, and it becomes the program word of each command line
// below without quotes, unlike the file arguments.
const std::string kBin = COMMANDO_BINARY;

// Gives each test an empty directory of its own. The process id in the name keeps test processes
// running side by side apart; tests within one process run in turn and reuse the name.
class ReplayCli : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("commando-replay-cli-" + std::to_string(::getpid()));
        // A killed run never reaches TearDown, and a later process can get the same id, so
        // leftovers go first. Removing a path that does not exist is no error.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Only builds the path; nothing is created there.
    std::string at(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// A final newline adds no empty entry, but a blank line inside the text stays as "".
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Splits on runs of whitespace, so column padding does not matter; a blank line gives an empty
// vector.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ReplayCli, AWholeCampaignRecordedByTheBotReplaysToTheSameResultsAndTheSameSave) {
    const std::string save = at("save.db"), rpl = at("campaign.rpl");
    Shell bot = shell(kBin + " autoplay --quiet --save '" + save + "' --record '" + rpl + "'");
    ASSERT_EQ(bot.status, 0) << bot.err;
    // Taken before the replay starts, to compare with the file once it has run.
    const std::string save_bytes = slurp(save);
    Shell shown = shell(kBin + " save show --save '" + save + "'");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_LT(fs::file_size(rpl), 100u * 1024) << "a ten-minute session";

    Shell rep = shell(kBin + " replay '" + rpl + "'");
    ASSERT_EQ(rep.status, 0) << rep.err;
    EXPECT_EQ(rep.err, "");

    // mission, result, tries, killed, shots, hp_lost, coins, gun: the bot's row and the replay's agree
    std::vector<std::string> bot_rows, replay_rows, replay_save;
    // The first line of the bot's table names its columns; at() throws on empty output instead of
    // reading past the end.
    const auto head = words(lines(bot.out).at(0));
    // The name must be in the header: an absent one gives head.size(), an index past the row's
    // last word.
    auto col = [&](const char* name) { return std::find(head.begin(), head.end(), name) - head.begin(); };
    for (const auto& l : lines(bot.out)) {
        auto w = words(l);
        if (w.empty() || w[0] == "mission" || w[0] == "total:") continue;
        bot_rows.push_back(w[col("mission")] + " " + w[col("result")] + " " + w[col("tries")] + " " +
                           w[col("killed")] + " " + w[col("shots")] + " " + w[col("hp_lost")] + " " +
                           w[col("coins")] + " " + w[col("gun")]);
    }
    // The replay's output mixes two kinds of line: "save " lines, kept from character 5 on so they
    // match what `save show` prints, and table rows, known by having exactly eight words.
    for (const auto& l : lines(rep.out)) {
        auto w = words(l);
        if (l.rfind("save ", 0) == 0)
            replay_save.push_back(l.substr(5));
        else if (w.size() == 8 && w[0] != "mission")
            replay_rows.push_back(w[0] + " " + w[1] + " " + w[2] + " " + w[3] + " " + w[4] + " " + w[5] +
                                  " " + w[6] + " " + w[7]);
    }
    // The fixed count matters because two tables that both parsed to nothing would compare equal
    // below.
    EXPECT_EQ(bot_rows.size(), 35u);
    EXPECT_EQ(replay_rows, bot_rows);
    EXPECT_EQ(replay_save, lines(shown.out));
    EXPECT_NE(rep.out.find("reached scene 0 "), std::string::npos) << rep.out;
    EXPECT_NE(rep.out.find("checkpoints: "), std::string::npos) << rep.out;
    EXPECT_EQ(slurp(save), save_bytes) << "the replay touched the player's save";

    Shell until = shell(kBin + " replay --until 1000 '" + rpl + "'");
    EXPECT_EQ(until.status, 0) << until.err;
    EXPECT_NE(until.out.find("after 1000 steps"), std::string::npos) << until.out;
}

TEST_F(ReplayCli, FilesThatAreNotWholeReplaysOfThisVersionAreRefused) {
    const std::string rpl = at("one.rpl");
    ASSERT_EQ(shell(kBin + " autoplay --quiet --missions 0 --record '" + rpl + "'").status, 0);
    const std::string good = slurp(rpl);
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(at(name), std::ios::binary) << bytes;
        return at(name);
    };
    std::string damaged = good;
    // Flips one bit and keeps the length, so only a check of the contents can notice.
    damaged[good.size() / 2] ^= 0x20;
    std::string other = good;
    other[16] = 2;  // the format version, just after the mark
    const std::string fifo = at("pipe.rpl");
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Filling the table runs write(), so the files exist before the loop starts; `message` is just
    // a fragment of the expected error.
    struct Case {
        std::string path, message;
    } cases[] = {
        {write("cut.rpl", good.substr(0, good.size() - 9)), "truncated"},
        {write("damaged.rpl", damaged), "damaged"},
        {write("other.rpl", other), "replay format version 2; this build reads version 1"},
        {write("script.rpl", "load 0\nframe\n"), "not a replay file"},
        {at("missing.rpl"), "cannot be read"},
        // endless input is refused from what it is, not read without bound
        {"/dev/zero", "not a replay file: it is a device or a pipe, not a file"},
        {fifo, "not a replay file: it is a device or a pipe, not a file"},
    };
    for (const auto& c : cases) {
        Shell r = shell(kBin + " replay '" + c.path + "'");
        EXPECT_EQ(r.status, 2) << c.path;
        // rfind with position 0 can match only at the start, so the error must begin with the
        // path.
        EXPECT_EQ(r.err.rfind(c.path + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // A session cut short (a crash) plays as far as it is whole when asked to, with a warning.
    Shell cut = shell(kBin + " replay --force '" + at("cut.rpl") + "'");
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.err.rfind("warning: " + at("cut.rpl") + ": truncated", 0), 0u) << cut.err;
    // The count depends on how long the bot's run of mission 0 lasts and on the 9 bytes cut off,
    // so a change to the bot or the mission can move it.
    EXPECT_NE(cut.err.find("; playing the 1020 steps it holds"), std::string::npos) << cut.err;
    EXPECT_NE(cut.out.find("after 1020 steps"), std::string::npos) << cut.out;
}

TEST_F(ReplayCli, OtherContentIsRefusedUnlessForcedAndThenWarnedOf) {
    const std::string rpl = at("one.rpl");
    ASSERT_EQ(shell(kBin + " autoplay --quiet --missions 0 --record '" + rpl + "'").status, 0);
    const fs::path content = dir_ / "content";
    // Works on a copy, so the edit below leaves the source tree's content alone.
    fs::copy(fs::path(COMMANDO_TEST_DATA) / ".." / "content", content, fs::copy_options::recursive);
    std::ofstream(content / "missions" / "mission_00.toml", std::ios::app) << "\n# a designer's note\n";
    // Set in front of a single command, so the recording above was made with the ordinary content
    // and only the replays see the edited copy.
    const std::string env = "COMMANDO_CONTENT_DIR='" + content.string() + "' ";

    Shell refused = shell(env + kBin + " replay '" + rpl + "'");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("recorded with other content"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force plays it anyway"), std::string::npos) << refused.err;

    Shell forced = shell(env + kBin + " replay --force '" + rpl + "'");
    EXPECT_EQ(forced.status, 0) << forced.err;  // a comment changes nothing the game does
    EXPECT_EQ(forced.err.rfind("warning: ", 0), 0u) << forced.err;
}

}  // namespace
