// Map quality: QE and TE against sample points of the region.
//
// Each sample needs its best and its second-best matching node. A plain scan reads every
// node per sample; here the training's block boxes (bounds.h) prune the search exactly as
// they prune the winner search: a box's distance bound never exceeds the distance of any
// node inside it, so a box whose bound is above the second-best distance found so far
// holds neither of the two nodes, and a node whose partial sum of squares is already above
// it cannot be either. Ties need no visiting order: nodes are ranked by (distance, higher
// index first), the order the winner search produces, so every block may be read in any
// order and the result is the plain scan's.
//
// Above the blocks of 16 nodes sit groups of 16 blocks, boxes around the blocks' boxes, so
// a sample first looks at one bound per 256 nodes. Groups and blocks are read nearest
// first, which finds two close nodes early and lets the bounds skip nearly all the rest.
//
// Measuring allocates its scratch (the samples and the boxes) for each call and frees it
// before returning; it reads the grid and nothing else of the program's state.

#include "core/quality.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "core/bounds.h"
#include "core/grid.h"
#include "core/pattern.h"

namespace {

// The measure's own generator (splitmix64), restarted from this seed for every set of
// samples. RandomSource takes no argument, so its state is file-level; the engine runs
// on one thread.
constexpr uint64_t kSampleSeed = 0x5eed0f5a3b1e5ULL;
uint64_t g_sample_state = kSampleSeed;

double sample_uniform() {
    uint64_t z = (g_sample_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The top 53 bits as a double in [0, 1).
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

// The two best nodes so far, ranked as the winner search ranks them.
struct BestTwo {
    double d1 = DBL_MAX, d2 = DBL_MAX;
    int32_t i1 = -1, i2 = -1;
};

inline bool ranks_before(double d, int32_t i, double other_d, int32_t other_i) {
    return d < other_d || (d == other_d && i > other_i);
}

inline void offer(BestTwo &b, double d, int32_t i) {
    // Only distances below DBL_MAX count, as in the winner search (NaN fails this too).
    if (!(d < DBL_MAX)) return;
    if (ranks_before(d, i, b.d1, b.i1)) {
        b.d2 = b.d1;
        b.i2 = b.i1;
        b.d1 = d;
        b.i1 = i;
    } else if (ranks_before(d, i, b.d2, b.i2)) {
        b.d2 = d;
        b.i2 = i;
    }
}

inline double node_distance(const MapNode &node, double px, double py, double pz) {
    const double dx = node.x - px;
    const double dy = node.y - py;
    const double dz = node.z - pz;
    return (dx * dx + dy * dy) + dz * dz;
}

double gap(double lo, double hi, double p) {
    const double below = lo - p;
    const double above = p - hi;
    const double g = below > above ? below : above;
    return g > 0 ? g : 0;
}

// A box's bound on the distance of any point inside it, in the winner search's terms.
double box_bound(const double *const lo[3], const double *const hi[3], int32_t k, double px,
                 double py, double pz) {
    const double gx = gap(lo[0][k], hi[0][k], px);
    const double gy = gap(lo[1][k], hi[1][k], py);
    const double gz = gap(lo[2][k], hi[2][k], pz);
    return (gx * gx + gy * gy) + gz * gz;
}

constexpr int32_t kGroupBlocks = 16;

struct Search {
    const MapNode *nodes;
    int32_t count;
    NodeBounds blocks;  // the training's boxes, one per 16 nodes
    int32_t groups;
    double *group_lo[3];  // boxes around kGroupBlocks consecutive blocks
    double *group_hi[3];
    double *group_bound;  // per sample: each group's bound
};

// Offers every node of block k whose partial sums do not already exceed the second best.
void scan_block(const Search &s, int32_t k, double px, double py, double pz, BestTwo &b) {
    const int32_t first = k * kBoundsBlock;
    const int32_t end = s.count - first < kBoundsBlock ? s.count : first + kBoundsBlock;
    for (int32_t i = first; i < end; ++i) {
        const MapNode &node = s.nodes[i];
        const double dx = node.x - px;
        const double dy = node.y - py;
        // Squares only add and rounding is monotone: a partial sum above the second-best
        // distance cannot end at or below it. (Equal is kept: a higher index would win.)
        const double dxy = dx * dx + dy * dy;
        if (dxy > b.d2) continue;
        const double dz = node.z - pz;
        offer(b, dxy + dz * dz, i);
    }
}

// Reads the blocks of group g, nearest box first, skipping those that cannot hold one of
// the two best nodes.
void scan_group(const Search &s, int32_t g, double px, double py, double pz, BestTwo &b) {
    const int32_t first = g * kGroupBlocks;
    const int32_t end = first + kGroupBlocks < s.blocks.blocks ? first + kGroupBlocks
                                                                : s.blocks.blocks;
    double bound[kGroupBlocks];
    for (int32_t k = first; k < end; ++k) bound[k - first] = box_bound(s.blocks.lo, s.blocks.hi, k, px, py, pz);
    for (;;) {
        int32_t nearest = -1;
        for (int32_t j = 0; j < end - first; ++j)
            if (bound[j] <= b.d2 && (nearest < 0 || bound[j] < bound[nearest])) nearest = j;
        if (nearest < 0) return;
        bound[nearest] = HUGE_VAL;  // read once
        scan_block(s, first + nearest, px, py, pz, b);
    }
}

BestTwo search_best_two(const Search &s, double px, double py, double pz) {
    BestTwo b;
    // With a point that is not finite the bounds would be NaN; read everything.
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pz)) {
        for (int32_t i = 0; i < s.count; ++i) offer(b, node_distance(s.nodes[i], px, py, pz), i);
        return b;
    }
    for (int32_t g = 0; g < s.groups; ++g)
        s.group_bound[g] = box_bound(s.group_lo, s.group_hi, g, px, py, pz);
    for (;;) {
        int32_t nearest = -1;
        for (int32_t g = 0; g < s.groups; ++g)
            if (s.group_bound[g] <= b.d2 &&
                (nearest < 0 || s.group_bound[g] < s.group_bound[nearest]))
                nearest = g;
        if (nearest < 0) return b;
        s.group_bound[nearest] = HUGE_VAL;
        scan_group(s, nearest, px, py, pz, b);
    }
}

bool grid_neighbours(const MapGrid *grid, int32_t a, int32_t b) {
    const int32_t ra = a / grid->width, ca = a % grid->width;
    const int32_t rb = b / grid->width, cb = b % grid->width;
    return std::abs(ra - rb) <= 1 && std::abs(ca - cb) <= 1;
}

}  // namespace

