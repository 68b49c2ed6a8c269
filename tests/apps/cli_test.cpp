// The command line as a user types it: options, their defaults and their refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/cli.h"
#include "apps/suggest.h"
#include "support/shell.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status = 0;
    std::string out, err;
};

// Runs the command line inside the test process, with std::cout and std::cerr pointed at string
// buffers for the length of the call. Output that bypasses these two streams is not captured.
Ran run(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken, because an insertion moves the
    // strings. The argv pointers stay good as long as args is left alone.
    args.insert(args.begin(), "commando");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    std::ostringstream out, err;
    auto* old_out = std::cout.rdbuf(out.rdbuf());
    auto* old_err = std::cerr.rdbuf(err.rdbuf());
    Ran r;
    r.status = commando::apps::run_cli(static_cast<int>(argv.size()), argv.data());
    // The old buffers go back before out and err are destroyed; otherwise the global streams would
    // be left pointing at dead buffers and the next write would use them.
    std::cout.rdbuf(old_out);
    std::cerr.rdbuf(old_err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Writes a script to the temporary folder and returns its path; the caller removes it. The name
// depends on the process id alone, so a second call in the same process overwrites the first
// script.
std::string script_file(const std::string& text) {
    fs::path p = fs::temp_directory_path() / ("commando-cli-" + std::to_string(::getpid()) + ".scn");
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the path is handed out.
    std::ofstream(p) << text;
    return p.string();
}

// The default frame is 0.0166666667 s as written, not a rounded copy of it: sixty frames make one
// second exactly, as they do in-process.
TEST(Cli, ScriptDefaultFrameIsTheDocumentedOne) {
    // No --dt is passed, so the default is what gets measured. A default rounded to 0.0167 would
    // make sixty frames last 1.002 s and the clock line would differ.
    const std::string f = script_file("frame 60\nclock\n");
    Ran r = run({"script", f});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("clock scale=1 scaled=1 unscaled=1\n"), std::string::npos) << r.out;
    fs::remove(f);
}

// Checks just that the run fails and that the error names the option; the exact wording and the
// status 2 are pinned by the usage test below. The seed 18446744073709551616 is 2^64, one more
// than 64 unsigned bits hold, and nan matters because it compares false with both ends of a range.
TEST(Cli, RefusesBadOptionsWithTheirName) {
    // The script exists, so a refusal cannot be put down to a missing file.
    const std::string f = script_file("frame\n");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"script", f, "--seed", "-1"}, "--seed"},
        {{"autoplay", "--seed", "-1"}, "--seed"},
        {{"autoplay", "--seed", "18446744073709551616"}, "--seed"},
        {{"script", f, "--dt", "0"}, "--dt"},
        {{"autoplay", "--dt", "nan"}, "--dt"},
        {{"autoplay", "--missions", "3-2"}, "--missions"},
        {{"autoplay", "--max-tries", "0"}, "--max-tries"},
        {{"script", f, "--frontend", "other"}, "--frontend"},
    };
    for (const auto& c : cases) {
        Ran r = run(c.args);
        EXPECT_NE(r.status, 0) << c.args[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    fs::remove(f);
}

// Every usage mistake is named, with the nearest valid word where there is one, and exits 2.
TEST(Cli, UsageErrorsSayWhatWasWrongAndExit2) {
    // `says` is a part of standard error, so a row may leave out the command prefix or the tail of
    // the message. The first row has no arguments at all and expects the usage text.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "usage: commando COMMAND [OPTIONS]"},
        {{"autoplya"}, "commando: unknown command 'autoplya'; did you mean 'autoplay'?"},
        {{"scrpit", "x.scn"}, "unknown command 'scrpit'; did you mean 'script'?"},
        {{"--bogus"}, "commando: unknown option '--bogus'"},
        {{"autoplay", "--sed", "3"}, "commando autoplay: unknown option '--sed'; did you mean '--seed'?"},
        {{"autoplay", "--max-trys=2"}, "unknown option '--max-trys'; did you mean '--max-tries'?"},
        {{"autoplay", "extra"}, "commando autoplay: unexpected argument 'extra'"},
        {{"autoplay", "--max-tries", "0"}, "--max-tries: a whole number of at least 1, got '0'"},
        {{"autoplay", "--max-tries", "1e9"}, "--max-tries: a whole number of at least 1, got '1e9'"},
        {{"autoplay", "--missions", "35"}, "--missions: a mission number from 0 to 34, or a range A-B"},
        {{"autoplay", "--missions", "5-3"}, "--missions: a mission number from 0 to 34, or a range A-B"},
        {{"autoplay", "--seed"}, "commando autoplay: --seed needs a value"},
        {{"autoplay", "--dt", "0"}, "--dt: seconds, a number from 0.0001 to 3600, got '0'"},
        {{"autoplay", "--dt", "1e-6"}, "--dt: seconds, a number from 0.0001 to 3600, got '1e-6'"},
        {{"script", "a.scn", "--dt", "0.00005"}, "--dt: seconds, a number from 0.0001 to 3600"},
        {{"autoplay", "--frontend", "modern"}, "--frontend"},
        {{"save"}, "commando save: a command is needed: show, get, set or delete"},
        {{"save", "sho"}, "commando save: unknown command 'sho'; did you mean 'show'?"},
        {{"save", "set", "Cash"}, "VALUE is required"},
        {{"save", "set", "--save", "/dev/null/s.db", "Cash", ""}, "VALUE: a value is required"},
        {{"content"}, "commando content: a command is needed: check"},
        {{"content", "chek"}, "unknown command 'chek'; did you mean 'check'?"},
        {{"script"}, "commando script: FILE is required"},
        {{"script", "a.scn", "b.scn"}, "unexpected argument 'b.scn'"},
    };
    for (const auto& c : cases) {
        Ran r = run(c.args);
        std::string line = "commando";
        for (const auto& a : c.args)
            line += " " + a;
        EXPECT_EQ(r.status, 2) << line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << line << "\n" << r.err;
        // The message for a bad number has to be the command's own, as in the --max-tries rows,
        // and not this generic range wording.
        EXPECT_EQ(r.err.find("Value 0 not in range"), std::string::npos) << r.err;
        // Usage errors leave standard output empty, so a program reading it through a pipe never
        // takes an error text for results.
        EXPECT_EQ(r.out, "") << line;
    }
    // Each command must start a line of the usage text, indented by two spaces and followed by a
    // space; a mention inside a sentence would not match.
    Ran bare = run({});
    for (const char* name : {"script", "autoplay", "save", "content"})
        EXPECT_NE(bare.err.find(std::string("\n  ") + name + " "), std::string::npos) << bare.err;
}

