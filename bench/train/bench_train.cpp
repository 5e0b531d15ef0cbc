// Training speed on the largest grid (100 x 100 nodes, 1000 steps per batch):
// training_batch against the plain reference step, at the start-up parameters and with a
// radius of 10. Every 10,000 steps the map is initialised again from the same seed, so
// both sides measure the same stretch of the schedules however many steps they manage.
//
// Before timing anything the program checks that engine and reference leave the same
// weights bit for bit after 10,000 steps from the same seed, and exits non-zero if not.
// At the end it prints the engine's speed-up over the reference for each case.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/grid.h"
#include "reference.h"

namespace {

constexpr int32_t kSide = 100;
constexpr int32_t kBatch = 1000;
constexpr int32_t kWindow = 10000;  // steps between re-initialisations
constexpr uint32_t kSeed = 20240601;

void start_map(double radius) {
    app_reset();
    app.params.width = kSide;
    app.params.height = kSide;
    app.params.patterns_per_redraw = kBatch;
    app.params.radius = radius;
    random_seed(kSeed);
    if (map_initialize() != ErrOk) {
        std::fprintf(stderr, "bench_train: cannot allocate the grid\n");
        std::exit(1);
    }
    app.training = 1;
}

void run_case(benchmark::State &state, double radius, bool engine) {
    start_map(radius);
    int64_t steps = 0;
    for (auto _ : state) {
        if (engine) {
            training_batch();
        } else {
            reference_batch(kBatch);
        }
        steps += kBatch;
        if (app.steps >= kWindow) {
            state.PauseTiming();
            start_map(radius);
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(app.grid->rows[0][0].x);
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps),
                                                   benchmark::Counter::kIsRate);
    app_reset();
}

void BM_Engine_Startup(benchmark::State &state) { run_case(state, 2.5, true); }
void BM_Reference_Startup(benchmark::State &state) { run_case(state, 2.5, false); }
void BM_Engine_Radius10(benchmark::State &state) { run_case(state, 10.0, true); }
void BM_Reference_Radius10(benchmark::State &state) { run_case(state, 10.0, false); }

BENCHMARK(BM_Engine_Startup)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Reference_Startup)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Engine_Radius10)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Reference_Radius10)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// True when 10,000 engine steps and 10,000 reference steps from the same seed leave the
// same weights in every node.
bool same_weights(double radius) {
    start_map(radius);
    for (int32_t done = 0; done < kWindow; done += kBatch) training_batch();
    MapGrid *engine = app.grid;
    app.grid = nullptr;

    start_map(radius);
    reference_batch(kWindow);
    const MapGrid *reference = app.grid;

    bool same = true;
    for (int32_t i = 0; i < kSide * kSide; ++i) {
        const MapNode &a = engine->rows[0][i];
        const MapNode &b = reference->rows[0][i];
        if (std::memcmp(&a.x, &b.x, sizeof a.x) != 0 || std::memcmp(&a.y, &b.y, sizeof a.y) != 0 ||
            std::memcmp(&a.z, &b.z, sizeof a.z) != 0) {
            same = false;
            break;
        }
    }
    grid_delete(engine);
    app_reset();
    return same;
}

// Console output as usual, and the steps/s figures kept for the closing comparison.
class RateReporter : public benchmark::ConsoleReporter {
public:
    RateReporter() : ConsoleReporter(OO_Tabular) {}

    std::map<std::string, double> rates;  // by benchmark function name

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            auto it = run.counters.find("steps/s");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                rates[run.run_name.function_name] = it->second.value;
        }
    }
};

}  // namespace

int main(int argc, char **argv) {
    for (double radius : {2.5, 10.0}) {
        if (!same_weights(radius)) {
            std::fprintf(stderr,
                         "bench_train: engine and reference differ after %d steps (radius %g)\n",
                         kWindow, radius);
            return 1;
        }
    }
    std::printf("engine and reference agree bit for bit after %d steps (radius 2.5 and 10)\n",
                kWindow);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const char *which : {"Startup", "Radius10"}) {
        const auto engine = reporter.rates.find(std::string("BM_Engine_") + which);
        const auto reference = reporter.rates.find(std::string("BM_Reference_") + which);
        if (engine == reporter.rates.end() || reference == reporter.rates.end()) continue;
        std::printf("%-8s engine %.0f steps/s, reference %.0f steps/s, ratio %.2f\n", which,
                    engine->second, reference->second, engine->second / reference->second);
    }
    return 0;
}
