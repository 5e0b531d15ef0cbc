// The presets table: values the dialogs would keep, keys the command line can take, and
// what choosing a preset does to the settings and the current map.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/presets.h"
#include "support.h"

namespace {

using PresetTest = EngineTest;

// A real as the Parameters dialog shows it ("%g") and reads it back on OK.
double through_dialog(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return std::strtod(text, nullptr);
}

TEST_F(PresetTest, EveryPresetKeepsItsValuesThroughTheDialogs) {
    ASSERT_GT(kPresetCount, 0);
    std::vector<const TrainingPreset *> all;
    for (int32_t i = 0; i < kPresetCount; ++i) all.push_back(&kPresets[i]);
    for (const TrainingPreset &setting : kRegionSettings) all.push_back(&setting);
    for (const TrainingPreset *each : all) {
        const TrainingPreset &preset = *each;
        SCOPED_TRACE(preset.key);
        const TrainingParameters &p = preset.params;
        TrainingParameters limited = p;
        params_limit(&limited);
        EXPECT_EQ(limited.shape, p.shape);
        EXPECT_EQ(limited.width, p.width);
        EXPECT_EQ(limited.height, p.height);
        EXPECT_EQ(limited.weight_range, p.weight_range);
        EXPECT_EQ(limited.learning_rate, p.learning_rate);
        EXPECT_EQ(limited.learning_rate_decay, p.learning_rate_decay);
        EXPECT_EQ(limited.neighborhood, p.neighborhood);
        EXPECT_EQ(limited.radius, p.radius);
        EXPECT_EQ(limited.radius_decay, p.radius_decay);
        EXPECT_EQ(limited.patterns_per_redraw, p.patterns_per_redraw);
        EXPECT_EQ(limited.delay, p.delay);
        EXPECT_EQ(limited.lattice, p.lattice);
        EXPECT_EQ(limited.edges, p.edges);
        EXPECT_TRUE(lattice_valid(p.lattice, p.edges, p.width, p.height));
        for (double value : {p.weight_range, p.learning_rate, p.learning_rate_decay, p.radius,
                             p.radius_decay, p.delay})
            EXPECT_EQ(through_dialog(value), value);
        // The window trains whole batches: the count then stops exactly at the step count.
        EXPECT_GT(preset.steps, 0);
        EXPECT_EQ(preset.steps % p.patterns_per_redraw, 0);
    }
}

TEST_F(PresetTest, KeysAreDistinctWordsThatTheCommandLineCanTake) {
    std::set<std::string> keys, titles;
    for (int32_t i = 0; i < kPresetCount; ++i) {
        const std::string key = kPresets[i].key;
        SCOPED_TRACE(key);
        EXPECT_FALSE(key.empty());
        for (char c : key) EXPECT_TRUE(std::islower((unsigned char)c) || c == '-') << c;
        // "--preset list" prints the names; no preset may hide behind it.
        EXPECT_NE(key, "list");
        EXPECT_TRUE(keys.insert(key).second);
        EXPECT_TRUE(titles.insert(kPresets[i].title).second);
        EXPECT_EQ(preset_find(key.c_str()), &kPresets[i]);
    }
}

// The example maps are named after the regions and trained on them.
TEST_F(PresetTest, RegionSettingsAreTheRegionsInOrder) {
    const char *const names[kShapeCount] = {"square", "triangle", "circle", "sphere",
                                            "parabola", "cubic", "cosine", "cube"};
    for (int32_t shape = 0; shape < kShapeCount; ++shape) {
        EXPECT_STREQ(kRegionSettings[shape].key, names[shape]);
        EXPECT_EQ(kRegionSettings[shape].params.shape, shape);
    }
}

TEST_F(PresetTest, UnknownKeysFindNothing) {
    for (const char *key : {"", "Quick", "quick ", "qui", "list", "Sphere 20 x 20"})
        EXPECT_EQ(preset_find(key), nullptr) << '"' << key << '"';
    EXPECT_EQ(preset_find(nullptr), nullptr);
}

// A map whose size differs from the preset's is discarded, as by the Grid/Shape dialog; one
// of the same size stays with its weights and its count.
struct ApplyCase {
    const char *what;
    int32_t grid_width, grid_height;  // 0: no map
    bool kept;
};

const ApplyCase kApplyCases[] = {
    {"no map", 0, 0, false},
    {"same size", 20, 20, true},
    {"other width", 19, 20, false},
    {"other height", 20, 21, false},
};

TEST_F(PresetTest, ApplySetsEverySettingAndKeepsOnlyAMapThatFits) {
    const TrainingPreset *sphere = preset_find("sphere");
    ASSERT_NE(sphere, nullptr);
    ASSERT_EQ(sphere->params.width, 20);
    ASSERT_EQ(sphere->params.height, 20);
    for (const ApplyCase &c : kApplyCases) {
        SCOPED_TRACE(c.what);
        app_reset();
        // Settings unlike the preset's in every field.
        TrainingParameters &p = app.params;
        p = {ShapeTriangle, 7, 9, 0.25, 0.125, 0.5, NeighborhoodRectangular, 1.5, -2.0, 3, 0.5};
        MapGrid *grid = c.grid_width ? grid_filled(c.grid_width, c.grid_height, 0.5, 0.25, 0) : nullptr;
        app_set_grid(grid);
        app.steps = 1234;

        preset_apply(sphere);

        const TrainingParameters &q = sphere->params;
        EXPECT_EQ(p.shape, q.shape);
        EXPECT_EQ(p.width, q.width);
        EXPECT_EQ(p.height, q.height);
        EXPECT_EQ(p.weight_range, q.weight_range);
        EXPECT_EQ(p.learning_rate, q.learning_rate);
        EXPECT_EQ(p.learning_rate_decay, q.learning_rate_decay);
        EXPECT_EQ(p.neighborhood, q.neighborhood);
        EXPECT_EQ(p.radius, q.radius);
        EXPECT_EQ(p.radius_decay, q.radius_decay);
        EXPECT_EQ(p.patterns_per_redraw, q.patterns_per_redraw);
        EXPECT_EQ(p.delay, q.delay);
        if (c.kept) {
            EXPECT_EQ(app.grid, grid);
            EXPECT_EQ(app.grid->rows[3][4].x, 0.5);
        } else {
            EXPECT_EQ(app.grid, nullptr);
        }
        EXPECT_EQ(app.steps, 1234);
        EXPECT_EQ(app.training, 0);
    }
}

// A map of the preset's size but another lattice is discarded too; one of its lattice stays.
TEST_F(PresetTest, ApplyKeepsOnlyAMapOfThePresetsLattice) {
    const TrainingPreset *torus = preset_find("torus");
    ASSERT_NE(torus, nullptr);
    const TrainingParameters &q = torus->params;
    for (int32_t edges : {EdgesOpen, EdgesWrapped}) {
        app_reset();
        MapGrid *grid = grid_filled(q.width, q.height, 0.5, 0.25, 0);
        ASSERT_TRUE(grid_set_lattice(grid, q.lattice, edges));
        app_set_grid(grid);
        preset_apply(torus);
        EXPECT_EQ(app.params.edges, EdgesWrapped);
        EXPECT_EQ(app.grid, edges == q.edges ? grid : nullptr) << edges;
    }
}

}  // namespace
