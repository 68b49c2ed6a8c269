// Malformed and unresolvable console input: every one is reported as FILE:LINE: MESSAGE with exit
// status 2; a malformed line stops the run before anything runs, an unresolvable one stops it there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "apps/script.h"
#include "content/game.h"
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "support/script_run.h"

using namespace commando;
using commando::testing::has_line;
using commando::testing::lines_starting;
using commando::testing::run_console;
namespace fs = std::filesystem;

namespace {

// Lines that would show whether anything ran: a pref write and its read-back.
const std::string kProbe = "pref set Cash 7\npref get Cash\n";

// One bad line and the text expected after the "t.scn:3: " prefix, which the loop adds.
struct Malformed {
    const char* line;
    const char* message;
};

// Each case is the third line of a script whose first two would print if anything ran.
TEST(ConsoleMalformed, EveryMalformedLineStopsTheRunBeforeItStarts) {
    // Numeric cases sit just outside the accepted range where there is one: 2147483648 and
    // -2147483649 are one past each end of a 32-bit integer. In the quoting cases a doubled
    // backslash in the C++ literal reaches the script as a single one.
    const Malformed cases[] = {
        // arity and argument types, command by command
        {"load", "'load' takes 1 argument, got 0"},
        {"load 1 2", "'load' takes 1 argument, got 2"},
        {"load x", "'load' takes a build index, got 'x'"},
        {"load 1.5", "'load' takes a build index, got '1.5'"},
        {"load 0x1", "'load' takes a build index, got '0x1'"},
        {"frame 1 2", "'frame' takes at most 1 argument, got 2"},
        {"frame x", "'frame' takes a frame count, got 'x'"},
        {"frame -1", "'frame' takes a frame count, got '-1'"},
        {"frame 99999999999999999999", "'frame' takes a frame count, got '99999999999999999999'"},
        {"wait", "'wait' takes 1 argument, got 0"},
        {"wait 1 2", "'wait' takes 1 argument, got 2"},
        {"wait -1", "'wait' takes seconds, got '-1'"},
        {"wait nan", "'wait' takes seconds, got 'nan'"},
        {"wait inf", "'wait' takes seconds, got 'inf'"},
        {"wait 1s", "'wait' takes seconds, got '1s'"},
        {"call", "'call' takes 1 to 2 arguments, got 0"},
        {"call A.b 1 2", "'call' takes 1 to 2 arguments, got 3"},
        {"call nodot", "'call' takes CLASS.OP, got 'nodot'"},
        {"press", "'press' takes 1 argument, got 0"},
        {"press a b", "'press' takes 1 argument, got 2"},
        {"buttons x", "'buttons' takes 0 arguments, got 1"},
        {"scene x", "'scene' takes 0 arguments, got 1"},
        {"clock 1", "'clock' takes 0 arguments, got 1"},
        {"get", "'get' takes 1 argument, got 0"},
        {"get a b", "'get' takes 1 argument, got 2"},
        {"get nodot", "'get' takes CLASS.NAME, got 'nodot'"},
        {"set", "'set' takes 2 arguments, got 0"},
        {"set A.b", "'set' takes 2 arguments, got 1"},
        {"set A.b 1 2", "'set' takes 2 arguments, got 3"},
        {"set nodot 1", "'set' takes CLASS.NAME, got 'nodot'"},
        {"pref", "'pref' takes get KEY, set KEY N or delete KEY"},
        {"pref get", "'pref' takes get KEY, set KEY N or delete KEY"},
        {"pref get a b", "'pref get' takes one key"},
        {"pref delete a b", "'pref delete' takes one key"},
        {"pref set a", "'pref set' takes a key and a 32-bit integer"},
        {"pref set a 1 2", "'pref set' takes a key and a 32-bit integer"},
        {"pref set a x", "'pref set' takes a key and a 32-bit integer"},
        {"pref set a 2147483648", "'pref set' takes a key and a 32-bit integer"},
        {"pref set a -2147483649", "'pref set' takes a key and a 32-bit integer"},
        {"pref frob a", "unknown pref command 'frob'"},
        {"expect",
         "'expect' takes CLASS.NAME VALUE, pref KEY VALUE, scene N, log \"TEXT\" or no-log \"TEXT\""},
        {"expect scene",
         "'expect' takes CLASS.NAME VALUE, pref KEY VALUE, scene N, log \"TEXT\" or no-log \"TEXT\""},
        {"expect scene x", "'expect scene' takes a build index"},
        {"expect scene 1 2", "'expect scene' takes a build index"},
        {"expect pref Cash", "'expect pref' takes a key and a value"},
        {"expect log a b", "'expect log' takes one quoted text"},
        {"expect no-log",
         "'expect' takes CLASS.NAME VALUE, pref KEY VALUE, scene N, log \"TEXT\" or no-log \"TEXT\""},
        {"expect nodot 1", "'expect' takes CLASS.NAME VALUE, got 'nodot'"},
        {"kit", "'kit' takes an action"},
        {"ads", "'ads' takes an action"},
        {"messaging", "'messaging' takes an action"},
        {"analytics", "'analytics' takes an action"},
        {"FRAME", "unknown command 'FRAME'"},
        {"quit", "unknown command 'quit'"},
        // quotes and escapes
        {"expect log \"open", "unterminated quoted word"},
        {"expect log \"ends in a backslash\\", "unterminated quoted word"},
        {"expect log \"a\\qb\"", "unknown escape \\q in a quoted word"},
        {"expect log \"a\\tb\"", "unknown escape \\t in a quoted word"},
        {"expect log \"a\"b", "a quoted word must be followed by a blank"},
        {"press \"a\"\"b\"", "a quoted word must be followed by a blank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = run_console(kProbe + c.line + "\nframe\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string("t.scn:3: ") + c.message + "\n");
        // Empty output is the proof that nothing ran: the read-back in kProbe stands before the
        // bad line and would have printed had lines been run as they were parsed.
        EXPECT_EQ(r.out, "");
    }
}

// A malformed line anywhere, also after hundreds of good ones and behind comments and blank lines,
// keeps the durable save untouched: it is not even created.
TEST(ConsoleMalformed, NothingReachesTheSaveBeforeAParseError) {
    // The process id keeps test processes that run at the same time out of each other's folder,
    // and the removal below clears what an earlier process with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("commando-h8-console-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    apps::ScriptOptions o;
    o.save_path = (dir / "save.db").string();
    std::string script = "# header\n\n";
    for (int i = 0; i < 300; ++i)
        script += "pref set Cash " + std::to_string(i) + "\nframe\n";
    script += "   \t\n# comment\nload 0 0\n";
    auto r = run_console(script, o, "long.scn");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "long.scn:605: 'load' takes 1 argument, got 2\n");
    EXPECT_EQ(r.out, "");
    // A file here would mean that the save was opened before the whole script had been parsed,
    // even if no pref had been written to it.
    EXPECT_FALSE(fs::exists(o.save_path));
    fs::remove_all(dir);
}

