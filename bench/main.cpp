// Runs the benchmarks and prints each figure beside its baseline from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Collects per-item times so ratios to the bare loop can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            double ns = r.GetAdjustedCPUTime();
            auto it = r.counters.find("items_per_second");
            double per_item = it != r.counters.end() && it->second.value > 0 ? 1e9 / it->second.value : ns;
            per_item_[r.benchmark_name()] = per_item;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %14s %14s %8s\n", "figure", "ns/object", "bare ns/obj", "ratio");
        for (const char* n : {"20", "1000"}) {
            auto rt = per_item_.find(std::string("BM_RuntimeFrame/") + n);
            auto bare = per_item_.find(std::string("BM_BareLoop/") + n);
            if (rt == per_item_.end() || bare == per_item_.end()) continue;
            std::printf("%-28s %14.2f %14.2f %7.2fx\n",
                        (std::string("runtime frame, ") + n + " behaviours").c_str(), rt->second,
                        bare->second, rt->second / bare->second);
        }
    }

  private:
    std::map<std::string, double> per_item_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
