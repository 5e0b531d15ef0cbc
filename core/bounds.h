// Boxes around blocks of consecutive nodes, so that a batch of training steps can pass over
// the blocks that cannot hold the winner without reading their nodes. Used only inside
// training_batch, which rebuilds the boxes when it starts and keeps them exact after every
// step; between batches anyone may change the weights.
#pragma once

#include <cstddef>
#include <cstdint>

struct MapNode;

constexpr int32_t kBoundsBlock = 16;  // nodes per block; block k holds nodes [16 k, 16 k + 16)

// Views into storage the grid owns (see bounds_doubles). Per axis (x, y, z) the smallest
// and largest weight of each block; NaN weights are left out, and a block past the last
// node is empty (lo = +inf, hi = -inf), which no pattern can come near.
struct NodeBounds {
    int32_t blocks;  // a multiple of 4
    double *lo[3];
    double *hi[3];
    double *scratch;  // one double per block for the search
};

// Doubles of storage the bounds of `count` nodes take, or 0 when that many do not fit.
size_t bounds_doubles(int32_t count);

// The bounds laid out in `storage` (bounds_doubles(count) doubles, suitably aligned).
NodeBounds bounds_at(double *storage, int32_t count);

// Recomputes the boxes of blocks first..last (inclusive) from the nodes; blocks past the
// last node become empty.
void bounds_refresh(const NodeBounds &bounds, const MapNode *nodes, int32_t count,
                    int32_t first, int32_t last);

// The same winner as winner_search (winner.h), reading only the blocks whose box is not
// farther from p than the best distance found so far. The boxes must be exact for the
// current weights.
int32_t winner_search_bounded(const NodeBounds &bounds, const MapNode *nodes, int32_t count,
                              double px, double py, double pz);
