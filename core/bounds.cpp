// Block boxes and the winner search that uses them.
//
// Why skipping is exact: for a weight x in [lo, hi] and a pattern component p, the gap
// g = max(lo - p, p - hi, 0), each difference rounded once, is at most |x - p| rounded,
// because rounding is monotone and x - p and p - x are the same magnitude. Squares and
// sums keep the order, so the box's bound (gx^2 + gy^2) + gz^2 never exceeds the distance
// of any node in the block as grid_train computes it. A block whose bound is above the
// best distance so far holds no node that could win; one whose bound equals it is read,
// since a node at exactly that distance with a higher index would still win.
//
// The winner is the same as the full scan's: the smallest distance below DBL_MAX, the
// highest index among equal ones, node 0 when there is none. Blocks are visited in any
// order (first the one with the smallest bound, to find a near node early), so the rule
// is applied by index rather than by order.

#include "core/bounds.h"

#include <cfloat>
#include <cmath>

#include "core/grid.h"
#include "core/winner.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define VANK_BOUNDS_AVX 1
#include "core/winner_avx2.h"
#endif

namespace {

int32_t block_count(int32_t count) {
    const int64_t blocks = (static_cast<int64_t>(count) + kBoundsBlock - 1) / kBoundsBlock;
    return static_cast<int32_t>((blocks + 3) / 4 * 4);
}

double gap(double lo, double hi, double p) {
    const double below = lo - p;
    const double above = p - hi;
    const double g = below > above ? below : above;
    return g > 0 ? g : 0;
}

double block_bound(const NodeBounds &b, int32_t k, double px, double py, double pz) {
    const double gx = gap(b.lo[0][k], b.hi[0][k], px);
    const double gy = gap(b.lo[1][k], b.hi[1][k], py);
    const double gz = gap(b.lo[2][k], b.hi[2][k], pz);
    return (gx * gx + gy * gy) + gz * gz;
}

// The bounds of every block into b.scratch; returns the smallest.
double bounds_all_portable(const NodeBounds &b, double px, double py, double pz) {
    double smallest = HUGE_VAL;
    for (int32_t k = 0; k < b.blocks; ++k) {
        const double bound = block_bound(b, k, px, py, pz);
        b.scratch[k] = bound;
        if (bound < smallest) smallest = bound;
    }
    return smallest;
}

#ifdef VANK_BOUNDS_AVX
__attribute__((target("avx2"))) double bounds_all_avx2(const NodeBounds &b, double px,
                                                       double py, double pz) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d p[3] = {_mm256_set1_pd(px), _mm256_set1_pd(py), _mm256_set1_pd(pz)};
    __m256d smallest = _mm256_set1_pd(HUGE_VAL);
    for (int32_t k = 0; k < b.blocks; k += 4) {
        __m256d g[3];
        for (int axis = 0; axis < 3; ++axis) {
            const __m256d below = _mm256_sub_pd(_mm256_loadu_pd(b.lo[axis] + k), p[axis]);
            const __m256d above = _mm256_sub_pd(p[axis], _mm256_loadu_pd(b.hi[axis] + k));
            // No operand is NaN: boxes leave NaN weights out and the pattern is finite.
            g[axis] = _mm256_max_pd(_mm256_max_pd(below, above), zero);
        }
        const __m256d bound = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(g[0], g[0]), _mm256_mul_pd(g[1], g[1])),
            _mm256_mul_pd(g[2], g[2]));
        _mm256_storeu_pd(b.scratch + k, bound);
        smallest = _mm256_min_pd(smallest, bound);
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, smallest);
    double s = lanes[0];
    for (int j = 1; j < 4; ++j)
        if (lanes[j] < s) s = lanes[j];
    return s;
}

bool cpu_has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

double bounds_all(const NodeBounds &b, double px, double py, double pz) {
#ifdef VANK_BOUNDS_AVX
    if (cpu_has_avx2()) return bounds_all_avx2(b, px, py, pz);
#endif
    return bounds_all_portable(b, px, py, pz);
}

struct Best {
    double distance = DBL_MAX;
    int32_t winner = 0;
    bool found = false;
};

void offer(Best &best, double d, int32_t i) {
    if (d < best.distance || (best.found && d == best.distance && i > best.winner)) {
        best.distance = d;
        best.winner = i;
        best.found = true;
    }
}

