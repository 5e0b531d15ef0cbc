// Map quality: QE and TE against sample points of the region.
//
// Each sample needs its best and its second-best matching node. A plain scan reads every
// node per sample. Here the nodes are first sorted into the cells of a regular lattice in
// pattern space, and each cell keeps the box around its nodes' actual weights. The search
// uses the batch's winner search's exact pruning (cells.cpp) on those boxes: for a weight x in
// [lo, hi] and a component p, the gap max(lo - p, p - hi, 0), each difference rounded once,
// is at most |x - p| rounded (rounding is monotone), and squares and sums keep the order;
// so a box whose bound is above the second-best distance so far holds neither of the two
// nodes, and a node whose partial sum of squares is above it cannot be either. The search
// reads the sample's own cell, then the rings of cells around it, and stops before a ring
// when a bound on everything outside the rings read (from the weights of the lattice's
// slabs beyond them, by the same argument) is above the second-best distance.
//
// Boxes around runs of the grid's own node order, as training uses, prune little on a
// freshly initialised or crumpled map, whose neighbouring nodes lie anywhere; cells of
// pattern space prune as well there as on an unfolded map.
//
// Ties need no visiting order: nodes are ranked by (distance, higher index first), the
// order the winner search produces, so the result is the plain scan's. Only nodes whose
// weights are all finite are sorted in; no other node has a distance below DBL_MAX, which
// is all a node needs to count.
//
// Measuring allocates its scratch (the samples and the cells) for each call and frees it
// before returning; it reads the grid and nothing else of the program's state.

#include "core/quality.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "core/grid.h"
#include "core/pattern.h"
#include "core/points.h"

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

inline double gap(double lo, double hi, double p) {
    const double below = lo - p;
    const double above = p - hi;
    const double g = below > above ? below : above;
    return g > 0 ? g : 0;
}

// A node sorted into its cell: the weights and its index in the grid.
struct Packed {
    double w[3];
    int32_t index;
};

// About this many nodes per cell: fewer cells cost more nodes per cell read, more cells
// more empty cells per ring.
constexpr int32_t kNodesPerCell = 4;
constexpr int32_t kMaxCellsPerAxis = 1024;

struct Cells {
    int32_t n[3];         // cells per axis
    double origin[3];     // the smallest weight per axis
    double top[3];        // the largest
    double scale[3];      // cells per unit of weight (0 for an axis without extent)
    int32_t count;        // n[0] * n[1] * n[2]
    int32_t *start;       // count + 1: cell c holds packed[start[c] .. start[c + 1])
    Packed *packed;
    double *lo[3];        // per cell: the box around its nodes (empty: +inf, -inf)
    double *hi[3];
    // Per axis and slab (the cells with one index on that axis): the smallest weight in
    // this slab or any above it, and the largest in this slab or any below it.
    double *above_lo[3];
    double *below_hi[3];
};

int32_t cell_coordinate(const Cells &c, int axis, double v) {
    const double t = (v - c.origin[axis]) * c.scale[axis];
    if (!(t > 0)) return 0;
    if (t >= c.n[axis]) return c.n[axis] - 1;
    return static_cast<int32_t>(t);
}

int32_t cell_of(const Cells &c, const double w[3]) {
    return (cell_coordinate(c, 2, w[2]) * c.n[1] + cell_coordinate(c, 1, w[1])) * c.n[0] +
           cell_coordinate(c, 0, w[0]);
}

bool finite_node(const MapNode &node) {
    return std::isfinite(node.x) && std::isfinite(node.y) && std::isfinite(node.z);
}

// Cells per axis for `finite` nodes spread over `extent`: near-cubic cells, about
// kNodesPerCell nodes each, one cell across an axis without extent.
void choose_cells(int32_t finite, const double extent[3], int32_t n[3]) {
    double volume = 1;
    int dims = 0;
    for (int a = 0; a < 3; ++a) {
        n[a] = 1;
        if (extent[a] > 0) {
            volume *= extent[a];
            ++dims;
        }
    }
    const double target = finite / kNodesPerCell > 1 ? finite / kNodesPerCell : 1;
    if (dims == 0 || !(volume > 0) || !std::isfinite(volume)) return;
    const double side = std::pow(volume / target, 1.0 / dims);
    for (int a = 0; a < 3; ++a) {
        if (!(extent[a] > 0)) continue;
        double cells = extent[a] / side;
        if (!(cells < kMaxCellsPerAxis)) cells = kMaxCellsPerAxis;
        n[a] = cells < 1 ? 1 : static_cast<int32_t>(cells);
    }
    // Very uneven extents can round to many more cells than nodes; halve the most.
    while (int64_t(n[0]) * n[1] * n[2] > 8 * int64_t(target) + 8) {
        int a = n[0] >= n[1] && n[0] >= n[2] ? 0 : n[1] >= n[2] ? 1 : 2;
        n[a] = (n[a] + 1) / 2;
    }
}

