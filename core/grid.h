// The self-organizing map: a grid of nodes with 3-D weights, its random initialisation,
// the training step with its schedules, and the batch the training timer runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/lattice.h"
#include "core/state.h"

struct MapNode {
    double x, y, z;  // the weight vector; the only part of a node that belongs to the map
    double sx, sy;   // scratch of the renderer: the node's point in the view plane
    int32_t code;    // scratch of the renderer: 0 or 1 drawable, -1 cannot be projected
};

// Node (r, c) is rows[r][c]. All nodes live in one block (rows[0] is its start, row r
// begins at node r * width); the header with the row table is a second allocation, which
// also holds the training's scratch (a step's Gaussian factors, and training_batch's copy
// of the weights sorted into cells, which training keeps in step with the nodes).
//
// The lattice: where the nodes stand on the plane, which fixes the squared distance D
// between a node (r, c) and the winner (r0, c0) that the neighbourhood and its cut-off use.
// - Rectangular (the default): node (r, c) stands at (c, r), so D = (c - c0)^2 + (r - r0)^2,
//   a whole number.
// - Hexagonal: odd rows are shifted by half a node; node (r, c) stands at
//   (c + (r odd ? 1/2 : 0), r * sqrt(3)/2) and D is the squared distance of the two
//   positions, exactly ((2 (c - c0) + (r & 1) - (r0 & 1))^2 + 3 (r - r0)^2) / 4, a multiple
//   of 1/4. Each node has six nearest neighbours at D = 1: left and right, and two in each
//   neighbouring row (columns c - 1 and c of an even row's neighbours, c and c + 1 of an
//   odd row's).
// - Edges open (the default): the differences above are plain differences. Wrapped (a
//   torus): column differences are taken the short way round the width and row
//   differences the short way round the height: |d| becomes min(|d|, n - |d|); on the
//   hexagonal torus the whole first term 2 (c - c0) + (r & 1) - (r0 & 1) is taken the
//   short way round 2 * width. A hexagonal torus needs an even height, so that the rows'
//   shift repeats when the rows wrap round.
// A node is within the cut-off m exactly when D <= m^2, on every lattice; each node moves at
// most once per step, by its shortest distance. core/lattice.h computes D.
struct MapGrid {
    int32_t width;   // nodes per row
    int32_t height;  // number of rows
    MapNode **rows;  // height row starts into the node block
    int32_t lattice = LatticeRectangular;  // LatticeType
    int32_t edges = EdgesOpen;             // LatticeEdges
};

// The grid's geometry for core/lattice.h.
inline Lattice grid_lattice(const MapGrid *grid) {
    return Lattice{grid->width, grid->height, grid->lattice, grid->edges};
}

// Gives the grid another lattice. Returns false, changing nothing, when the grid's size
// cannot have it (lattice_valid).
bool grid_set_lattice(MapGrid *grid, int32_t lattice, int32_t edges);

// Allocates a width x height grid (both >= 1, width * height <= INT32_MAX), rectangular
// with open edges. Weights are left unset. Returns none when either allocation fails or the
// size is out of range; then
// nothing stays allocated. The caller owns the grid and frees it with grid_delete.
MapGrid *grid_create(int32_t width, int32_t height);

// Frees node block and header. Accepts none.
void grid_delete(MapGrid *grid);

// Replaces the allocator grid_create uses (none restores malloc), so tests can fail an
// allocation. The matching free is always free().
void grid_set_allocator(void *(*allocate)(size_t));

// Whoever writes a node's x, y or z other than through training (grid_randomize and so
// Initialize, a test, a replay) calls this before the next training_batch, which then
// brings its compact copy of the weights in step. A batch does not look at the nodes
// otherwise; builds without NDEBUG check at every batch that the copy matches and stop the
// program when it does not. A grid fresh from grid_create needs no call.
void grid_weights_changed(MapGrid *grid);

// Random weights (says so through grid_weights_changed): rows from last to first, columns from last to first, three draws per node
// in the order x, y, z, each random()*(2r) - r.
void grid_randomize(MapGrid *grid, RandomSource random, double rx, double ry, double rz);

// One training step for the pattern p: find the nearest node (the first visited wins among
// equal distances; rows and columns are visited from last to first) and pull the nodes in
// the disc of the cut-off radius (on the grid's lattice) toward p. Never allocates. Defined
// for every finite radius.
void grid_train(MapGrid *grid, double px, double py, double pz, double rate, bool gaussian,
                double radius);

// The schedules for step t >= 1, from app.params.
double learning_rate(int32_t t);
double neighborhood_radius(int32_t t);

// A schedule's value at step t from its initial value and decay, as those two compute it:
// initial * decay^t for a decay above 0, initial * t^decay otherwise.
double schedule_value(double initial, double decay, int32_t t);

// The decay with which the schedule of `initial` (learning_rate, neighborhood_radius) has
// the value `final_value` at step `steps` (>= 1): with per_step_factor the factor d in
// (0, 1] with initial * d^steps = final_value, otherwise the power-law exponent d <= 0 with
// initial * steps^d = final_value. Returns false, leaving *decay alone, when no decay of
// that kind gets there: a final value that is not finite, 0 or negative, or above the
// initial one; a power law over one step to any other value than the initial one; a factor
// too small for a double.
bool schedule_decay_for(double initial, double final_value, int32_t steps,
                        bool per_step_factor, double *decay);

// The Initialize command's core: creates a params.width x params.height grid of the
// params' lattice when there is none (an existing one keeps its own size and lattice),
// randomises it for the current shape and sets app.steps to 0. Returns ErrNoMemory, leaving
// grid and steps as they were, when the grid cannot be allocated, and ErrInit when the
// size cannot have the lattice (a hexagonal torus of odd height).
ErrorCode map_initialize();

// Replaces the source map_initialize and training_batch draw from (none restores
// random_uniform), so tests can script the weights and patterns they see. A source may
// change app.params, but not the grid's weights, while a batch runs.
void map_set_random(RandomSource random);

// One batch of params.patterns_per_redraw training steps on app. Returns false, doing
// nothing, when app.training is 0 or there is no grid.
bool training_batch();

// A node that one training step pulled toward the pattern.
struct MovedNode {
    int32_t row, col;
    double factor;    // rate times the neighbourhood value: the share of the way to p it went
    double x, y, z;   // its weights before the step
};

// What one training step did, for a caller that shows it.
struct StepReport {
    // input: room for the moved nodes, owned by the caller (capacity may be 0).
    MovedNode *moved;
    int32_t capacity;
    // output:
    int32_t step;                    // the step number t
    double px, py, pz;               // the pattern
    int32_t winner_row, winner_col;  // the winner
    double rate, radius;             // the schedules' values for t
    int64_t cutoff;                  // m: nodes within grid distance m of the winner moved
    // Nodes the step pulled (every node in the cut-off disc), in the order the update
    // visits them, rows and then columns ascending (by index, also on a torus). The first
    // `capacity` are in `moved`.
    int32_t moved_count;
};

// One training step on app, whether or not app.training is set: the same step as one of
// training_batch's (pattern source, count, schedules, update), so that n of these leave the
// map exactly as one batch of n. Fills *report when it is not none. Returns false, doing
// nothing, when there is no grid.
bool training_single_step(StepReport *report);
