// The yardstick for the training benchmark: a training step written as plainly as possible
// (a scalar winner scan over every node in the visiting order, then the update with one
// Gaussian factor per node). The engine must leave the same weights bit for bit; the
// benchmark and the core tests both check it.
#pragma once

#include <cstdint>

struct MapGrid;

// The winner of the plain scan: the nearest node, the last visited (highest row, then
// highest column) among equal distances, (0, 0) when no distance is finite.
void reference_winner(const MapGrid *grid, double px, double py, double pz, int32_t *row,
                      int32_t *col);

// 4 D, four times the squared distance of node (r, c) from node (wr, wc) on the grid's
// lattice: node (r, c) stands at (c, r), or on the hexagonal lattice at
// (c + (r odd ? 1/2 : 0), r * sqrt(3)/2); on a torus the short way round.
int64_t reference_distance4(const MapGrid *grid, int64_t r, int64_t c, int64_t wr, int64_t wc);

// One training step, with the same results as grid_train, on the grid's lattice.
void reference_train(MapGrid *grid, double px, double py, double pz, double rate,
                     bool gaussian, double radius);

// training_batch with reference_train in place of grid_train: n steps on app, patterns from
// random_uniform, the step counter and the schedules as in the engine.
void reference_batch(int32_t n);

// The floor a straightforward fast implementation reaches: reference_batch with the winner
// found by the vectorised scan of every node (winner_search, AVX2 where the machine has it)
// and the same update, one exp per node. It leaves the same weights as reference_batch.
void floor_batch(int32_t n);