TEST(Cli, VersionAndHelpListTheExitStatuses) {
    Ran v = run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "commando " COMMANDO_VERSION "\n");
    // The first element spells out its type because the list's element type is deduced from it;
    // the bare braces after it give the compiler nothing to deduce from.
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"},
                                          {"script", "--help"},
                                          {"autoplay", "--help"},
                                          {"save", "--help"},
                                          {"save", "set", "--help"},
                                          {"content", "check", "--help"}}) {
        Ran r = run(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_NE(r.out.find("Exit status: 0 "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("2 bad usage"), std::string::npos) << r.out;
    }
    EXPECT_NE(run({"autoplay", "--help"}).out.find("Mission N is scene N + 1"), std::string::npos);
    EXPECT_NE(run({"autoplay", "--help"}).out.find("the enemies' hit rolls"), std::string::npos);
}

// A swap (autoplya), a lost letter (atoplay) and a cut-off word (auto) still find their command.
// "play" gets no suggestion although autoplay ends with it, and neither does a real word such as
// "quit".
TEST(Cli, NearestNameIsASlipNotAGuess) {
    const std::vector<std::string> words = {"script", "autoplay", "save", "content"};
    struct Case {
        const char* typed;
        const char* nearest;  // null: no suggestion
    } cases[] = {
        {"autoplya", "autoplay"}, {"atoplay", "autoplay"}, {"auto", "autoplay"},
        {"sav", "save"},          {"contnet", "content"},  {"play", nullptr},
        {"xyz", nullptr},         {"replay", nullptr},     {"quit", nullptr},
    };
    for (const auto& c : cases) {
        auto n = commando::apps::nearest(c.typed, words);
        // The branch keeps the two expectations apart: value_or gives a missing suggestion a
        // printable form, while *n is reached only when the check fails, which means that n holds
        // a word.
        if (c.nearest)
            EXPECT_EQ(n.value_or("(none)"), c.nearest) << c.typed;
        else
            EXPECT_FALSE(n) << c.typed << " -> " << *n;
    }
}

// A script that is a directory, or that cannot be opened, is refused with the system's reason.
TEST(Cli, UnreadableScriptsAreRefusedWithTheReason) {
    // The last row uses this regular file as if it were a folder, which gives "Not a directory",
    // so the file has to exist until the loop is done.
    const std::string f = script_file("frame\n");
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {fs::temp_directory_path().string(), "Is a directory"},
        {"/no/such/dir/x.scn", "No such file or directory"},
        {f + "/x.scn", "Not a directory"},
    };
    for (const auto& c : cases) {
        Ran r = run({"script", c.path});
        EXPECT_EQ(r.status, 2) << c.path;
        // The whole of standard error is compared, so a second line or a command prefix would fail
        // the test too.
        EXPECT_EQ(r.err, c.path + ": cannot be read: " + c.reason + "\n");
    }
    fs::remove(f);
    // input without end stops at the size limit instead of being read until memory runs out
    Ran endless = run({"script", "/dev/zero"});
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.err, "/dev/zero:1: the script is longer than 16 MiB\n");
}