// Offers every node of block k to `best`: a smaller distance wins, and so does an equal one
// at a higher index. The first offer must be below DBL_MAX, as in the full scan.
void block_scan_portable(Best &best, const MapNode *nodes, int32_t count, int32_t k,
                         double px, double py, double pz) {
    const int32_t first = k * kBoundsBlock;
    const int32_t end = count - first < kBoundsBlock ? count : first + kBoundsBlock;
    for (int32_t i = end - 1; i >= first; --i) {
        const MapNode &node = nodes[i];
        const double dx = node.x - px;
        const double dy = node.y - py;
        const double dz = node.z - pz;
        offer(best, (dx * dx + dy * dy) + dz * dz, i);
    }
}

#ifdef VANK_BOUNDS_AVX
// The same, four nodes at a time; "<=" lets equal distances through to offer(), which
// decides them by index.
__attribute__((target("avx2"))) void block_scan_avx2(Best &best, const MapNode *nodes,
                                                     int32_t count, int32_t k, double px,
                                                     double py, double pz) {
    const int32_t first = k * kBoundsBlock;
    if (count - first < kBoundsBlock) {
        block_scan_portable(best, nodes, count, k, px, py, pz);
        return;
    }
    const __m256d vpx = _mm256_set1_pd(px);
    const __m256d vpy = _mm256_set1_pd(py);
    const __m256d vpz = _mm256_set1_pd(pz);
    __m256d vbest = _mm256_set1_pd(best.distance);
    double lane[4];
    for (int32_t i = first; i < first + kBoundsBlock; i += 4) {
        if (!group_distances(nodes + i, vpx, vpy, vpz, vbest, _CMP_LE_OQ, lane)) continue;
        for (int j = 0; j < 4; ++j) offer(best, lane[j], i + j);
        vbest = _mm256_set1_pd(best.distance);
    }
}
#endif

void block_scan(Best &best, const MapNode *nodes, int32_t count, int32_t k, double px,
                double py, double pz) {
#ifdef VANK_BOUNDS_AVX
    if (cpu_has_avx2()) {
        block_scan_avx2(best, nodes, count, k, px, py, pz);
        return;
    }
#endif
    block_scan_portable(best, nodes, count, k, px, py, pz);
}

}  // namespace

size_t bounds_doubles(int32_t count) {
    if (count < 1) return 0;
    // Seven arrays (lo and hi for three axes, the scratch) of one double per block.
    const uint64_t doubles = static_cast<uint64_t>(block_count(count)) * 7;
    if (doubles > SIZE_MAX / sizeof(double)) return 0;
    return static_cast<size_t>(doubles);
}

NodeBounds bounds_at(double *storage, int32_t count) {
    NodeBounds b;
    b.blocks = block_count(count);
    for (int axis = 0; axis < 3; ++axis) {
        b.lo[axis] = storage + static_cast<size_t>(2 * axis) * b.blocks;
        b.hi[axis] = storage + static_cast<size_t>(2 * axis + 1) * b.blocks;
    }
    b.scratch = storage + static_cast<size_t>(6) * b.blocks;
    return b;
}

void bounds_refresh(const NodeBounds &b, const MapNode *nodes, int32_t count, int32_t first,
                    int32_t last) {
    for (int32_t k = first; k <= last; ++k) {
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
        double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        const int64_t begin = static_cast<int64_t>(k) * kBoundsBlock;
        const int64_t end = begin + kBoundsBlock < count ? begin + kBoundsBlock : count;
        for (int64_t i = begin; i < end; ++i) {
            const double w[3] = {nodes[i].x, nodes[i].y, nodes[i].z};
            for (int axis = 0; axis < 3; ++axis) {
                // Comparisons with NaN are false, so NaN weights stay out of the box.
                if (w[axis] < lo[axis]) lo[axis] = w[axis];
                if (w[axis] > hi[axis]) hi[axis] = w[axis];
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            b.lo[axis][k] = lo[axis];
            b.hi[axis][k] = hi[axis];
        }
    }
}

int32_t winner_search_bounded(const NodeBounds &b, const MapNode *nodes, int32_t count,
                              double px, double py, double pz) {
    // With a pattern that is not finite every distance is NaN or infinite; the gaps would
    // be NaN too. The full scan settles that case.
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pz))
        return winner_search(nodes, count, px, py, pz);

    const double smallest = bounds_all(b, px, py, pz);
    Best best;
    int32_t start = 0;
    while (start < b.blocks && b.scratch[start] != smallest) ++start;
    if (start < b.blocks) block_scan(best, nodes, count, start, px, py, pz);
    for (int32_t k = 0; k < b.blocks; ++k) {
        if (k == start || b.scratch[k] > best.distance) continue;
        block_scan(best, nodes, count, k, px, py, pz);
    }
    return best.winner;
}
