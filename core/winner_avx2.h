// The four-node distance kernel of the vector winner search over the nodes (winner.cpp).
// Only for x86 builds with GCC or clang; callers check the CPU first.
#pragma once

#include <immintrin.h>

#include "core/grid.h"

// The distances of nodes n[0..3] to p, in the same operations and order as the scalar
// formula ((x - px)^2 + (y - py)^2) + (z - pz)^2, compared with vbest by `predicate`
// (_CMP_LT_OQ or _CMP_LE_OQ). Returns the mask of lanes that pass (bit j for n[j]) and
// then, only if it is not 0, stores the four distances in lane.
//
// A node is 48 bytes: x and y of four nodes come from 128-bit loads of (x, y) pairs and two
// unpacks, z from (z, sx) pairs and one unpack; sx is loaded but never used.
__attribute__((target("avx2"), always_inline)) static inline int group_distances(
    const MapNode *n, __m256d px, __m256d py, __m256d pz, __m256d vbest, int predicate,
    double lane[4]) {
    const __m256d xy02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&n[0].x)),
                                              _mm_loadu_pd(&n[2].x), 1);
    const __m256d xy13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&n[1].x)),
                                              _mm_loadu_pd(&n[3].x), 1);
    const __m256d dx = _mm256_sub_pd(_mm256_unpacklo_pd(xy02, xy13), px);
    const __m256d dy = _mm256_sub_pd(_mm256_unpackhi_pd(xy02, xy13), py);
    const __m256d dxy = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
    // The partial sum gets the same test as the distance: the z term only adds.
    const __m256d partial = predicate == _CMP_LT_OQ ? _mm256_cmp_pd(dxy, vbest, _CMP_LT_OQ)
                                                    : _mm256_cmp_pd(dxy, vbest, _CMP_LE_OQ);
    if (_mm256_movemask_pd(partial) == 0) return 0;
    const __m256d zs02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&n[0].z)),
                                              _mm_loadu_pd(&n[2].z), 1);
    const __m256d zs13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&n[1].z)),
                                              _mm_loadu_pd(&n[3].z), 1);
    const __m256d dz = _mm256_sub_pd(_mm256_unpacklo_pd(zs02, zs13), pz);
    const __m256d d = _mm256_add_pd(dxy, _mm256_mul_pd(dz, dz));
    const __m256d hit = predicate == _CMP_LT_OQ ? _mm256_cmp_pd(d, vbest, _CMP_LT_OQ)
                                                : _mm256_cmp_pd(d, vbest, _CMP_LE_OQ);
    const int mask = _mm256_movemask_pd(hit);
    if (mask) _mm256_storeu_pd(lane, d);
    return mask;
}

