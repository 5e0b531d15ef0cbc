// The map grid, its initialisation and its training.
//
// Layout: one allocation holds the MapGrid header, its row table (height row pointers) and
// the training batch's block boxes (bounds.h); a second holds every node, row r starting at
// node r * width, so rows[0] is the block and node (r, c) is also rows[0][r * width + c].
// grid_delete frees exactly these two. The boxes are scratch of training_batch: it rebuilds
// them when it starts, so weights may be changed freely between batches.
//
// Training keeps three things true: it never allocates; the winner is the node nearest to
// the pattern, the highest row and then the highest column among equal distances; and every
// weight is computed by the same operations in the same order on every path, so results
// are the same bit for bit wherever they run.

#include "core/grid.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/bounds.h"
#include "core/pattern.h"
#include "core/winner.h"

namespace {

void *(*g_allocate)(size_t) = std::malloc;
RandomSource g_random = random_uniform;

// Above every distance that fits in a grid (a row or column offset stays below 2^31), and
// its square still fits in 64 bits, so comparing D with m * m keeps its meaning.
constexpr double kCutoffBound = 2147483648.0;

// The cut-off m for the reach e (3 radii or 1 radius). Converting a double outside the
// integer range, or NaN, to an integer is undefined, so e is clamped first. A NaN or
// negative reach counts as 0: the winner still moves, nothing else does.
int64_t cutoff_from_reach(double e) {
    if (!(e > 0.0)) return 0;
    if (e >= kCutoffBound) return static_cast<int64_t>(kCutoffBound);
    return static_cast<int64_t>(e);
}

// Gaussian factors of one step, one per distinct squared grid distance D, computed on first
// use from the same expression. Small D (the usual radii) are remembered; larger ones are
// computed each time.
constexpr int64_t kFactorCache = 1024;

struct GaussianFactors {
    double denominator;  // 2 * radius^2
    int64_t known_up_to; // entries [0, known_up_to) may be looked up
    double value[kFactorCache];
    bool known[kFactorCache];
};

double gaussian_compute(const GaussianFactors &f, int64_t d) {
    // A radius of 0, or one so small that its square underflows, would give exp(-0/0) for
    // the winner: the profile has shrunk to the winner alone.
    if (f.denominator == 0.0) return d == 0 ? 1.0 : 0.0;
    return std::exp(-static_cast<double>(d) / f.denominator);
}

double gaussian_factor(GaussianFactors &f, int64_t d) {
    if (d >= f.known_up_to) return gaussian_compute(f, d);
    if (!f.known[d]) {
        f.value[d] = gaussian_compute(f, d);
        f.known[d] = true;
    }
    return f.value[d];
}

void node_pull(MapNode &node, double px, double py, double pz, double k) {
    node.x = node.x + k * (px - node.x);
    node.y = node.y + k * (py - node.y);
    node.z = node.z + k * (pz - node.z);
}

// Bytes of the header allocation: the record, the row table, up to 7 bytes to align the
// boxes, the boxes. 0 when that does not fit in a size_t (only possible with 32 bits).
size_t header_bytes(int32_t height, int32_t count) {
    const size_t doubles = bounds_doubles(count);
    if (doubles == 0) return 0;
    const uint64_t table = static_cast<uint64_t>(height) * sizeof(MapNode *);
    const uint64_t boxes = static_cast<uint64_t>(doubles) * sizeof(double);
    const uint64_t total = sizeof(MapGrid) + table + 7 + boxes;
    if (total > SIZE_MAX) return 0;
    return static_cast<size_t>(total);
}

NodeBounds grid_bounds(MapGrid *grid) {
    uintptr_t at = reinterpret_cast<uintptr_t>(grid->rows + grid->height);
    at = (at + 7) & ~static_cast<uintptr_t>(7);
    return bounds_at(reinterpret_cast<double *>(at), grid->width * grid->height);
}

// The nodes a training step moved lie in rows row_lo..row_hi, columns col_lo..col_hi.
struct Touched {
    int64_t row_lo, row_hi, col_lo, col_hi;
};

double schedule(double initial, double decay, int32_t t) {
    if (decay > 0.0) return initial * std::pow(decay, static_cast<double>(t));
    return initial * std::pow(static_cast<double>(t), decay);
}

}  // namespace

