// vank_example_maps FOLDER: trains a map on each of the eight regions and writes it as
// FOLDER/<region>.som, the map files that ship with the program for Load Map. Run by the
// build.
//
// Each map is trained by the engine as the window trains it, with its region's settings
// from core/presets.h (the region's preset, or settings tested as the presets are) for
// their step count, from the program's own generator with a fixed seed per region, so the
// files are the same on every run of a build and every map is unfolded over its region.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/grid.h"
#include "core/mapfile.h"
#include "core/presets.h"
#include "core/state.h"

namespace {

bool write_map(const std::string &path, PatternShape shape, const MapGrid *grid) {
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool wrote = map_file_write(f, shape, grid) == 0;
    if (std::fclose(f) != 0 || !wrote) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vank_example_maps FOLDER\n");
        return 2;
    }
    for (int32_t shape = 0; shape < kShapeCount; ++shape) {
        // The settings' keys are the names the Grid/Shape list shows.
        const TrainingPreset &setting = kRegionSettings[shape];
        app_reset();
        app.params = setting.params;
        random_seed(uint32_t(1000 + shape));
        if (map_initialize() != ErrOk) {
            std::fprintf(stderr, "vank_example_maps: out of memory\n");
            return 1;
        }
        app.training = 1;
        while (app.steps < setting.steps) {
            app.params.patterns_per_redraw = std::min(setting.steps - app.steps, 1000);
            training_batch();
        }
        app.training = 0;
        const std::string path = std::string(argv[1]) + "/" + setting.key + ".som";
        if (!write_map(path, PatternShape(shape), app.grid)) {
            std::fprintf(stderr, "vank_example_maps: cannot write %s\n", path.c_str());
            app_reset();
            return 1;
        }
    }
    app_reset();
    return 0;
}