// Bytes of scratch for the cells `n` of a grid of `nodes`; 0 when that does not fit.
size_t cells_bytes(int32_t nodes, const int32_t n[3]) {
    const uint64_t count = uint64_t(n[0]) * n[1] * n[2];
    const uint64_t slabs = uint64_t(n[0]) + n[1] + n[2];
    const uint64_t bytes = uint64_t(nodes) * sizeof(Packed) +
                           (6 * count + 2 * slabs) * sizeof(double) +
                           (count + 1) * sizeof(int32_t);
    return bytes > SIZE_MAX ? 0 : size_t(bytes);
}

// Lays the cells out in `storage` and sorts the grid's finite nodes into them.
void cells_build(Cells *c, const MapNode *nodes, int32_t count, const double lo[3],
                 const double hi[3], const double extent[3], unsigned char *storage) {
    c->count = c->n[0] * c->n[1] * c->n[2];
    for (int a = 0; a < 3; ++a) {
        c->origin[a] = lo[a];
        c->top[a] = hi[a];
        c->scale[a] = extent[a] > 0 ? c->n[a] / extent[a] : 0;
    }
    c->packed = reinterpret_cast<Packed *>(storage);
    double *d = reinterpret_cast<double *>(storage + size_t(count) * sizeof(Packed));
    for (int a = 0; a < 3; ++a) {
        c->lo[a] = d;
        d += c->count;
        c->hi[a] = d;
        d += c->count;
    }
    for (int a = 0; a < 3; ++a) {
        c->above_lo[a] = d;
        d += c->n[a];
    }
    for (int a = 0; a < 3; ++a) {
        c->below_hi[a] = d;
        d += c->n[a];
    }
    c->start = reinterpret_cast<int32_t *>(d);

    // A counting sort in index order, so each cell lists its nodes by ascending index.
    for (int32_t k = 0; k <= c->count; ++k) c->start[k] = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!finite_node(nodes[i])) continue;
        const double w[3] = {nodes[i].x, nodes[i].y, nodes[i].z};
        ++c->start[cell_of(*c, w) + 1];
    }
    for (int32_t k = 0; k < c->count; ++k) c->start[k + 1] += c->start[k];
    for (int a = 0; a < 3; ++a) {
        for (int32_t k = 0; k < c->count; ++k) {
            c->lo[a][k] = HUGE_VAL;
            c->hi[a][k] = -HUGE_VAL;
        }
        for (int32_t s = 0; s < c->n[a]; ++s) {
            c->above_lo[a][s] = HUGE_VAL;
            c->below_hi[a][s] = -HUGE_VAL;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!finite_node(nodes[i])) continue;
        const Packed p = {{nodes[i].x, nodes[i].y, nodes[i].z}, i};
        const int32_t cell = cell_of(*c, p.w);
        // start[cell] runs ahead while the cell fills and ends at the next cell's start;
        // it is moved back below.
        c->packed[c->start[cell]++] = p;
        const int32_t slab[3] = {cell % c->n[0], (cell / c->n[0]) % c->n[1],
                                 cell / (c->n[0] * c->n[1])};
        for (int a = 0; a < 3; ++a) {
            if (p.w[a] < c->lo[a][cell]) c->lo[a][cell] = p.w[a];
            if (p.w[a] > c->hi[a][cell]) c->hi[a][cell] = p.w[a];
            if (p.w[a] < c->above_lo[a][slab[a]]) c->above_lo[a][slab[a]] = p.w[a];
            if (p.w[a] > c->below_hi[a][slab[a]]) c->below_hi[a][slab[a]] = p.w[a];
        }
    }
    for (int32_t k = c->count; k > 0; --k) c->start[k] = c->start[k - 1];
    c->start[0] = 0;
    for (int a = 0; a < 3; ++a) {
        double *above = c->above_lo[a], *below = c->below_hi[a];
        for (int32_t s = c->n[a] - 2; s >= 0; --s)
            if (above[s + 1] < above[s]) above[s] = above[s + 1];
        for (int32_t s = 1; s < c->n[a]; ++s)
            if (below[s - 1] > below[s]) below[s] = below[s - 1];
    }
}

