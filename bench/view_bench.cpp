// The scene view a front end reads after every step: its cost and heap allocations in the menu and
// in the mission phases the frame benchmarks use, next to the step it follows.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "alloc_counter.h"
#include "content/layout.h"
#include "game_rig.h"
#include "view/scene_view.h"

namespace commando::bench {

namespace {

// One read of the view, with the layout's rectangles, after each step of a scene held in one phase.
// The steps run outside the timed region; the allocations are counted over the warm reads.
void BM_ViewRead(benchmark::State& state, Phase phase) {
    GameRig rig;
    if (!enter_phase(rig, phase)) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    std::string error;
    std::optional<content::Layout> layout = content::load_layout(content::layout_dir(), error);
    if (!layout) {
        state.SkipWithError(error.c_str());
        return;
    }
    view::ViewOptions options;
    options.layout = &*layout;
    view::SceneView v;
    platform::Engine& engine = rig.engine();
    for (int i = 0; i < 60; ++i) {
        engine.run_frame(kFrameDt);
        view::read_view(engine, options, v);
    }
    uint64_t reads_allocating = 0;
    const double allocs = allocations_per_call(
        [&] {
            engine.run_frame(kFrameDt);
            const uint64_t before = allocations();
            view::read_view(engine, options, v);
            reads_allocating += allocations() != before;
        },
        2000);
    (void)allocs;  // includes the steps; the reads' own count is below
    for (auto _ : state) {
        state.PauseTiming();
        engine.run_frame(kFrameDt);
        state.ResumeTiming();
        view::read_view(engine, options, v);
    }
    if (!in_phase(rig, phase)) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    state.counters["reads_allocating"] = static_cast<double>(reads_allocating);
    state.counters["widgets"] = static_cast<double>(v.widgets.size());
    state.counters["boxes"] = static_cast<double>(v.boxes.size());
    state.counters["actors"] = static_cast<double>(v.actors.size());
    state.counters["props"] = static_cast<double>(v.props.size());
}
BENCHMARK_CAPTURE(BM_ViewRead, menu, Phase::Menu);
BENCHMARK_CAPTURE(BM_ViewRead, enemy_phase, Phase::EnemyPhase);
BENCHMARK_CAPTURE(BM_ViewRead, target_phase, Phase::TargetPhase);

}  // namespace

}  // namespace commando::bench
