// The full winner search, one pass over every node: grid_train's, and the batch's when its
// cells do not pay (cells.h), there over the compact copy of the weights.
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
#include "core/winner_avx2.h"
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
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

#if !defined(__wasm_simd128__)
namespace {

int32_t copy_search_portable(const double *x, const double *y, const double *z, int32_t count,
                             double px, double py, double pz) {
    double best = DBL_MAX;
    int32_t winner = 0;
    for (int32_t i = count - 1; i >= 0; --i) {
        const double dx = x[i] - px;
        const double dy = y[i] - py;
        const double dz = z ? z[i] - pz : pz;
        const double d = (dx * dx + dy * dy) + dz * dz;
        if (d < best) {
            best = d;
            winner = i;
        }
    }
    return winner;
}

}  // namespace
#endif

#if defined(VANK_WINNER_AVX) || defined(__wasm_simd128__)
namespace {

// A group of eight of the copy's distances (lane j is node base + j) that holds one closer
// than *best, resolved from its highest index down with "<", as the scan visits the nodes:
// among equal distances the first visited keeps winning.
inline void group_resolve(const double lane[8], int32_t base, double *best, int32_t *winner) {
    for (int j = 7; j >= 0; --j) {
        if (lane[j] < *best) {
            *best = lane[j];
            *winner = base + j;
        }
    }
}

}  // namespace
#endif

#ifdef VANK_WINNER_AVX

namespace {

// Four nodes per group, compared with the best distance so far in every lane.
//
// A group first computes the partial sums dx^2 + dy^2 of its four nodes; when none of them
// is below the best (the usual case once a near node has been seen) no node of the group
// can win and its z components are never loaded. Otherwise the full distances follow, and
// the rare group holding a closer node is resolved lane by lane. A NaN partial sum or
// distance compares false, so it is skipped here as it is never chosen there.
//
// Only the index decides among equal distances, so the block may be read in either
// direction: descending with "<" keeps the first of equal ones, ascending with "<=" keeps
// the last, and both end on the highest index. Alternating the direction from call to call
// starts each scan on the nodes the previous one touched last, which are still in the
// cache; a 100 x 100 grid is nearly the size of a core's second-level cache. (The toggle is
// plain static state: the engine runs on one thread.)
double node_distance(const MapNode &node, double px, double py, double pz) {
    const double dx = node.x - px;
    const double dy = node.y - py;
    const double dz = node.z - pz;
    return (dx * dx + dy * dy) + dz * dz;
}

__attribute__((target("avx2"))) int32_t winner_search_avx2(const MapNode *nodes,
                                                           int32_t count, double px,
                                                           double py, double pz,
                                                           bool ascending) {
    const __m256d vpx = _mm256_set1_pd(px);
    const __m256d vpy = _mm256_set1_pd(py);
    const __m256d vpz = _mm256_set1_pd(pz);
    double best = DBL_MAX;
    int32_t winner = 0;
    double lane[4];

    if (!ascending) {
        __m256d vbest = _mm256_set1_pd(best);
        int32_t i = count;
        for (; i >= 4; ) {
            i -= 4;
            if (!group_distances(nodes + i, vpx, vpy, vpz, vbest, _CMP_LT_OQ, lane)) continue;
            for (int j = 3; j >= 0; --j) {
                if (lane[j] < best) {
                    best = lane[j];
                    winner = i + j;
                }
            }
            vbest = _mm256_set1_pd(best);
        }
        for (--i; i >= 0; --i) {
            const double d = node_distance(nodes[i], px, py, pz);
            if (d < best) {
                best = d;
                winner = i;
            }
        }
        return winner;
    }

    // Ascending: "<=" keeps the last of equal distances; the flag keeps a distance of
    // exactly DBL_MAX from winning, as "<" does in the other direction.
    bool found = false;
    int32_t i = 0;
    const int32_t head = count % 4;
    for (; i < head; ++i) {
        const double d = node_distance(nodes[i], px, py, pz);
        if (d < best || (found && d == best)) {
            best = d;
            winner = i;
            found = true;
        }
    }
    __m256d vbest = _mm256_set1_pd(best);
    for (; i < count; i += 4) {
        const int predicate = found ? _CMP_LE_OQ : _CMP_LT_OQ;
        if (!group_distances(nodes + i, vpx, vpy, vpz, vbest, predicate, lane)) continue;
        for (int j = 0; j < 4; ++j) {
            if (lane[j] < best || (found && lane[j] == best)) {
                best = lane[j];
                winner = i + j;
                found = true;
            }
        }
        vbest = _mm256_set1_pd(best);
    }
    return winner;
}

// The copy eight nodes at a time, from the last down: a group of eight whose distances are
// all at or above the best (nearly every group, once a near node has been seen) costs a
// compare; the rare other one is resolved lane by lane from its highest index down.
// Without z (kFlat) the distance is the sum of the first two squares: with every z and pz
// +0, the third square is +0, and adding it changes no bit.
template <bool kFlat>
__attribute__((target("avx2"), always_inline)) inline __m256d copy_distances(
    const double *x, const double *y, const double *z, __m256d px, __m256d py, __m256d pz) {
    const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(x), px);
    const __m256d dy = _mm256_sub_pd(_mm256_loadu_pd(y), py);
    const __m256d dxy = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
    if (kFlat) return dxy;
    const __m256d dz = _mm256_sub_pd(_mm256_loadu_pd(z), pz);
    return _mm256_add_pd(dxy, _mm256_mul_pd(dz, dz));
}

