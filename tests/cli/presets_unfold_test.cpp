// Every preset unfolds its map, and so do the settings the example maps are trained with:
// trained for its step count from each of 20 seeds, a map over a flat region or over a
// height field above the square has no grid quad turned over (tests/fold_count.h), one
// on the sphere at most 1 % of its quads turned against the rest, and every map a
// topographic error below 0.1, the only measure that means something in the solid cube.
// Prints the figures of every setting. A data set's preset trains on its file of
// examples/data and is measured on the file's points, as the Statistics window measures
// it; quads are counted for the flat files' maps, not for the spatial ones (a cloud of
// points in space has no side to be seen from).
//
// A preset runs from its `vank-train --preset NAME --seed S` command line, through
// vank-train's own parser; the run is the engine's, as vank-train runs it (Initialize,
// then the window's batches). Built with optimisation even in the sanitizer build
// (tests/cli/CMakeLists.txt): the presets train for tens of thousands of steps on maps of
// up to 100 x 100 nodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/options.h"
#include "core/grid.h"
#include "core/presets.h"
#include "core/quality.h"
#include "core/state.h"
#include "io/point_load.h"
#include "tests/fold_count.h"

namespace {

constexpr uint32_t kSeedCount = 20;
constexpr double kMaxTopographicError = 0.1;

// The points of a data set's preset (empty: none), read again for every run.
std::string g_points;

// The run vank-train makes: the points read, the generator seeded, the map initialised,
// batches up to the steps.
void train(const TrainingParameters &params, int32_t steps, uint32_t seed) {
    app_reset();
    if (!g_points.empty()) {
        char message[512];
        app_set_points(point_file_load(g_points.c_str(), message, sizeof message, nullptr,
                                       nullptr));
        ASSERT_NE(app.points, nullptr) << message;
    }
    app.params = params;
    random_seed(seed);
    ASSERT_EQ(map_initialize(), ErrOk);
    app.training = 1;
    while (app.steps < steps) {
        app.params.patterns_per_redraw = std::min(steps - app.steps, 1000);
        ASSERT_TRUE(training_batch());
    }
    ASSERT_EQ(app.steps, steps);
}

// Trains `setting` from every seed and checks each map; `what` names it in the figures.
void expect_unfolds(const char *what, const TrainingPreset &setting,
                    const TrainingParameters &params, int32_t steps) {
    const PatternShape shape = params.shape;
    const bool sphere = shape == ShapeSphere;
    bool cube = shape == ShapeCube;
    int32_t quads = 0, most_turned = 0;
    double te_low = 1, te_high = 0, qe_low = 1e9, qe_high = 0;
    for (uint32_t seed = 1; seed <= kSeedCount; ++seed) {
        train(params, steps, seed);
        if (::testing::Test::HasFatalFailure()) return;
        if (shape == ShapePoints && shape_is_spatial(shape)) cube = true;
        // As the Statistics window and vank-train --stats measure it: the region's own
        // fixed samples.
        MapQuality q;
        ASSERT_EQ(map_quality(app.grid, shape, kQualitySamples, &q), ErrOk);
        const QuadOrientation o = quad_orientation(app.grid, sphere);
        quads = o.quads;
        most_turned = std::max(most_turned, o.minority);
        te_low = std::min(te_low, q.topographic_error);
        te_high = std::max(te_high, q.topographic_error);
        qe_low = std::min(qe_low, q.quantization_error);
        qe_high = std::max(qe_high, q.quantization_error);
        const std::string figures = std::string(what) + " " + setting.key + " from seed " +
                                    std::to_string(seed) + ": " + std::to_string(o.minority) +
                                    " of " + std::to_string(o.quads) + " quads turned, TE " +
                                    std::to_string(q.topographic_error);
        EXPECT_LT(q.topographic_error, kMaxTopographicError) << figures;
        if (sphere) {
            EXPECT_LE(100 * o.minority, o.quads) << figures;
        } else if (!cube) {
            EXPECT_EQ(o.minority, 0) << figures;
        }
    }
    char turned[64] = "quads not measured in the solid";
    if (!cube)
        std::snprintf(turned, sizeof turned, "at most %d of %d quads turned", most_turned, quads);
    std::printf("%-6s %-9s %2u seeds, %6d steps: %s, TE %.3f to %.3f, QE %.4f to %.4f\n", what,
                setting.key, kSeedCount, steps, turned, te_low, te_high, qe_low, qe_high);
}

class PresetUnfolds : public ::testing::TestWithParam<int32_t> {
protected:
    void TearDown() override { app_reset(); }
};

TEST_P(PresetUnfolds, OnEverySeed) {
    const TrainingPreset &preset = kPresets[GetParam()];
    // vank-train --preset KEY: the settings and the steps from its command line.
    const char *const argv[] = {"--preset", preset.key, "--seed", "1"};
    const TrainCommandLine line = train_parse(4, argv);
    ASSERT_EQ(line.action, TrainRun) << line.error;
    ASSERT_EQ(line.options.steps, preset.steps);
    expect_unfolds("preset", preset, line.options.params, line.options.steps);
}

INSTANTIATE_TEST_SUITE_P(EveryPreset, PresetUnfolds, ::testing::Range(int32_t(0), kPresetCount),
                         [](const ::testing::TestParamInfo<int32_t> &info) {
                             return std::string(kPresets[info.param].key);
                         });

class DataPresetUnfolds : public ::testing::TestWithParam<int32_t> {
protected:
    void TearDown() override {
        g_points.clear();
        app_reset();
    }
};

TEST_P(DataPresetUnfolds, OnEverySeed) {
    const TrainingPreset &preset = kDataPresets[GetParam()];
    const char *const argv[] = {"--preset", preset.key, "--seed", "1"};
    const TrainCommandLine line = train_parse(4, argv);
    ASSERT_EQ(line.action, TrainRun) << line.error;
    ASSERT_EQ(line.options.steps, preset.steps);
    ASSERT_FALSE(line.options.points.empty());
    g_points = line.options.points;
    expect_unfolds("data", preset, line.options.params, line.options.steps);
}

INSTANTIATE_TEST_SUITE_P(EveryDataSet, DataPresetUnfolds,
                         ::testing::Range(int32_t(0), kDataPresetCount),
                         [](const ::testing::TestParamInfo<int32_t> &info) {
                             return std::string(kDataPresets[info.param].key);
                         });

class RegionSettingsUnfold : public ::testing::TestWithParam<int32_t> {
protected:
    void TearDown() override { app_reset(); }
};

bool same_run(const TrainingPreset &a, const TrainingPreset &b) {
    const TrainingParameters &p = a.params, &q = b.params;
    return a.steps == b.steps && p.shape == q.shape && p.width == q.width &&
           p.height == q.height && p.weight_range == q.weight_range &&
           p.learning_rate == q.learning_rate && p.learning_rate_decay == q.learning_rate_decay &&
           p.neighborhood == q.neighborhood && p.radius == q.radius &&
           p.radius_decay == q.radius_decay;
}

TEST_P(RegionSettingsUnfold, OnEverySeed) {
    const TrainingPreset &setting = kRegionSettings[GetParam()];
    ASSERT_EQ(setting.params.shape, GetParam());
    // A region's preset is measured as a preset.
    for (int32_t i = 0; i < kPresetCount; ++i)
        if (same_run(setting, kPresets[i])) return;
    expect_unfolds("region", setting, setting.params, setting.steps);
}

INSTANTIATE_TEST_SUITE_P(EveryRegion, RegionSettingsUnfold,
                         ::testing::Range(int32_t(0), kShapeCount),
                         [](const ::testing::TestParamInfo<int32_t> &info) {
                             return std::string(kRegionSettings[info.param].key);
                         });

}  // namespace
