/*
 * Turns the command line into one run of a subcommand and an exit status. Each setup function
 * binds a subcommand's options to a shared state and returns a closure; command_line collects
 * these from kCommands, and run_cli parses, refuses what is left over and calls the closure of the
 * command that was parsed. Parsing is told to accept unknown words, so that refuse_leftovers can
 * name the mistake and suggest a spelling. What goes to standard output by way of help, version or
 * a command is then checked by check_output, which can turn success into failure.
 */
#include "apps/cli.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "apps/autoplay.h"
#include "apps/commands.h"
#include "apps/content_cmd.h"
#include "apps/play.h"
#include "apps/preflight.h"
#include "apps/replay_cmd.h"
#include "apps/save_cmd.h"
#include "apps/script.h"
#include "apps/suggest.h"
#include "mission/catalogue.h"
#include "platform/compat.h"

namespace commando::apps {

namespace {

// One row per subcommand: its name, its summary and the function that declares its options. The
// short usage and the parser are both built from this table, so a new command needs only a row and
// a setup function.
constexpr Command kCommands[] = {
    {"script", "Run a scenario script against a fresh game (FILE '-' reads standard input)", setup_script},
    {"autoplay", "Play the campaign as a player would: press on-screen buttons and drive the shooter kit",
     setup_autoplay},
    {"save", "Look into and edit a save store", setup_save},
    {"content", "Check the game's content", setup_content},
    {"replay", "Play a recorded session back headless and print what it reached", setup_replay},
    {"play", "Open a window and play the game with mouse and keyboard", setup_play},
};

// Any word but "alternate" means the classic front end; the options that feed this accept just the
// two names.
content::Frontend frontend_of(const std::string& s) {
    return s == "alternate" ? content::Frontend::Alternate : content::Frontend::Classic;
}

// Digits only, so signs, spaces and an empty text are refused. Eighteen digits always fit a long
// long, which is why stoll cannot throw here. On false, out is left untouched.
bool whole(const std::string& v, long long& out) {
    if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoll(v);
    return true;
}

std::string in_quotes(const std::string& v) {
    return "'" + v + "'";
}

// "3" or "3-5" within the catalogue, first at most last.
bool mission_range(const std::string& v, int& first, int& last) {
    long long a, b;
    // The text is split at the first dash: "3-5" gives 3 and 5. "-3" fails on its empty left part,
    // and "3-5-7" fails because "5-7" is not all digits.
    const auto dash = v.find('-');
    if (dash == std::string::npos) {
        if (!whole(v, a)) return false;
        b = a;
    } else if (!whole(v.substr(0, dash), a) || !whole(v.substr(dash + 1), b)) {
        return false;
    }
    // Checking b is enough, since a is never negative and at most b. The value is clamped before
    // the cast: 4294967296 would otherwise wrap to 0 and pass as a mission.
    if (a > b || !mission::in_catalogue(static_cast<int32_t>(std::min<long long>(b, INT32_MAX))))
        return false;
    // The outputs are written only for an accepted range, so a caller's defaults survive a
    // refusal.
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}

// Every name an option answers to, as typed on a command line.
std::vector<std::string> option_names(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* o : app.get_options()) {
        for (const auto& n : o->get_lnames())
            names.push_back("--" + n);
        for (const auto& n : o->get_snames())
            names.push_back("-" + n);
    }
    return names;
}

std::vector<std::string> subcommand_names(const CLI::App& app) {
    std::vector<std::string> names;
    // With a filter the library lists the declared subcommands; without one it lists those that
    // were parsed. The filter takes a non-const App, hence the cast, and nothing is changed
    // through it.
    for (const CLI::App* s : const_cast<CLI::App&>(app).get_subcommands([](CLI::App*) { return true; }))
        names.push_back(s->get_name());
    return names;
}

// Gives "a", "a or b" or "a, b or c", and an empty text for no names.
std::string list_of(const std::vector<std::string>& names) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i)
        s += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return s;
}