template <bool kFlat>
__attribute__((target("avx2"))) int32_t copy_search_avx2(const double *x, const double *y,
                                                         const double *z, int32_t count,
                                                         double px, double py, double pz) {
    const __m256d vpx = _mm256_set1_pd(px);
    const __m256d vpy = _mm256_set1_pd(py);
    const __m256d vpz = _mm256_set1_pd(pz);
    double best = DBL_MAX;
    int32_t winner = 0;
    __m256d vbest = _mm256_set1_pd(best);
    alignas(32) double lane[8];
    int32_t i = count;
    while (i >= 8) {
        i -= 8;
        const __m256d low = copy_distances<kFlat>(x + i, y + i, z + i, vpx, vpy, vpz);
        const __m256d high = copy_distances<kFlat>(x + i + 4, y + i + 4, z + i + 4, vpx, vpy, vpz);
        const int hit = _mm256_movemask_pd(_mm256_cmp_pd(low, vbest, _CMP_LT_OQ)) |
                        _mm256_movemask_pd(_mm256_cmp_pd(high, vbest, _CMP_LT_OQ));
        if (!hit) continue;
        _mm256_store_pd(lane, low);
        _mm256_store_pd(lane + 4, high);
        group_resolve(lane, i, &best, &winner);
        vbest = _mm256_set1_pd(best);
    }
    for (--i; i >= 0; --i) {
        const double dx = x[i] - px;
        const double dy = y[i] - py;
        const double dxy = dx * dx + dy * dy;
        double d = dxy;
        if (!kFlat) {
            const double dz = z[i] - pz;
            d = dxy + dz * dz;
        }
        if (d < best) {
            best = d;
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

#endif  // VANK_WINNER_AVX

#if defined(__wasm_simd128__)

namespace {

// WebAssembly's 128-bit vectors: the copy two nodes to a vector and eight to a group, from
// the last down, as the AVX2 path reads it. Each lane computes IEEE double operations, the
// same subtractions, products and additions in the same order as copy_search_portable, so
// the distances are its own bit for bit (a flat map's copy has no z, and its third term is
// pz * pz there as here); a group with a closer node is resolved lane by lane from its
// highest index down with "<", which keeps the scan's winner among equal distances.
template <bool kFlat>
inline v128_t copy_distances_simd128(const double *x, const double *y, const double *z,
                                     v128_t px, v128_t py, v128_t pz) {
    const v128_t dx = wasm_f64x2_sub(wasm_v128_load(x), px);
    const v128_t dy = wasm_f64x2_sub(wasm_v128_load(y), py);
    const v128_t dz = kFlat ? pz : wasm_f64x2_sub(wasm_v128_load(z), pz);
    return wasm_f64x2_add(wasm_f64x2_add(wasm_f64x2_mul(dx, dx), wasm_f64x2_mul(dy, dy)),
                          wasm_f64x2_mul(dz, dz));
}

template <bool kFlat>
int32_t copy_search_simd128(const double *x, const double *y, const double *z, int32_t count,
                            double px, double py, double pz) {
    const v128_t vpx = wasm_f64x2_splat(px);
    const v128_t vpy = wasm_f64x2_splat(py);
    const v128_t vpz = wasm_f64x2_splat(pz);
    double best = DBL_MAX;
    int32_t winner = 0;
    v128_t vbest = wasm_f64x2_splat(best);
    double lane[8];
    int32_t i = count;
    while (i >= 8) {
        i -= 8;
        v128_t d[4];
        for (int k = 0; k < 4; ++k)
            d[k] = copy_distances_simd128<kFlat>(x + i + 2 * k, y + i + 2 * k,
                                                 kFlat ? nullptr : z + i + 2 * k, vpx, vpy, vpz);
        const v128_t hit = wasm_v128_or(
            wasm_v128_or(wasm_f64x2_lt(d[0], vbest), wasm_f64x2_lt(d[1], vbest)),
            wasm_v128_or(wasm_f64x2_lt(d[2], vbest), wasm_f64x2_lt(d[3], vbest)));
        if (!wasm_v128_any_true(hit)) continue;
        for (int k = 0; k < 4; ++k) wasm_v128_store(lane + 2 * k, d[k]);
        group_resolve(lane, i, &best, &winner);
        vbest = wasm_f64x2_splat(best);
    }
    for (--i; i >= 0; --i) {
        const double dx = x[i] - px;
        const double dy = y[i] - py;
        const double dz = kFlat ? pz : z[i] - pz;
        const double d = (dx * dx + dy * dy) + dz * dz;
        if (d < best) {
            best = d;
            winner = i;
        }
    }
    return winner;
}

}  // namespace

#endif  // __wasm_simd128__

#ifdef VANK_WINNER_AVX

int32_t winner_search_copy(const double *x, const double *y, const double *z, int32_t count,
                           double px, double py, double pz) {
    if (cpu_has_avx2()) {
        if (!z) return copy_search_avx2<true>(x, y, z, count, px, py, pz);
        return copy_search_avx2<false>(x, y, z, count, px, py, pz);
    }
    return copy_search_portable(x, y, z, count, px, py, pz);
}

int32_t winner_search(const MapNode *nodes, int32_t count, double px, double py, double pz) {
    static bool ascending = false;
    if (cpu_has_avx2()) {
        ascending = !ascending;
        return winner_search_avx2(nodes, count, px, py, pz, ascending);
    }
    return winner_search_portable(nodes, count, px, py, pz);
}

bool winner_search_vectorized() { return cpu_has_avx2(); }

#else

int32_t winner_search(const MapNode *nodes, int32_t count, double px, double py, double pz) {
    return winner_search_portable(nodes, count, px, py, pz);
}

int32_t winner_search_copy(const double *x, const double *y, const double *z, int32_t count,
                           double px, double py, double pz) {
#if defined(__wasm_simd128__)
    if (!z) return copy_search_simd128<true>(x, y, z, count, px, py, pz);
    return copy_search_simd128<false>(x, y, z, count, px, py, pz);
#else
    return copy_search_portable(x, y, z, count, px, py, pz);
#endif
}

bool winner_search_vectorized() { return false; }

#endif
