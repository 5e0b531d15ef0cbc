// Every preset unfolds its map: `vank-train --preset NAME --seed S` trained for the preset's
// step count, from each of five seeds, leaves a map whose topographic error is below 0.1.
// Prints the figures of every run. A data set's preset trains on its file of examples/data,
// measured on the file's points as the Statistics window measures it.
//
// The command line is vank-train's own parser; the run is the engine's, as vank-train runs
// it (Initialize, then the window's batches). Built with optimisation even in the sanitizer
// build (tests/cli/CMakeLists.txt): the presets train for tens of thousands of steps on
// maps of up to 100 x 100 nodes.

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

namespace {

constexpr uint32_t kSeeds[] = {1, 2, 3, 4, 5};
constexpr double kMaxTopographicError = 0.1;

// vank-train --preset KEY --seed SEED: the settings and the steps from its command line,
// then the run: the generator seeded, the map initialised, batches up to the steps.
void train_preset(const TrainingPreset &preset, uint32_t seed) {
    const std::string seed_text = std::to_string(seed);
    const char *const argv[] = {"--preset", preset.key, "--seed", seed_text.c_str()};
    const TrainCommandLine line = train_parse(4, argv);
    ASSERT_EQ(line.action, TrainRun) << line.error;
    ASSERT_EQ(line.options.steps, preset.steps);
    app_reset();
    if (!line.options.points.empty()) {
        char message[512];
        app_set_points(point_file_load(line.options.points.c_str(), message, sizeof message,
                                       nullptr, nullptr));
        ASSERT_NE(app.points, nullptr) << message;
    }
    app.params = line.options.params;
    random_seed(line.options.seed);
    ASSERT_EQ(map_initialize(), ErrOk);
    app.training = 1;
    while (app.steps < line.options.steps) {
        app.params.patterns_per_redraw = std::min(line.options.steps - app.steps, 1000);
        ASSERT_TRUE(training_batch());
    }
    ASSERT_EQ(app.steps, preset.steps);
}

class PresetUnfolds : public ::testing::TestWithParam<int32_t> {
protected:
    void TearDown() override { app_reset(); }
};

// The regions' presets first, then the data sets'.
const TrainingPreset &preset_at(int32_t i) {
    return i < kPresetCount ? kPresets[i] : kDataPresets[i - kPresetCount];
}

TEST_P(PresetUnfolds, BelowTheTopographicErrorLimitOnEverySeed) {
    const TrainingPreset &preset = preset_at(GetParam());
    for (uint32_t seed : kSeeds) {
        train_preset(preset, seed);
        if (HasFatalFailure()) return;
        // As the Statistics window and vank-train --stats measure it: the region's own
        // fixed samples.
        MapQuality q;
        ASSERT_EQ(map_quality(app.grid, preset.params.shape, kQualitySamples, &q), ErrOk);
        std::printf("preset %-8s seed %u: %d steps, QE %.4f, TE %.4f\n", preset.key, seed,
                    preset.steps, q.quantization_error, q.topographic_error);
        EXPECT_LT(q.topographic_error, kMaxTopographicError)
            << preset.key << " from seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPreset, PresetUnfolds,
                         ::testing::Range(int32_t(0), kPresetCount + kDataPresetCount),
                         [](const ::testing::TestParamInfo<int32_t> &info) {
                             return std::string(preset_at(info.param).key);
                         });

}  // namespace
