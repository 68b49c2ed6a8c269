// The game's own scenes: the frame cost and heap allocations of the menu and of a mission in each of
// its phases, and the cost of loading a scene, from content already read and with the read.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "alloc_counter.h"
#include "game_rig.h"
#include "mission/catalogue.h"
#include "platform/kit/kit_scene.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/shooter_enemy.h"

namespace commando::bench {

namespace {

// What the scene holds: living objects, all their behaviours, and those the per-frame step runs.
void count_scene(benchmark::State& state, GameRig& rig) {
    int all = 0;
    for (const platform::SceneObject* o : rig.engine().objects())
        all += static_cast<int>(o->behaviours().size());
    state.counters["objects"] = static_cast<double>(rig.engine().objects().size());
    state.counters["all_behaviours"] = all;
    state.counters["behaviours"] = rig.runnable_behaviours();
    // Every ray and move looks at these, so their number bounds the kit's share of a frame.
    state.counters["colliders"] =
        static_cast<double>(platform::kit::world_of(rig.engine()).colliders().size());
}

// One frame of a scene held in one phase. Before the timed frames: a warm-up, then the steady-state
// allocation count over kAllocationFrames frames.
void BM_SceneFrame(benchmark::State& state, Phase phase) {
    GameRig rig;
    if (!enter_phase(rig, phase)) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    platform::Engine& engine = rig.engine();
    rig.wait(1.0);
    const int64_t shots_before = rig.enemy_shots();
    const double game_before = engine.clock().unscaled_time();
    const double allocs = allocations_per_call([&] { engine.run_frame(kFrameDt); });
    const double fired = static_cast<double>(rig.enemy_shots() - shots_before);
    const double game_seconds = engine.clock().unscaled_time() - game_before;
    if (!in_phase(rig, phase)) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    for (auto _ : state)
        engine.run_frame(kFrameDt);
    if (!in_phase(rig, phase)) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    state.counters["allocs_per_frame"] = allocs;
    if (rig.fallbacks > 0) state.counters["hook_fallbacks"] = rig.fallbacks;
    count_scene(state, rig);
    if (phase == Phase::EnemyPhase) state.counters["mission"] = enemy_phase_mission();
    if (phase == Phase::TargetPhase || phase == Phase::Frozen)
        state.counters["mission"] = target_phase_mission();
    if (phase == Phase::EnemyPhase) {
        int seeing = 0;
        state.counters["enemies"] = rig.living_enemies(&seeing);
        state.counters["enemies_seeing"] = seeing;
        // Shots per game second while the allocations were counted: the enemies really fight.
        state.counters["enemy_shots_per_s"] = fired / game_seconds;
    }
}
BENCHMARK_CAPTURE(BM_SceneFrame, menu, Phase::Menu);
BENCHMARK_CAPTURE(BM_SceneFrame, enemy_phase, Phase::EnemyPhase);
BENCHMARK_CAPTURE(BM_SceneFrame, target_phase, Phase::TargetPhase);
BENCHMARK_CAPTURE(BM_SceneFrame, frozen, Phase::Frozen);

// The enemy phase of mission 34 in a bigger world: `boxes` extra solid boxes (1 to 4 m wide, 1 to 6 m
// tall) placed 100 to 140 m from the fight, and enemies added beside the mission's own, at seeded
// places in the fight's area, until there are `enemies`. Added to the kit world directly, as the
// content caps a mission at 1,000 scenery pieces.
void BM_EnemyPhaseScaling(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    const int enemies = static_cast<int>(state.range(1));
    GameRig rig;
    if (!enter_phase(rig, Phase::EnemyPhase)) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    platform::Engine& engine = rig.engine();
    namespace kit = platform::kit;
    kit::ShooterEnemy* model = nullptr;
    for (platform::SceneObject* o : engine.objects())
        if (auto* en = o->get<kit::ShooterEnemy>(); en && !model) model = en;
    if (!model) {
        state.SkipWithError("no enemy in the phase");
        return;
    }
    kit::EnemySpec spec;
    spec.hit_points = model->hitPoints;
    spec.damage = model->damage;
    spec.accuracy = model->accuracy;
    spec.fire_interval = model->fireInterval;
    spec.sight = model->sightRange;
    spec.stand_off = model->standOff;
    spec.walk_speed = model->walkSpeed;
    spec.ragdoll_bodies = model->ragdollBodies;
    // One stream each, so the enemies stand in the same places whatever the number of boxes.
    std::mt19937 box_rng(34), enemy_rng(28);
    auto uniform = [](std::mt19937& rng, float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    const int present = rig.living_enemies();
    engine.build([&] {
        for (int i = 0; i < boxes; ++i) {
            const float angle = uniform(box_rng, 0, 6.2831853f), r = uniform(box_rng, 100, 140);
            const platform::Vec3 at{r * std::cos(angle), 0, r * std::sin(angle)};
            const platform::Vec3 half{uniform(box_rng, 0.5f, 2), uniform(box_rng, 0.5f, 3),
                                      uniform(box_rng, 0.5f, 2)};
            kit::build_wall(engine, "Extra", at - platform::Vec3{half.x, 0, half.z},
                            at + platform::Vec3{half.x, 2 * half.y, half.z});
        }
        for (int i = present; i < enemies; ++i)
            kit::build_enemy(engine, "ExtraEnemy",
                             {uniform(enemy_rng, -25, 25), 0, uniform(enemy_rng, 10, 40)}, spec);
    });
    rig.wait(1.0);
    const double allocs = allocations_per_call([&] { engine.run_frame(kFrameDt); });
    if (!in_phase(rig, Phase::EnemyPhase)) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    for (auto _ : state)
        engine.run_frame(kFrameDt);
    if (!in_phase(rig, Phase::EnemyPhase)) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    int seeing = 0;
    state.counters["enemies"] = rig.living_enemies(&seeing);
    state.counters["enemies_seeing"] = seeing;
    state.counters["allocs_per_frame"] = allocs;
    state.counters["colliders"] = static_cast<double>(kit::world_of(engine).colliders().size());
}
BENCHMARK(BM_EnemyPhaseScaling)
    ->ArgNames({"boxes", "enemies"})
    ->ArgsProduct({{0, 100, 1000, 10000}, {28, 100, 300}});

// A build index with no scene: the scene the load benchmarks leave for between two loads.
int empty_scene(GameRig& rig) {
    int n = mission::kMissionCount + 1;
    while (rig.engine().has_scene(n))
        ++n;
    rig.engine().register_scene(n, "Empty", [](platform::Engine&) {});
    return n;
}

// The mission scene with the most objects once loaded (the later one on a tie).
int largest_mission_scene() {
    int best = 1;
    std::size_t most = 0;
    for (int m = 0; m < mission::kMissionCount; ++m) {
        GameRig rig;
        rig.load_mission(m);
        if (rig.engine().objects().size() >= most) {
            most = rig.engine().objects().size();
            best = m + 1;
        }
    }
    return best;
}

// Everything a load needs before it: the menu (for a mission: the ad facade stands there), then the
// empty scene, and the mission index under "Load_Things".
void before_load(GameRig& rig, int build_index, int empty) {
    if (build_index != 0) {
        rig.load(0);
        rig.frames(3);
        rig.engine().prefs().set(state::keys::Load_Things, build_index - 1);
    }
    rig.load(empty);
}

// The load frame of a scene (build, awake, enable, start and its first update). `first`: a fresh
// game each time, so the load reads the scene's data; otherwise the same game loads it again.
void scene_load(benchmark::State& state, int build_index, bool first) {
    if (first) {
        for (auto _ : state) {
            state.PauseTiming();
            auto rig = std::make_unique<GameRig>();
            before_load(*rig, build_index, empty_scene(*rig));
            state.ResumeTiming();
            rig->engine().load_scene(build_index);
            rig->engine().run_frame(kFrameDt);
            state.PauseTiming();
            if (rig->engine().scene_index() != build_index) {
                state.SkipWithError("the scene did not load");
                state.ResumeTiming();
                break;
            }
            rig.reset();
            state.ResumeTiming();
        }
        return;
    }
    GameRig rig;
    const int empty = empty_scene(rig);
    before_load(rig, build_index, empty);
    rig.load(build_index);  // reads what the scene needs
    for (auto _ : state) {
        state.PauseTiming();
        rig.load(empty);
        state.ResumeTiming();
        rig.engine().load_scene(build_index);
        rig.engine().run_frame(kFrameDt);
    }
    if (rig.engine().scene_index() != build_index) {
        state.SkipWithError("the scene did not load");
        return;
    }
    count_scene(state, rig);
}

void BM_SceneLoad_Menu(benchmark::State& state) {
    scene_load(state, 0, state.range(0) != 0);
}
BENCHMARK(BM_SceneLoad_Menu)->ArgName("first")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SceneLoad_Mission(benchmark::State& state) {
    const int scene = largest_mission_scene();
    scene_load(state, scene, state.range(0) != 0);
    state.counters["scene"] = scene;
}
BENCHMARK(BM_SceneLoad_Mission)->ArgName("first")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace commando::bench
