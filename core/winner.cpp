// The winner search: the hot loop of training (one pass over every node per step).
//
// The visiting order (highest index first, strict "<") makes the winner the highest index
// among the smallest distances. Both paths compute every distance with the same three
// subtractions, three products and two additions in the same order, so they agree bit for
// bit; only the bookkeeping of the running minimum differs.

#include "core/winner.h"

#include <cfloat>

#include "core/grid.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define VANK_WINNER_AVX 1
#include <immintrin.h>
#endif

int32_t winner_search_portable(const MapNode *nodes, int32_t count, double px, double py,
                               double pz) {
    double best = DBL_MAX;
    int32_t winner = 0;
    for (int32_t i = count - 1; i >= 0; --i) {
        const MapNode &node = nodes[i];
        const double dx = node.x - px;
        const double dy = node.y - py;
        // Squares only add and rounding is monotone, so a partial sum that already reaches
        // the best cannot end below it: the remaining terms would not change the winner.
        const double dxx = dx * dx;
        if (dxx >= best) continue;
        const double dxy = dxx + dy * dy;
        if (dxy >= best) continue;
        const double dz = node.z - pz;
        const double d = dxy + dz * dz;
        if (d < best) {
            best = d;
            winner = i;
        }
    }
    return winner;
}

#ifdef VANK_WINNER_AVX

namespace {

// Four nodes per round, branch-free. Lane j keeps the smallest distance it has seen and
// the first (highest) index that reached it; nodes arrive in descending index order, so a
// strict "<" per lane keeps the highest index among equal distances, as the scalar scan
// does. The lanes are merged at the end by the same rule, then the up to three lowest
// nodes go through the scalar scan, which they would reach last anyway.
//
// A node is 48 bytes, so x, y and z of four nodes are gathered with 128-bit loads of
// (x, y) and (z, sx) pairs and two unpacks; sx is loaded but never used.
__attribute__((target("avx2"))) int32_t winner_search_avx2(const MapNode *nodes,
                                                           int32_t count, double px,
                                                           double py, double pz) {
    const __m256d vpx = _mm256_set1_pd(px);
    const __m256d vpy = _mm256_set1_pd(py);
    const __m256d vpz = _mm256_set1_pd(pz);
    const __m256d four = _mm256_set1_pd(4.0);
    __m256d best = _mm256_set1_pd(DBL_MAX);
    __m256d best_index = _mm256_set1_pd(-1.0);
    int32_t i = count;
    __m256d index = _mm256_set_pd(i - 1.0, i - 2.0, i - 3.0, i - 4.0);
    while (i >= 4) {
        i -= 4;
        const MapNode *n = nodes + i;
        const __m256d xy02 = _mm256_insertf128_pd(
            _mm256_castpd128_pd256(_mm_loadu_pd(&n[0].x)), _mm_loadu_pd(&n[2].x), 1);
        const __m256d xy13 = _mm256_insertf128_pd(
            _mm256_castpd128_pd256(_mm_loadu_pd(&n[1].x)), _mm_loadu_pd(&n[3].x), 1);
        const __m256d zs02 = _mm256_insertf128_pd(
            _mm256_castpd128_pd256(_mm_loadu_pd(&n[0].z)), _mm_loadu_pd(&n[2].z), 1);
        const __m256d zs13 = _mm256_insertf128_pd(
            _mm256_castpd128_pd256(_mm_loadu_pd(&n[1].z)), _mm_loadu_pd(&n[3].z), 1);
        const __m256d dx = _mm256_sub_pd(_mm256_unpacklo_pd(xy02, xy13), vpx);
        const __m256d dy = _mm256_sub_pd(_mm256_unpackhi_pd(xy02, xy13), vpy);
        const __m256d dz = _mm256_sub_pd(_mm256_unpacklo_pd(zs02, zs13), vpz);
        const __m256d d = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)),
                                        _mm256_mul_pd(dz, dz));
        // Ordered and quiet: a NaN distance never wins, as with the scalar "<".
        const __m256d closer = _mm256_cmp_pd(d, best, _CMP_LT_OQ);
        best = _mm256_blendv_pd(best, d, closer);
        best_index = _mm256_blendv_pd(best_index, index, closer);
        index = _mm256_sub_pd(index, four);
    }

    alignas(32) double lane_best[4];
    alignas(32) double lane_index[4];
    _mm256_store_pd(lane_best, best);
    _mm256_store_pd(lane_index, best_index);
    double overall = DBL_MAX;
    int32_t winner = 0;
    for (int lane = 0; lane < 4; ++lane) {
        if (lane_index[lane] < 0.0) continue;  // this lane saw no distance below DBL_MAX
        const int32_t candidate = static_cast<int32_t>(lane_index[lane]);
        if (lane_best[lane] < overall || (lane_best[lane] == overall && candidate > winner)) {
            overall = lane_best[lane];
            winner = candidate;
        }
    }

    for (--i; i >= 0; --i) {
        const MapNode &node = nodes[i];
        const double dx = node.x - px;
        const double dy = node.y - py;
        const double dz = node.z - pz;
        const double d = (dx * dx + dy * dy) + dz * dz;
        if (d < overall) {
            overall = d;
            winner = i;
        }
    }
    return winner;
}

bool cpu_has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace

int32_t winner_search(const MapNode *nodes, int32_t count, double px, double py, double pz) {
    if (cpu_has_avx2()) return winner_search_avx2(nodes, count, px, py, pz);
    return winner_search_portable(nodes, count, px, py, pz);
}

bool winner_search_vectorized() { return cpu_has_avx2(); }

#else

int32_t winner_search(const MapNode *nodes, int32_t count, double px, double py, double pz) {
    return winner_search_portable(nodes, count, px, py, pz);
}

bool winner_search_vectorized() { return false; }

#endif
