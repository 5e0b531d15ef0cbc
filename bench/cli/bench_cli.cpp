// vank-train's training speed against bench_train's: the same 100 x 100 map, the same
// parameters (start-up ones, and radius 10), the same seed and the same stretch of the
// schedules. The engine case is bench_train's loop (batches of 1000 steps through
// training_batch, the map initialised again every 10,000 steps, not timed); the vank-train
// case runs the whole program in-process, each run 10,000 steps from a fresh map with
// nothing written: parsing, making and initialising the map, training in its own batches,
// freeing it, all timed. At the end it prints vank-train's rate over the engine's for each
// case; the goal is at least 0.95. On a shared machine run it with repetitions, interleaved,
// so that the medians are compared:
//   bench_cli --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cli/train.h"
#include "core/grid.h"

namespace {

constexpr int32_t kSide = 100;
constexpr int32_t kBatch = 1000;
constexpr int32_t kWindow = 10000;  // steps between re-initialisations, and of one run
constexpr uint32_t kSeed = 20240601;

void start_map(double radius) {
    app_reset();
    app.params.width = kSide;
    app.params.height = kSide;
    app.params.patterns_per_redraw = kBatch;
    app.params.radius = radius;
    random_seed(kSeed);
    if (map_initialize() != ErrOk) {
        std::fprintf(stderr, "bench_cli: cannot allocate the grid\n");
        std::exit(1);
    }
    app.training = 1;
}

void engine_case(benchmark::State &state, double radius) {
    start_map(radius);
    int64_t steps = 0;
    for (auto _ : state) {
        training_batch();
        steps += kBatch;
        if (app.steps >= kWindow) {
            state.PauseTiming();
            start_map(radius);
            state.ResumeTiming();
        }
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    app_reset();
}

void train_case(benchmark::State &state, const char *radius) {
    const std::vector<const char *> argv = {"--size",   "100x100", "--steps", "10000",
                                            "--seed",   "20240601", "--radius", radius,
                                            "--quiet"};
    int64_t steps = 0;
    for (auto _ : state) {
        if (train_main(int(argv.size()), argv.data()) != 0) {
            state.SkipWithError("vank-train failed");
            break;
        }
        steps += kWindow;
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void BM_Engine_Startup(benchmark::State &state) { engine_case(state, 2.5); }
void BM_VankTrain_Startup(benchmark::State &state) { train_case(state, "2.5"); }
void BM_Engine_Radius10(benchmark::State &state) { engine_case(state, 10.0); }
void BM_VankTrain_Radius10(benchmark::State &state) { train_case(state, "10"); }

// Interleaved, so that a change in the machine's load shows on both sides.
BENCHMARK(BM_Engine_Startup)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_VankTrain_Startup)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Engine_Radius10)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_VankTrain_Radius10)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class RateReporter : public benchmark::ConsoleReporter {
public:
    RateReporter() : ConsoleReporter(OO_Tabular) {}
    // By function name: the median of the repetitions when there are several, else the
    // one run's rate.
    std::map<std::string, double> rates;
    std::map<std::string, bool> from_median;
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            auto it = run.counters.find("steps/s");
            if (it == run.counters.end()) continue;
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                rates[name] = it->second.value;
                from_median[name] = true;
            } else if (run.run_type == Run::RT_Iteration && !from_median[name]) {
                rates[name] = it->second.value;
            }
        }
    }
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char *which : {"Startup", "Radius10"}) {
        const auto engine = reporter.rates.find(std::string("BM_Engine_") + which);
        const auto train = reporter.rates.find(std::string("BM_VankTrain_") + which);
        if (engine == reporter.rates.end() || train == reporter.rates.end()) continue;
        std::printf("%-8s bench_train's engine %.0f steps/s, vank-train %.0f steps/s, ratio %.3f "
                    "(goal 0.95)\n",
                    which, engine->second, train->second, train->second / engine->second);
    }
    return 0;
}
