// The winner search of grid_train, exposed inside core/ (and to its tests) so that the
// vector path can be checked against the plain one on the same data.
#pragma once

#include <cstdint>

struct MapNode;

// Index (row * width + column) of the node nearest to p among `count` nodes: the smallest
// squared distance ((x - px)^2 + (y - py)^2) + (z - pz)^2 below the largest finite double,
// the highest index among equal distances; 0 when no distance is below it (all NaN or
// overflowing). Every path returns the same index for the same nodes.
int32_t winner_search(const MapNode *nodes, int32_t count, double px, double py, double pz);

// The same over a compact copy of the weights: one array per component, in node order.
// z may be none when every z weight and pz are +0 (the bits): the same winner, found
// without reading z.
int32_t winner_search_copy(const double *x, const double *y, const double *z, int32_t count,
                           double px, double py, double pz);

// The same with the portable path only.
int32_t winner_search_portable(const MapNode *nodes, int32_t count, double px, double py,
                               double pz);

// The vector path alternates its reading direction from call to call (for the cache); two
// consecutive calls exercise both.
// True when winner_search uses a vector path on this machine.
bool winner_search_vectorized();