// "commando" or "commando save show": how the deepest parsed command is typed.
std::string command_path(CLI::App* app) {
    // Climbs from the command to the root and puts each name in front: " show", then " save show",
    // then "commando save show". The root has no parent and is written as the program's name.
    std::string path;
    for (; app; app = app->get_parent())
        path = app->get_parent() ? " " + app->get_name() + path : "commando" + path;
    return path;
}

// Follows the first parsed subcommand at each level and returns the app itself when none was
// given. Messages use it to name the command the user was in.
CLI::App* deepest_parsed(CLI::App& app) {
    CLI::App* at = &app;
    for (;;) {
        auto subs = at->get_subcommands();
        if (subs.empty()) return at;
        at = subs.front();
    }
}

// Unknown words are then kept in remaining() where parse would otherwise throw. The recursion
// reaches only subcommands that already exist, so it has to come after every setup function has
// run.
void allow_extras_everywhere(CLI::App& app) {
    app.allow_extras();
    for (CLI::App* s : app.get_subcommands([](CLI::App*) { return true; }))
        allow_extras_everywhere(*s);
}

void short_usage(const CLI::App& app, std::ostream& err) {
    err << "usage: commando COMMAND [OPTIONS]\n\ncommands:\n";
    for (const Command& c : kCommands) {
        const std::string name = c.name;
        // Names are padded to ten columns, "save" with six spaces; a name of ten or more letters
        // still gets one.
        err << "  " << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << c.summary << '\n';
    }
    (void)app;
    err << "\nRun 'commando COMMAND --help' for a command's options, 'commando --help' for more.\n";
}

// What is left over after parsing, said as the mistake it is; exit status 2. Nothing left: 0.
int refuse_leftovers(CLI::App& app, std::ostream& err) {
    CLI::App* at = deepest_parsed(app);
    // With false, the library returns the leftovers of this one command and not those of its
    // subcommands.
    const std::vector<std::string> left = at->remaining(false);
    const bool has_subcommands = !subcommand_names(*at).empty();
    if (left.empty()) {
        // Nothing is left over, but a command that has subcommands cannot run by itself. A bare
        // "commando" gets the short usage, while "commando save" gets the list of its commands.
        if (!has_subcommands) return 0;
        if (at == &app) {
            short_usage(app, err);
            return 2;
        }
        err << command_path(at) << ": a command is needed: " << list_of(subcommand_names(*at)) << '\n';
        return 2;
    }
    // Only the first leftover is reported; later ones may merely follow from it.
    const std::string& word = left.front();
    // A lone "-" is not an option, so it falls through to the command or argument messages.
    if (word.size() > 1 && word[0] == '-') {
        // Cuts off a value: "--sed=5" is looked up and reported as "--sed".
        const std::string name = word.substr(0, word.find('='));
        err << command_path(at) << ": unknown option '" << name << "'"
            << did_you_mean(name, option_names(*at)) << '\n';
    } else if (has_subcommands) {
        err << command_path(at) << ": unknown command '" << word << "'"
            << did_you_mean(word, subcommand_names(*at)) << '\n';
    } else {
        err << command_path(at) << ": unexpected argument '" << word << "'\n";
    }
    err << "Run '" << command_path(at) << " --help' for " << (at == &app ? "the commands" : "its options")
        << ".\n";
    return 2;
}

// A failed write to standard output (a full disk, a closed pipe) fails the run.
int check_output(int status, std::ostream& err) {
    if (std::cout) {
        // Clearing errno first makes sure that a reason found after the flush comes from the
        // flush.
        errno = 0;
        std::cout.flush();
        if (std::cout) return status;
    }
    // An earlier write failed: its reason is still in errno unless a later call failed too.
    int e = errno;
    // Only codes that a failed write can leave are passed on. Any other value may stem from an
    // unrelated call, so the message then goes without a reason.
    if (e != ENOSPC && e != EDQUOT && e != EFBIG && e != EIO && e != EPIPE && e != EBADF) e = 0;
    err << "commando: cannot write to standard output" << (e ? std::string(": ") + std::strerror(e) : "")
        << '\n';
    // A run that had already failed keeps its own status; only a success is turned into 1.
    return status == 0 ? 1 : status;
}

}  // namespace

