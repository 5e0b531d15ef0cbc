// The cost of measuring a map's quality on the largest grid (100 x 100 nodes, 1000
// samples) against the cost of 1000 training steps on the same map, for a flat and a
// spatial region at several stages of training (start-up parameters). Then the Statistics
// window's rule (shell/stats_schedule.h) at work: 200 batches of 1000 steps with and
// without the window measuring as often as that rule lets it, and with the lattice window's
// picture drawn on each of its updates as well (where a GDI to draw with is built).
//
// Last, the run's history (core/history.h) on a whole run at full speed: 100 batches of
// 1000 steps (100,000 steps) with the shortest delay, 1 ms, after each batch, as the
// window's timer runs them, from Initialize (which measures step 0) on. The window's timer
// starts the delay before the history measures, so only the part of a measurement that
// outlasts the delay holds the run up: that part is the history's cost.
//
// At the end the program prints each measurement's cost in training steps, the slowdown
// and the share of time spent measuring, and whether the goals hold: one measurement costs
// at most as much as 1000 steps, measuring takes at most a tenth of the time, and the run's
// history costs less than 1 % of the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/grid.h"
#include "core/history.h"
#include "core/quality.h"
#include "shell/stats_schedule.h"
#if VANK_BENCH_LATTICE
#include "platform/win32.h"
#include "view/lattice.h"
#endif

