// `commando autoplay`: a bot that starts the game as a player would and plays the campaign. It only
// presses buttons that are on screen and drives the shooter kit's inputs; the game's rules decide.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "content/game.h"
#include "mission/catalogue.h"

namespace commando::apps {

struct AutoplayOptions {
    std::string save_path;  // empty: a fresh in-memory save
    int first = 0, last = mission::kMissionCount - 1;
    bool missions_given = false;  // --missions given: play exactly that range
    uint64_t seed = 1;
    double dt = 1.0 / 60;
    content::Frontend frontend = content::Frontend::Classic;
    int max_tries = 3;
    double try_seconds = 600;  // game seconds before a try counts as stuck (missions take < 80)
    bool quiet = false;
    bool progress = false;    // a progress bar on standard error
    bool colour = false;      // the bar's fill in colour
    bool heartbeat = false;   // a line "cleared M" on standard output, flushed, as each clear is saved
    std::string record_path;  // non-empty: record the session as a replay there
};

struct MissionResult {
    int mission = 0;
    bool cleared = false;
    // How the last try ended: "cleared", "lost" (the game-over panel), "stuck" (no end within the
    // time a try gets, and the bot restarts it from the pause panel; or no way through the menu to
    // the mission, phase "menu") or "locked" (the mission's button is locked on this save).
    const char* ending = "lost";
    std::string last_phase;  // what the bot was doing when the last try ended ("enemies", "targets", ...)
    int tries = 0;
    double game_seconds = 0;
    int kills = 0;
    int shots = 0;
    int hits = 0;
    float hp_lost = 0;  // over every try
    // The change in the save's coins over the mission: what the clear pays, plus coin videos, less what
    // the store took (a resumed save that buys a dearer gun shows a negative figure).
    int coins = 0;
    std::string gun;
};

struct AutoplayReport {
    std::vector<MissionResult> missions;  // those played, in order; the run stops at the first not cleared
    int asked = 0;                        // missions asked for (the totals count every one)
    long long frames = 0;
    double game_seconds = 0;
    double wall_seconds = 0;
    double cpu_seconds = 0;
    bool ok = false;
    std::string error;
    int error_status = 2;      // the exit status for `error`
    bool save_failed = false;  // a write to the save failed during the run
    int unsaved = 0;           // changed keys that never reached the save
};

// The progress bar: drawn on a terminal unless --quiet or TERM=dumb; in colour unless NO_COLOR is set.
bool progress_wanted(bool quiet, bool is_tty, const char* term);
bool colour_wanted(const char* no_color);

// `errors`: where save problems are told as they happen (none: only the report has them).
AutoplayReport autoplay(const AutoplayOptions& options, std::ostream* progress,
                        std::ostream* heartbeat = nullptr, std::ostream* errors = nullptr);
// The table: one row per mission, then a totals line (wall time only when asked: it varies run to run).
void print_report(const AutoplayReport& r, std::ostream& out, bool with_wall_time);

int run_autoplay(const AutoplayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace commando::apps
