// The presets, and the settings the example maps are trained with. After its step count
// each leaves the map unfolded from every seed tried: over the flat regions and the height
// fields above the square no grid quad is turned over, on the sphere almost none, in the
// cube the topographic error stays well below 0.1 (tests/cli/presets_unfold_test.cpp trains
// each from 20 seeds; the search behind these values tried hundreds).
//
// What makes a map unfold: the starting radius must be a good part of the map's width, so
// the first steps order the whole net before it spreads out; the radius must end near one
// grid step (much below that the nodes move on their own and the net crumples again, much
// above it the net stays shrunk inside the region); and the learning rate must have fallen
// by then, so the last steps only smooth. Per-step factors (rate * f^t) serve best: they
// give every stretch of the schedule the same share of steps, so the wide radius lasts
// long enough to order the net. The power law falls so fast at first that the ordering
// is over within a few hundred steps, and some seeds keep a fold from it (the cube, a
// solid the net cannot lie flat in anyway, is measured by its topographic error and keeps
// it). The cubic surface rises steeply at two corners, where a net that ends with a radius
// of one grid step turns its corner quads over; a radius that ends at 2.5 keeps it stiff.
//
// Every real is written with at most six significant digits, so the Parameters dialog
// ("%g") shows it exactly and pressing OK there keeps it.

#include "core/presets.h"

#include <cstring>

#include "core/grid.h"

namespace {

// shape, width, height, weight_range, learning_rate, learning_rate_decay, neighborhood,
// radius, radius_decay, patterns_per_redraw, delay
constexpr TrainingParameters kQuickDemo = {
    ShapeSquare, 10, 10, 0.5, 0.6, 0.999181, NeighborhoodGaussian, 5.0, 0.99954, 10, 0.01};
constexpr TrainingParameters kSphere = {
    ShapeSphere, 20, 20, 0.5, 0.6, 0.99985, NeighborhoodGaussian, 6.0, 0.999935, 50, 0.01};
constexpr TrainingParameters kCube = {
    ShapeCube, 20, 20, 0.5, 0.6, -0.2, NeighborhoodGaussian, 10.0, -0.2, 50, 0.01};
constexpr TrainingParameters kCosine = {
    ShapeCosine, 30, 30, 0.5, 0.6, 0.999864, NeighborhoodGaussian, 15.0, 0.99991, 100, 0.01};
constexpr TrainingParameters kLarge = {
    ShapeSquare, 100, 100, 0.5, 0.6, 0.99994, NeighborhoodGaussian, 30.0, 0.99993, 250, 0.01};
// The lattices: the hexagonal net has no preferred diagonal. The torus has no edge; no flat
// region or sphere takes it without a fold (a closed surface lies over them twice), but in
// the solid cube it settles as a closed sheet whose TE counts the neighbours round its
// edges.
constexpr TrainingParameters kHexagonal = {
    ShapeSquare, 20, 20, 0.5, 0.6, 0.99983, NeighborhoodGaussian, 10.0, 0.999885, 50, 0.01,
    LatticeHexagonal, EdgesOpen};
constexpr TrainingParameters kTorus = {
    ShapeCube, 30, 30, 0.5, 0.6, 0.9998, NeighborhoodGaussian, 10.0, 0.9999, 50, 0.01,
    LatticeRectangular, EdgesWrapped};
// The regions without a preset of their own, for their example maps.
constexpr TrainingParameters kFlat20 = {
    ShapeTriangle, 20, 20, 0.5, 0.3, 0.99983, NeighborhoodGaussian, 10.0, 0.999898, 100, 0.01};
constexpr TrainingParameters kCubic20 = {
    ShapeCubic, 20, 20, 0.5, 0.3, 0.999715, NeighborhoodGaussian, 10.0, 0.999931, 100, 0.01};

constexpr TrainingParameters with_shape(TrainingParameters params, PatternShape shape) {
    params.shape = shape;
    return params;
}

// The data sets' maps. The flat ring and clusters unfold alike. The iris flowers lie along
// one long axis, from the small setosa to the large virginica: a square map of 10 x 10 over
// their 150 points leaves up to a tenth of them with their two best nodes apart, a long one
// of 12 x 6 with the same schedule follows the axis and keeps that below a twentieth. The
// spiral is a line, so its map is a chain; a starting radius of half its length orders it
// from end to end, though it still cuts across the turns where they come close.
constexpr TrainingParameters kDataTen = {
    ShapePoints, 10, 10, 0.5, 0.6, -0.3, NeighborhoodGaussian, 5.0, -0.2, 50, 0.01};
constexpr TrainingParameters kIris = {
    ShapePoints, 12, 6, 0.5, 0.6, -0.3, NeighborhoodGaussian, 5.0, -0.2, 50, 0.01};
constexpr TrainingParameters kClusters = {
    ShapePoints, 10, 10, 0.5, 0.6, 0.999795, NeighborhoodGaussian, 5.0, 0.999885, 50, 0.01};
constexpr TrainingParameters kSpiral = {
    ShapePoints, 1, 100, 0.5, 0.6, -0.3, NeighborhoodGaussian, 50.0, -0.3, 100, 0.01};
constexpr TrainingParameters kSwissRoll = {
    ShapePoints, 30, 10, 0.5, 0.6, -0.3, NeighborhoodGaussian, 15.0, -0.3, 100, 0.01};

}  // namespace

