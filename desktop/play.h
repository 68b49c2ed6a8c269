// `commando play`: the desktop front end's entry. This header is free of window-system types so the
// command line can call it; everything behind it lives in desktop/.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "content/game.h"

namespace commando::view {
struct SceneView;
}

namespace commando::desktop {

// What a scripted run lends the scenario runner: commands of its own and a call after each frame.
struct LockstepHooks {
    // What a command made of its line: "" done; else a malformed line (status 2: the run stops there),
    // or a job that failed (status 1: the run goes on and ends with 1).
    struct Outcome {
        Outcome() = default;
        Outcome(std::string m) : message(std::move(m)), status(message.empty() ? 0 : 2) {}
        static Outcome failed(std::string m) {
            Outcome o(std::move(m));
            o.status = 1;
            return o;
        }
        std::string message;
        int status = 0;
    };
    struct Command {
        std::string name;
        std::function<Outcome(content::Game& game, const std::string& argument)> run;
        // Words after the name; `run` gets them joined by single blanks.
        std::size_t min_args = 1, max_args = 1;
    };
    std::vector<Command> commands;
    // After every frame the runner steps: the window draws it.
    std::function<void(content::Game& game)> after_frame;
    // True once the run is to end (the window closed, a signal came): the runner stops after the frame.
    std::function<bool()> stop;
};

// Runs the script with the hooks on a fresh game; returns the console's exit status.
using ScriptRunner = std::function<int(const LockstepHooks& hooks)>;

struct PlayOptions {
    // The save the game plays on, opened by the caller before the window (a bad one is refused without
    // a window ever showing); null: the game is kept in memory. Not used by a script, which opens its own.
    platform::PrefStore* prefs = nullptr;
    content::Frontend frontend = content::Frontend::Classic;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    uint64_t seed = 1;
    // One game step per drawn frame, and drawing from game time only: the pictures repeat exactly.
    bool lockstep = false;
    // Frames to run after the script (if any) before closing; 0 with no script: until the player quits.
    long long frames = 0;
    // A console script to drive the game (lockstep only), run by `script_runner`.
    std::string script;
    ScriptRunner script_runner;
    // Where `screenshot NAME` writes NAME.png.
    std::string screenshot_dir;
    // Where the frame-time figures go, one line per drawn frame (the benchmark reads them).
    std::string timing_file;
    // With timing, one frame in this many also splits its drawing into the world's passes and the 2D
    // layer, each waited for. The waits are the figures' own cost: each ends the software renderer's
    // batch, which then starts over on every tile, so the frames between are drawn as a player's are.
    int timing_passes = 1;
    // Where a played session is recorded as a replay; empty: a new file among the recent sessions.
    std::string record_path;
    // Shows a recorded session instead of taking the player's input (`commando replay --window`): its
    // game, and its next step (false once it has stopped). Space pauses, . (or Right) steps one while
    // paused, + and - double and halve the speed, Escape closes; with lockstep, one step a frame and the
    // window closes at the end.
    content::Game* replay_game = nullptr;
    std::function<bool()> replay_step;
    // The page draws the whole picture at the resolution's share of its pixels (the browser stretches
    // the canvas, as it composites it anyway), so the window keeps no smaller target for the world.
    bool page_scales = false;
    // A frame reaches the screen when the frame function returns (the browser's), not at the swap: what
    // runs after the first swap still keeps the first frame from the player.
    bool shown_on_return = false;
    // The world's boxes read from a texture by plain draws, as the browser build always draws them,
    // rather than sent as instances; the pictures are the same.
    bool boxes_from_texture = false;
};

// Opens the window and plays until the player quits, the script ends or the frames are run. Exit
// status 0; 1 when the script's expectations failed or the window could not be had (no display, no
// OpenGL 3.3); 2 for a malformed script.
int run_play(const PlayOptions& options, std::ostream& out, std::ostream& err);

// The signal (SIGINT, SIGTERM) that ended the last run_play, or 0: the caller ends with that signal's
// status once it has closed the save.
int stop_signal();

// A played session driven a drawn frame at a time by its caller (the browser calls each frame): the
// window opens and the game starts when it is made; `options` and the streams must outlive it.
class PlaySession {
  public:
    PlaySession(const PlayOptions& options, std::ostream& out, std::ostream& err);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;
    // False (and a message on `err`) when no window could be had.
    bool opened() const;
    // One drawn frame: the input, the steps its time covers, the picture. False once the player is done
    // (the session is then ended: its replay closed).
    bool frame();
    // For the page's tests: the view of the last step, and where a widget of that name is drawn (its
    // centre in the window's pixels, as pointer events give them); false when none is on screen.
    const view::SceneView& view() const;
    bool widget_centre(const std::string& name, float& x, float& y) const;
    // The pointer was let go by someone else (a browser's Escape ends its pointer lock, and the page
    // never sees the key): in a mission the next step pauses, as when the window loses the focus.
    void pointer_released();
    // The share of the window's pixels a side the settings' resolution asks for (1 for auto before its
    // pick), for a page that scales its canvas.
    float resolution() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace commando::desktop
