// The program-wide state: the user's settings, the current map, the step counter and the
// training flag. Platform-free; the shell turns error codes into words.
#pragma once

#include <cstdint>

#include "core/lattice.h"

struct MapGrid;
struct PointSet;

// The eight pattern regions. The order is the order of the Grid/Shape list and the number
// stored in map files. Flat shapes are those below ShapeSphere (see shape_is_spatial).
enum PatternShape : int32_t {
    ShapeSquare = 0,
    ShapeTriangle = 1,
    ShapeCircle = 2,
    ShapeSphere = 3,
    ShapeParabola = 4,
    ShapeCubic = 5,
    ShapeCosine = 6,
    ShapeCube = 7,
    // The points of a file (app.points): not one of the eight regions, never stored as
    // such in a map file. Without points loaded it behaves as the square.
    ShapePoints = 8,
};

// The eight fixed regions: shapes 0 .. kShapeCount - 1.
constexpr int32_t kShapeCount = 8;

// True for the shapes drawn through the camera and initialised with a z range; the points
// region is spatial when its file has three columns.
bool shape_is_spatial(int32_t shape);

// Any non-zero value counts as Gaussian.
enum NeighborhoodType : int32_t {
    NeighborhoodRectangular = 0,
    NeighborhoodGaussian = 1,
};

enum ErrorCode : int32_t {
    ErrOk = 0,
    ErrNoMemory = -1,
    ErrFileOpen = -2,
    ErrFileRead = -3,
    ErrFileWrite = -4,
    ErrInit = -5,
    ErrNoMap = -6,
    ErrUnknown = -7,
    // A save that had to write over the file itself (its folder takes no new file) failed:
    ErrFileKept = -8,     // and the file's previous contents were written back
    ErrFileDamaged = -9,  // and the previous contents could not be written back either
    // The folder takes no new file and writing over the file could not be undone on failure
    // (it cannot be read, or the disk has not the room): the file was left alone.
    ErrFileUnsafe = -10,
};
constexpr int32_t kErrLowest = ErrFileUnsafe;

// The printf format of a code's message ("cannot open file\n%s" takes the path). Codes
// above 0 or below kErrLowest give the message of ErrUnknown. Never returns null.
const char *error_message(int32_t code);

struct TrainingParameters {
    PatternShape shape;          // pattern region
    int32_t width;               // nodes per grid row
    int32_t height;              // number of grid rows
    double weight_range;         // initial weights in [-range, range)
    double learning_rate;        // eta0
    double learning_rate_decay;  // (0, 1]: per-step factor; <= 0: power-law exponent
    int32_t neighborhood;        // NeighborhoodType; non-zero is Gaussian
    double radius;               // r0, in grid steps
    double radius_decay;         // as learning_rate_decay
    int32_t patterns_per_redraw; // training steps per batch
    double delay;                // seconds between batches
    int32_t lattice = LatticeRectangular;  // LatticeType of the grids Initialize makes
    int32_t edges = EdgesOpen;             // LatticeEdges of those grids
};

// The start-up values.
TrainingParameters params_default();

// Applies the accepted-range rules to every field, field by field in declaration order:
// values outside a field's limits are replaced by the limit, infinities included. A NaN
// real counts as 0 (as text that is not a number does) and is then limited. The decay
// exponents have no lower limit; -infinity there becomes -DBL_MAX, the lowest finite
// value. A lattice or edges value that names none becomes the default; a hexagonal torus
// of odd height is left as it is (the dialog refuses it; map_initialize reports it). The
// dialogs call this on OK.
void params_limit(TrainingParameters *params);

struct AppState {
    TrainingParameters params;
    MapGrid *grid;    // owned; none until Initialize, Start Training or Load Map
    int32_t steps;    // steps since the grid was initialised or loaded; saturates at INT32_MAX
    int training;     // 1 between Start Training and Stop Training
    PointSet *points; // owned; the points region's file, none until points are loaded
};

// The one instance. Starts with params_default(), no grid, 0 steps, not training.
extern AppState app;

// Replaces the current grid (which is freed) by `grid` (may be none); app takes ownership.
void app_set_grid(MapGrid *grid);

// Replaces the loaded points (which are freed) by `points` (may be none); app takes
// ownership. With none, a points shape setting falls back to the square.
void app_set_points(PointSet *points);

// Puts app back to its start-up state, freeing the grid. For tests and for a clean exit.
void app_reset();

// A source of uniform numbers in [0, 1); initialisation and pattern generation take one.
typedef double (*RandomSource)();

// Seeds the program's generator. The program seeds it once, from the time at start-up.
void random_seed(uint32_t seed);

// The generator's state now: random_seed(random_state()) later makes it draw the same
// numbers again from there.
uint32_t random_state();

// Next integer of the program's generator, 0..32767.
int random_next();

// random_next() / 32768.0: in [0, 1), the largest value being 32767/32768.
double random_uniform();
