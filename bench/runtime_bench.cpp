// The runtime's frame against the bare loop, scene build costs, and the save store's commit.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "alloc_counter.h"
#include "bare_objects.h"
#include "platform/engine.h"
#include "platform/sqlite_prefs.h"

namespace commando::bench {

namespace {

using namespace commando::platform;

template <int I>
struct PollBehaviour : Behaviour {
    explicit PollBehaviour(const SharedFlags& f) : flags(f) {}
    const SharedFlags& flags;
    int hits = 0;
    void update() override {
        if (flags.a) hits += I;
        if (flags.b) ++hits;
        if (flags.c) hits -= I;
    }
    static const ClassInfo& info() {
        static const ClassInfo ci{"Poll", {}, {}};
        return ci;
    }
    const ClassInfo& class_info() const override { return info(); }
};

template <int... I>
void add_poll(Engine& e, SceneObject& o, int k, const SharedFlags& f, std::integer_sequence<int, I...>) {
    ((k == I ? (e.add<PollBehaviour<I>>(o, f), 0) : 0), ...);
}

void build_poll_scene(Engine& e, int count, const SharedFlags& f) {
    for (int i = 0; i < count; ++i) {
        auto& o = e.create("obj");
        // 20 objects get one of each class and 1000 get fifty of each, in the same repeating
        // order.
        add_poll(e, o, i % 20, f, std::make_integer_sequence<int, 20>{});
    }
}

// One update() each, in order. A function of its own at the start of a 64-byte line, as the runtime's
// walk is (Engine::step_behaviours): where a loop this small falls against a line's end moved the bare
// loop's figure at 20 objects from 61 to 105 ns between builds.
[[gnu::noinline, gnu::aligned(64)]] void update_all(const std::vector<std::unique_ptr<BareObject>>& objects) {
    for (auto& o : objects)
        o->update();
}

void BM_BareLoop(benchmark::State& state) {
    SharedFlags flags;
    auto objs = make_bare_objects(static_cast<int>(state.range(0)), flags);
    for (auto _ : state) {
        update_all(objs);
        // Makes the compiler treat the objects' counters as read by someone, so the writes in
        // update() cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareLoop)->Arg(20)->Arg(1000);

void BM_RuntimeFrame(benchmark::State& state) {
    SharedFlags flags;
    MemoryPrefStore prefs;
    Engine engine(prefs);
    const int n = static_cast<int>(state.range(0));
    engine.register_scene(0, "Poll", [&](Engine& e) { build_poll_scene(e, n, flags); });
    engine.load_scene(0);
    // The load and build happen in the first of these frames, which leaves only steady frames for
    // the count and the timing below.
    for (int i = 0; i < 60; ++i)
        engine.run_frame(1.0 / 60);
    const double allocs = allocations_per_call([&] { engine.run_frame(1.0 / 60); });
    for (auto _ : state)
        engine.run_frame(1.0 / 60);
    state.counters["allocs_per_frame"] = allocs;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RuntimeFrame)->Arg(20)->Arg(1000);

void BM_BuildAndStart20(benchmark::State& state) {
    SharedFlags flags;
    MemoryPrefStore prefs;
    Engine engine(prefs);
    engine.register_scene(0, "Poll", [&](Engine& e) { build_poll_scene(e, 20, flags); });
    engine.register_scene(1, "Empty", [](Engine&) {});
    for (auto _ : state) {
        engine.load_scene(0);
        engine.run_frame(1.0 / 60);  // build, awake, enable, start, one update
        state.PauseTiming();
        // Swapping in the empty scene while the clock is stopped keeps the teardown of the 20
        // objects out of the figure, and makes each pass build from the same start.
        engine.load_scene(1);
        engine.run_frame(1.0 / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAndStart20);

void BM_SaveCommit(benchmark::State& state) {
    // The process id keeps two runs at the same time from sharing one database.
    auto dir = std::filesystem::temp_directory_path() / ("commando-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    auto store = SqlitePrefStore::open((dir / "save.db").string(), error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (const char* k :
         {"Cash", "Weapon", "Load_Things", "Unlocked_level", "Mp4", "Mp5", "Ak47", "Shootgun"})
        store->set(k, 1);
    // Writes all eight keys before the timing, so each timed commit follows a single set().
    store->commit();
    const bool change = state.range(0) != 0;
    int32_t v = 0;
    for (auto _ : state) {
        if (change)
            store->set("Cash", ++v);
        else
            store->set("Weapon", 1);
        store->commit();
    }
    // Closes the database before its folder is deleted.
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveCommit)->ArgName("changed")->Arg(0)->Arg(1);

}  // namespace
}  // namespace commando::bench
