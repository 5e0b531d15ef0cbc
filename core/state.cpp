// The program-wide state record, the settings' start-up values and accepted ranges, the
// message table and the program's own random generator.
//
// `app` is constant-initialised (no constructor runs), so it already holds its start-up
// values when any other translation unit's static initialisation looks at it.

#include "core/state.h"

#include <cfloat>
#include <cmath>

#include "core/grid.h"
#include "core/points.h"

namespace {

constexpr TrainingParameters kStartup = {
    ShapeSquare,           // shape
    10,                    // width
    10,                    // height
    0.5,                   // weight_range
    0.6,                   // learning_rate
    -0.1,                  // learning_rate_decay
    NeighborhoodGaussian,  // neighborhood
    2.5,                   // radius
    -0.1,                  // radius_decay
    1,                     // patterns_per_redraw
    0.05,                  // delay
};

// Indexed by -code.
const char *const kMessages[] = {
    "no error",
    "not enough memory",
    "cannot open file\n%s",
    "read error on file\n%s",
    "write error on file\n%s",
    "initialization failed",
    "no self-organizing map created yet",
    "unknown error",
    "write error on file\n%s\n(its previous contents were put back)",
    "write error on file\n%s\n(its previous contents could not be put back)",
    ("cannot save over file\n%s\n(no new file can be made in its folder, and writing over it "
     "could not be undone)"),
};

// The generator's state. Unsigned, so the multiplication wraps instead of overflowing.
uint32_t g_random_state = 1;

int32_t clamp_int(int32_t value, int32_t low, int32_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// The dialogs read reals with the C library's conversion, which turns "nan" into NaN, and
// NaN passes every comparison-based limit unchanged; a NaN rate, radius or range would turn
// the whole map into NaN. Text that is not a number counts as 0, so NaN does too.
double not_nan(double value) { return std::isnan(value) ? 0.0 : value; }
double clamp_low(double value, double low) {
    value = not_nan(value);
    return value < low ? low : value;
}
double clamp_high(double value, double high) {
    value = not_nan(value);
    return value > high ? high : value;
}
// The decay exponents have no lower limit, but -infinity is no exponent to keep: shown
// with "%g" it reads "-inf", and it is the one value whose arithmetic in the schedules
// rests on the special cases of pow. The lowest finite double gives the same schedule
// (the initial value at step 1, then 0 as the power underflows) with ordinary numbers.
double finite_below(double value) { return value < -DBL_MAX ? -DBL_MAX : value; }

}  // namespace

AppState app = {kStartup, nullptr, 0, 0, nullptr};

bool shape_is_spatial(int32_t shape) {
    if (shape == ShapePoints) return app.points != nullptr && app.points->columns == 3;
    return shape >= ShapeSphere;
}

TrainingParameters params_default() { return kStartup; }

void params_limit(TrainingParameters *params) {
    const bool points = params->shape == ShapePoints && app.points != nullptr;
    if (!points && (params->shape < 0 || params->shape >= kShapeCount))
        params->shape = ShapeSquare;
    params->width = clamp_int(params->width, 1, 100);
    params->height = clamp_int(params->height, 1, 100);
    params->weight_range = clamp_high(clamp_low(params->weight_range, 0.0), 100.0);
    params->learning_rate = clamp_high(clamp_low(params->learning_rate, 1e-12), 10.0);
    params->learning_rate_decay = finite_below(clamp_high(params->learning_rate_decay, 1.0));
    params->neighborhood =
        params->neighborhood == 0 ? NeighborhoodRectangular : NeighborhoodGaussian;
    params->radius = clamp_high(clamp_low(params->radius, 0.0), 100.0);
    params->radius_decay = finite_below(clamp_high(params->radius_decay, 1.0));
    params->patterns_per_redraw = clamp_int(params->patterns_per_redraw, 1, 1000);
    params->delay = clamp_high(clamp_low(params->delay, 0.001), 10.0);
    // As the shape: a value that names no lattice or edges is the default.
    if (params->lattice < 0 || params->lattice >= kLatticeTypeCount)
        params->lattice = LatticeRectangular;
    if (params->edges < 0 || params->edges >= kLatticeEdgesCount) params->edges = EdgesOpen;
}

const char *error_message(int32_t code) {
    if (code > 0 || code < kErrLowest) code = ErrUnknown;
    return kMessages[-code];
}

void app_set_grid(MapGrid *grid) {
    // Handing back the current grid must not free it under the caller.
    if (grid == app.grid) return;
    grid_delete(app.grid);
    app.grid = grid;
}

void app_set_points(PointSet *points) {
    if (points == app.points) return;
    point_set_delete(app.points);
    app.points = points;
    if (points == nullptr && app.params.shape == ShapePoints) app.params.shape = ShapeSquare;
}

void app_reset() {
    grid_delete(app.grid);
    point_set_delete(app.points);
    app = AppState{kStartup, nullptr, 0, 0, nullptr};
}

// The linear congruential generator the C standard gives as its example of rand(): the
// same small range (0..32767) on every platform, so random_uniform has the same 32768
// steps everywhere, which the C library's own rand() does not promise.
void random_seed(uint32_t seed) { g_random_state = seed; }

uint32_t random_state() { return g_random_state; }

int random_next() {
    g_random_state = g_random_state * 1103515245u + 12345u;
    return static_cast<int>((g_random_state / 65536u) % 32768u);
}

double random_uniform() { return random_next() / 32768.0; }
