// Training speed: training_batch against the plain reference step, 1000 steps per batch.
//
// The cases: a 100 x 100 map at the start-up parameters (radius 2.5), with a radius of 10
// and with one of 50 (large maps only unfold with a large radius, and then nearly every
// node moves every step), and the large maps the command-line trainer runs, 300 x 300 and
// 1000 x 1000, each freshly initialised and already unfolded (weights on an even grid over
// the square). Every 10,000 steps the map is made again from the same seed, so both sides
// measure the same stretch of the schedules however many steps they manage.
//
// The same three 100 x 100 cases run on the hexagonal lattice, on the rectangular torus and
// on the hexagonal torus; their line ends with their cost against the rectangular open
// grid's case of the same radius.
//
// Before timing anything the program checks that engine and reference leave the same
// weights bit for bit in every case, and exits non-zero if not. At the end it prints, per
// case, the engine's steps per second, its nanoseconds per node and step, its speed-up over
// the reference and its cost against the start-up case. With --benchmark_repetitions the
// figures are the medians.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/grid.h"
#include "reference.h"

namespace {

constexpr int32_t kBatch = 1000;
constexpr int32_t kWindow = 10000;  // steps between re-initialisations
constexpr uint32_t kSeed = 20240601;

struct Case {
    const char *name;
    int32_t side;
    double radius;
    bool unfolded;
    int32_t check_steps;  // steps of the bit-for-bit check (the reference is slow on big maps)
    bool time_reference;
    int32_t lattice = LatticeRectangular;
    int32_t edges = EdgesOpen;
    const char *base = nullptr;  // the rectangular open case this one is measured against
};

const Case kCases[] = {
    {"Startup", 100, 2.5, false, kWindow, true},
    {"Radius10", 100, 10.0, false, kWindow, true},
    {"Radius50", 100, 50.0, false, kWindow, true},
    {"Map300", 300, 2.5, false, kWindow, true},
    {"Map300Unfolded", 300, 2.5, true, kWindow, false},
    {"Map1000", 1000, 2.5, false, 3000, true},
    {"Map1000Unfolded", 1000, 2.5, true, 3000, false},
    {"HexStartup", 100, 2.5, false, 3000, false, LatticeHexagonal, EdgesOpen, "Startup"},
    {"HexRadius10", 100, 10.0, false, 3000, false, LatticeHexagonal, EdgesOpen, "Radius10"},
    {"HexRadius50", 100, 50.0, false, 3000, false, LatticeHexagonal, EdgesOpen, "Radius50"},
    {"TorusStartup", 100, 2.5, false, 3000, false, LatticeRectangular, EdgesWrapped, "Startup"},
    {"TorusRadius10", 100, 10.0, false, 3000, false, LatticeRectangular, EdgesWrapped,
     "Radius10"},
    {"TorusRadius50", 100, 50.0, false, 3000, false, LatticeRectangular, EdgesWrapped,
     "Radius50"},
    {"HexTorusStartup", 100, 2.5, false, 3000, false, LatticeHexagonal, EdgesWrapped,
     "Startup"},
    {"HexTorusRadius10", 100, 10.0, false, 3000, false, LatticeHexagonal, EdgesWrapped,
     "Radius10"},
    {"HexTorusRadius50", 100, 50.0, false, 3000, false, LatticeHexagonal, EdgesWrapped,
     "Radius50"},
};

const Case *find_case(const char *name) {
    for (const Case &c : kCases)
        if (std::strcmp(c.name, name) == 0) return &c;
    std::abort();
}

void start_map(const Case &c) {
    app_reset();
    app.params.width = c.side;
    app.params.height = c.side;
    app.params.patterns_per_redraw = kBatch;
    app.params.radius = c.radius;
    app.params.lattice = c.lattice;
    app.params.edges = c.edges;
    random_seed(kSeed);
    if (map_initialize() != ErrOk) {
        std::fprintf(stderr, "bench_train: cannot allocate the grid\n");
        std::exit(1);
    }
    if (c.unfolded) {
        for (int32_t r = 0; r < c.side; ++r)
            for (int32_t col = 0; col < c.side; ++col) {
                MapNode &n = app.grid->rows[r][col];
                n.x = -0.99 + 1.98 * col / (c.side - 1);
                n.y = -0.99 + 1.98 * r / (c.side - 1);
                n.z = 0;
            }
    }
    app.training = 1;
}

void run_case(benchmark::State &state, const Case &c, bool engine) {
    start_map(c);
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
            start_map(c);
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(app.grid->rows[0][0].x);
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["nodes"] = static_cast<double>(c.side) * c.side;
    app_reset();
}

// The nodes a step of the case moves, on average over its first window of steps: a torus's
// disc is never cut by an edge and the hexagonal lattice holds 2/sqrt(3) times the nodes in
// a disc, so they do more work at the same radius.
double moved_per_step(const Case &c) {
    start_map(c);
    int64_t moved = 0;
    for (int32_t i = 0; i < kWindow; ++i) {
        StepReport report{};
        training_single_step(&report);
        moved += report.moved_count;
    }
    app_reset();
    return static_cast<double>(moved) / kWindow;
}

// True when engine and reference leave the same weights in every node after the case's
// check steps from the same seed.
bool same_weights(const Case &c) {
    start_map(c);
    for (int32_t done = 0; done < c.check_steps; done += kBatch) training_batch();
    MapGrid *engine = app.grid;
    app.grid = nullptr;

    start_map(c);
    reference_batch(c.check_steps);
    const MapGrid *reference = app.grid;

    bool same = true;
    const int32_t count = c.side * c.side;
    for (int32_t i = 0; i < count; ++i) {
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

// Console output as usual, and the counters kept for the closing summary: the median of
// the repetitions when there are several, else the one run.
class RateReporter : public benchmark::ConsoleReporter {
public:
    RateReporter() : ConsoleReporter(OO_Tabular) {}

    struct Figures {
        double steps_per_s = 0, ns_per_node_step = 0;
    };
    std::map<std::string, Figures> figures;  // by benchmark function name

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration && medians.count(name)) continue;
            if (median) medians[name] = true;
            Figures f;
            auto rate = run.counters.find("steps/s");
            auto nodes = run.counters.find("nodes");
            if (rate != run.counters.end()) f.steps_per_s = rate->second.value;
            if (nodes != run.counters.end() && f.steps_per_s > 0)
                f.ns_per_node_step = 1e9 / (f.steps_per_s * nodes->second.value);
            figures[name] = f;
        }
    }

private:
    std::map<std::string, bool> medians;
};

}  // namespace

