// The console's room for a caller: a hook after every frame and commands of the caller's own,
// checked with the script before anything runs.
#include <gtest/gtest.h>

#include "support/script_run.h"

namespace commando {
namespace {

// Builds options whose hook counts frames and whose extra command notes each shot with the count
// so far, as in menu@3. The lambdas hold references to shots and frames, so both must outlive
// every run that uses the options.
apps::ScriptOptions with_shot(std::vector<std::string>& shots, int& frames) {
    apps::ScriptOptions o;
    o.after_frame = [&frames](content::Game&) { ++frames; };
    o.extra_commands.push_back(
        {"screenshot", 1, 1,
         [&shots, &frames](content::Game&, const apps::ScriptLine& line, std::string& message) {
             // A non-zero return marks the command as failed, and the console prints the message
             // behind the script's name and line.
             if (line.words[1] == "bad") {
                 message = "cannot write 'bad'";
                 return 1;
             }
             shots.push_back(line.words[1] + "@" + std::to_string(frames));
             return 0;
         }});
    return o;
}

TEST(ScriptHooks, AfterFrameRunsOncePerFrameAndExtraCommandsRunInOrder) {
    std::vector<std::string> shots;
    int frames = 0;
    auto r = testing::run_console("load 0\nframe 3\nscreenshot menu\nwait 0.05\nscreenshot later\n",
                                  with_shot(shots, frames));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(frames, 6);  // 3 frames, then 0.05 s at 1/60 s
    // The counts in the names prove the order: menu is taken after the first 3 frames and later
    // after all 6. Neither load nor the screenshots add a frame.
    EXPECT_EQ(shots, (std::vector<std::string>{"menu@3", "later@6"}));
}

TEST(ScriptHooks, ExtraCommandsAreCheckedBeforeAnythingRunsAndReportLikeTheConsole) {
    struct Case {
        const char* script;
        int status;
        const char* err;  // how standard error begins
    };
    const Case cases[] = {
        {"frame\nscreenshot\n", 2, "t.scn:2: 'screenshot' takes 1 argument, got 0\n"},
        {"frame\nscreenshot a b\n", 2, "t.scn:2: 'screenshot' takes 1 argument, got 2\n"},
        {"frame\nclick x\n", 2, "t.scn:2: unknown command 'click'"},
        // A failed extra command is a failed check: the run goes on.
        {"screenshot bad\nscreenshot good\n", 1, "t.scn:1: cannot write 'bad'\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shots;
        int frames = 0;
        auto r = testing::run_console(c.script, with_shot(shots, frames));
        EXPECT_EQ(r.status, c.status) << c.script;
        // Searching backwards from position 0 can match only at the start, so this tests how the
        // error text begins.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        if (c.status == 2) {
            EXPECT_EQ(frames, 0) << c.script;
        }
        if (c.status == 1) {
            // The bad shot returns before it is recorded, and the good one on the next line still
            // runs.
            EXPECT_EQ(shots, (std::vector<std::string>{"good@0"}));
        }
    }
}

TEST(ScriptHooks, TheConsolesOwnCommandsCannotBeTakenOver) {
    apps::ScriptOptions o;
    bool ran = false;
    // The caller's frame accepts the one argument used below, so a wrong argument count cannot be
    // why it stays unused.
    o.extra_commands.push_back({"frame", 0, 1, [&ran](content::Game&, const apps::ScriptLine&, std::string&) {
                                    ran = true;
                                    return 0;
                                }});
    int frames = 0;
    o.after_frame = [&frames](content::Game&) { ++frames; };
    auto r = testing::run_console("frame 2\n", o);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(ran);
    // The hook still counts 2, so the console's own frame command ran.
    EXPECT_EQ(frames, 2);
}

}  // namespace
}  // namespace commando
