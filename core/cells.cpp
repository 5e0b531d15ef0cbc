// The cell index and its winner search.
//
// Storage (cells_at): the copy (x, y and z, one array each, in node order), each node's
// link (its cell and its neighbours in the cell's list), then the slots: level 0's first nodes followed by the
// counts of each level above. A cell's nodes form a doubly linked list, so a node changes
// cell in a few writes whatever the cell holds.
//
// Why the search is exact. Along an axis a cell spans [lo_edge, hi_edge] and holds only
// nodes whose weight lies in it (the edges are computed by one expression everywhere, and a
// node's cell is checked against them). For such a weight x and a pattern component p,
// the gap max(lo_edge - p, p - hi_edge, 0), each difference rounded once, is at most
// |x - p| rounded, since rounding is monotone; squares and sums keep the order, so the
// cell's bound (gx^2 + gy^2) + gz^2 never exceeds the distance of any node in it as the
// full scan computes it. A cell whose bound is above the best distance so far holds no node
// that could win; one whose bound equals it is read, since a node at that distance with a
// higher index would still win. The same argument bounds every node outside a region that
// holds the pattern by the squared distance to the region's nearest face, which is how the
// search knows it can stop.
//
// The search starts in the pattern's own cell. When that holds a node, the cells next to it
// that could hold a nearer one are read and the search is done; otherwise it widens a level
// at a time, reading the other cells of each wider region nearest first, until the region
// holds every node that could still win. Cells are read in any order, so equal distances are settled by index,
// as in the full scan: the highest index wins.

#include "core/cells.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/grid.h"