// Output that cannot be written (a full disk) fails the run, whatever the command.
TEST(Cli, AFailedWriteToStandardOutputExits1) {
    // Writes to /dev/full fail with "No space left on device"; a system without that device skips
    // the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const char* args : {"autoplay --quiet --missions 0", "--help", "--version", "content check"}) {
        // This needs the real binary with a redirected descriptor: run() swaps the buffer of
        // std::cout, so no write would reach the device. Standard error is not redirected and
        // still carries the message.
        Shell r = shell(std::string(COMMANDO_BINARY) + " " + args + " >/dev/full");
        EXPECT_EQ(r.status, 1) << args << "\n" << r.err;
        EXPECT_NE(r.err.find("cannot write to standard output: No space left on device"), std::string::npos)
            << args << "\n"
            << r.err;
    }
}

// Missions by number: one or a range, each asked mission counted in the totals, a locked one explained.
TEST(Cli, MissionsByNumber) {
    // The locked rows rely on a save where just mission 0 is open. 0-1 passes because clearing
    // mission 0 opens mission 1. 3-5 stops at mission 3, yet the total says 0 of 3, since missions
    // 4 and 5 were asked for as well.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;  // part of standard output
        const char* err;  // part of standard error ("" : nothing)
    } cases[] = {
        {{"autoplay", "--quiet", "--missions", "0"}, 0, "total: 1 of 1 missions cleared", ""},
        {{"autoplay", "--quiet", "--missions", "0-1"}, 0, "total: 2 of 2 missions cleared", ""},
        {{"autoplay", "--quiet", "--missions", "3"},
         1,
         "total: 0 of 1 missions cleared",
         "mission 3 is locked on this save: clear mission 2 first, or run --missions 0-3\n"},
        {{"autoplay", "--quiet", "--missions", "3-5"},
         1,
         "total: 0 of 3 missions cleared",
         "mission 3 is locked on this save: clear mission 2 first, or run --missions 0-3\n"},
        {{"autoplay", "--quiet", "--missions", "5", "--frontend", "alternate"},
         1,
         "total: 0 of 1",
         "mission 5 is locked on this save: clear mission 4 first, or run --missions 0-5\n"},
    };
    for (const auto& c : cases) {
        Ran r = run(c.args);
        // args[3] is the value of --missions in each row, so keep that position when adding one.
        EXPECT_EQ(r.status, c.status) << c.args[3] << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        // An exact match: the cleared runs must print no error, and 3-5 must explain the first
        // locked mission once, with advice that ends at 3 and not at 5.
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