void quality_samples(PatternShape shape, int32_t count, double *xyz) {
    g_sample_state = kSampleSeed;
    for (int32_t i = 0; i < count; ++i)
        pattern_generate(shape, sample_uniform, &xyz[3 * i], &xyz[3 * i + 1], &xyz[3 * i + 2]);
}

void quality_best_two(const MapGrid *grid, double px, double py, double pz, int32_t *best,
                      int32_t *second) {
    BestTwo b;
    const MapNode *nodes = grid->rows[0];
    const int32_t count = grid->width * grid->height;
    for (int32_t i = 0; i < count; ++i) offer(b, node_distance(nodes[i], px, py, pz), i);
    *best = b.i1 < 0 ? 0 : b.i1;
    *second = b.i2;
}

ErrorCode map_quality(const MapGrid *grid, PatternShape shape, int32_t count,
                      MapQuality *quality) {
    const int32_t nodes = grid->width * grid->height;
    const size_t block_doubles = bounds_doubles(nodes);
    if (block_doubles == 0) return ErrNoMemory;
    // Two allocations: the samples with the block boxes, then the group boxes and bounds,
    // whose number follows from the blocks'.
    double *scratch =
        static_cast<double *>(std::malloc((size_t(3) * count + block_doubles) * sizeof(double)));
    if (!scratch) return ErrNoMemory;
    double *samples = scratch;
    Search s;
    s.nodes = grid->rows[0];
    s.count = nodes;
    s.blocks = bounds_at(samples + size_t(3) * count, nodes);
    const int32_t blocks = s.blocks.blocks;
    s.groups = (blocks + kGroupBlocks - 1) / kGroupBlocks;
    double *group_storage =
        static_cast<double *>(std::malloc(size_t(7) * s.groups * sizeof(double)));
    if (!group_storage) {
        std::free(scratch);
        return ErrNoMemory;
    }
    bounds_refresh(s.blocks, s.nodes, nodes, 0, blocks - 1);
    for (int axis = 0; axis < 3; ++axis) {
        s.group_lo[axis] = group_storage + size_t(2 * axis) * s.groups;
        s.group_hi[axis] = group_storage + size_t(2 * axis + 1) * s.groups;
        for (int32_t g = 0; g < s.groups; ++g) {
            double lo = HUGE_VAL, hi = -HUGE_VAL;
            for (int32_t k = g * kGroupBlocks; k < blocks && k < (g + 1) * kGroupBlocks; ++k) {
                if (s.blocks.lo[axis][k] < lo) lo = s.blocks.lo[axis][k];
                if (s.blocks.hi[axis][k] > hi) hi = s.blocks.hi[axis][k];
            }
            s.group_lo[axis][g] = lo;
            s.group_hi[axis][g] = hi;
        }
    }
    s.group_bound = group_storage + size_t(6) * s.groups;

    quality_samples(shape, count, samples);
    double distance_sum = 0;
    int32_t errors = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double *p = samples + size_t(3) * i;
        const BestTwo b = search_best_two(s, p[0], p[1], p[2]);
        const int32_t best = b.i1 < 0 ? 0 : b.i1;
        const double d = b.i1 < 0 ? node_distance(s.nodes[0], p[0], p[1], p[2]) : b.d1;
        distance_sum += std::sqrt(d);
        if (b.i2 >= 0 && !grid_neighbours(grid, best, b.i2)) ++errors;
    }
    std::free(group_storage);
    std::free(scratch);

    quality->quantization_error = distance_sum / count;
    quality->topographic_error = static_cast<double>(errors) / count;
    quality->samples = count;
    return ErrOk;
}