// The table is static, so the span stays valid for the whole program.
std::span<const Command> commands() {
    return kCommands;
}

// A validator returns an empty text to accept and a message to refuse. With limits 1 and 1000000,
// "0" and "abc" are told the lower limit and "2000000" the upper one.
CLI::Validator whole_number(long long lo, long long hi) {
    return CLI::Validator(
        [lo, hi](std::string& v) -> std::string {
            long long n;
            // n has a value only when this is true, so each use of it below tests is_whole first.
            const bool is_whole = whole(v, n);
            if (is_whole && n >= lo && n <= hi) return {};
            if (is_whole && n > hi)
                return "a whole number of at most " + std::to_string(hi) + ", got " + in_quotes(v);
            return "a whole number of at least " + std::to_string(lo) + ", got " + in_quotes(v);
        },
        "N");
}

// Zero is refused and hi itself is accepted.
CLI::Validator seconds_up_to(double hi) {
    return CLI::Validator(
        [hi](std::string& v) -> std::string {
            try {
                std::size_t used = 0;
                double d = std::stod(v, &used);
                // The length test refuses "5s", of which stod reads just the 5, and isfinite
                // refuses "inf" and "nan". Text that is no number makes stod throw, and the empty
                // catch leads on to the same message.
                if (used == v.size() && std::isfinite(d) && d > 0 && d <= hi) return {};
            } catch (...) {
            }
            std::ostringstream s;
            s << "seconds, a number above 0 and at most " << hi << ", got " << in_quotes(v);
            return s.str();
        },
        "SECONDS");
}

// A frame's duration: below a tenth of a millisecond a run is millions of frames per game second.
CLI::Validator frame_seconds() {
    return CLI::Validator(
        [](std::string& v) -> std::string {
            try {
                std::size_t used = 0;
                double d = std::stod(v, &used);
                // Both ends are allowed; the lower one means 10000 frames for each unscaled
                // second.
                if (used == v.size() && std::isfinite(d) && d >= 0.0001 && d <= 3600) return {};
            } catch (...) {
            }
            return "seconds, a number from 0.0001 to 3600, got " + in_quotes(v);
        },
        "SECONDS");
}

// The option library would take "-1" for an unsigned seed and wrap it round.
CLI::Validator seed_number() {
    return CLI::Validator(
        [](std::string& v) -> std::string {
            // Below 20 digits any number fits 64 bits. At exactly 20 the texts are compared
            // instead, which orders equally long digit strings as their numbers: one ending in
            // 1616 instead of 1615 is refused before any conversion could overflow.
            if (!v.empty() && v.size() <= 20 && v.find_first_not_of("0123456789") == std::string::npos &&
                (v.size() < 20 || v <= "18446744073709551615"))
                return {};
            return "a whole number from 0 to 18446744073709551615, got " + in_quotes(v);
        },
        "N");
}