namespace {

// Cells aimed for: one per four nodes over the box (measured best among one to an eighth).
// Fewer cells mean longer lists to read near the pattern; more mean more empty cells to
// step over and more nodes that change cell when they move.
constexpr double kCellsPerNode = 0.25;

// Room for the lattice's cells and levels: rounding each axis up may double the cells
// aimed for in the worst case, and the levels above add a third at most.
int64_t slot_capacity(int32_t count) {
    return static_cast<int64_t>(std::ceil(count * kCellsPerNode)) * 3 + 64;
}

inline uint32_t cell_pack(int32_t x, int32_t y, int32_t z) {
    return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 10 |
           static_cast<uint32_t>(z) << 20;
}

inline void cell_unpack(uint32_t cell, int32_t k[3]) {
    k[0] = static_cast<int32_t>(cell & 1023u);
    k[1] = static_cast<int32_t>((cell >> 10) & 1023u);
    k[2] = static_cast<int32_t>(cell >> 20);
}

// Edge k (0 <= k <= g[a]) of axis a, from the table lattice_choose fills.
inline double edge(const CellIndex &c, int a, int64_t k) { return c.edges[a][k]; }

// The cell along axis a that holds the finite value v: edge(k) <= v <= edge(k + 1).
inline int32_t axis_cell(const CellIndex &c, int a, double v) {
    const int32_t g = c.g[a];
    if (g == 1) return 0;
    const double f = (v - c.lo[a]) * c.inv[a];
    int32_t k = 0;
    if (f >= g - 1) {
        k = g - 1;
    } else if (f > 0) {
        k = static_cast<int32_t>(f);
    }
    // The product is within a cell of the answer; the edges decide.
    while (k > 0 && v < edge(c, a, k)) --k;
    while (k < g - 1 && v > edge(c, a, k + 1)) ++k;
    return k;
}

inline bool weights_finite(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

inline uint32_t cell_of(const CellIndex &c, double x, double y, double z) {
    if (!weights_finite(x, y, z)) return kCellNone;
    return cell_pack(axis_cell(c, 0, x), axis_cell(c, 1, y), axis_cell(c, 2, z));
}

inline int64_t slot_of(const CellIndex &c, int l, const int32_t k[3]) {
    return c.offset[l] + (static_cast<int64_t>(k[2]) * c.dims[l][1] + k[1]) * c.dims[l][0] + k[0];
}

// Slots a lattice of g cells per axis takes, filling in the levels' sizes when `c` is not
// none.
int64_t lattice_slots(const int32_t g[3], CellIndex *c) {
    int32_t d[3] = {g[0], g[1], g[2]};
    int64_t total = 0;
    for (int l = 0; l < kCellLevels; ++l) {
        if (c) {
            for (int a = 0; a < 3; ++a) c->dims[l][a] = d[a];
            c->offset[l] = total;
            c->levels = l;
        }
        total += static_cast<int64_t>(d[0]) * d[1] * d[2];
        if (d[0] == 1 && d[1] == 1 && d[2] == 1) break;
        for (int a = 0; a < 3; ++a) d[a] = (d[a] + 1) / 2;
    }
    return total;
}

// Chooses the lattice for the box [lo, hi]: cells about equal along every axis that has an
// extent, about kCellsPerNode per node, within the slots there are.
void lattice_choose(CellIndex &c, const double lo[3], const double hi[3]) {
    double extent[3];
    double log_volume = 0;
    int spread = 0;  // axes with an extent
    for (int a = 0; a < 3; ++a) {
        extent[a] = hi[a] - lo[a];
        if (extent[a] > 0 && std::isfinite(extent[a])) {
            log_volume += std::log(extent[a]);
            ++spread;
        }
    }
    const double target = c.count * kCellsPerNode < 1 ? 1 : c.count * kCellsPerNode;
    const double side = spread ? std::exp((log_volume - std::log(target)) / spread) : 1;
    int32_t g[3];
    for (int a = 0; a < 3; ++a) {
        g[a] = 1;
        if (!(extent[a] > 0 && std::isfinite(extent[a]))) continue;
        const double cells = std::ceil(extent[a] / side);
        g[a] = cells >= kCellsPerAxis ? kCellsPerAxis : cells >= 1 ? static_cast<int32_t>(cells) : 1;
    }
    while (lattice_slots(g, nullptr) > c.slot_capacity) {
        int widest = 0;
        for (int a = 1; a < 3; ++a)
            if (g[a] > g[widest]) widest = a;
        if (g[widest] == 1) break;  // a single cell always fits
        g[widest] -= g[widest] / 4 + 1;
    }
    lattice_slots(g, &c);
    for (int a = 0; a < 3; ++a) {
        c.g[a] = g[a];
        c.lo[a] = lo[a];
        c.step[a] = g[a] > 1 ? extent[a] / g[a] : 0;
        c.inv[a] = g[a] > 1 ? g[a] / extent[a] : 0;
        c.edges[a][0] = -HUGE_VAL;
        for (int32_t k = 1; k < g[a]; ++k) c.edges[a][k] = lo[a] + static_cast<double>(k) * c.step[a];
        c.edges[a][g[a]] = HUGE_VAL;
    }
}

// The box the lattice is made for: the finite weights and the patterns' region, which the
// nodes are drawn into.
struct Box {
    double lo[3], hi[3];
};

Box patterns_box(bool spatial) {
    const double z = spatial ? 1 : 0;
    return Box{{-1, -1, -z}, {1, 1, z}};
}

inline void box_add(Box &b, double x, double y, double z) {
    const double w[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        if (w[a] < b.lo[a]) b.lo[a] = w[a];
        if (w[a] > b.hi[a]) b.hi[a] = w[a];
    }
}

// Whether the lattice still suits weights within `wanted`: nothing far outside it, and
// the weights not drawn into a small part of it.
bool lattice_suits(const CellIndex &c, const Box &wanted) {
    for (int a = 0; a < 3; ++a) {
        const double lo = c.lo[a];
        const double extent = c.g[a] > 1 ? c.step[a] * c.g[a] : 0;
        const double margin = extent / 8;
        if (wanted.lo[a] < lo - margin || wanted.hi[a] > lo + extent + margin) return false;
        if (wanted.hi[a] - wanted.lo[a] < extent / 2) return false;
    }
    return true;
}

void leaf_insert(CellIndex &c, int32_t i, uint32_t cell) {
    int32_t k[3];
    cell_unpack(cell, k);
    int32_t &head = c.slots[slot_of(c, 0, k)];
    c.link[i] = CellLink{head, -1, cell};
    if (head >= 0) c.link[head].prev = i;
    head = i;
}

void leaf_remove(CellIndex &c, int32_t i) {
    const CellLink l = c.link[i];
    if (l.prev >= 0) {
        c.link[l.prev].next = l.next;
    } else {
        int32_t k[3];
        cell_unpack(l.cell, k);
        c.slots[slot_of(c, 0, k)] = l.next;
    }
    if (l.next >= 0) c.link[l.next].prev = l.prev;
    c.link[i].cell = kCellNone;
}

// The counts of the levels above the cells, for a node leaving cell `from` for cell `to`
// (either may be kCellNone). Above the first level where both lie in one cell nothing
// changes.
void counts_move(CellIndex &c, uint32_t from, uint32_t to) {
    int32_t f[3], t[3];
    cell_unpack(from, f);
    cell_unpack(to, t);
    for (int l = 1; l <= c.levels; ++l) {
        int32_t fl[3], tl[3];
        for (int a = 0; a < 3; ++a) {
            fl[a] = f[a] >> l;
            tl[a] = t[a] >> l;
        }
        if (from != kCellNone && to != kCellNone && fl[0] == tl[0] && fl[1] == tl[1] &&
            fl[2] == tl[2])
            return;
        if (from != kCellNone) --c.slots[slot_of(c, l, fl)];
        if (to != kCellNone) ++c.slots[slot_of(c, l, tl)];
    }
}

// Whether the finite or not finite weights w still lie in `cell` (not kCellNone). A NaN
// compares false and so is never inside; an infinity lies in an outer cell's span but is
// caught by the finite check of cell_of when it leaves.
inline bool cell_holds(const CellIndex &c, uint32_t cell, const double w[3]) {
    int32_t k[3];
    cell_unpack(cell, k);
    bool inside = true;
    for (int a = 0; a < 3; ++a)
        inside &= edge(c, a, k[a]) <= w[a] && w[a] <= edge(c, a, k[a] + 1);
    return inside && std::isfinite(w[0] + w[1] + w[2]);
}

// Node i's weights in the copy are new: its cell follows them.
void node_moved(CellIndex &c, int32_t i) {
    const uint32_t old = c.link[i].cell;
    const double w[3] = {c.x[i], c.y[i], c.z[i]};
    if (old != kCellNone && cell_holds(c, old, w)) return;
    const uint32_t cell = cell_of(c, w[0], w[1], w[2]);
    if (cell == old) return;
    if (old != kCellNone) leaf_remove(c, i);
    if (cell != kCellNone) leaf_insert(c, i, cell);
    counts_move(c, old, cell);
}

// --- the search --------------------------------------------------------------------------

struct Search {
    const CellIndex &c;
    double p[3];
    double distance = DBL_MAX;
    int32_t winner = 0;
    bool found = false;
    int64_t visited = 0;
};

inline double gap(double lo, double hi, double p) {
    const double below = lo - p;
    const double above = p - hi;
    const double g = below > above ? below : above;
    return g > 0 ? g : 0;
}

double cell_bound(const Search &s, int l, const int32_t k[3]) {
    double g[3];
    for (int a = 0; a < 3; ++a) {
        const int64_t first = static_cast<int64_t>(k[a]) << l;
        int64_t last = static_cast<int64_t>(k[a] + 1) << l;
        if (last > s.c.g[a]) last = s.c.g[a];
        g[a] = gap(edge(s.c, a, first), edge(s.c, a, last), s.p[a]);
    }
    return (g[0] * g[0] + g[1] * g[1]) + g[2] * g[2];
}

void leaf_read(Search &s, int32_t i) {
    const CellIndex &c = s.c;
    for (; i >= 0; i = c.link[i].next) {
        const double dx = c.x[i] - s.p[0];
        const double dy = c.y[i] - s.p[1];
        const double dz = c.z[i] - s.p[2];
        const double d = (dx * dx + dy * dy) + dz * dz;
        ++s.visited;
        if (d < s.distance || (s.found && d == s.distance && i > s.winner)) {
            s.distance = d;
            s.winner = i;
            s.found = true;
        }
    }
}

// Reads the cells under cell k of level l >= 1, nearest first, except its part `skip` (a
// cell of level l - 1, or none).
void region_read(Search &s, int l, const int32_t k[3], const int32_t *skip) {
    struct Part {
        double bound;
        int32_t k[3];
    } parts[8];
    int n = 0;
    const int32_t *below = s.c.dims[l - 1];
    for (int32_t z = 2 * k[2]; z <= 2 * k[2] + 1 && z < below[2]; ++z)
        for (int32_t y = 2 * k[1]; y <= 2 * k[1] + 1 && y < below[1]; ++y)
            for (int32_t x = 2 * k[0]; x <= 2 * k[0] + 1 && x < below[0]; ++x) {
                if (skip && x == skip[0] && y == skip[1] && z == skip[2]) continue;
                const int32_t part[3] = {x, y, z};
                const int32_t held = s.c.slots[slot_of(s.c, l - 1, part)];
                if (l - 1 == 0 ? held < 0 : held <= 0) continue;
                const double bound = cell_bound(s, l - 1, part);
                if (bound > s.distance) continue;
                int j = n++;
                for (; j > 0 && parts[j - 1].bound > bound; --j) parts[j] = parts[j - 1];
                parts[j] = Part{bound, {x, y, z}};
            }
    for (int j = 0; j < n; ++j) {
        // Sorted, and the best distance only shrinks: the rest are farther still.
        if (parts[j].bound > s.distance) break;
        if (l - 1 == 0) {
            leaf_read(s, s.c.slots[slot_of(s.c, 0, parts[j].k)]);
        } else {
            region_read(s, l - 1, parts[j].k, nullptr);
        }
    }
}

// Whether every node outside cell k of level l (which holds the pattern) is farther than
// the best distance so far.
bool outside_is_farther(const Search &s, int l, const int32_t k[3]) {
    for (int a = 0; a < 3; ++a) {
        const int64_t first = static_cast<int64_t>(k[a]) << l;
        int64_t last = static_cast<int64_t>(k[a] + 1) << l;
        if (last > s.c.g[a]) last = s.c.g[a];
        if (first > 0) {
            const double g = s.p[a] - edge(s.c, a, first);
            if (!(g * g > s.distance)) return false;
        }
        if (last < s.c.g[a]) {
            const double g = edge(s.c, a, last) - s.p[a];
            if (!(g * g > s.distance)) return false;
        }
    }
    return true;
}

// Reads the cells around the pattern's own cell k that may hold a node as near as the best
// so far, when they are few: the range along each axis stops at the first face farther
// than the best distance, so every node beyond it is farther too. False, having read
// nothing, when the range holds more than kWalkCells cells (the best is still far; the
// levels find the way faster).
constexpr int64_t kWalkCells = 27;

bool neighbours_read(Search &s, const int32_t k[3]) {
    const CellIndex &c = s.c;
    int32_t lo[3], hi[3];
    int64_t cells = 1;
    for (int a = 0; a < 3; ++a) {
        lo[a] = hi[a] = k[a];
        while (lo[a] > 0) {
            const double g = s.p[a] - edge(c, a, lo[a]);
            if (g * g > s.distance) break;
            --lo[a];
        }
        while (hi[a] < c.g[a] - 1) {
            const double g = edge(c, a, hi[a] + 1) - s.p[a];
            if (g * g > s.distance) break;
            ++hi[a];
        }
        cells *= hi[a] - lo[a] + 1;
        if (cells > kWalkCells) return false;
    }
    int32_t n[3];
    for (n[2] = lo[2]; n[2] <= hi[2]; ++n[2])
        for (n[1] = lo[1]; n[1] <= hi[1]; ++n[1])
            for (n[0] = lo[0]; n[0] <= hi[0]; ++n[0]) {
                if (n[0] == k[0] && n[1] == k[1] && n[2] == k[2]) continue;
                const int32_t head = c.slots[slot_of(c, 0, n)];
                if (head < 0 || cell_bound(s, 0, n) > s.distance) continue;
                leaf_read(s, head);
            }
    return true;
}

// The box the nodes occupy, as a level of the lattice with few cells sees it (its cells'
// counts; reading them costs nothing next to a batch), together with the patterns' region.
// The outer cells count as ending where the lattice's finite part does: training draws the
// nodes toward the patterns, and a node it pushes beyond (a learning rate above 1) is
// still found, in an outer cell.
Box occupied_box(const CellIndex &c, bool spatial) {
    constexpr int64_t kFewCells = 4096;
    int l = 0;
    while (l < c.levels &&
           static_cast<int64_t>(c.dims[l][0]) * c.dims[l][1] * c.dims[l][2] > kFewCells)
        ++l;
    const int32_t *d = c.dims[l];
    int32_t lo[3] = {d[0], d[1], d[2]}, hi[3] = {-1, -1, -1};
    int32_t k[3];
    for (k[2] = 0; k[2] < d[2]; ++k[2])
        for (k[1] = 0; k[1] < d[1]; ++k[1])
            for (k[0] = 0; k[0] < d[0]; ++k[0]) {
                const int32_t held = c.slots[slot_of(c, l, k)];
                if (l == 0 ? held < 0 : held <= 0) continue;
                for (int a = 0; a < 3; ++a) {
                    if (k[a] < lo[a]) lo[a] = k[a];
                    if (k[a] > hi[a]) hi[a] = k[a];
                }
            }
    Box box = patterns_box(spatial);
    if (hi[0] < 0) return box;  // no node has finite weights
    double w_lo[3], w_hi[3];
    for (int a = 0; a < 3; ++a) {
        const int64_t first = static_cast<int64_t>(lo[a]) << l;
        int64_t last = static_cast<int64_t>(hi[a] + 1) << l;
        if (last > c.g[a]) last = c.g[a];
        const double extent = c.g[a] > 1 ? c.step[a] * c.g[a] : 0;
        w_lo[a] = first == 0 ? c.lo[a] : edge(c, a, first);
        w_hi[a] = last == c.g[a] ? c.lo[a] + extent : edge(c, a, last);
    }
    box_add(box, w_lo[0], w_lo[1], w_lo[2]);
    box_add(box, w_hi[0], w_hi[1], w_hi[2]);
    return box;
}

bool z_all_zero(const CellIndex &c) {
    for (int32_t i = 0; i < c.count; ++i)
        if (std::signbit(c.z[i]) || c.z[i] != 0) return false;
    return true;
}

// Without NDEBUG: stops the program when the copy differs from the nodes while it is not
// marked stale, so that a writer of weights that forgot to say so fails its tests instead
// of training on weights the batch does not see.
void copy_check(const CellIndex &c, const MapNode *nodes) {
#ifdef NDEBUG
    (void)c;
    (void)nodes;
#else
    for (int32_t i = 0; i < c.count; ++i) {
        const double w[3] = {c.x[i], c.y[i], c.z[i]};
        if (std::memcmp(&nodes[i].x, w, sizeof w) != 0) {
            std::fprintf(stderr,
                         "vank: node %d's weights were written without grid_weights_changed\n",
                         static_cast<int>(i));
            std::abort();
        }
    }
#endif
}

}  // namespace

size_t cells_bytes(int32_t count) {
    if (count < 1) return 0;
    const uint64_t per_node = 3 * sizeof(double) + sizeof(CellLink);
    const uint64_t bytes = static_cast<uint64_t>(count) * per_node +
                           static_cast<uint64_t>(slot_capacity(count)) * sizeof(int32_t);
    if (bytes > SIZE_MAX) return 0;
    return static_cast<size_t>(bytes);
}

CellIndex cells_at(void *storage, int32_t count) {
    CellIndex c;
    std::memset(&c, 0, sizeof c);
    c.count = count;
    c.x = static_cast<double *>(storage);
    c.y = c.x + count;
    c.z = c.y + count;
    c.link = reinterpret_cast<CellLink *>(c.z + count);
    c.slots = reinterpret_cast<int32_t *>(c.link + count);
    c.slot_capacity = slot_capacity(count);
    return c;
}

void cells_build(CellIndex *index, const MapNode *nodes, bool spatial) {
    CellIndex &c = *index;
    Box box = patterns_box(spatial);
    if (!c.copied) {
        for (int32_t i = 0; i < c.count; ++i) {
            c.x[i] = nodes[i].x;
            c.y[i] = nodes[i].y;
            c.z[i] = nodes[i].z;
        }
        c.copied = true;
        c.flat = z_all_zero(c);
    }
    for (int32_t i = 0; i < c.count; ++i)
        if (weights_finite(c.x[i], c.y[i], c.z[i])) box_add(box, c.x[i], c.y[i], c.z[i]);
    lattice_choose(c, box.lo, box.hi);

    const int64_t cells = static_cast<int64_t>(c.dims[0][0]) * c.dims[0][1] * c.dims[0][2];
    const int64_t used = c.levels > 0 ? c.offset[c.levels] + 1 : cells;
    for (int64_t s = 0; s < cells; ++s) c.slots[s] = -1;
    for (int64_t s = cells; s < used; ++s) c.slots[s] = 0;
    for (int32_t i = 0; i < c.count; ++i) {
        const uint32_t cell = cell_of(c, c.x[i], c.y[i], c.z[i]);
        c.link[i] = CellLink{-1, -1, cell};
        if (cell == kCellNone) continue;
        leaf_insert(c, i, cell);
        if (c.levels == 0) continue;
        int32_t k[3];
        cell_unpack(cell, k);
        for (int a = 0; a < 3; ++a) k[a] >>= 1;
        ++c.slots[slot_of(c, 1, k)];
    }
    // Each level above the first sums the level below.
    for (int l = 2; l <= c.levels; ++l) {
        int32_t k[3];
        for (k[2] = 0; k[2] < c.dims[l - 1][2]; ++k[2])
            for (k[1] = 0; k[1] < c.dims[l - 1][1]; ++k[1])
                for (k[0] = 0; k[0] < c.dims[l - 1][0]; ++k[0]) {
                    const int32_t up[3] = {k[0] >> 1, k[1] >> 1, k[2] >> 1};
                    c.slots[slot_of(c, l, up)] += c.slots[slot_of(c, l - 1, k)];
                }
    }
    c.searches = 0;
    c.visited = 0;
    c.built = true;
}

void cells_sync(CellIndex *index, const MapNode *nodes, bool spatial) {
    CellIndex &c = *index;
    c.searches = 0;
    c.visited = 0;
    c.crowded = false;
    if (!c.copied) {
        for (int32_t i = 0; i < c.count; ++i) {
            c.x[i] = nodes[i].x;
            c.y[i] = nodes[i].y;
            c.z[i] = nodes[i].z;
        }
        c.copied = true;
        c.built = false;
        c.stale = false;
        c.flat = z_all_zero(c);
        return;
    }
    if (!c.stale) {
        copy_check(c, nodes);
        if (c.built && !lattice_suits(c, occupied_box(c, spatial))) c.built = false;
        return;
    }
    c.stale = false;
    Box wanted = patterns_box(spatial);
    int64_t changed = 0;
    for (int32_t i = 0; i < c.count; ++i) {
        const MapNode &n = nodes[i];
        // Bits, not values: a NaN equals nothing, and -0 must not pass for +0.
        const double w[3] = {c.x[i], c.y[i], c.z[i]};
        if (std::memcmp(&n.x, w, sizeof w) != 0) {
            c.x[i] = n.x;
            c.y[i] = n.y;
            c.z[i] = n.z;
            // Many changes (a new initialisation, a loaded map): building the cells anew is
            // cheaper and suits the new weights.
            if (c.built && ++changed > c.count / 8) c.built = false;
            if (c.built) node_moved(c, i);
        }
        if (c.built && weights_finite(n.x, n.y, n.z)) box_add(wanted, n.x, n.y, n.z);
    }
    // The batch builds the cells again when it needs them.
    if (c.built && !lattice_suits(c, wanted)) c.built = false;
    c.flat = z_all_zero(c);
}

void cells_moved(CellIndex *index, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) node_moved(*index, i);
}

int32_t cells_search(CellIndex *index, double px, double py, double pz) {
    Search s{*index, {px, py, pz}};
    const CellIndex &c = *index;
    int32_t k[3] = {axis_cell(c, 0, px), axis_cell(c, 1, py), axis_cell(c, 2, pz)};
    leaf_read(s, c.slots[slot_of(c, 0, k)]);
    // Near nodes are usually in the next cells; far ones are found level by level.
    const bool done = s.found && neighbours_read(s, k);
    for (int l = 1; !done && l <= c.levels; ++l) {
        if (outside_is_farther(s, l - 1, k)) break;
        const int32_t up[3] = {k[0] >> 1, k[1] >> 1, k[2] >> 1};
        region_read(s, l, up, k);
        for (int a = 0; a < 3; ++a) k[a] = up[a];
    }
    ++index->searches;
    index->visited += s.visited;
    return s.winner;
}
