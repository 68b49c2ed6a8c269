// Runs the benchmarks and prints each figure beside its baseline from the same run, so the ratios
// hold on any machine. Our own flags: `--table_md=FILE` also writes the table as Markdown;
// `--fail_on_error` exits 1 when a benchmark could not measure (the smoke test uses it).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// What the run measured of one benchmark, times in nanoseconds per iteration.
struct Measured {
    // Stays 0 for a run that failed, so every figure checks `error` before it uses or divides by a
    // time.
    double cpu_ns = 0;
    double real_ns = 0;
    std::map<std::string, double> counters;
    bool error = false;
    std::string message;

    // A counter the run did not set comes back as NaN by default. NaN passes through the
    // arithmetic, and fmt and fmt_time print it as "-", so a missing number never shows up as a
    // zero.
    double counter(const std::string& name, double fallback = NAN) const {
        auto it = counters.find(name);
        return it == counters.end() ? fallback : it->second;
    }
};

// One line of the table, already turned into text. An empty `value` marks a section heading, and
// both printers test for that, so a figure row must always put something in `value`.
struct Row {
    std::string figure, value, baseline, base_value, ratio, goal, status;
};

// `f` must hold exactly one conversion for a double. NaN replaces the whole text with "-", words
// around the number included. The result is cut at 63 characters.
std::string fmt(const char* f, double v) {
    if (std::isnan(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// A time in the unit that reads best.
std::string fmt_time(double ns) {
    if (std::isnan(ns)) return "-";
    // The unit is chosen before rounding: 1500 ns prints as "1.50 us", while 999.96 ns is still
    // below the limit and prints as "1000.0 ns".
    if (ns < 1e3) return fmt("%.1f ns", ns);
    if (ns < 1e6) return fmt("%.2f us", ns / 1e3);
    if (ns < 1e9) return fmt("%.2f ms", ns / 1e6);
    return fmt("%.2f s", ns / 1e9);
}

// Prints the library's usual console output and keeps every result by name on the side. The rows
// exist only once Finalize has run, so write_markdown before that would give a table with no
// figures.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            // One run per benchmark, or the median of repetitions when they were asked for.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            // With repetitions the library also reports a mean, a deviation and so on; these are
            // dropped here. The single repetitions still pass, and the median that follows them
            // replaces their entry.
            if (r.run_type != Run::RT_Iteration && !median) continue;
            Measured m;
            m.error = r.error_occurred;
            m.message = r.error_message;
            if (!m.error && r.iterations > 0) {
                // The multiplier is the number of units in a second, and the adjusted times are
                // per iteration in the run's own unit. For milliseconds it is 1e3, so the factor
                // is 1e6 and 2.5 ms becomes 2.5e6 ns.
                const double to_ns = 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
                m.cpu_ns = r.GetAdjustedCPUTime() * to_ns;
                m.real_ns = r.GetAdjustedRealTime() * to_ns;
                for (const auto& [k, c] : r.counters)
                    m.counters[k] = c.value;
            }
            if (m.error) ++errors_;
            // An aggregate's benchmark_name() ends in "_median", so the median is stored under the
            // plain run name; otherwise find would not meet it under the names the figures use.
            measured_[median ? r.run_name.str() : r.benchmark_name()] = m;
        }
    }

    // The rows are built here and not as results arrive, because a figure's baseline may be
    // measured after the figure itself.
    void Finalize() override {
        ConsoleReporter::Finalize();
        build_rows();
        print_text();
    }

    bool write_markdown(const std::string& path) const {
        std::ofstream out(path);
        if (!out) return false;
        out << "| figure | value | baseline (same run) | baseline value | ratio | goal | status |\n";
        out << "|---|---:|---|---:|---:|---|---|\n";
        for (const auto& r : rows_) {
            // A heading inside a Markdown table has to be a row of its own: bold text in the first
            // cell and the other six left blank.
            if (r.value.empty()) {
                out << "| **" << r.figure << "** | | | | | | |\n";
                continue;
            }
            out << "| " << r.figure << " | " << r.value << " | " << r.baseline << " | " << r.base_value
                << " | " << r.ratio << " | " << r.goal << " | " << r.status << " |\n";
        }
        return static_cast<bool>(out);
    }

    int errors() const { return errors_; }

  private:
    // Null when the benchmark did not run. The exact name wins, else the first longer name in map
    // order. The added "/" keeps "BM_BareLoop/20" from matching a name such as "BM_BareLoop/200".
    // The pointer stays good while the map keeps the entry, as map nodes do not move.
    const Measured* find(const std::string& name) const {
        auto it = measured_.find(name);
        if (it != measured_.end()) return &it->second;
        // Names grow suffixes such as "/iterations:1".
        for (const auto& [k, m] : measured_)
            if (k.rfind(name + "/", 0) == 0) return &m;
        return nullptr;
    }
    // A figure that did not run (filtered out) is left out; one that failed says why.
    bool usable(const std::string& figure, const Measured* m) {
        if (!m) return false;
        if (m->error) {
            // The word "failed" keeps the row from being taken for a heading, and the reason goes
            // in the baseline column. The row lands in the section being built, so a benchmark
            // used in several sections is reported in each.
            rows_.push_back({figure, "failed", m->message, "", "", "", "not measured"});
            return false;
        }
        return true;
    }
    void section(const std::string& title) { rows_.push_back({title, "", "", "", "", "", ""}); }

    static std::string status(bool met) { return met ? "met" : "NOT met"; }

    // Per behaviour-frame against the bare loop at the same count.
    void per_behaviour(const char* count) {
        // `count` is text because it is part of the benchmark names; it is parsed as a number only
        // for the division below.
        const std::string figure = std::string("runtime frame, ") + count + " polling behaviours";
        const Measured* rt = find(std::string("BM_RuntimeFrame/") + count);
        const Measured* bare = find(std::string("BM_BareLoop/") + count);
        // The baseline is checked under the figure's name too: when only the bare loop failed,
        // this figure shows as failed with the bare loop's message.
        if (!usable(figure, rt) || !usable(figure, bare)) return;
        const double n = std::stod(count);
        // For 20 behaviours, 50 ns against 40 ns gives 2.5 ns and 2 ns each, a ratio of 1.25,
        // which still meets the goal.
        const double a = rt->cpu_ns / n, b = bare->cpu_ns / n;
        rows_.push_back({figure + " (per behaviour)", fmt_time(a),
                         std::string("bare loop, ") + count + " objects", fmt_time(b), fmt("%.2fx", a / b),
                         "<= 1.25x", status(a / b <= 1.25)});
    }

    // The bare loop's cost per object, at the measured count nearer to n.
    double bare_per_object(double n) const {
        const Measured* small = find("BM_BareLoop/20");
        const Measured* large = find("BM_BareLoop/1000");
        // Nearer is meant as a ratio: the switch lies at the square root of 20 x 1000, about
        // 141.4. So 141 objects use the small loop and 142 the large one. If one of the two is
        // missing or failed, the other serves for any n.
        const bool use_large = large && !large->error && (!small || small->error || n * n > 20.0 * 1000.0);
        if (use_large) return large->cpu_ns / 1000;
        return small && !small->error ? small->cpu_ns / 20 : NAN;
    }

    struct SceneFigure {
        const char* bench;
        const char* figure;  // after "mission M (scene M+1), " for a mission phase
        bool mission;
    };
    static const std::vector<SceneFigure>& scenes() {
        // scene_frames and allocations both walk this list, so a scene added here appears in both
        // sections.
        static const std::vector<SceneFigure> list = {
            {"BM_SceneFrame/menu", "menu scene, main panel", false},
            {"BM_SceneFrame/enemy_phase", "enemy phase, fighting", true},
            {"BM_SceneFrame/target_phase", "target phase", true},
            {"BM_SceneFrame/frozen", "frozen under description 1", true},
        };
        return list;
    }
    std::string scene_figure(const SceneFigure& s, const Measured* m) const {
        if (!s.mission) return s.figure;
        // The name is needed before the result is known to be usable, as a failed row carries it
        // too. A failed run has no counters, so it falls back to the name without a number.
        // Mission 34 gives "mission 34 (scene 35), " before the figure.
        const double mission = m ? m->counter("mission") : NAN;
        if (std::isnan(mission)) return std::string("mission, ") + s.figure;
        return fmt("mission %.0f", mission) + fmt(" (scene %.0f), ", mission + 1) + s.figure;
    }

    void scene_frames() {
        for (const auto& s : scenes()) {
            const Measured* m = find(s.bench);
            const std::string figure = scene_figure(s, m);
            if (!usable(figure, m)) continue;
            // The baseline is an estimate for the scene's own number of behaviours. With 300 of
            // them and a 1000-object loop of 2000 ns, it is 2 ns x 300 = 600 ns.
            const double n = m->counter("behaviours");
            const double base = bare_per_object(n) * n;
            rows_.push_back({figure + " (per frame)", fmt_time(m->cpu_ns),
                             fmt("bare loop x %.0f behaviours", n), fmt_time(base),
                             fmt("%.2fx", m->cpu_ns / base), "", ""});
        }
    }

    void allocations() {
        struct A {
            std::string bench, figure;
        };
        std::vector<A> list = {{"BM_RuntimeFrame/20", "runtime frame, 20 polling behaviours"},
                               {"BM_RuntimeFrame/1000", "runtime frame, 1000 polling behaviours"}};
        for (const auto& s : scenes())
            list.push_back({s.bench, scene_figure(s, find(s.bench))});
        for (const auto& a : list) {
            const Measured* m = find(a.bench);
            if (!usable(a.figure, m)) continue;
            // If the counter is missing this is NaN, which does not equal 0, so the row shows "-"
            // and "NOT met" instead of passing unnoticed.
            const double v = m->counter("allocs_per_frame");
            // Against a baseline of none a ratio says nothing: the count itself is the figure.
            rows_.push_back(
                {a.figure, fmt("%.4g", v), "bare loop (allocates nothing)", "0", "-", "0", status(v == 0)});
        }
    }

    void loads() {
        const Measured* bare20 = find("BM_BareLoop/20");
        const Measured* build20 = find("BM_BuildAndStart20");
        // Without the bare loop only the baseline and the ratio turn into "-"; the goal is an
        // absolute time and is judged all the same.
        const double bare_frame = bare20 && !bare20->error ? bare20->cpu_ns : NAN;
        if (usable("20-behaviour scene built and started", build20))
            rows_.push_back({"20-behaviour scene built and started", fmt_time(build20->cpu_ns),
                             "bare loop, 20 objects, one frame", fmt_time(bare_frame),
                             fmt("%.0fx", build20->cpu_ns / bare_frame), "< 20 us",
                             status(build20->cpu_ns < 20e3)});
        // A scene's load against the runtime's own cost of building and starting as many objects (the
        // 20-behaviour scene: one object with one polling behaviour each).
        const double per_object = build20 && !build20->error ? build20->cpu_ns / 20 : NAN;
        // The "first:0" runs are looked up ahead of the list because scene_load counts the objects
        // only in that mode; the "first:1" rows borrow the count from them.
        const Measured* menu = find("BM_SceneLoad_Menu/first:0");
        const Measured* mission = find("BM_SceneLoad_Mission/first:0");
        const std::string scene = mission && !mission->error ? fmt("scene %.0f", mission->counter("scene"))
                                                             : "largest mission scene";
        struct L {
            const char* bench;
            std::string figure;
            const Measured* counted;  // the second load of the same scene, which counts its objects
            const char* goal;
            // In nanoseconds, and NaN for a row without a goal, which then gets an empty status.
            // It must agree with the text in `goal`.
            double goal_ns;
        };
        const L list[] = {
            {"BM_SceneLoad_Menu/first:0", "menu scene load, content already read", menu, "", NAN},
            {"BM_SceneLoad_Menu/first:1", "menu scene first load, reading its files", menu, "", NAN},
            {"BM_SceneLoad_Mission/first:0", "largest mission (" + scene + ") load, content read", mission,
             "< 50 us", 50e3},
            {"BM_SceneLoad_Mission/first:1", "largest mission (" + scene + ") first load, reading its file",
             mission, "", NAN},
        };
        for (const auto& l : list) {
            const Measured* m = find(l.bench);
            if (!usable(l.figure, m)) continue;
            const double n = l.counted && !l.counted->error ? l.counted->counter("objects") : NAN;
            // If 20 objects are built and started in 10 us, each costs 500 ns, and a scene of 80
            // objects is set against 40 us. A load of 60 us then reads 1.5x.
            const double base = per_object * n;
            rows_.push_back({l.figure, fmt_time(m->cpu_ns), fmt("runtime build+start x %.0f objects", n),
                             fmt_time(base), fmt("%.1fx", m->cpu_ns / base), l.goal,
                             std::isnan(l.goal_ns) ? "" : status(m->cpu_ns < l.goal_ns)});
        }
    }

    void commits() {
        const Measured* bare20 = find("BM_BareLoop/20");
        const double bare_frame = bare20 && !bare20->error ? bare20->cpu_ns : NAN;
        const Measured* same = find("BM_SaveCommit/changed:0");
        const Measured* changed = find("BM_SaveCommit/changed:1");
        if (usable("save commit, no change", same))
            rows_.push_back({"save commit, no change", fmt_time(same->cpu_ns),
                             "bare loop, 20 objects, one frame", fmt_time(bare_frame),
                             fmt("%.2fx", same->cpu_ns / bare_frame), "< 1 us", status(same->cpu_ns < 1e3)});
        // Wall time is used because CPU time leaves out waiting for the disk. The ratio therefore
        // sets wall time against the bare loop's CPU time.
        if (usable("save commit, one changed key (wall time: it writes the file)", changed))
            rows_.push_back({"save commit, one changed key (wall time: it writes the file)",
                             fmt_time(changed->real_ns), "bare loop, 20 objects, one frame",
                             fmt_time(bare_frame), fmt("%.0fx", changed->real_ns / bare_frame), "", ""});
    }

    void campaign() {
        const Measured* m = find("BM_Campaign");
        const char* figure = "full campaign, 35 missions, game seconds per CPU second";
        // Unlike the other figures, a missing campaign gets a row, since a build without the
        // autoplay bot has no such benchmark and the table should say so.
        if (!m) {
            rows_.push_back({figure, "not measured", "no autoplay run in this build or filter", "", "",
                             ">= 30000x", "not measured"});
            return;
        }
        if (!usable(figure, m)) return;
        // Real time passes one game second per second, so the rate is its own ratio: 3600 game
        // seconds in 0.1 CPU seconds is 36000x, which meets the goal.
        const double v = m->counter("game_s_per_cpu_s");
        rows_.push_back({figure, fmt("%.0f", v), "real time (1 game s per s)", "1", fmt("%.0fx", v),
                         ">= 30000x", status(v >= 30000)});
        rows_.push_back({"full campaign, counting frozen screens (frames x dt)",
                         fmt("%.0f", m->counter("played_s_per_cpu_s")), "real time (1 s per s)", "1",
                         fmt("%.0fx", m->counter("played_s_per_cpu_s")), "", ""});
    }

    // The enemy phase in a world grown by extra solid boxes and extra enemies, against the phase with
    // neither: how the cost grows with the world's size and with the fight.
    void scaling() {
        const Measured* plain = find("BM_EnemyPhaseScaling/boxes:0/enemies:28");
        // Every row here is divided by the plain phase, so without it the section is left with its
        // heading alone.
        if (!plain || plain->error) return;
        for (const char* enemies : {"28", "100", "300"})
            for (const char* boxes : {"0", "100", "1000", "10000"}) {
                // The text must match the argument names and values registered with
                // BM_EnemyPhaseScaling; a size added there appears here only when it is listed in
                // these loops too.
                const std::string bench =
                    std::string("BM_EnemyPhaseScaling/boxes:") + boxes + "/enemies:" + enemies;
                const std::string figure = std::string("enemy phase, ") + enemies + " enemies, " + boxes +
                                           " extra boxes (per frame)";
                const Measured* m = find(bench);
                if (!usable(figure, m)) continue;
                // Only the mission's own 28 enemies with the most boxes have a goal: if the plain
                // phase takes 40 us, this one may take up to 60 us.
                const bool growth = std::string(enemies) == "28" && std::string(boxes) == "10000";
                rows_.push_back({figure, fmt_time(m->cpu_ns), "enemy phase, 28 enemies, no extra boxes",
                                 fmt_time(plain->cpu_ns), fmt("%.2fx", m->cpu_ns / plain->cpu_ns),
                                 growth ? "<= 1.5x" : "",
                                 growth ? status(m->cpu_ns <= 1.5 * plain->cpu_ns) : ""});
            }
    }

    // The order of the calls is the order of the table, and each section call must come before its
    // figures. Headings are added even when no figure below them ran.
    void build_rows() {
        rows_.clear();
        section("Frame cost");
        per_behaviour("20");
        per_behaviour("1000");
        scene_frames();
        section(
            "The enemy phase in a bigger world (mission 34, seeded extra boxes 100 to 140 m out, extra "
            "enemies)");
        scaling();
        section("Heap allocations per steady-state frame (10,000 frames after a warm-up)");
        allocations();
        section("Scene build and load (the load frame: build, awake, enable, start, first update)");
        loads();
        section("Save store");
        commits();
        section("Headless campaign");
        campaign();
    }

    void print_text() const {
        std::printf("\nEvery figure beside a baseline from the same run (CPU time unless marked).\n");
        // The first column is 66 wide here and 64 below, where each row is indented by two spaces,
        // so the columns line up.
        std::printf("%-66s %11s  %-40s %11s %9s %9s  %s\n", "figure", "value", "baseline", "base value",
                    "ratio", "goal", "status");
        for (const auto& r : rows_) {
            if (r.value.empty()) {
                std::printf("\n%s\n", r.figure.c_str());
                continue;
            }
            std::printf("  %-64s %11s  %-40s %11s %9s %9s  %s\n", r.figure.c_str(), r.value.c_str(),
                        r.baseline.c_str(), r.base_value.c_str(), r.ratio.c_str(), r.goal.c_str(),
                        r.status.c_str());
        }
        // Puts the table out before main writes any message to stderr, which does not wait in the
        // same buffer.
        std::fflush(stdout);
    }

    std::map<std::string, Measured> measured_;
    std::vector<Row> rows_;
    // Counts failed runs as they are reported, whether or not a figure in the table uses them.
    int errors_ = 0;
};