MapGrid *grid_create(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return nullptr;
    const int64_t count = static_cast<int64_t>(width) * height;
    if (count > INT32_MAX) return nullptr;
    // Only a 32-bit size_t can overflow here.
    if (static_cast<uint64_t>(count) > SIZE_MAX / sizeof(MapNode)) return nullptr;
    const size_t header = header_bytes(height, static_cast<int32_t>(count));
    if (header == 0) return nullptr;

    MapGrid *grid = static_cast<MapGrid *>(g_allocate(header));
    MapNode *nodes = nullptr;
    if (!grid) goto fail;
    nodes = static_cast<MapNode *>(g_allocate(static_cast<size_t>(count) * sizeof(MapNode)));
    if (!nodes) goto fail;

    grid->width = width;
    grid->height = height;
    // sizeof(MapGrid) is a multiple of a pointer's alignment, so the table right after the
    // header is aligned.
    grid->rows = reinterpret_cast<MapNode **>(grid + 1);
    for (int32_t r = 0; r < height; ++r) grid->rows[r] = nodes + static_cast<size_t>(r) * width;
    return grid;

fail:
    std::free(grid);
    return nullptr;
}

void grid_delete(MapGrid *grid) {
    if (!grid) return;
    std::free(grid->rows[0]);
    std::free(grid);
}

void grid_set_allocator(void *(*allocate)(size_t)) {
    g_allocate = allocate ? allocate : std::malloc;
}

void grid_randomize(MapGrid *grid, RandomSource random, double rx, double ry, double rz) {
    for (int32_t r = grid->height - 1; r >= 0; --r) {
        MapNode *row = grid->rows[r];
        for (int32_t c = grid->width - 1; c >= 0; --c) {
            // Separate statements: the draws must happen in the order x, y, z.
            const double x = random() * (2 * rx) - rx;
            const double y = random() * (2 * ry) - ry;
            const double z = random() * (2 * rz) - rz;
            row[c].x = x;
            row[c].y = y;
            row[c].z = z;
        }
    }
}

namespace {

// Notes a node the update is about to pull, before it moves.
void report_node(StepReport *report, int64_t r, int64_t c, const MapNode &node, double k) {
    if (report->moved_count < report->capacity) {
        MovedNode &m = report->moved[report->moved_count];
        m.row = static_cast<int32_t>(r);
        m.col = static_cast<int32_t>(c);
        m.factor = k;
        m.x = node.x;
        m.y = node.y;
        m.z = node.z;
    }
    ++report->moved_count;
}

// The update half of a training step around the winner (index into the node block). With
// kReport every node it pulls is noted in *report first; the batch's instance has no trace
// of that.
template <bool kReport>
Touched train_update(MapGrid *grid, int32_t winner, double px, double py, double pz,
                     double rate, bool gaussian, double radius, StepReport *report) {
    const int32_t width = grid->width;
    const int32_t height = grid->height;
    const int64_t win_row = winner / width;
    const int64_t win_col = winner % width;

    const int64_t m = cutoff_from_reach(gaussian ? 3 * radius : radius);
    const int64_t m2 = m * m;
    Touched t;
    t.row_lo = win_row - m < 0 ? 0 : win_row - m;
    t.row_hi = win_row + m >= height ? height - 1 : win_row + m;
    t.col_lo = win_col - m < 0 ? 0 : win_col - m;
    t.col_hi = win_col + m >= width ? width - 1 : win_col + m;
    if (kReport) {
        report->winner_row = static_cast<int32_t>(win_row);
        report->winner_col = static_cast<int32_t>(win_col);
        report->cutoff = m;
        report->moved_count = 0;
    }

    if (!gaussian) {
        for (int64_t r = t.row_lo; r <= t.row_hi; ++r) {
            MapNode *row = grid->rows[r];
            const int64_t dr2 = (r - win_row) * (r - win_row);
            for (int64_t c = t.col_lo; c <= t.col_hi; ++c) {
                if ((c - win_col) * (c - win_col) + dr2 > m2) continue;
                if (kReport) report_node(report, r, c, row[c], rate);
                node_pull(row[c], px, py, pz, rate);
            }
        }
        return t;
    }

    GaussianFactors factors;
    factors.denominator = 2 * (radius * radius);
    factors.known_up_to = m2 < kFactorCache ? m2 + 1 : kFactorCache;
    std::memset(factors.known, 0, static_cast<size_t>(factors.known_up_to));
    for (int64_t r = t.row_lo; r <= t.row_hi; ++r) {
        MapNode *row = grid->rows[r];
        const int64_t dr2 = (r - win_row) * (r - win_row);
        for (int64_t c = t.col_lo; c <= t.col_hi; ++c) {
            const int64_t d = (c - win_col) * (c - win_col) + dr2;
            if (d > m2) continue;
            const double k = rate * gaussian_factor(factors, d);
            if (kReport) report_node(report, r, c, row[c], k);
            node_pull(row[c], px, py, pz, k);
        }
    }
    return t;
}

// A training step of a batch: the winner from the block boxes, then the boxes of the
// blocks the update touched made exact again.
void train_bounded(MapGrid *grid, const NodeBounds &bounds, double px, double py, double pz,
                   double rate, bool gaussian, double radius) {
    MapNode *nodes = grid->rows[0];
    const int32_t count = grid->width * grid->height;
    const int32_t winner = winner_search_bounded(bounds, nodes, count, px, py, pz);
    const Touched t =
        train_update<false>(grid, winner, px, py, pz, rate, gaussian, radius, nullptr);
    // Rows ascend, so their block ranges do too; a block shared by two rows is done once.
    int64_t next = 0;
    for (int64_t r = t.row_lo; r <= t.row_hi; ++r) {
        int64_t first = (r * grid->width + t.col_lo) / kBoundsBlock;
        const int64_t last = (r * grid->width + t.col_hi) / kBoundsBlock;
        if (first < next) first = next;
        if (first > last) continue;
        bounds_refresh(bounds, nodes, count, static_cast<int32_t>(first),
                       static_cast<int32_t>(last));
        next = last + 1;
    }
}

// Below this many steps or nodes a batch is cheaper with full scans than with building the
// boxes first (the building costs about one scan).
constexpr int32_t kBoundedSteps = 4;
constexpr int32_t kBoundedNodes = 256;

// One training step on app: a pattern, the count, the schedules and the update. The batch
// and the single step both run this, so that n single steps leave the map exactly as one
// batch of n. `report` (or none) receives what the step did; without one, `bounds` (exact
// for the current weights, or none) lets the winner search skip blocks. Both searches find
// the same winner.
void step_run(MapGrid *grid, const NodeBounds *bounds, StepReport *report) {
    double px, py, pz;
    pattern_generate(app.params.shape, g_random, &px, &py, &pz);
    // Saturates: past the last count the schedules keep their last value.
    if (app.steps < INT32_MAX) ++app.steps;
    const int32_t t = app.steps;
    const double rate = learning_rate(t);
    const double radius = neighborhood_radius(t);
    const bool gaussian = app.params.neighborhood != 0;
    if (report) {
        report->step = t;
        report->px = px;
        report->py = py;
        report->pz = pz;
        report->rate = rate;
        report->radius = radius;
        const int32_t winner =
            winner_search(grid->rows[0], grid->width * grid->height, px, py, pz);
        train_update<true>(grid, winner, px, py, pz, rate, gaussian, radius, report);
    } else if (bounds) {
        train_bounded(grid, *bounds, px, py, pz, rate, gaussian, radius);
    } else {
        grid_train(grid, px, py, pz, rate, gaussian, radius);
    }
}

}  // namespace

