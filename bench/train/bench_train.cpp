// Training speed: training_batch against the plain reference step and against the floor,
// what a straightforward fast implementation reaches (floor_batch: the vectorised scan of
// every node, one exp per moved node); on the 100 x 100 maps also against itself keeping
// the timeline's snapshots as the window does (timeline_batch).
//
// The cases: a 100 x 100 map at the start-up parameters (radius 2.5), with a radius of 10
// and with one of 50 (large maps only unfold with a large radius, and then nearly every
// node moves every step), and the large maps the command-line trainer runs, 300 x 300 and
// 1000 x 1000, each freshly initialised and already unfolded (weights on an even grid over
// the square), 1000 steps a batch; the fresh 1000 x 1000 map also in batches of 100 and of
// 10,000 steps. Every 10,000 steps the map is made again from the same seed, so every side
// measures the same stretch of the schedules however many steps it manages.
//
// The same three 100 x 100 cases run on the hexagonal lattice, on the rectangular torus and
// on the hexagonal torus; a goal each holds their step's cost against the rectangular open
// grid's case of the same radius, and their line tells how many more nodes they move.
//
// Before timing anything the program checks that engine, floor and reference leave the
// same weights bit for bit in every case, and exits non-zero if not. At the end it prints,
// per case, the engine's steps per second, its nanoseconds per node and step and its
// speed-up over the reference and the floor, then each goal as a ratio of two cases of
// this run, met or not. It runs 5 repetitions in random interleaving unless told otherwise
// (--benchmark_repetitions), and the figures are the medians.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/grid.h"
#include "core/timeline.h"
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
    int32_t batch;        // steps per training_batch
    int32_t check_steps;  // steps of the bit-for-bit check (the reference is slow on big maps),
                          // a multiple of the batch or less than one
    bool time_reference;
    bool time_floor;
    bool time_snapshots = false;  // also with the timeline keeping its snapshots
    int32_t lattice = LatticeRectangular;
    int32_t edges = EdgesOpen;
    const char *base = nullptr;  // the rectangular open case this one is measured against
};

const Case kCases[] = {
    {"Startup", 100, 2.5, false, kBatch, kWindow, true, true, true},
    {"Radius10", 100, 10.0, false, kBatch, kWindow, true, true, true},
    {"Radius50", 100, 50.0, false, kBatch, kWindow, true, true, true},
    {"Map300", 300, 2.5, false, kBatch, kWindow, true, false},
    {"Map300Unfolded", 300, 2.5, true, kBatch, kWindow, false, false},
    {"Map1000", 1000, 2.5, false, kBatch, 3000, true, false},
    {"Map1000Unfolded", 1000, 2.5, true, kBatch, 3000, false, false},
    {"Map1000Batch100", 1000, 2.5, false, 100, 3000, false, false},
    {"Map1000Batch10000", 1000, 2.5, false, kWindow, 3000, false, false},
    {"HexStartup", 100, 2.5, false, kBatch, 3000, false, false, false, LatticeHexagonal, EdgesOpen,
     "Startup"},
    {"HexRadius10", 100, 10.0, false, kBatch, 3000, false, false, false, LatticeHexagonal, EdgesOpen,
     "Radius10"},
    {"HexRadius50", 100, 50.0, false, kBatch, 3000, false, false, false, LatticeHexagonal, EdgesOpen,
     "Radius50"},
    {"TorusStartup", 100, 2.5, false, kBatch, 3000, false, false, false, LatticeRectangular,
     EdgesWrapped, "Startup"},
    {"TorusRadius10", 100, 10.0, false, kBatch, 3000, false, false, false, LatticeRectangular,
     EdgesWrapped, "Radius10"},
    {"TorusRadius50", 100, 50.0, false, kBatch, 3000, false, false, false, LatticeRectangular,
     EdgesWrapped, "Radius50"},
    {"HexTorusStartup", 100, 2.5, false, kBatch, 3000, false, false, false, LatticeHexagonal,
     EdgesWrapped, "Startup"},
    {"HexTorusRadius10", 100, 10.0, false, kBatch, 3000, false, false, false, LatticeHexagonal,
     EdgesWrapped, "Radius10"},
    {"HexTorusRadius50", 100, 50.0, false, kBatch, 3000, false, false, false, LatticeHexagonal,
     EdgesWrapped, "Radius50"},
};