// Options write into State during the parse, long after this function has returned. The closure's
// shared pointer keeps State alive, so the closure must be kept until parsing and the run are
// over.
CommandRun setup_script(CLI::App& sub) {
    struct State {
        ScriptOptions so;
        std::string file, frontend = "classic";
    };
    auto st = std::make_shared<State>();
    sub.add_option("FILE", st->file, "the script")->required();
    sub.add_option("--save", st->so.save_path,
                   "use the durable save store at PATH instead of an empty in-memory one")
        ->type_name("PATH");
    // default_str, not default_val: the latter would round the default through a 6-digit text
    sub.add_option("--dt", st->so.dt, "unscaled duration of one frame in seconds")
        ->default_str("0.0166666667")
        ->check(frame_seconds());
    sub.add_option("--seed", st->so.seed,
                   "seed of every random choice (the enemies' hit rolls, a spreading gun's pellets)")
        ->default_val(1)
        ->check(seed_number());
    sub.add_option("--frontend", st->frontend, "which front end scene 0 holds")
        ->check(CLI::IsMember({"classic", "alternate"}))
        ->default_val("classic");
    sub.footer(
        "Commands: load N, frame [N], wait SECONDS, call CLASS.OP [ARG], press NAME, buttons, classes, "
        "routines, "
        "back,\n"
        "get CLASS.NAME, set CLASS.NAME VALUE, pref get|set|delete KEY [N], scene, clock,\n"
        "expect CLASS.NAME VALUE | pref KEY VALUE | scene N | log \"TEXT\" | no-log \"TEXT\",\n"
        "kit damage HP | kill [N] | kill-model [N] | pickup | hit [N] | fire [N] | goto objective | explode "
        "|\n"
        "    mine [N] | metal | aim enemy|wall|none|free (free: the aim follows the geometry again),\n"
        "ads rewarded finished|skipped|failed|unready | interstitial primary ready|loading|failing |\n"
        "    interstitial secondary ready|unready | load | video SECONDS | close,\n"
        "messaging token TEXT | message SENDER [DATA], analytics status NAME.\n"
        "Additions to the base language: back (the back key goes down in the next frame), kit aim free,\n"
        "messaging, analytics, classes (each class of the loaded scene, how many, its fields and\n"
        "operations as get, set and call name them), routines (each live routine: routine NAME on OWNER).\n"
        "A scene load that its content refuses (a faulty mission file) is printed as an error line,\n"
        "error Scene N \"NAME\" couldn't be loaded: PATH:LINE:COLUMN: what, and the script goes on.\n"
        "Exit status: 0 all expects held, 1 an expect failed, the save could not be opened or written, or\n"
        "standard output could not be written; 2 bad usage, an unreadable script, a malformed or\n"
        "unresolvable line, or a file that is not a save of this game (or is damaged).");
    // Runs after the parse, which is why the front end is translated here: at setup time the text
    // still holds its default.
    return [st](std::ostream& out, std::ostream& err) {
        st->so.frontend = frontend_of(st->frontend);
        // Standard input goes by the name "<stdin>" in place of a path.
        if (st->file == "-") return run_script(st->so, std::cin, "<stdin>", out, err);
        // A directory opens as a stream that reads nothing: refuse it as the system would a read.
        std::error_code ec;
        // Cleared so that the reason reported below belongs to this attempt to open the file.
        errno = 0;
        std::ifstream in;
        if (!std::filesystem::is_directory(st->file, ec)) in.open(st->file);
        if (!in.is_open()) {
            // When the system gave no reason, a directory is reported as EISDIR, since it was
            // never opened, and anything else as EIO.
            const int e = errno ? errno : std::filesystem::is_directory(st->file, ec) ? EISDIR : EIO;
            err << st->file << ": cannot be read: " << std::strerror(e) << '\n';
            return 2;
        }
        return run_script(st->so, in, st->file, out, err);
    };
}

