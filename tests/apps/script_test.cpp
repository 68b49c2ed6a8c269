/*
 * Feeds short scripts to the console and compares the status, the error text and the output. A
 * script is checked as a whole before its first line runs, so malformed lines and oversized input
 * end with status 2 and no output. What can only be known while running, such as a name the scene
 * lacks, stops at its own line, also with 2, while an expect that does not hold gives 1. A load
 * takes effect at the start of the next frame, which is why the scripts put a frame between a load
 * and whatever looks at the scene.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "apps/script.h"
#include "support/script_run.h"

using namespace commando;

namespace {

// Sets only the length of a frame; the other options keep their defaults.
apps::ScriptOptions with_dt(double dt) {
    apps::ScriptOptions o;
    o.dt = dt;
    return o;
}

commando::testing::ScriptOutcome run(const std::string& script, const apps::ScriptOptions& o = {}) {
    return commando::testing::run_console(script, o);
}

TEST(ScriptParse, MalformedLinesStopBeforeTheFirstFrame) {
    struct Case {
        const char* script;
        // The complete error text, compared for equality, so a second message or an added hint
        // would fail the case as well.
        const char* error;
    } cases[] = {
        {"frame\nbogus 1\n", "t.scn:2: unknown command 'bogus'\n"},
        {"load\n", "t.scn:1: 'load' takes 1 argument, got 0\n"},
        {"frame -3\n", "t.scn:1: 'frame' takes a frame count, got '-3'\n"},
        {"frame 9223372036854775807\n", "t.scn:1: 'frame' takes at most 5184000 frames\n"},
        {"wait soon\n", "t.scn:1: 'wait' takes seconds, got 'soon'\n"},
        {"# comment\n\nexpect log \"open\n", "t.scn:3: unterminated quoted word\n"},
        {"expect log \"a\\qb\"\n", "t.scn:1: unknown escape \\q in a quoted word\n"},
        {"pref set Cash lots\n", "t.scn:1: 'pref set' takes a key and a 32-bit integer\n"},
        {"get nodot\n", "t.scn:1: 'get' takes CLASS.NAME, got 'nodot'\n"},
        // Names of the wrong shape are malformed, so they stop the run before the scene loads.
        {"load 0\nframe\nget .helth\n", "t.scn:3: malformed name '.helth'\n"},
        {"load 0\nframe\nset gamecontroler. 1\n", "t.scn:3: malformed name 'gamecontroler.'\n"},
        {"load 0\nframe\ncall Mission_control#x.skip\n",
         "t.scn:3: malformed name 'Mission_control#x.skip'\n"},
        {"load 0\nexpect gamecontroler#-1.gun true\n", "t.scn:2: malformed name 'gamecontroler#-1.gun'\n"},
        // A K past 32 bits must not wrap round to an existing behaviour.
        {"get gamecontroler#4294967296.bulletleft\n",
         "t.scn:1: malformed name 'gamecontroler#4294967296.bulletleft'\n"},
    };
    for (const auto& c : cases) {
        auto r = run(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_EQ(r.err, c.error) << c.script;
        EXPECT_EQ(r.out, "") << c.script;
    }
}

// The console writes only keys the save tool would: none it could not show or delete again.
TEST(ScriptParse, PrefSetRefusesKeysTheSaveToolWouldRefuse) {
    // Each key fails differently: a zero byte (hence the explicit length), an escape character, a
    // byte that UTF-8 never uses, and a lead byte with nothing after it. The last is well-formed
    // UTF-8, but it encodes the control character U+009B, so decoding alone is not enough to
    // accept a key.
    for (const std::string& key : {std::string("a\0b", 3), std::string("\x1b[31m"), std::string("\xff"),
                                   std::string("caf\xe9"), std::string("\xc2\x9b")}) {
        auto r = run("pref set \"" + key + "\" 1\nframe\n");
        EXPECT_EQ(r.status, 2) << key;
        EXPECT_EQ(r.err, "t.scn:1: 'pref set' takes a key of printable characters in UTF-8\n") << key;
    }
    // The other side of the rule: a blank inside quotes and a letter beyond ASCII are both
    // allowed.
    auto r = run("pref set \"Game Type\" 1\npref set caf\xc3\xa9 2\nexpect pref caf\xc3\xa9 2\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// Endless or huge input stops at the size limit with its line named, whether one line or many.
TEST(ScriptParse, AScriptPastTheSizeLimitIsRefusedBeforeAnythingRuns) {
    std::string many;
    for (int i = 0; i < (17 << 20) / 64; ++i)
        many += "frame 0 " + std::string(55, ' ') + '\n';  // 64 bytes a line
    // The first two scripts are one line without an end, so the limit has to apply inside a line.
    // The run of x is no command either, yet the size is what gets reported.
    for (const auto& [script, error] :
         {std::pair{std::string(17 << 20, 'x'), "t.scn:1: the script is longer than 16 MiB\n"},
          std::pair{std::string(17 << 20, '\0'), "t.scn:1: the script is longer than 16 MiB\n"},
          std::pair{many, "t.scn:262145: the script is longer than 16 MiB\n"}}) {
        auto r = run(script);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, error);
        EXPECT_EQ(r.out, "");
    }
}

TEST(ScriptRun, PrefsSceneAndExpectStatuses) {
    // The word absent stands for a key that is not there, both in an expect and in what pref get
    // prints; reading such a key is no error here, unlike the get of the save tool.
    auto ok =
        run("pref set Cash 250\nexpect pref Cash 250\nexpect pref Level absent\npref get Cash\n"
            "pref delete Cash\npref get Cash\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "pref Cash = 250\npref Cash absent\n");

    auto bad = run("pref set Cash 1\nexpect pref Cash 2\nexpect pref Cash 1\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "t.scn:2: expected 2, got 1\n");

    // The scene's VALUE is the rest of the line too, compared character for character.
    auto blanks = run("expect scene -1\nexpect scene  -1\n");
    EXPECT_EQ(blanks.status, 1);
    // The second script line has two blanks before the number. One separates the words and the
    // other belongs to the value, so " -1" does not equal "-1".
    EXPECT_EQ(blanks.err, "t.scn:2: expected  -1, got -1\n");
}

// Load_Things is set ahead of load 4, so it is in place when that scene loads.
TEST(ScriptRun, SettingAnEmptyObjectFieldIsAnErrorOfThatLine) {
    // Mission 3 has no shotgun: the field is empty, and setting it must not pass silently.
    auto r =
        run("load 0\nframe 2\npref set Load_Things 3\nload 4\nframe 2\nexpect gamecontroler.shotgun none\n"
            "set gamecontroler.shotgun true\npref set Cash 1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "t.scn:7: gamecontroler.shotgun is none\n");
}

// These names are well formed, so they pass the check made before the run and fail only when
// looked up.
TEST(ScriptRun, UnresolvableNamesStopTheRunWithStatus2) {
    auto r = run("get NoSuchClass.x\npref set Cash 1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "t.scn:1: unknown class 'NoSuchClass'\n");
    auto p = run("load 0\nframe\npress nothing\n");
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.err, "t.scn:3: no button or toggle named 'nothing' in the loaded scene\n");
}

TEST(ScriptRun, WaitRunsTheSmallestWholeNumberOfFrames) {
    // 0.2 / 0.05 is exactly 4 frames and must not become 5. In the second script 0.21 / 0.05 is
    // 4.2, which rounds up to 5 frames, or 0.25 seconds.
    auto r = run("wait 0.2\nclock\n", with_dt(0.05));
    EXPECT_EQ(r.out, "clock scale=1 scaled=0.2 unscaled=0.2\n");
    auto r2 = run("wait 0.21\nclock\n", with_dt(0.05));
    EXPECT_EQ(r2.out, "clock scale=1 scaled=0.25 unscaled=0.25\n");
}

TEST(ScriptRun, MissingSceneLoadWritesAnErrorLineAndKeepsTheScene) {
    // The second frame is what carries out load 99. Its failure goes to the output as an error
    // line and leaves the status at 0, and scene 0 stays loaded.
    auto r = run("load 0\nframe\nload 99\nframe\nexpect scene 0\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("error Scene with build index 99"), std::string::npos) << r.out;
}

// The console helps with a slip: the nearest command, and why a scene query has no answer yet.
TEST(ScriptHelp, UnknownWordsSuggestTheNearestAndSceneQueriesSayNothingIsLoaded) {
    struct Case {
        const char* script;
        // Unknown words give 2, and so does classes with no scene to list, while an expect asked
        // too early is merely one that does not hold and gives 1.
        int status;
        const char* error;
    } cases[] = {
        {"laod 3\n", 2, "t.scn:1: unknown command 'laod'; did you mean 'load'?\n"},
        {"frmae\n", 2, "t.scn:1: unknown command 'frmae'; did you mean 'frame'?\n"},
        {"expcet scene 1\n", 2, "t.scn:1: unknown command 'expcet'; did you mean 'expect'?\n"},
        {"class\n", 2, "t.scn:1: unknown command 'class'; did you mean 'classes'?\n"},
        {"kit kil\n", 2, "t.scn:1: unknown kit action 'kil'; did you mean 'kill'?\n"},
        {"expect scene 0\n", 1,
         "t.scn:1: expected 0, got -1 (no scene is loaded: a script's first load picks one)\n"},
        {"load 0\nexpect scene 0\n", 1,
         "t.scn:2: expected 0, got -1 (no scene is loaded yet: a load takes effect at the start of the next "
         "frame)\n"},
        {"load 0\nframe\nexpect scene 0\n", 0, ""},
        {"classes\n", 2, "t.scn:1: no scene is loaded: a script's first load picks one\n"},
    };
    for (const auto& c : cases) {
        auto r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        // Equality also covers the last working case, where no hint may appear once the frame has
        // let the load take effect.
        EXPECT_EQ(r.err, c.error) << c.script;
    }
}

// `classes` lists what the loaded scene holds, each field and operation as get, set and call name them.
TEST(ScriptHelp, ClassesListsTheLoadedScenesClassesWithFieldsAndOperations) {
    auto r = run("load 4\nframe\nclasses\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The newline at the end of each piece pins the end of the printed line, so a longer name or a
    // different count does not match.
    for (const char* line : {"class gamecontroler x1\n", "  field gamecontroler.gameclear object\n",
                             "  op gamecontroler.retrygame\n", "class Mission_control x1\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.out.find("class StoreControler"), std::string::npos)
        << "the menu's classes are not in a mission";
    // Scene 0 is the menu: the class that had to be absent from scene 4 must be listed here, which
    // shows that the list follows the loaded scene.
    auto menu = run("load 0\nframe\nclasses\n");
    EXPECT_NE(menu.out.find("class StoreControler x1\n"), std::string::npos) << menu.out;
    EXPECT_NE(menu.out.find(" TEXT\n"), std::string::npos) << "an operation's argument kind";
    EXPECT_NE(menu.out.find(" INT\n"), std::string::npos) << "an operation's argument kind";
}

}  // namespace
