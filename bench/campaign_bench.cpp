// The headless campaign: the autoplay bot plays all 35 missions once, from a fresh save; the figure is
// game seconds played per CPU second spent.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#if __has_include("apps/autoplay.h")
#include "apps/autoplay.h"
#include "game_rig.h"
#define COMMANDO_BENCH_HAS_AUTOPLAY 1
#endif

namespace commando::bench {

namespace {

#ifdef COMMANDO_BENCH_HAS_AUTOPLAY

void BM_Campaign(benchmark::State& state) {
    apps::AutoplayOptions options;
    options.quiet = true;
    apps::AutoplayReport report;
    double cpu = 0;
    for (auto _ : state) {
        const double cpu0 = process_cpu_seconds();
        report = apps::autoplay(options, nullptr);
        cpu = process_cpu_seconds() - cpu0;
    }
    int cleared = 0;
    for (const auto& m : report.missions)
        cleared += m.cleared ? 1 : 0;
    if (!report.ok) {
        // Not the full campaign: no figure, but the partial rate in the message.
        std::string why = report.error;
        if (why.empty() && !report.missions.empty())
            why = "mission " + std::to_string(report.missions.back().mission) + " not cleared";
        if (why.empty()) why = "the campaign did not finish";
        char partial[128];
        std::snprintf(partial, sizeof partial, " (%d cleared before it; %.0f game s per CPU s so far)",
                      cleared, cpu > 0 ? report.game_seconds / cpu : 0.0);
        why += partial;
        state.SkipWithError(why.c_str());
        return;
    }
    state.counters["missions_cleared"] = cleared;
    state.counters["game_s"] = report.game_seconds;
    state.counters["cpu_s"] = cpu;
    state.counters["game_s_per_cpu_s"] = cpu > 0 ? report.game_seconds / cpu : 0;
    // Frames times the step: the time a player would sit through, frozen screens included.
    state.counters["played_s_per_cpu_s"] =
        cpu > 0 ? static_cast<double>(report.frames) * options.dt / cpu : 0;
}
// One run is the figure: the campaign is long and deterministic.
BENCHMARK(BM_Campaign)->Iterations(1)->Unit(benchmark::kMillisecond);

#else

// PLACEHOLDER: this build has no autoplay bot (apps/autoplay.h), so the campaign figure is not
// measured; the ratio table says so.

#endif

}  // namespace
}  // namespace commando::bench