// A display reporter of our own does not get the library's colour choice: colour only on a terminal,
// and never when --benchmark_color is false or no.
benchmark::ConsoleReporter::OutputOptions display_options(int argc, char** argv) {
    bool color = isatty(fileno(stdout)) != 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--benchmark_color=false" || a == "--benchmark_color=no") color = false;
    }
    return color ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before Initialize, which removes the flags it knows from argv, --benchmark_color
    // among them.
    const auto options = display_options(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Our own flags, after the library has taken its own.
    std::string table_md;
    bool fail_on_error = false;
    // Starts at 1 to keep the program's name. Arguments that are not ours move down over those
    // taken out; `kept` never passes `i`, so nothing unread is overwritten.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* prefix = "--table_md=";
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            table_md = argv[i] + std::strlen(prefix);
        else if (std::strcmp(argv[i], "--fail_on_error") == 0)
            fail_on_error = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // Runs after our flags are gone, as it would reject them as unknown. A mistyped flag ends the
    // program here, before any time is spent measuring.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The file is written before the check for failures, so a run that exits 1 under
    // --fail_on_error still leaves its table, with the failed rows in it.
    if (!table_md.empty() && !reporter.write_markdown(table_md)) {
        std::fprintf(stderr, "cannot write %s\n", table_md.c_str());
        return 1;
    }
    // Without the flag, failed benchmarks show only in the output and the exit code stays 0. A
    // benchmark that was filtered out does not count as failed.
    if (fail_on_error && reporter.errors() > 0) {
        std::fprintf(stderr, "%d benchmark(s) could not measure\n", reporter.errors());
        return 1;
    }
    return 0;
}