namespace {

constexpr int32_t kSide = 100;
constexpr int32_t kBatch = 1000;
constexpr uint32_t kSeed = 20240601;
constexpr int kRunBatches = 200;

// The map after `steps` steps from the seed, as a copy of its nodes.
std::vector<MapNode> map_after(int32_t steps, PatternShape shape = ShapeSquare) {
    app_reset();
    app.params.shape = shape;
    app.params.width = kSide;
    app.params.height = kSide;
    app.params.patterns_per_redraw = kBatch;
    random_seed(kSeed);
    if (map_initialize() != ErrOk) {
        std::fprintf(stderr, "bench_quality: cannot allocate the grid\n");
        std::exit(1);
    }
    app.training = 1;
    while (app.steps < steps) training_batch();
    return std::vector<MapNode>(app.grid->rows[0], app.grid->rows[0] + kSide * kSide);
}

void restore(const std::vector<MapNode> &nodes, int32_t steps) {
    std::memcpy(app.grid->rows[0], nodes.data(), nodes.size() * sizeof(MapNode));
    grid_weights_changed(app.grid);
    app.steps = steps;
}

std::map<std::string, double> &seconds_per_iteration() {
    static std::map<std::string, double> m;
    return m;
}

void note(benchmark::State &state, const std::string &name) {
    if (state.iterations() == 0) return;
    // Wall time of the timed part per iteration, as the benchmark itself reports it.
    seconds_per_iteration()[name] = state.counters["seconds"];
}

std::string case_name(PatternShape shape, int32_t steps) {
    return std::string(shape == ShapeSquare ? "square" : "cube") + " after " +
           std::to_string(steps);
}

void measure_case(benchmark::State &state, PatternShape shape, int32_t steps) {
    map_after(steps, shape);
    MapQuality q{};
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        map_quality(app.grid, app.params.shape, kQualitySamples, &q);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The whole record: DoNotOptimize on a lone double can garble it (its "+r" operand).
    benchmark::DoNotOptimize(q);
    state.counters["seconds"] = total / double(state.iterations());
    state.counters["QE"] = q.quantization_error;
    state.counters["TE"] = q.topographic_error;
    note(state, "measure " + case_name(shape, steps));
    app_reset();
}

void train_case(benchmark::State &state, PatternShape shape, int32_t steps) {
    const std::vector<MapNode> nodes = map_after(steps, shape);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore(nodes, steps);
        random_seed(kSeed + 1);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        training_batch();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(app.grid->rows[0][0]);
    state.counters["seconds"] = total / double(state.iterations());
    note(state, "train " + case_name(shape, steps));
    app_reset();
}

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What runs beside the training in a run of 200 batches.
enum RunWith { RunAlone, RunStatistics, RunStatisticsAndLattice };

#if VANK_BENCH_LATTICE
// The lattice window's picture, drawn on each of the Statistics window's updates as the
// open window repaints then, at the size it opens with.
struct LatticeTarget {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ original = nullptr;
    void open() {
        dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, 400, 460);
        ReleaseDC(nullptr, screen);
        original = SelectObject(dc, bitmap);
    }
    void close() {
        SelectObject(dc, original);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};
#endif

// 200 batches from a fresh map, measuring as the Statistics window would (or not at all),
// and with the lattice window's picture drawn on every update too. The machine is shared,
// so the fastest of the runs stands for each case; the time spent measuring (and drawing
// the lattice) is reported as a share of the run as well, which noise hardly touches.
void run_case(benchmark::State &state, RunWith with) {
    double fastest = HUGE_VAL, measuring = 0, drawing = 0, total = 0;
    int measurements = 0;
    std::vector<int32_t> winners(kQualitySamples, 0);
#if VANK_BENCH_LATTICE
    LatticeTarget lattice;
    if (with == RunStatisticsAndLattice) lattice.open();
#endif
    for (auto _ : state) {
        state.PauseTiming();
        map_after(0);
        state.ResumeTiming();
        StatsSchedule schedule;
        MapQuality q{};
        const double start = now_seconds();
        for (int b = 0; b < kRunBatches; ++b) {
            training_batch();
            if (with == RunAlone) continue;
            const double now = now_seconds();
            if (!stats_update_due(schedule, now)) continue;
            if (stats_measure_due(schedule, now)) {
                map_quality_winners(app.grid, app.params.shape, kQualitySamples, &q,
                                    winners.data());
                const double end = now_seconds();
                stats_note_measure(&schedule, now, end);
                measuring += end - now;
                ++measurements;
            }
            stats_note_update(&schedule, now);
#if VANK_BENCH_LATTICE
            if (with == RunStatisticsAndLattice) {
                const double from = now_seconds();
                const LatticeScene scene{app.grid, app.params.shape, LatticeUMatrix,
                                         winners.data(), kQualitySamples, -1, nullptr};
                lattice_render(lattice.dc, 400, 460, scene);
                drawing += now_seconds() - from;
            }
#endif
        }
        const double run = now_seconds() - start;
        total += run;
        if (run < fastest) fastest = run;
        benchmark::DoNotOptimize(q);
    }
#if VANK_BENCH_LATTICE
    if (with == RunStatisticsAndLattice) lattice.close();
#endif
    state.counters["seconds"] = fastest;
    state.counters["measurements"] = double(measurements) / double(state.iterations());
    state.counters["measuring share"] = measuring / total;
    state.counters["steps/s"] = double(kRunBatches) * kBatch / fastest;
    const char *names[] = {"run without", "run with", "run with lattice"};
    note(state, names[with]);
    if (with == RunStatistics) seconds_per_iteration()["measuring share"] = measuring / total;
    if (with == RunStatisticsAndLattice) {
        state.counters["lattice share"] = drawing / total;
        seconds_per_iteration()["lattice share"] = drawing / total;
        seconds_per_iteration()["lattice measuring share"] = measuring / total;
    }
    app_reset();
}

// The whole run at full speed with the run's history recording (or not): Initialize, then
// 100 batches of 1000 steps, each followed by the 1 ms delay, in which the history looks.
// Its measurements (at steps 0, 1000, 2000, 5000, ..., 100000): the time they take, and the
// part of it beyond the delay, against the run's.
constexpr int kHistoryRunBatches = 100;
constexpr double kShortestDelay = 0.001;

void history_run_case(benchmark::State &state, bool with_history) {
    double fastest = HUGE_VAL, recording = 0, beyond = 0, total = 0;
    int measurements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        map_after(0);
        history_reset();
        state.ResumeTiming();
        const double start = now_seconds();
        // A look at the history in a delay that began at `delay_start`.
        auto look = [&](double delay_start) {
            if (!with_history) return;
            const double before = now_seconds();
            if (history_update()) ++measurements;
            const double after = now_seconds();
            recording += after - before;
            if (after > delay_start + kShortestDelay) beyond += after - (delay_start + kShortestDelay);
        };
        history_restart();
        const double initialized = now_seconds();
        look(initialized - kShortestDelay);  // Initialize measures step 0 before training
        for (int b = 0; b < kHistoryRunBatches; ++b) {
            training_batch();
            const double delay_start = now_seconds();
            look(delay_start);
            std::this_thread::sleep_until(
                std::chrono::steady_clock::now() +
                std::chrono::duration<double>(
                    std::max(0.0, delay_start + kShortestDelay - now_seconds())));
        }
        const double run = now_seconds() - start;
        total += run;
        if (run < fastest) fastest = run;
    }
    state.counters["seconds"] = fastest;
    state.counters["measurements"] = double(measurements) / double(state.iterations());
    state.counters["measuring share"] = recording / total;
    state.counters["history share"] = beyond / total;
    if (with_history) {
        seconds_per_iteration()["history share"] = beyond / total;
        seconds_per_iteration()["history measuring share"] = recording / total;
    }
    note(state, with_history ? "history run with" : "history run without");
    history_reset();
    app_reset();
}

}  // namespace

