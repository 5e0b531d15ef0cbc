// Named settings that are known to unfold: a map size, a region, the training parameters and
// the number of steps the map needs. One table serves the window's Settings > Presets menu
// and the command-line trainer, so both mean the same thing by a preset's name.
#pragma once

#include <cstdint>

#include "core/state.h"

struct TrainingPreset {
    const char *key;            // the command line's name, one word: "quick", "large", ...
    const char *title;          // the menu's words, without mnemonic and step count
    TrainingParameters params;  // every setting, already within the accepted ranges
    int32_t steps;              // training steps after Initialize for the map to unfold
    // A data set's preset: the file of examples/data it trains on (params.shape is then
    // ShapePoints), found by the front end; none for the regions' presets.
    const char *data;
};

// The presets in menu order; the menu's item for preset i has the command id
// IDM_PRESET_FIRST + i (resources/resource.h).
extern const TrainingPreset kPresets[];
extern const int32_t kPresetCount;

// The data sets' presets, in menu order after the regions' ones; the menu's item for data
// preset i has the command id IDM_DATA_PRESET_FIRST + i. Each trains on its `data` file,
// which the front end finds and loads before preset_apply.
extern const TrainingPreset kDataPresets[];
extern const int32_t kDataPresetCount;

// Settings for each region, in PatternShape order (kRegionSettings[shape].params.shape is
// shape), known to unfold as the presets are: the region's preset where the menu has one
// (the square's is the quick demo), else settings of the same kind. The example maps that
// ship with the program are trained with them. Keys are the regions' names.
extern const TrainingPreset kRegionSettings[kShapeCount];

// The preset whose key is `key` (exact, case-sensitive), among the menu's presets and the
// data sets', or none.
const TrainingPreset *preset_find(const char *key);

// Sets every one of app.params to the preset's values and, as the Grid/Shape dialog does,
// discards the current map when its size or lattice differs from the preset's. A map of the
// same size and lattice stays, with its step count: Initialize starts it afresh. A data
// set's preset needs its points loaded (app.points); without them its region falls back to
// the square.
void preset_apply(const TrainingPreset *preset);