// One line that parses but fails when it is run, with the message expected after the file and line
// prefix.
struct Unresolvable {
    // Each line must end in a newline, the last one too: the failing line is appended directly,
    // and its number is worked out by counting newlines.
    const char* setup;  // lines before the failing one
    const char* line;
    const char* message;
};

// Lines that parse but do not resolve in the game: the run stops at that line (what came before has
// run, nothing after it does), with FILE:LINE: MESSAGE and exit status 2.
TEST(ConsoleUnresolvable, TheRunStopsAtTheLineWithItsMessage) {
    // Cases with an empty setup run with no scene loaded, so they show which faults are found
    // without one. Where a setup loads a scene, a frame follows before the scene is used. The
    // value 4294967296 is 2 to the power 32, which would turn into 0 if it were cut to 32 bits
    // instead of refused.
    const Unresolvable cases[] = {
        // unknown classes, fields and operations
        {"", "get Nope.x", "unknown class 'Nope'"},
        {"", "call Nope.x", "unknown class 'Nope'"},
        {"", "set Nope.x 1", "unknown class 'Nope'"},
        {"", "expect Nope.x 1", "unknown class 'Nope'"},
        {"", "get .x", "malformed name '.x'"},
        {"", "get A.", "malformed name 'A.'"},
        {"", "get #1.x", "malformed name '#1.x'"},
        {"load 1\nframe\n", "get gamecontroler.nope", "class gamecontroler has no field 'nope'"},
        {"load 1\nframe\n", "call gamecontroler.nope", "class gamecontroler has no operation 'nope'"},
        {"load 1\nframe\n", "get Mission_control#5.total_enemy",
         "no behaviour Mission_control#5 in the loaded scene"},
        {"load 1\nframe\n", "get Mission_control#x.total_enemy",
         "malformed name 'Mission_control#x.total_enemy'"},
        {"load 1\nframe\n", "get Mission_control#-1.total_enemy",
         "malformed name 'Mission_control#-1.total_enemy'"},
        {"load 1\nframe\n", "call StoreControler.buy", "no behaviour StoreControler in the loaded scene"},
        {"", "call gamecontroler.crossdesc1", "no behaviour gamecontroler in the loaded scene"},
        // wrong arguments for call
        {"load 0\nframe\n", "call levelSelection.LoadLevel x",
         "levelSelection.LoadLevel takes an integer, got 'x'"},
        {"load 0\nframe\n", "call levelSelection.LoadLevel 1.0",
         "levelSelection.LoadLevel takes an integer, got '1.0'"},
        {"load 0\nframe\n", "call levelSelection.LoadLevel 2147483648",
         "levelSelection.LoadLevel takes an integer, got '2147483648'"},
        {"load 0\nframe\n", "call levelSelection.LoadLevel", "levelSelection.LoadLevel takes an argument"},
        {"load 0\nframe\n", "call levelSelection.levelback 1", "levelSelection.levelback takes no argument"},
        // set: read-only fields and values of the wrong kind
        {"load 1\nframe\n", "set gamecontroler.instance x", "gamecontroler.instance cannot be set"},
        {"load 1\nframe\n", "set targets.instance x", "targets.instance cannot be set"},
        {"load 1\nframe\n", "set targets.target 3", "targets.target cannot be set"},
        {"load 1\nframe\n", "set gamecontroler.ispause maybe",
         "'maybe' is not a value for gamecontroler.ispause"},
        {"load 1\nframe\n", "set gamecontroler.ispause 1", "'1' is not a value for gamecontroler.ispause"},
        {"load 1\nframe\n", "set Mission_control.Die_enemy 1.5",
         "'1.5' is not a value for Mission_control.Die_enemy"},
        {"load 1\nframe\n", "set Mission_control.Die_enemy 4294967296",
         "'4294967296' is not a value for Mission_control.Die_enemy"},
        {"load 1\nframe\n", "set ShooterPlayer.hitPoints nan",
         "'nan' is not a value for ShooterPlayer.hitPoints"},
        {"load 1\nframe\n", "set Mission_control.controls yes",
         "'yes' is not a value for Mission_control.controls"},
        {"load 1\nframe\n", "set gamecontroler.health full",
         "'full' is not a value for gamecontroler.health"},
        // press: missing, hidden and locked buttons
        {"load 0\nframe\n", "press nothing", "no button or toggle named 'nothing' in the loaded scene"},
        {"", "press btnPlay", "no button or toggle named 'btnPlay' in the loaded scene"},
        {"load 0\nframe\n", "press btnBuy", "'btnBuy' is not on screen"},
        {"load 0\nframe\n", "press btnPlay", "'btnPlay' is not on screen"},
        {"pref set home 1\nload 0\nframe\npress btnPlay\nframe\n", "press btnLevel5",
         "'btnLevel5' is locked"},
        {"load 1\nframe\n", "press btnCrossDesc1", "'btnCrossDesc1' is not on screen"},
        // kit and ads actions the scene or the stand-ins cannot take
        {"", "kit damage 5", "no ShooterPlayer in the loaded scene"},
        {"load 0\nframe\n", "kit pickup", "no pickup in the loaded scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string setup = c.setup;
        const int line = 1 + static_cast<int>(std::count(setup.begin(), setup.end(), '\n'));
        // No setup writes Cash, so the appended read would find the key absent. That is the text
        // looked for below to tell whether the run went on.
        auto r = run_console(setup + c.line + "\npref get Cash\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "t.scn:" + std::to_string(line) + ": " + c.message + "\n");
        // The output as a whole is not required to be empty, because the setup lines have run by
        // then and may have printed.
        EXPECT_FALSE(has_line(r.out, "pref Cash absent")) << "the line after the failing one ran";
    }
}

// A call of every bound operation of every class in the loaded scene, with odd arguments, never crashes
// the game; the frames after it run.
TEST(ConsoleUnresolvable, EveryOperationTakesOddArgumentsWithoutHarm) {
    // Both ends of the 32-bit range are here, along with a negative value and zero, since an
    // operation may use its argument as an index.
    const int32_t ints[] = {
        -1, 0, 5, 35, 99, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    // These go straight to the operation and not through the script parser, so the newline and the
    // quotes in the last one arrive as they are.
    const std::string strings[] = {"", "x", std::string(300, 'y'), "a b\n\"c\""};
    // One scene to search for operations. The mission is written to the Load_Things pref before
    // the scene is loaded, and in the two mission scenes the scene index is the mission plus one:
    // 18 for 17 and 29 for 28.
    struct SceneCase {
        content::Frontend frontend;
        int scene;
        int32_t mission;
    } scenes[] = {{content::Frontend::Classic, 0, 0},
                  {content::Frontend::Alternate, 0, 0},
                  {content::Frontend::Classic, 18, 17},
                  {content::Frontend::Classic, 29, 28}};
    // Counts the calls really made, so that the test can't pass by finding nothing to call.
    int calls = 0;
    for (const auto& s : scenes) {
        // The classes and operations the scene holds, found once.
        std::vector<std::pair<std::string, const platform::OpInfo*>> ops;
        {
            // The probe game only serves to list the operations and is gone at the end of this
            // block. No operation is called on it.
            content::GameOptions go;
            go.frontend = s.frontend;
            content::Game probe(go);
            probe.prefs().set("Load_Things", s.mission);
            probe.engine().load_scene(s.scene);
            probe.engine().run_frame(1.0 / 60);
            for (auto* o : probe.engine().objects())
                for (auto& b : o->behaviours())
                    for (const auto& op : b->class_info().ops) {
                        // The address of the operation is kept after the probe game is destroyed,
                        // so this relies on class info outliving the game it was read from.
                        std::pair<std::string, const platform::OpInfo*> entry{
                            std::string(b->class_info().name), &op};
                        // Several behaviours of one class share its class info and would give the
                        // same name and address again. Keeping one entry avoids repeating the
                        // whole set of calls for each of them.
                        if (std::find(ops.begin(), ops.end(), entry) == ops.end()) ops.push_back(entry);
                    }
        }
        // A scene that gave no behaviours would otherwise be passed over in silence.
        ASSERT_FALSE(ops.empty());
        for (const auto& [cls, op] : ops) {
            std::vector<platform::Arg> args;
            // An operation without an argument still needs one entry, or the loop below would
            // never call it. A kind that none of these three tests matches would get no entries
            // and be skipped, so a new kind needs its own line here.
            if (op->arg == platform::ArgKind::None) args.push_back({});
            // Seven integers make seven calls of each such operation, each in a game of its own.
            if (op->arg == platform::ArgKind::Int)
                for (int32_t i : ints)
                    args.push_back({platform::ArgKind::Int, i, {}});
            if (op->arg == platform::ArgKind::String)
                for (const auto& t : strings)
                    args.push_back({platform::ArgKind::String, 0, t});
            for (const auto& a : args) {
                // Names the exact call in a failure. The text is cut to ten characters so that the
                // 300-character argument doesn't flood the report.
                SCOPED_TRACE("scene " + std::to_string(s.scene) + ": " + cls + "." + std::string(op->name) +
                             " " + std::to_string(a.i) + " \"" + std::string(a.s.substr(0, 10)) + "\"");
                content::GameOptions go;
                go.frontend = s.frontend;
                // A new game for every single call, so that a failure depends on this call alone
                // and not on what an earlier one left behind. It is set up in the same order as
                // the probe: pref, scene, frames.
                content::Game game(go);
                platform::Engine& e = game.engine();
                game.prefs().set("Load_Things", s.mission);
                e.load_scene(s.scene);
                // Ten frames, a sixth of a second of game time, let the scene get going before the
                // call. The probe ran only one, so a class it listed must still be there after
                // ten.
                for (int f = 0; f < 10; ++f)
                    e.run_frame(1.0 / 60);
                platform::Behaviour* target = nullptr;
                for (auto* o : e.objects())
                    for (auto& b : o->behaviours())
                        if (!target && b->class_info().name == cls) target = b.get();
                ASSERT_NE(target, nullptr);
                // Looks the operation up again by name in the target's own class info, then calls
                // it directly, without the argument checks the console makes for a script.
                target->class_info().find_op(op->name)->call(*target, a);
                // Half a second of game time, so that harm which only shows in later frames is met
                // as well.
                for (int f = 0; f < 30; ++f)
                    e.run_frame(1.0 / 60);
                // The index is not compared with the scene loaded above, because an operation may
                // rightly move to another one. The main check is that the process gets this far.
                EXPECT_GE(e.scene_index(), 0);
                ++calls;
            }
        }
    }
    // A floor and not an exact count, so operations can be added or removed without touching the
    // test, while a listing that has shrunk to almost nothing still fails.
    EXPECT_GT(calls, 100);
}

// Cases where the console misreports or runs part of a malformed script. Each stays here, skipped with
// the reason, until the console is mended; the expectations are the sound behaviour.
TEST(ConsoleMendedFaults, ActionWordsOfKitAndAdsAreCheckedBeforeTheRun) {
    // The first word of each line is a known command, and the fault lies in its action or in the
    // action's argument. All must be caught while parsing, not when the line is reached.
    for (const char* line : {"kit frob", "kit damage x", "kit kill 0", "kit aim sideways", "ads frob",
                             "ads rewarded maybe", "ads video -1", "messaging frob", "analytics frob"}) {
        SCOPED_TRACE(line);
        // The message is left open here: only the status and the silence of the two kProbe lines
        // are checked.
        auto r = run_console(kProbe + line + "\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
    }
}

// 4294967297 is 2 to the power 32 plus 1, so cutting it to 32 bits would load scene 1.
TEST(ConsoleMendedFaults, LoadOfAnIndexBeyondThirtyTwoBitsIsNotTruncated) {
    auto r = run_console("load 4294967297\nframe\nscene\n");
    EXPECT_FALSE(has_line(r.out, "scene 1 \"Level 1\"")) << r.out;
    // Either refusal will do: stopping the run with status 2, or printing the error line for an
    // unknown build index and going on.
    EXPECT_TRUE(r.status == 2 || !lines_starting(r.out, "error Scene with build index").empty()) << r.out;
}

// 1e300 is a finite number, so a check for nan and inf lets it through, yet the frames it stands
// for fit in no integer type. Empty output shows that the clock line after it did not run either.
TEST(ConsoleMendedFaults, WaitBeyondTheFrameCounterIsRefused) {
    auto r = run_console("wait 1e300\nclock\n");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(r.out, "");
}

TEST(ConsoleMendedFaults, FloatFieldRefusesAValueBeyondFloat) {
    auto r = run_console("load 1\nframe\nset ShooterPlayer.hitPoints 1e39\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "t.scn:3: '1e39' is not a value for ShooterPlayer.hitPoints\n");
}

// The blank inside the key makes the quotes necessary: unquoted, it would count as two words and
// leave one too many for a key and a value. Status 0 means that the expectation found the value 3
// under the same key that was set.
TEST(ConsoleMendedFaults, ExpectPrefTakesAQuotedKey) {
    auto r = run_console("pref set \"Game Type\" 3\nexpect pref \"Game Type\" 3\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// The field has to be looked up in the class before a behaviour is looked for in the scene. In the
// other order this would say that no gamecontroler is in the loaded scene, which is the right
// answer only when the name after the dot exists, as with crossdesc1 above.
TEST(ConsoleMendedFaults, UnknownFieldOfAKnownClassIsNamedWithoutAScene) {
    auto r = run_console("get gamecontroler.nope\n");
    EXPECT_EQ(r.err, "t.scn:1: class gamecontroler has no field 'nope'\n");
}

}  // namespace