#define VANK_STAGES(name, fn)                                                              \
    BENCHMARK_CAPTURE(fn, square_fresh, ShapeSquare, 0)->Unit(benchmark::kMillisecond);     \
    BENCHMARK_CAPTURE(fn, square_10k, ShapeSquare, 10000)->Unit(benchmark::kMillisecond);   \
    BENCHMARK_CAPTURE(fn, square_100k, ShapeSquare, 100000)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(fn, cube_fresh, ShapeCube, 0)->Unit(benchmark::kMillisecond);         \
    BENCHMARK_CAPTURE(fn, cube_100k, ShapeCube, 100000)->Unit(benchmark::kMillisecond)
VANK_STAGES(measure, measure_case);
VANK_STAGES(train, train_case);
BENCHMARK_CAPTURE(run_case, without_statistics, RunAlone)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(run_case, with_statistics, RunStatistics)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
#if VANK_BENCH_LATTICE
BENCHMARK_CAPTURE(run_case, with_statistics_and_lattice, RunStatisticsAndLattice)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
#endif
BENCHMARK_CAPTURE(history_run_case, without_history, false)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(history_run_case, with_history, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::map<std::string, double> &s = seconds_per_iteration();
    bool ok = true;
    for (PatternShape shape : {ShapeSquare, ShapeCube}) {
        for (int32_t steps : {0, 10000, 100000}) {
            const std::string m = "measure " + case_name(shape, steps);
            const std::string t = "train " + case_name(shape, steps);
            if (!s.count(m) || !s.count(t)) continue;
            const double ratio = s[m] / s[t];
            std::printf("%-19s one measurement %.2f ms = %.2f x 1000 training steps (%.2f ms)%s\n",
                        (case_name(shape, steps) + ":").c_str(), s[m] * 1e3, ratio, s[t] * 1e3,
                        ratio <= 1 ? "" : "  ** goal not met");
            ok = ok && ratio <= 1;
        }
    }
    if (s.count("run with") && s.count("run without")) {
        const double slowdown = s["run with"] / s["run without"] - 1;
        const double share = s["measuring share"];
        std::printf("200 batches of 1000 steps with the statistics window measuring: %.1f %% "
                    "slower (fastest runs), %.1f %% of the time spent measuring%s\n",
                    slowdown * 100, share * 100, share <= 0.1 ? "" : "  ** goal not met");
        ok = ok && share <= 0.1;
    }
    if (s.count("run with lattice") && s.count("run with")) {
        // Against the Statistics window alone (goal: at most 10 % more).
        const double more = s["run with lattice"] / s["run with"] - 1;
        const double extra = s["lattice share"] + s["lattice measuring share"] - s["measuring share"];
        std::printf("the same with the lattice window drawn on every update: %.1f %% slower than "
                    "with the statistics window alone (fastest runs); drawing the lattice %.1f %% "
                    "of the time, %.1f %% more of it spent measuring and drawing%s\n",
                    more * 100, s["lattice share"] * 100, extra * 100,
                    extra <= 0.1 ? "" : "  ** goal not met");
        ok = ok && extra <= 0.1;
    }
    if (s.count("history share")) {
        const double share = s["history share"];
        std::printf("100,000 steps of a 100 x 100 map at full speed (1000 per batch, 1 ms "
                    "delay): the run's history measures for %.2f %% of the run, and holds it "
                    "up for %.2f %%", s["history measuring share"] * 100, share * 100);
        if (s.count("history run with") && s.count("history run without"))
            std::printf(" (fastest runs %.1f and %.1f ms)", s["history run with"] * 1e3,
                        s["history run without"] * 1e3);
        std::printf("%s\n", share < 0.01 ? "" : "  ** goal not met");
        ok = ok && share < 0.01;
    }
    std::printf("goals %s\n", ok ? "met" : "NOT met");
    return 0;
}
