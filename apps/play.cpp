/*
 * Declares the command line of `commando play` and returns the function that runs it once the line
 * has been parsed. The options write into one shared state, which that function turns into the
 * desktop front end's options. A run keeps a fixed order: usage conflicts and an unreadable
 * script, the content check, the save, the window, and last the closing of the save. With a script
 * the front end calls back into the console's script runner, which opens its own save; without one
 * the save opened here is lent to the front end for the session.
 */
#include "apps/play.h"
#include "apps/preflight.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "apps/save_open.h"
#include "apps/script.h"
#include "desktop/play.h"

namespace commando::apps {

CommandRun setup_play(CLI::App& sub) {
    struct State {
        desktop::PlayOptions po;
        std::string save, frontend = "classic", window;
    };
    // The options below bind references into this state, and parsing happens after setup_play has
    // returned. The --no-vsync callback and the returned function each hold a share, which keeps
    // those references valid.
    auto st = std::make_shared<State>();
    sub.add_option("--save", st->save, "play on the save at PATH (default: the game's own save location)")
        ->type_name("PATH");
    sub.add_option("--frontend", st->frontend, "which front end scene 0 holds")
        ->check(CLI::IsMember({"classic", "alternate"}))
        ->default_val("classic");
    auto* window = sub.add_option("--window", st->window, "the window's size in pixels")
                       ->type_name("WxH")
                       ->default_str("1280x720")
                       ->check(CLI::Validator(
                           [](std::string& v) -> std::string {
                               int w = 0, h = 0;
                               char x = 0, extra = 0;
                               // The last %c catches trailing text, so exactly three conversions
                               // means that nothing follows the height. "1280x720" gives 3 and
                               // passes; "1280x720p" gives 4 and "1280" gives 1, so both are
                               // refused.
                               if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 && x == 'x' &&
                                   w >= 320 && h >= 200 && w <= 7680 && h <= 4320)
                                   return {};
                               return "a size WxH from 320x200 to 7680x4320, got '" + v + "'";
                           },
                           ""));
    sub.add_flag("--fullscreen", st->po.fullscreen, "fill the screen")->excludes(window);
    sub.add_flag(
        "--no-vsync", [st](std::int64_t) { st->po.vsync = false; }, "draw as fast as it can");
    sub.add_option("--seed", st->po.seed, "seed of every random choice")
        ->default_val(1)
        ->check(seed_number());
    sub.add_flag("--lockstep", st->po.lockstep,
                 "one game step per drawn frame, drawn from game time only: the pictures repeat exactly");
    sub.add_option("--frames", st->po.frames,
                   "frames to run (after the script, if any), then close; 0: until the player quits")
        ->default_val(0)
        ->check(whole_number(0, 100000000));
    sub.add_option("--script", st->po.script,
                   "drive the game with a console script (needs --lockstep; the save is in memory unless "
                   "--save is given)")
        ->type_name("FILE");
    sub.add_option("--screenshot", st->po.screenshot_dir,
                   "where the script's 'screenshot NAME' writes NAME.png")
        ->type_name("DIR");
    sub.add_option("--record", st->po.record_path,
                   "record the session as a replay at FILE (default: among the last five sessions, in "
                   "$XDG_STATE_HOME/commando/replays)")
        ->type_name("FILE");
    sub.add_option("--timing", st->po.timing_file, "write each frame's times (milliseconds) to FILE")
        ->type_name("FILE");
    sub.add_flag("--boxes-from-texture", st->po.boxes_from_texture,
                 "draw the world's boxes as the browser build does: read from a texture by plain draws, "
                 "not sent as instances (the same pictures)");
    sub.add_option("--timing-passes", st->po.timing_passes,
                   "with --timing, split the drawing into its passes (each waited for, which costs a "
                   "little) on one frame in N; the others show the world's passes as 0 (default 1: every "
                   "frame)")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    sub.footer(
        "Controls: mouse to look, W A S D to move, Shift to sprint, left button to fire, E to use (pick up,\n"
        "do, hack), R to reload, Q or the wheel for the next weapon, Escape to go back or pause; the\n"
        "arrows move and turn too. A game controller plays as well (sticks, right trigger, A B X Y, Start).\n"
        "Menus: arrows or Tab, Enter, Escape, or the d-pad, A and B. F1 or the controller's Back opens the\n"
        "settings (bindings, sensitivity, palette, captions...), kept in\n"
        "$XDG_CONFIG_HOME/commando/settings.toml (its window size and mode apply unless the command line\n"
        "asks for others, or --lockstep).\n"
        "A script may use more lines: 'screenshot NAME', 'click NAME' (moves the pointer to the widget\n"
        "NAME and clicks it through the window system; the step after it runs), and device input:\n"
        "'input down|up|tap INPUT' (key:W, mouse:left, pad:a, pad:lefty-), 'input move DX DY',\n"
        "'input pad plug|unplug', 'input frames N' (N steps fed by the devices), 'input report'.\n"
        "Exit status: 0 done, 1 no window could be had (no display or no OpenGL 3.3), a content file is\n"
        "faulty or missing (PATH:LINE:COLUMN: what, before the first frame), an expect failed, or the\n"
        "save could not be opened or written (a failed save is told as it happens, and play goes on);\n"
        "2 bad usage, no place for the save, a file that is not a save of this game (or is damaged), or a\n"
        "malformed script.");
    return [st](std::ostream& out, std::ostream& err) {
        // The name becomes the enum only here, since no option has its value yet while setup_play
        // runs. The IsMember check leaves two names, so whatever is not `alternate` is `classic`.
        st->po.frontend =
            st->frontend == "alternate" ? content::Frontend::Alternate : content::Frontend::Classic;
        // The validator has already accepted the text, so both numbers are present and in range.
        // Without --window the size in the options is left as it was.
        if (!st->window.empty()) std::sscanf(st->window.c_str(), "%dx%d", &st->po.width, &st->po.height);
        // Refused before the content, the save or a window is touched, so a usage mistake leaves
        // nothing behind.
        if (!st->po.script.empty() && !st->po.record_path.empty()) {
            err << "commando play: --record records a session played by hand; a script's run is not recorded "
                   "(the script is its own record)\n";
            return 2;
        }
        if (!st->po.script.empty()) {
            const std::string file = st->po.script;
            // This stream is only a probe; the runner opens the file again when it is called. A
            // directory is tested for separately because opening one as a stream can succeed and
            // leave errno at 0, and EISDIR then supplies the message.
            std::ifstream in(file);
            std::error_code ec;
            if (std::filesystem::is_directory(file, ec) || !in) {
                err << file << ": cannot be read: " << std::strerror(errno ? errno : EISDIR) << '\n';
                return 2;
            }
            // Captures copies, not the state that holds it: a cycle would never be freed.
            st->po.script_runner = [save = st->save, seed = st->po.seed, frontend = st->po.frontend, file,
                                    &out, &err](const desktop::LockstepHooks& hooks) {
                // `out` and `err` are held by reference, so the runner may be called only while
                // the enclosing function runs, as it is from run_play below.
                ScriptOptions so;
                so.save_path = save;
                so.seed = seed;
                so.frontend = frontend;
                so.after_frame = hooks.after_frame;
                // Each command the front end offers is wrapped as an extra script command, with
                // its name and argument limits kept, so that the parser can check its lines before
                // the run starts.
                for (const desktop::LockstepHooks::Command& c : hooks.commands)
                    so.extra_commands.push_back(
                        {c.name, c.min_args, c.max_args,
                         [run = c.run](content::Game& game, const ScriptLine& line, std::string& message) {
                             // A hook takes one text, so the words after the command are joined by
                             // single blanks: `input move 3 4` passes `move 3 4`. Quotes and
                             // repeated blanks are gone by then.
                             std::string argument;
                             for (std::size_t i = 1; i < line.words.size(); ++i)
                                 argument += (i > 1 ? " " : "") + line.words[i];
                             desktop::LockstepHooks::Outcome done = run(game, argument);
                             message = std::move(done.message);
                             return done.status;
                         }});
                so.stop = hooks.stop;
                std::ifstream script(file);
                return run_script(so, script, file, out, err);
            };
        }
        if (!content_ready(err)) return 1;
        // The save is opened before the window, so a bad one is refused without a window showing; a
        // script opens its own (in memory unless --save is given).
        std::unique_ptr<platform::SqlitePrefStore> store;
        if (st->po.script.empty()) {
            std::string error;
            // 2 is the status when there is no place for the save: an empty path skips open_save,
            // which otherwise replaces this value with the status of its own fault.
            int status = 2;
            const std::string path = save_path_or_default(st->save, error);
            if (!path.empty()) store = open_save(path, error, &err, status);
            if (!store) {
                err << error << '\n';
                return status;
            }
        }
        // The pointer is a loan. The store belongs to this call while the state can outlive it, so
        // the pointer is cleared again as soon as the run is over.
        st->po.prefs = store.get();
        int status = desktop::run_play(st->po, out, err);
        st->po.prefs = nullptr;
        // The save is closed whatever the run returned, and max keeps the worse status: a 0
        // becomes 1 when a change did not reach the file, while a 2 stays 2.
        if (store && !close_save(*store, err)) status = std::max(status, 1);
        if (const int sig = desktop::stop_signal()) {
            // the save is closed: end as the signal asked, with its status
            out.flush();
            err.flush();
            // A signal's default action ends the process without the normal exit work, so whatever
            // the C streams still buffer has to be written out by now.
            std::fflush(nullptr);
            // The default action is put back before the raise; otherwise the signal would go to
            // the handler already installed and the process would not end by it.
            std::signal(sig, SIG_DFL);
            std::raise(sig);
        }
        return status;
    };
}

}  // namespace commando::apps