void grid_train(MapGrid *grid, double px, double py, double pz, double rate, bool gaussian,
                double radius) {
    const int32_t winner = winner_search(grid->rows[0], grid->width * grid->height, px, py, pz);
    train_update<false>(grid, winner, px, py, pz, rate, gaussian, radius, nullptr);
}

double learning_rate(int32_t t) {
    return schedule(app.params.learning_rate, app.params.learning_rate_decay, t);
}

double neighborhood_radius(int32_t t) {
    return schedule(app.params.radius, app.params.radius_decay, t);
}

void map_set_random(RandomSource random) { g_random = random ? random : random_uniform; }

ErrorCode map_initialize() {
    MapGrid *grid = app.grid;
    if (!grid) {
        grid = grid_create(app.params.width, app.params.height);
        if (!grid) return ErrNoMemory;
        app.grid = grid;
    }
    const double range = app.params.weight_range;
    grid_randomize(grid, g_random, range, range,
                   shape_is_spatial(app.params.shape) ? range : 0.0);
    app.steps = 0;
    return ErrOk;
}

bool training_batch() {
    if (app.training == 0 || !app.grid) return false;
    const int32_t n = app.params.patterns_per_redraw;
    MapGrid *grid = app.grid;
    const bool bounded = n >= kBoundedSteps && grid->width * grid->height >= kBoundedNodes;
    NodeBounds bounds{};
    if (bounded) {
        bounds = grid_bounds(grid);
        bounds_refresh(bounds, grid->rows[0], grid->width * grid->height, 0, bounds.blocks - 1);
    }
    for (int32_t i = 0; i < n; ++i) step_run(grid, bounded ? &bounds : nullptr, nullptr);
    return true;
}

bool training_single_step(StepReport *report) {
    if (!app.grid) return false;
    step_run(app.grid, nullptr, report);
    return true;
}
