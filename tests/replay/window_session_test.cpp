// A session played in the desktop window (lockstep, under Xvfb) is recorded on its own and replays
// headless with every checkpoint equal; the folder of recent sessions keeps the last few.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "content/game.h"
#include "replay/recorder.h"
#include "replay/session_files.h"
#include "support/shell.h"
#include "support/xvfb.h"

namespace {

namespace fs = std::filesystem;

using commando::testing::Xvfb;

// Gives each test an empty scratch folder that stands in for the user's state folder. The process
// id in its name keeps test processes running side by side apart.
class WindowSession : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("commando-window-session-" + std::to_string(::getpid()));
        // Clears what a stopped run with the same process id may have left, since the tests count
        // the files they find.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Plays 400 frames in the virtual display, then replays the one file this leaves behind. The
// replay gets neither the display's environment nor a --save, so the outcome it prints has to come
// from the recording.
TEST_F(WindowSession, APlayedSessionIsRecordedAmongTheRecentOnesAndReplaysHeadless) {
    Xvfb x;
    if (!x.up()) GTEST_SKIP() << "no Xvfb (scripts/setup.sh installs it)";
    const std::string bin = COMMANDO_BINARY, save = (dir_ / "save.db").string();
    // An unusual amount set before play: finding 1234 in the replay's output shows that the
    // recording carries the save it started from.
    ASSERT_EQ(shell(bin + " save --save '" + save + "' set Cash 1234").status, 0);
    // env() ends in a space, so XDG_STATE_HOME joins the assignments in front of the command and
    // the session lands under dir_, not in the user's own folder.
    Shell play = shell(x.env() + "XDG_STATE_HOME='" + dir_.string() + "' " + bin + " play --save '" + save +
                       "' --lockstep --frames 400");
    ASSERT_EQ(play.status, 0) << play.err;
    std::vector<fs::path> sessions;
    for (const auto& e : fs::directory_iterator(dir_ / "commando" / "replays"))
        sessions.push_back(e.path());
    ASSERT_EQ(sessions.size(), 1u);
    Shell rep = shell(bin + " replay '" + sessions[0].string() + "'");
    EXPECT_EQ(rep.status, 0) << rep.err;
    EXPECT_NE(rep.out.find("after 401 steps"), std::string::npos) << rep.out;  // the first, then one a frame
    EXPECT_NE(rep.out.find("save Cash = 1234"), std::string::npos) << rep.out;
    EXPECT_NE(rep.out.find("checkpoints: 7 equal"), std::string::npos) << rep.out;
}

// Compares against the same .out file the headless replay test uses, so equality here means both
// ways of playing agree.
TEST_F(WindowSession, ARecordedSessionShownInTheWindowReachesWhatItDoesHeadless) {
    Xvfb x;
    if (!x.up()) GTEST_SKIP() << "no Xvfb (scripts/setup.sh installs it)";
    const std::string rpl = std::string(COMMANDO_TEST_DATA) + "/replays/first_mission.rpl";
    std::ifstream in(std::string(COMMANDO_TEST_DATA) + "/replays/first_mission.out");
    const std::string want(std::istreambuf_iterator<char>(in), {});
    Shell shown = shell(x.env() + std::string(COMMANDO_BINARY) + " replay --window --lockstep '" + rpl + "'");
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, want);
}

TEST_F(WindowSession, TheFolderOfRecentSessionsKeepsTheNewestFive) {
    // Names of equal length that differ in one digit, so sorting by name is sorting by age.
    for (int i = 0; i < 7; ++i)
        std::ofstream(dir_ / ("session-2026010" + std::to_string(i) + "-000000.rpl")) << "x";
    std::ofstream(dir_ / "mine.rpl") << "x";  // not the front end's: left alone
    const std::string next = commando::replay::next_session_file(dir_.string());
    // Directory order is unspecified; sorting makes the result comparable to a fixed list.
    auto left = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(left().size(), 8u) << "naming the new session removed an old one before it was written";
    // The new session must exist before the pruning to count among the five.
    std::ofstream(next) << "x";
    commando::replay::keep_newest_sessions(dir_.string());
    // Seven old sessions and the new one make eight, so 00, 01 and 02 go. The new name is expected
    // last, which holds only while it sorts after the seeded ones.
    EXPECT_EQ(left(),
              (std::vector<std::string>{"mine.rpl", "session-20260103-000000.rpl",
                                        "session-20260104-000000.rpl", "session-20260105-000000.rpl",
                                        "session-20260106-000000.rpl", fs::path(next).filename().string()}));
    EXPECT_EQ(fs::path(next).parent_path(), dir_);
    EXPECT_EQ(fs::path(next).filename().string().rfind("session-", 0), 0u);
    EXPECT_GT(fs::path(next).filename().string(), "session-20260106-000000.rpl");
}

// A session that cannot be written (a full disk) leaves no empty file and costs none of the old ones.
TEST_F(WindowSession, ASessionThatCannotBeWrittenLeavesNoFileAndKeepsTheOldSessions) {
    const fs::path sessions = dir_ / "commando" / "replays";
    fs::create_directories(sessions);
    // Five is already the full number kept, so pruning for a sixth would show as a missing file.
    for (int i = 0; i < 5; ++i)
        std::ofstream(sessions / ("session-2026010" + std::to_string(i) + "-000000.rpl")) << "x";
    // in a child, as a full disk would have it: a file-size limit of nothing fails every write
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The limit would hold for the rest of the process, hence the child. It leaves through _exit,
    // which skips TearDown and so keeps the folder for the parent to inspect.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Zero for both the soft and the hard limit. With SIGXFSZ ignored a write fails with an
        // error instead of killing the child, while creating an empty file still works, which is
        // the leftover looked for below.
        struct rlimit none {};
        ::setrlimit(RLIMIT_FSIZE, &none);
        ::setenv("XDG_STATE_HOME", dir_.c_str(), 1);
        commando::content::Game game;
        commando::replay::Recorder rec(game.engine());
        std::ostringstream err;
        commando::replay::record_session(rec, game.engine(), "", "play", "classic", 1, 1.0 / 60, err);
        ::_exit(err.str().rfind("warning: this session is not recorded: ", 0) == 0 ? 0 : 3);
    }
    // Waiting first ensures the child is done with the folder before it is listed. Status 0 means
    // the warning was printed, 3 that it was not.
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no warning";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(sessions))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names.size(), 5u);
    // The count alone would miss a new file that took an old one's place.
    for (const auto& n : names)
        EXPECT_EQ(n.rfind("session-2026010", 0), 0u) << n;
}

}  // namespace