void scan_cell(const Cells &c, int32_t cell, const double p[3], BestTwo &b) {
    const double gx = gap(c.lo[0][cell], c.hi[0][cell], p[0]);
    const double gy = gap(c.lo[1][cell], c.hi[1][cell], p[1]);
    const double gz = gap(c.lo[2][cell], c.hi[2][cell], p[2]);
    if ((gx * gx + gy * gy) + gz * gz > b.d2) return;
    for (int32_t k = c.start[cell]; k < c.start[cell + 1]; ++k) {
        const Packed &node = c.packed[k];
        const double dx = node.w[0] - p[0];
        const double dy = node.w[1] - p[1];
        // Squares only add and rounding is monotone: a partial sum above the second-best
        // distance cannot end at or below it. (Equal is kept: a higher index would win.)
        const double dxy = dx * dx + dy * dy;
        if (dxy > b.d2) continue;
        const double dz = node.w[2] - p[2];
        offer(b, dxy + dz * dz, node.index);
    }
}

// A bound on the distance of every node outside the cells within `ring` - 1 of the
// sample's cell. Such a node lies in a slab at least `ring` away on some axis, which bounds
// that axis's term; on the other axes the box around all nodes bounds the terms. Each term
// is a rounded square no larger than the node's own, summed in the distance's order.
double beyond_bound(const Cells &c, const int32_t at[3], int32_t ring, const double p[3]) {
    double all[3];
    for (int a = 0; a < 3; ++a) all[a] = gap(c.origin[a], c.top[a], p[a]);
    double bound = HUGE_VAL;
    for (int a = 0; a < 3; ++a) {
        for (int side = 0; side < 2; ++side) {
            const int32_t slab = side == 0 ? at[a] + ring : at[a] - ring;
            if (slab < 0 || slab >= c.n[a]) continue;  // no nodes that way
            const double g = side == 0 ? c.above_lo[a][slab] - p[a] : p[a] - c.below_hi[a][slab];
            double term[3] = {all[0], all[1], all[2]};
            if (g > term[a]) term[a] = g;
            const double b =
                (term[0] * term[0] + term[1] * term[1]) + term[2] * term[2];
            if (b < bound) bound = b;
        }
    }
    return bound;
}

BestTwo search_best_two(const Cells &c, const MapNode *nodes, int32_t count,
                        const double p[3]) {
    BestTwo b;
    // With a point that is not finite every bound would be NaN; read everything.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
        for (int32_t i = 0; i < count; ++i)
            offer(b, node_distance(nodes[i], p[0], p[1], p[2]), i);
        return b;
    }
    const int32_t at[3] = {cell_coordinate(c, 0, p[0]), cell_coordinate(c, 1, p[1]),
                           cell_coordinate(c, 2, p[2])};
    const int32_t widest = c.n[0] > c.n[1] ? (c.n[0] > c.n[2] ? c.n[0] : c.n[2])
                                           : (c.n[1] > c.n[2] ? c.n[1] : c.n[2]);
    for (int32_t ring = 0; ring < widest; ++ring) {
        if (ring > 0 && beyond_bound(c, at, ring, p) > b.d2) break;
        const int32_t x0 = at[0] - ring < 0 ? 0 : at[0] - ring;
        const int32_t x1 = at[0] + ring >= c.n[0] ? c.n[0] - 1 : at[0] + ring;
        const int32_t y0 = at[1] - ring < 0 ? 0 : at[1] - ring;
        const int32_t y1 = at[1] + ring >= c.n[1] ? c.n[1] - 1 : at[1] + ring;
        const int32_t layer = c.n[0] * c.n[1];
        for (int32_t x = x0; x <= x1; ++x) {
            const int32_t dx = x > at[0] ? x - at[0] : at[0] - x;
            for (int32_t y = y0; y <= y1; ++y) {
                const int32_t dy = y > at[1] ? y - at[1] : at[1] - y;
                const int32_t column = y * c.n[0] + x;
                if (dx == ring || dy == ring) {
                    // On the ring in the plane: every layer within reach.
                    const int32_t z0 = at[2] - ring < 0 ? 0 : at[2] - ring;
                    const int32_t z1 = at[2] + ring >= c.n[2] ? c.n[2] - 1 : at[2] + ring;
                    for (int32_t z = z0; z <= z1; ++z) scan_cell(c, z * layer + column, p, b);
                } else {
                    // Inside it in the plane: only the two layers `ring` away.
                    if (at[2] - ring >= 0) scan_cell(c, (at[2] - ring) * layer + column, p, b);
                    if (at[2] + ring < c.n[2]) scan_cell(c, (at[2] + ring) * layer + column, p, b);
                }
            }
        }
    }
    return b;
}

