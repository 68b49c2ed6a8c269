// `commando play` against what a real machine does to it: no display, a signal while a script runs, a
// full disk under the screenshots, a link planted where a screenshot goes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/shell.h"
#include "support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using commando::testing::Xvfb;

const std::string kBin = COMMANDO_BINARY;

std::string sq(const std::string& s) {
    return "'" + s + "'";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PlayFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ =
            fs::path(COMMANDO_BUILD_DIR) / "desktop_test" /
            ("play-faults-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        fs::create_directories(dir_ / "shots");
        save_ = (dir_ / "save.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    // `commando play ARGS` with the run's own settings folder, stopped after 60 s.
    std::string play(const std::string& env, const std::string& args) const {
        return env + " XDG_CONFIG_HOME=" + sq((dir_ / "config").string()) + " timeout -s KILL 60 " +
               sq(kBin) + " play " + args;
    }
    std::string script(const std::string& text) const {
        std::ofstream(dir_ / "s.scn") << text;
        return sq((dir_ / "s.scn").string());
    }
    fs::path dir_;
    std::string save_;
};

// With no display SDL would fall back to a driver that shows nothing and run unseen for ever.
TEST_F(PlayFaults, NoDisplayIsSaidAndExits1) {
    Shell r = shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                    play("", "--frames 2 --save " + sq(save_)));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("commando play: no display to open a window on"), std::string::npos) << r.err;
}

// A script's run is not a session played by hand: --record with it is refused, not silently ignored.
TEST_F(PlayFaults, RecordWithAScriptIsRefusedWithTheReason) {
    Shell r = shell(
        play("", "--lockstep --script " + script("frame\n") + " --record " + sq((dir_ / "r.rpl").string())));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--record records a session played by hand"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "r.rpl"));
}

// SIGTERM in the middle of a long window script ends it as it ends play: the save closed with what
// was saved, the status that of the signal.
TEST_F(PlayFaults, ASignalEndsAWindowScriptWithTheSaveClosed) {
    Xvfb x;
    if (!x.up()) GTEST_SKIP() << "no Xvfb (scripts/setup.sh installs it)";
    const std::string fifo = (dir_ / "err").string();
    // the failed expect is the sign that the script is under way (standard error is not buffered)
    const std::string s = script("pref set Cash 5\nframe\nexpect pref Cash 6\ninput frames 1000000\n");
    Shell r = shell("mkfifo " + sq(fifo) + "; " +
                    play(x.env(), "--lockstep --window 320x200 --script " + s + " --save " + sq(save_)) +
                    " 2>" + sq(fifo) + " & pid=$!; exec 3<" + sq(fifo) +
                    "; read -r line <&3; kill -TERM $pid; cat <&3 >&2; " +
                    "wait $pid; echo \"status $?\"; echo \"$line\"");
    EXPECT_NE(r.out.find("status 143\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("s.scn:3: "), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(save_ + ".lock")) << "the save was not closed";
    Shell show = shell(sq(kBin) + " save show --save " + sq(save_));
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out, "Cash = 5\n");
}

// A screenshot that cannot be written is a failed run with the reason, and leaves no part of a file.
TEST_F(PlayFaults, AScreenshotThatCannotBeWrittenSaysWhyAndExits1) {
    Xvfb x;
    if (!x.up()) GTEST_SKIP() << "no Xvfb (scripts/setup.sh installs it)";
    const fs::path shots = dir_ / "shots";
    // a file-size limit fails the write the way a full disk does
    Shell r = shell("trap '' XFSZ; ulimit -f 1; " +
                    play(x.env(), "--lockstep --window 320x200 --screenshot " + sq(shots.string()) +
                                      " --script " + script("load 0\nframe 3\nscreenshot x\nframe\n")));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("s.scn:3: cannot write " + (shots / "x.png").string() + ": File too large"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::is_empty(shots)) << "a part of the picture was left";
}

// A link planted at a screenshot's name is replaced by the picture; what it pointed at is untouched.
TEST_F(PlayFaults, AScreenshotNeverWritesThroughALink) {
    Xvfb x;
    if (!x.up()) GTEST_SKIP() << "no Xvfb (scripts/setup.sh installs it)";
    const fs::path shots = dir_ / "shots";
    std::ofstream(dir_ / "victim") << "keep";
    fs::create_symlink("../victim", shots / "v.png");
    Shell r = shell(play(x.env(), "--lockstep --window 320x200 --screenshot " + sq(shots.string()) +
                                      " --script " + script("load 0\nframe 3\nscreenshot v\n")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir_ / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(shots / "v.png"));
    EXPECT_EQ(slurp(shots / "v.png").substr(1, 3), "PNG");
    EXPECT_EQ(std::distance(fs::directory_iterator(shots), fs::directory_iterator()), 1);
}

}  // namespace