CommandRun setup_autoplay(CLI::App& sub) {
    struct State {
        AutoplayOptions ao;
        std::string missions, frontend = "classic";
        bool quiet = false;
    };
    auto st = std::make_shared<State>();
    // A reference into the shared State, so the options bound through it stay valid for as long as
    // the closure holds st.
    AutoplayOptions& ao = st->ao;
    sub.add_option("--save", ao.save_path, "play on this durable save, resuming where it stands")
        ->type_name("PATH");
    sub.add_option("--missions", st->missions,
                   "the missions to play: N or A-B (default: from the save's progress to " +
                       std::to_string(mission::kMissionCount - 1) + ")")
        ->type_name("N|A-B")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                // These two are thrown away: the check only judges the text, and the closure
                // parses it again into the options.
                int a, b;
                if (mission_range(v, a, b)) return {};
                return "a mission number from 0 to " + std::to_string(mission::kMissionCount - 1) +
                       ", or a range A-B of them with A at most B, got " + in_quotes(v);
            },
            ""));
    sub.add_option("--seed", ao.seed,
                   "seed of every random choice: the enemies' hit rolls (whether a shot at the player hits) "
                   "and a spreading gun's pellets")
        ->default_val(1)
        ->check(seed_number());
    // default_str sets only what the help shows; the value itself is the initialiser in
    // AutoplayOptions.
    sub.add_option("--dt", ao.dt, "unscaled duration of one frame in seconds")
        ->default_str("1/60")
        ->check(frame_seconds());
    sub.add_option("--frontend", st->frontend, "which front end scene 0 holds")
        ->check(CLI::IsMember({"classic", "alternate"}))
        ->default_val("classic");
    sub.add_option("--max-tries", ao.max_tries, "tries per mission before the run stops")
        ->default_val(3)
        ->check(whole_number(1, 1000000));
    // The default comes from the options struct itself, so the help and the value in use cannot
    // drift apart.
    sub.add_option("--try-seconds", ao.try_seconds,
                   "game seconds a try gets before the bot counts it stuck and restarts it")
        ->default_val(ao.try_seconds)
        ->check(seconds_up_to(3600));
    sub.add_flag("--quiet", st->quiet,
                 "no progress bar (there is none either when standard error is not a terminal or TERM=dumb; "
                 "NO_COLOR keeps it plain)");
    sub.add_option("--record", ao.record_path, "record the session as a replay file")->type_name("FILE");
    sub.add_flag("--heartbeat", ao.heartbeat, "print \"cleared M\" as each clear is saved (for crash tests)");
    sub.footer(
        "Mission N is scene N + 1 (scene 0 is the menu): mission 0 is \"Level 1\", mission " +
        std::to_string(mission::kMissionCount - 1) + " \"Level " + std::to_string(mission::kMissionCount) +
        "\".\n"
        "Prints one row per mission and a totals line; the same seed gives the same table.\n"
        "A content file that fails its check stops the run before the first frame: PATH:LINE:COLUMN: what.\n"
        "Exit status: 0 every asked mission was cleared, 1 a mission was not cleared, a content file is\n"
        "faulty or missing, the save could not be opened or written, or standard output could not be\n"
        "written; 2 bad usage or a file that is not a save of this game (or is damaged).");
    return [st](std::ostream& out, std::ostream& err) {
        st->ao.frontend = frontend_of(st->frontend);
        if (!st->missions.empty()) {
            // The result needs no test, because the option's check accepted the same text. "3"
            // sets first and last both to 3, and missions_given then keeps the save's progress
            // from moving the start.
            mission_range(st->missions, st->ao.first, st->ao.last);
            st->ao.missions_given = true;
        }
        // The terminal test looks at standard error, where the bar is drawn, so sending the table
        // to a file does not switch it off.
        st->ao.progress =
            progress_wanted(st->quiet, platform::is_terminal(STDERR_FILENO), std::getenv("TERM"));
        st->ao.colour = colour_wanted(std::getenv("NO_COLOR"));
        // Comes before run_autoplay, so faulty content ends the run before the save or the
        // recording is opened.
        if (!content_ready(err)) return 1;
        return run_autoplay(st->ao, out, err);
    };
}

// The four subcommands share one SaveCommand, and --save is declared on the parent as well as on
// each of them with the same target. Both "save --save PATH show" and "save show --save PATH"
// therefore work.
CommandRun setup_save(CLI::App& sub) {
    auto sc = std::make_shared<SaveCommand>();
    sub.add_option("--save", sc->path, "the save file (default: the game's own save location)")
        ->type_name("PATH");
    auto* show = sub.add_subcommand("show", "List every key and value");
    auto* get = sub.add_subcommand("get", "Print one key");
    get->add_option("KEY", sc->key)->required();
    auto* set = sub.add_subcommand("set", "Write one key");
    set->add_option("KEY", sc->key, "a key the game uses (save show lists them)")->required();
    // The check here refuses only an empty text; anything else reaches run_save_command as typed.
    set->add_option("VALUE", sc->value_text, "a whole number from -2147483648 to 2147483647")
        ->required()
        ->check(
            CLI::Validator([](std::string& v) { return v.empty() ? "a value is required" : ""; }, "VALUE"));
    set->add_flag("--force", sc->force, "write a key the game does not use");
    auto* del = sub.add_subcommand("delete", "Remove one key");
    del->add_option("KEY", sc->key)->required();
    for (auto* s : {show, get, set, del}) {
        s->add_option("--save", sc->path, "the save file")->type_name("PATH");
        s->footer(kExitStatuses);
    }
    sub.footer(kExitStatuses);
    return [sc, show, get, set, del](std::ostream& out, std::ostream& err) {
        // The action is the name of the subcommand that was parsed. There is one by now, because
        // refuse_leftovers turns away a bare "commando save".
        for (auto* s : {show, get, set, del})
            if (s->parsed()) sc->action = s->get_name();
        return run_save_command(*sc, out, err);
    };
}