const Case *find_case(const char *name) {
    for (const Case &c : kCases)
        if (std::strcmp(c.name, name) == 0) return &c;
    std::abort();
}

// The goals, each a ratio of two cases' steps per second: speed-ups (a / b at least
// `limit`) or costs of a step (b / a at most `limit`).
struct Goal {
    const char *what;
    const char *a, *b;  // benchmark names
    bool speed;
    double limit;
};

const Goal kGoals[] = {
    {"speed-up, radius 10: engine / floor", "BM_Engine_Radius10", "BM_Floor_Radius10", true, 2},
    {"speed-up, radius 50: engine / floor", "BM_Engine_Radius50", "BM_Floor_Radius50", true, 3},
    {"cost, 1000^2: batches of 100 / of 10,000", "BM_Engine_Map1000Batch100",
     "BM_Engine_Map1000Batch10000", false, 1.2},
    {"cost, fresh map: 1000^2 / 300^2", "BM_Engine_Map1000", "BM_Engine_Map300", false, 3},
    {"cost, snapshots kept: start-up", "BM_Snapshots_Startup", "BM_Engine_Startup", false, 1.03},
    {"cost, snapshots kept: radius 10", "BM_Snapshots_Radius10", "BM_Engine_Radius10", false,
     1.03},
    {"cost, snapshots kept: radius 50", "BM_Snapshots_Radius50", "BM_Engine_Radius50", false,
     1.03},
    {"cost, hexagonal / rectangular, start-up", "BM_Engine_HexStartup", "BM_Engine_Startup",
     false, 1.2},
    {"cost, hexagonal / rectangular, radius 10", "BM_Engine_HexRadius10", "BM_Engine_Radius10",
     false, 1.2},
    {"cost, hexagonal / rectangular, radius 50", "BM_Engine_HexRadius50", "BM_Engine_Radius50",
     false, 1.2},
    {"cost, torus / open, start-up", "BM_Engine_TorusStartup", "BM_Engine_Startup", false, 1.2},
    {"cost, torus / open, radius 10", "BM_Engine_TorusRadius10", "BM_Engine_Radius10", false,
     1.2},
    {"cost, torus / open, radius 50", "BM_Engine_TorusRadius50", "BM_Engine_Radius50", false,
     1.2},
    {"cost, hexagonal torus / open, start-up", "BM_Engine_HexTorusStartup", "BM_Engine_Startup",
     false, 1.2},
    {"cost, hexagonal torus / open, radius 10", "BM_Engine_HexTorusRadius10",
     "BM_Engine_Radius10", false, 1.2},
    {"cost, hexagonal torus / open, radius 50", "BM_Engine_HexTorusRadius50",
     "BM_Engine_Radius50", false, 1.2},
};

// The timeline of the snapshots side, started afresh with every map.
Timeline g_timeline = timeline_make();

// Initialize as the program runs it, on the map of the case before (its storage kept when
// the size is the same).
void start_map(const Case &c) {
    MapGrid *kept = app.grid;
    app.grid = nullptr;
    app_reset();
    if (kept && kept->width == c.side && kept->height == c.side && kept->lattice == c.lattice &&
        kept->edges == c.edges) {
        app.grid = kept;
    } else {
        grid_delete(kept);
    }
    app.params.width = c.side;
    app.params.height = c.side;
    app.params.patterns_per_redraw = c.batch;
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
        grid_weights_changed(app.grid);
    }
    app.training = 1;
    timeline_start(&g_timeline);
}

// kSnapshots: the engine as the window trains, keeping the timeline's snapshots.
enum Side { kEngine, kReference, kFloor, kSnapshots };

