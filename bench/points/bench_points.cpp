// The point files' two costs that matter: reading the largest file accepted (1,000,000
// points of three columns, about 30 MB, from memory, so the disk is not measured) and
// drawing one point for a training step, against drawing a point of the cube region,
// the dearest of the fixed regions' draws, with the program's own generator in both.
//
// At the end the program prints the read time and the draws' ratio, and whether the goals
// hold: the file reads in at most 2 s on one core, and a draw costs at most the cube's. A
// draw from a set far larger than the caches waits for memory (one random read of 24 bytes
// in 24 MB); the batches of 1000 training steps show what that costs a step.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "core/grid.h"
#include "core/pattern.h"
#include "core/points.h"
#include "core/state.h"

namespace {

constexpr int32_t kPoints = 1000000;

// Three columns of six decimals with a label, as a spreadsheet writes measurements.
const std::string &big_file() {
    static const std::string text = [] {
        std::string t = "x,y,z,label\n";
        t.reserve(size_t(kPoints) * 32);
        random_seed(7);
        char line[96];
        for (int32_t i = 0; i < kPoints; ++i) {
            std::snprintf(line, sizeof line, "%.6f,%.6f,%.6f,%s\n", random_uniform() * 200 - 100,
                          random_uniform() * 50, random_uniform() - 0.5, i % 3 ? "a" : "b");
            t += line;
        }
        return t;
    }();
    return text;
}

std::map<std::string, double> &seconds() {
    static std::map<std::string, double> m;
    return m;
}

void BM_ReadMillionPoints(benchmark::State &state) {
    const std::string &text = big_file();
    for (auto _ : state) {
        PointReader *reader = point_reader_create();
        // In pieces of a megabyte, as the window and vank-train read files.
        for (size_t at = 0; at < text.size(); at += size_t(1) << 20) {
            const size_t n = std::min(text.size() - at, size_t(1) << 20);
            point_reader_feed(reader, text.data() + at, n);
        }
        PointError error;
        PointSet *set = point_reader_finish(reader, &error);
        if (set == nullptr || set->count != kPoints) state.SkipWithError("the file did not read");
        point_set_delete(set);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

template <PatternShape kShape>
void BM_Draw(benchmark::State &state) {
    random_seed(3);
    double x, y, z, sum = 0;
    for (auto _ : state) {
        pattern_generate(kShape, random_uniform, &x, &y, &z);
        sum += x + y + z;
    }
    benchmark::DoNotOptimize(sum);
}

void BM_DrawCube(benchmark::State &state) { BM_Draw<ShapeCube>(state); }

void BM_DrawPoints(benchmark::State &state) {
    // The set of the size given, from the big file's first lines.
    const std::string &text = big_file();
    size_t end = 0;
    for (int64_t lines = 0; lines <= state.range(0); ++lines) end = text.find('\n', end) + 1;
    PointReader *reader = point_reader_create();
    point_reader_feed(reader, text.data(), end);
    PointError error;
    app_set_points(point_reader_finish(reader, &error));
    BM_Draw<ShapePoints>(state);
    app_set_points(nullptr);
}

// A batch of 1000 training steps on a 20 x 20 map, where the draw is one part of a step.
void train_batch(benchmark::State &state, PatternShape shape) {
    app.params = params_default();
    app.params.shape = shape;
    app.params.width = app.params.height = 20;
    app.params.patterns_per_redraw = 1000;
    random_seed(5);
    app_set_grid(nullptr);
    map_initialize();
    app.training = 1;
    for (auto _ : state) training_batch();
    app.training = 0;
    app_set_grid(nullptr);
}

void BM_TrainCube(benchmark::State &state) { train_batch(state, ShapeCube); }

void BM_TrainPoints(benchmark::State &state) {
    PointReader *reader = point_reader_create();
    point_reader_feed(reader, big_file().data(), big_file().size());
    PointError error;
    app_set_points(point_reader_finish(reader, &error));
    train_batch(state, ShapePoints);
    app_set_points(nullptr);
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (!run.error_occurred)
                seconds()[run.benchmark_name()] = run.GetAdjustedRealTime() /
                                                  benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_ReadMillionPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawCube);
BENCHMARK(BM_DrawPoints)->Arg(1000)->Arg(kPoints);
BENCHMARK(BM_TrainCube)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrainPoints)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::map<std::string, double> &s = seconds();
    const double read = s["BM_ReadMillionPoints"];
    const double cube = s["BM_DrawCube"];
    const double small = s["BM_DrawPoints/1000"], large = s["BM_DrawPoints/1000000"];
    if (read > 0 && cube > 0 && small > 0 && large > 0) {
        std::printf("\nreading 1,000,000 points of three columns: %.2f s (goal: at most 2 s): %s\n",
                    read, read <= 2 ? "met" : "NOT MET");
        std::printf("a draw from 1,000 points: %.2f of the cube's; from 1,000,000: %.2f (goal: "
                    "at most 1): %s\n",
                    small / cube, large / cube, small <= cube && large <= cube ? "met" : "NOT MET");
        const double train_cube = s["BM_TrainCube"], train_points = s["BM_TrainPoints"];
        if (train_cube > 0 && train_points > 0)
            std::printf("1000 steps on a 20 x 20 map: cube %.0f us, 1,000,000 points %.0f us "
                        "(%.2f of the cube's)\n",
                        train_cube * 1e6, train_points * 1e6, train_points / train_cube);
    }
    benchmark::Shutdown();
    return 0;
}