int main(int argc, char **argv) {
    for (const Case &c : kCases) {
        if (!same_weights(c)) {
            std::fprintf(stderr, "bench_train: engine and reference differ after %d steps (%s)\n",
                         c.check_steps, c.name);
            return 1;
        }
    }
    std::printf("engine and reference agree bit for bit in every case\n");
    std::map<std::string, double> moved;
    for (const Case &c : kCases)
        if (c.base) {
            moved[c.name] = moved_per_step(c);
            moved[c.base] = moved_per_step(*find_case(c.base));
        }

    for (const Case &c : kCases) {
        benchmark::RegisterBenchmark((std::string("BM_Engine_") + c.name).c_str(),
                                     [&c](benchmark::State &s) { run_case(s, c, true); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        if (c.time_reference)
            benchmark::RegisterBenchmark((std::string("BM_Reference_") + c.name).c_str(),
                                         [&c](benchmark::State &s) { run_case(s, c, false); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto startup = reporter.figures.find("BM_Engine_Startup");
    for (const Case &c : kCases) {
        const auto engine = reporter.figures.find(std::string("BM_Engine_") + c.name);
        if (engine == reporter.figures.end()) continue;
        const RateReporter::Figures &e = engine->second;
        std::printf("%-16s engine %8.0f steps/s, %.3f ns per node-step", c.name, e.steps_per_s,
                    e.ns_per_node_step);
        const auto reference = reporter.figures.find(std::string("BM_Reference_") + c.name);
        if (reference != reporter.figures.end() && reference->second.steps_per_s > 0)
            std::printf(", %.2f times the reference", e.steps_per_s / reference->second.steps_per_s);
        if (startup != reporter.figures.end() && e.steps_per_s > 0 && c.side == 100)
            std::printf(", a step costs %.2f start-up steps",
                        startup->second.steps_per_s / e.steps_per_s);
        const auto base = c.base ? reporter.figures.find(std::string("BM_Engine_") + c.base)
                                 : reporter.figures.end();
        if (base != reporter.figures.end() && e.steps_per_s > 0)
            std::printf(", %.2f times the cost of %s for %.2f times its moved nodes",
                        base->second.steps_per_s / e.steps_per_s, c.base,
                        moved[c.name] / moved[c.base]);
        std::printf("\n");
    }
    return 0;
}