bool grid_neighbours(const MapGrid *grid, int32_t a, int32_t b) {
    const int32_t ra = a / grid->width, ca = a % grid->width;
    const int32_t rb = b / grid->width, cb = b % grid->width;
    return lattice_adjacent(grid_lattice(grid), ra, ca, rb, cb);
}

}  // namespace

void quality_samples(PatternShape shape, int32_t count, double *xyz) {
    const PointSet *points = shape == ShapePoints ? app.points : nullptr;
    if (points != nullptr) {
        // The same points every time, and no generator drawn from.
        for (int32_t i = 0; i < count; ++i) {
            const double *p =
                points->xyz + size_t(3) * size_t(point_sample_index(points->count, i, count));
            xyz[3 * i] = p[0];
            xyz[3 * i + 1] = p[1];
            xyz[3 * i + 2] = p[2];
        }
        return;
    }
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
    return map_quality_winners(grid, shape, count, quality, nullptr);
}

ErrorCode map_quality_winners(const MapGrid *grid, PatternShape shape, int32_t count,
                              MapQuality *quality, int32_t *winners) {
    // A file of fewer points than asked is measured on all of them, each once.
    if (shape == ShapePoints && app.points != nullptr && app.points->count < count)
        count = app.points->count;
    const MapNode *nodes = grid->rows[0];
    const int32_t n = grid->width * grid->height;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    int32_t finite = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!finite_node(nodes[i])) continue;
        ++finite;
        const double w[3] = {nodes[i].x, nodes[i].y, nodes[i].z};
        for (int a = 0; a < 3; ++a) {
            if (w[a] < lo[a]) lo[a] = w[a];
            if (w[a] > hi[a]) hi[a] = w[a];
        }
    }
    double extent[3];
    for (int a = 0; a < 3; ++a) {
        if (finite == 0) lo[a] = hi[a] = 0;
        extent[a] = hi[a] - lo[a];  // may overflow to +inf: then one cell on that axis
        if (!std::isfinite(extent[a])) extent[a] = 0;
    }
    Cells cells;
    choose_cells(finite, extent, cells.n);
    const size_t cell_bytes = cells_bytes(n, cells.n);
    const size_t sample_bytes = size_t(3) * size_t(count) * sizeof(double);
    if (cell_bytes == 0 || cell_bytes > SIZE_MAX - sample_bytes) return ErrNoMemory;
    unsigned char *scratch =
        static_cast<unsigned char *>(std::malloc(sample_bytes + cell_bytes));
    if (!scratch) return ErrNoMemory;
    double *samples = reinterpret_cast<double *>(scratch);
    cells_build(&cells, nodes, n, lo, hi, extent, scratch + sample_bytes);

    quality_samples(shape, count, samples);
    double distance_sum = 0;
    int32_t errors = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double *p = samples + size_t(3) * i;
        const BestTwo b = search_best_two(cells, nodes, n, p);
        // No node counts (every weight NaN or huge): node 0 is the winner, as in training.
        const int32_t best = b.i1 < 0 ? 0 : b.i1;
        const double d = b.i1 < 0 ? node_distance(nodes[0], p[0], p[1], p[2]) : b.d1;
        if (winners) winners[i] = best;
        distance_sum += std::sqrt(d);
        if (b.i2 >= 0 && !grid_neighbours(grid, best, b.i2)) ++errors;
    }
    std::free(scratch);

    quality->quantization_error = distance_sum / count;
    quality->topographic_error = static_cast<double>(errors) / count;
    quality->samples = count;
    return ErrOk;
}