void run_case(benchmark::State &state, const Case &c, Side side) {
    start_map(c);
    int64_t steps = 0;
    for (auto _ : state) {
        if (side == kEngine) {
            training_batch();
        } else if (side == kSnapshots) {
            timeline_batch(&g_timeline);
        } else if (side == kReference) {
            reference_batch(c.batch);
        } else {
            floor_batch(c.batch);
        }
        steps += c.batch;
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
// disc is never cut by an edge and a disc holds 2/sqrt(3) times as many nodes of the
// hexagonal lattice, so they do more work at the same radius.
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

bool same_nodes(const MapGrid *engine, const MapGrid *reference, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const MapNode &a = engine->rows[0][i];
        const MapNode &b = reference->rows[0][i];
        if (std::memcmp(&a.x, &b.x, sizeof a.x) != 0 || std::memcmp(&a.y, &b.y, sizeof a.y) != 0 ||
            std::memcmp(&a.z, &b.z, sizeof a.z) != 0)
            return false;
    }
    return true;
}

// True when engine, reference and (where it is timed) floor leave the same weights in every
// node after the case's check steps from the same seed.
bool same_weights(const Case &c) {
    start_map(c);
    // A batch longer than the check is cut to its length (the reference is slow here).
    if (app.params.patterns_per_redraw > c.check_steps)
        app.params.patterns_per_redraw = c.check_steps;
    for (int32_t done = 0; done < c.check_steps; done += app.params.patterns_per_redraw)
        training_batch();
    MapGrid *engine = app.grid;
    app.grid = nullptr;

    start_map(c);
    reference_batch(c.check_steps);
    bool same = same_nodes(engine, app.grid, c.side * c.side);
    if (same && c.time_floor) {
        start_map(c);
        floor_batch(c.check_steps);
        same = same_nodes(engine, app.grid, c.side * c.side);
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
            std::fprintf(stderr,
                         "bench_train: engine, reference and floor differ after %d steps (%s)\n",
                         c.check_steps, c.name);
            return 1;
        }
    }
    std::printf("engine, reference and floor agree bit for bit in every case\n");
    std::map<std::string, double> moved;
    for (const Case &c : kCases)
        if (c.base) {
            moved[c.name] = moved_per_step(c);
            moved[c.base] = moved_per_step(*find_case(c.base));
        }

    for (const Case &c : kCases) {
        const struct {
            const char *prefix;
            Side side;
            bool timed;
        } sides[] = {{"BM_Engine_", kEngine, true},
                     {"BM_Reference_", kReference, c.time_reference},
                     {"BM_Floor_", kFloor, c.time_floor},
                     {"BM_Snapshots_", kSnapshots, c.time_snapshots}};
        for (const auto &side : sides) {
            if (!side.timed) continue;
            const Side which = side.side;
            benchmark::RegisterBenchmark((std::string(side.prefix) + c.name).c_str(),
                                         [&c, which](benchmark::State &s) { run_case(s, c, which); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        }
    }
    // Five interleaved repetitions unless the command line says otherwise: other work on
    // the machine then slows every case alike, and the ratios of medians hold.
    std::vector<char *> args(argv, argv + argc);
    bool repetitions = false;
    for (int i = 1; i < argc; ++i)
        repetitions |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static char kRepetitions[] = "--benchmark_repetitions=5";
    static char kInterleave[] = "--benchmark_enable_random_interleaving=true";
    if (!repetitions) {
        args.push_back(kRepetitions);
        args.push_back(kInterleave);
    }
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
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
        const auto floor = reporter.figures.find(std::string("BM_Floor_") + c.name);
        if (floor != reporter.figures.end() && floor->second.steps_per_s > 0)
            std::printf(", %.2f times the floor", e.steps_per_s / floor->second.steps_per_s);
        if (startup != reporter.figures.end() && e.steps_per_s > 0 && c.side == 100)
            std::printf(", a step costs %.2f start-up steps",
                        startup->second.steps_per_s / e.steps_per_s);
        if (c.base)
            std::printf(", moving %.2f times the nodes of %s", moved[c.name] / moved[c.base],
                        c.base);
        std::printf("\n");
    }
    for (const Goal &g : kGoals) {
        const auto a = reporter.figures.find(g.a);
        const auto b = reporter.figures.find(g.b);
        if (a == reporter.figures.end() || b == reporter.figures.end() ||
            a->second.steps_per_s <= 0 || b->second.steps_per_s <= 0)
            continue;
        const double ratio = g.speed ? a->second.steps_per_s / b->second.steps_per_s
                                     : b->second.steps_per_s / a->second.steps_per_s;
        const bool met = g.speed ? ratio >= g.limit : ratio <= g.limit;
        std::printf("goal %-42s %6.2f (%s %.2f): %s\n", g.what, ratio,
                    g.speed ? "at least" : "at most", g.limit, met ? "met" : "not met");
    }
    return 0;
}
