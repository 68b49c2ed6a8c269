/*
 * Checks that a recording may be played, runs it up to a stopping step and reports whether the
 * state matched. setup_replay binds the command line to one ReplayOptions and returns the closure
 * that checks the content and then calls run_replay. There the file is read, compared with this
 * build's content and version, and stepped either in a plain loop or by the desktop front end
 * through a callback. Both routes step the same Playback, so the verdict and the printed outcome
 * are reached in the same way.
 */
#include "apps/replay_cmd.h"
#include "apps/preflight.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <ostream>

#include "desktop/play.h"
#include "replay/playback.h"
#include "replay/recorder.h"

namespace commando::apps {

namespace {

std::string hex(uint64_t v) {
    // Sixteen zero-padded digits, so two hashes line up and 255 reads 00000000000000ff; the buffer
    // has room for them and the terminator.
    char b[24];
    std::snprintf(b, sizeof b, "%016" PRIx64, v);
    return b;
}

void print_outcome(replay::Playback& p, std::ostream& out) {
    platform::Engine& e = p.game().engine();
    char line[160];
    std::snprintf(line, sizeof line, "reached scene %d \"%s\" after %" PRIu64 " steps, %.1f game s\n",
                  e.scene_index(), e.scene_name().c_str(), p.steps_done(), e.clock().scaled_time());
    out << line;
    if (!p.missions().empty()) {
        // The heading and the rows below share their column widths, so a change to one format
        // string needs the same change in the other.
        std::snprintf(line, sizeof line, "%-7s %-7s %5s %6s %6s %7s %7s  %s\n", "mission", "result", "tries",
                      "killed", "shots", "hp_lost", "coins", "gun");
        out << line;
        for (const auto& m : p.missions()) {
            std::snprintf(line, sizeof line, "%-7d %-7s %5d %6d %6d %7.0f %7d  %s\n", m.mission, m.ending,
                          m.tries, m.kills, m.shots, m.hp_lost, m.coins, m.gun.c_str());
            out << line;
        }
    }
    for (const auto& [k, v] : e.prefs().entries())
        out << "save " << k << " = " << v << '\n';
}

}  // namespace

CommandRun setup_replay(CLI::App& sub) {
    // CLI11 writes into these fields when it parses, after this function has returned, so the
    // closure shares ownership to keep them alive.
    auto o = std::make_shared<ReplayOptions>();
    sub.add_option("FILE", o->file, "the replay file")->required();
    // Zero is refused here, which leaves it free to mean no limit in run_replay.
    sub.add_option("--until", o->until, "stop once this many steps have run")
        ->check(whole_number(1, 1ll << 40))
        ->type_name("STEP");
    sub.add_flag("--force", o->force,
                 "play a recording made with other content files, or the whole part of one cut short (with a "
                 "warning)");
    auto* window =
        sub.add_flag("--window", o->window,
                     "show the replay in the desktop front end: Space pauses, . steps one, + and - "
                     "set the speed, Escape closes");
    sub.add_flag("--lockstep", o->lockstep, "with --window: one step a drawn frame, and close at the end")
        ->needs(window);
    sub.footer(
        "Plays on an in-memory copy of the save the recording started from; the player's save is never "
        "opened.\n"
        "Exit status: 0 every checkpoint equal; 1 the state differed (the first step and field are named),\n"
        "a content file is faulty or missing, no window could be had, or standard output could not be\n"
        "written; 2 bad usage or a refused file (not a replay, another format version, damaged, truncated,\n"
        "recorded with other content).");
    return [o](std::ostream& out, std::ostream& err) {
        if (!content_ready(err)) return 1;
        return run_replay(*o, out, err);
    };
}

int run_replay(const ReplayOptions& o, std::ostream& out, std::ostream& err) {
    std::string error;
    auto file = replay::read_replay_file(o.file, error, o.force);
    if (!file) {
        err << error
            << (error.find(": truncated") != std::string::npos ? "; --force plays the part it holds" : "")
            << '\n';
        return 2;
    }
    // A recording cut short is returned with `error` still holding the reason, which is why it is
    // printed although the read succeeded.
    if (file->truncated)
        err << "warning: " << error << "; playing the " << file->total_steps << " steps it holds\n";
    const uint64_t here = replay::content_hash();
    if (here != file->header.content_hash) {
        const std::string what = o.file + ": recorded with other content (content hash " +
                                 hex(file->header.content_hash) + ", this build's " + hex(here) + ")";
        if (!o.force) {
            err << what << "; --force plays it anyway\n";
            return 2;
        }
        err << "warning: " << what << "; playing it anyway, it may well differ\n";
    }
    if (file->header.game_version != COMMANDO_VERSION)
        err << "warning: " << o.file << ": recorded by version " << file->header.game_version << ", this is "
            << COMMANDO_VERSION << '\n';

    replay::Playback p(*file);
    // With 300 recorded steps, --until 500 stops at 300, --until 100 at 100, and 0 at 300.
    const uint64_t stop = o.until ? std::min(o.until, file->total_steps) : file->total_steps;
    if (o.window) {
        desktop::PlayOptions po;
        po.lockstep = o.lockstep;
        po.replay_game = &p.game();
        // The limit is tested before step(), so no step past `stop` is run. `p` is captured by
        // reference and must outlive run_play, which it does as a local of this function.
        po.replay_step = [&p, stop] { return p.steps_done() < stop && p.step(); };
        if (int status = desktop::run_play(po, out, err); status != 0) return status;
    } else {
        while (p.steps_done() < stop && p.step()) {
        }
    }
    if (!p.desync().empty()) {
        err << o.file << ": " << p.desync() << '\n';
        print_outcome(p, out);
        return 1;
    }
    print_outcome(p, out);
    out << "checkpoints: " << p.checkpoints_checked() << " equal\n";
    return 0;
}

}  // namespace commando::apps
