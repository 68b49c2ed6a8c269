// Replays of the bot's whole campaign: what recording costs on top of playing, how large the file is,
// and how fast playback runs with a checkpoint every second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "apps/autoplay.h"
#include "game_rig.h"
#include "replay/playback.h"
#include "replay/replay_file.h"

namespace commando::bench {

namespace {

// The process id gives concurrent runs separate files, while both benchmarks in one process get
// the same path.
std::string campaign_file() {
    return (std::filesystem::temp_directory_path() /
            ("commando-bench-" + std::to_string(::getpid()) + ".rpl"))
        .string();
}

void BM_RecordCampaign(benchmark::State& state) {
    apps::AutoplayOptions o;
    o.quiet = true;
    o.record_path = campaign_file();
    apps::AutoplayReport r;
    double cpu = 0;
    // Registered for one iteration, so r and cpu describe that single campaign.
    for (auto _ : state) {
        const double t0 = process_cpu_seconds();
        r = apps::autoplay(o, nullptr);
        cpu = process_cpu_seconds() - t0;
    }
    if (!r.ok) {
        // A campaign can end without clearing and without an error text; the fallback keeps the
        // message from being empty.
        state.SkipWithError(r.error.empty() ? "the campaign was not cleared" : r.error.c_str());
        return;
    }
    state.counters["steps"] = static_cast<double>(r.frames);
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(o.record_path)) / 1024;
    // 7200 game seconds played in 2 CPU seconds give 3600. A zero clock reading gives 0 instead of
    // a division by zero.
    state.counters["game_s_per_cpu_s"] = cpu > 0 ? r.game_seconds / cpu : 0;
}
BENCHMARK(BM_RecordCampaign)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReplayCampaign(benchmark::State& state) {
    std::string error;
    auto f = replay::read_replay_file(campaign_file(), error);
    // The recording is already in memory, and removing it before the check leaves no file behind
    // on either path. It also means that the replay can run only once per recording.
    std::filesystem::remove(campaign_file());
    if (!f) {
        state.SkipWithError(("BM_RecordCampaign runs first: " + error).c_str());
        return;
    }
    uint64_t steps = 0, checked = 0;
    double cpu = 0;
    std::string desync;
    for (auto _ : state) {
        const double t0 = process_cpu_seconds();
        // Setting up the playback is inside the measured time.
        replay::Playback p(*f);
        while (p.step()) {
        }
        cpu = process_cpu_seconds() - t0;
        // Copied out because p ends with the iteration.
        steps = p.steps_done();
        checked = p.checkpoints_checked();
        desync = p.desync();
    }
    if (!desync.empty()) {
        state.SkipWithError(desync.c_str());
        return;
    }
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["checkpoints"] = static_cast<double>(checked);
    state.counters["steps_per_cpu_s"] = cpu > 0 ? static_cast<double>(steps) / cpu : 0;
}
// Registered after the recording in the same file, so it runs second and finds the file.
BENCHMARK(BM_ReplayCampaign)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace commando::bench