CommandRun setup_content(CLI::App& sub) {
    auto* check = sub.add_subcommand("check",
                                     "Validate every mission data file and report files that are not "
                                     "missions; exit 1 on the first bad one");
    const char* statuses =
        "Exit status: 0 every file is good, 1 a file is faulty or missing or a stray file lies among the\n"
        "missions, 2 bad usage.";
    check->footer(statuses);
    sub.footer(statuses);
    // The closure need not ask whether "check" was given: it is the only subcommand, and a bare
    // "commando content" is refused before this runs.
    return [](std::ostream& out, std::ostream& err) { return run_content_check(out, err); };
}

// The App sits on the heap, so the subcommand pointers kept in runs stay valid when the result is
// handed to the caller. They belong to the App and must not be used after it is gone.
CommandLine command_line() {
    CommandLine cl;
    cl.app = std::make_unique<CLI::App>(
        "commando: the game logic of a first-person commando mission game, run headless", "commando");
    CLI::App& app = *cl.app;
    app.set_version_flag("--version", "commando " COMMANDO_VERSION);
    app.footer(kExitStatuses);
    for (const Command& c : kCommands) {
        CLI::App* sub = app.add_subcommand(c.name, c.summary);
        cl.runs.emplace_back(sub, c.setup(*sub));
    }
    // Has to follow the loop, which creates the subcommands it visits.
    allow_extras_everywhere(app);
    return cl;
}

int run_cli(int argc, char** argv) {
    CommandLine cl = command_line();
    CLI::App& app = *cl.app;
    auto& runs = cl.runs;

    try {
        // Help and version requests arrive as exceptions derived from ParseError, so their
        // handlers have to stand before the general one, or asking for help would count as bad
        // usage.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // exit prints the text to standard output, so "--help" into a full disk also ends with
        // status 1.
        return check_output(app.exit(e), std::cerr);
    } catch (const CLI::CallForAllHelp& e) {
        return check_output(app.exit(e), std::cerr);
    } catch (const CLI::CallForVersion& e) {
        return check_output(app.exit(e), std::cerr);
    } catch (const CLI::ParseError& e) {
        CLI::App* at = deepest_parsed(app);
        std::string what = e.what();
        // "--seed: 1 required UINT:N missing" is the library's way of saying the value was left out
        if (e.get_name() == "ArgumentMismatch" && what.find(" missing") != std::string::npos)
            what = what.substr(0, what.find(':')) + " needs a value";
        // The rewritten message for a bare "--seed" reads "commando autoplay: --seed needs a
        // value", followed by where to find help.
        std::cerr << command_path(at) << ": " << what << "\nRun '" << command_path(at) << " --help' for "
                  << (at == &app ? "the commands" : "its options") << ".\n";
        // Every parse error ends with 2, the status for bad usage, in place of the library's own
        // codes.
        return 2;
    }
    // Must come before any closure runs, so that a mistyped option stops the command instead of
    // being ignored.
    if (int status = refuse_leftovers(app, std::cerr)) return status;
    for (auto& [sub, run] : runs)
        if (sub->parsed()) return check_output(run(std::cout, std::cerr), std::cerr);
    return 0;
}

}  // namespace commando::apps