const TrainingPreset kDataPresets[] = {
    {"ring", "Ring: 10 x 10", kDataTen, 20000, "ring.csv"},
    {"clusters", "Two clusters: 10 x 10", kClusters, 20000, "clusters.csv"},
    {"spiral", "Spiral: 1 x 100", kSpiral, 50000, "spiral.csv"},
    {"swissroll", "Swiss roll: 30 x 10", kSwissRoll, 60000, "swissroll.csv"},
    {"iris", "Iris: 12 x 6", kIris, 20000, "iris.csv"},
};

const int32_t kDataPresetCount = int32_t(sizeof kDataPresets / sizeof kDataPresets[0]);

const TrainingPreset kPresets[] = {
    {"quick", "Quick demo: 10 x 10 square", kQuickDemo, 5000, nullptr},
    {"sphere", "Sphere 20 x 20", kSphere, 30000, nullptr},
    {"cube", "Cube 20 x 20", kCube, 20000, nullptr},
    {"cosine", "Cosine 30 x 30", kCosine, 30000, nullptr},
    {"large", "Large: 100 x 100 square", kLarge, 50000, nullptr},
    {"hexagonal", "Hexagonal 20 x 20 square", kHexagonal, 20000, nullptr},
    {"torus", "Torus 30 x 30 in the cube", kTorus, 30000, nullptr},
};

const int32_t kPresetCount = int32_t(sizeof kPresets / sizeof kPresets[0]);

const TrainingPreset kRegionSettings[kShapeCount] = {
    {"square", "Square 10 x 10", kQuickDemo, 5000, nullptr},
    {"triangle", "Triangle 20 x 20", with_shape(kFlat20, ShapeTriangle), 20000, nullptr},
    {"circle", "Circle 20 x 20", with_shape(kFlat20, ShapeCircle), 20000, nullptr},
    {"sphere", "Sphere 20 x 20", kSphere, 30000, nullptr},
    {"parabola", "Parabola 20 x 20", with_shape(kFlat20, ShapeParabola), 20000, nullptr},
    {"cubic", "Cubic 20 x 20", kCubic20, 20000, nullptr},
    {"cosine", "Cosine 30 x 30", kCosine, 30000, nullptr},
    {"cube", "Cube 20 x 20", kCube, 20000, nullptr},
};

const TrainingPreset *preset_find(const char *key) {
    if (key == nullptr) return nullptr;
    for (int32_t i = 0; i < kPresetCount; ++i)
        if (std::strcmp(kPresets[i].key, key) == 0) return &kPresets[i];
    for (int32_t i = 0; i < kDataPresetCount; ++i)
        if (std::strcmp(kDataPresets[i].key, key) == 0) return &kDataPresets[i];
    return nullptr;
}

void preset_apply(const TrainingPreset *preset) {
    app.params = preset->params;
    const MapGrid *grid = app.grid;
    if (grid != nullptr && (grid->width != app.params.width || grid->height != app.params.height ||
                            grid->lattice != app.params.lattice || grid->edges != app.params.edges))
        app_set_grid(nullptr);
}
