// The map is drawn as polylines: one per row, then one per column, and on the hexagonal
// lattice one per zigzag. The projection of every
// node is written into the node's scratch fields first, so each node is projected once
// although both passes visit it. A node that cannot be projected (behind the eye, beyond
// the depth range, or at a position that is not a finite number) breaks its polylines: the
// next drawable node starts a new one with index 0, so no segment reaches a point that
// holds nothing valid for this drawing.
#include "view/draw.h"

#include <cmath>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/grid.h"
#include "view/camera.h"

namespace {

#if defined(__x86_64__) || defined(__i386__)
// camera_project for `count` nodes (a multiple of 4), four at a time. Every lane runs the
// very operations camera_project runs, in its order and with none fused (the build keeps
// products and sums apart), and IEEE division, subtraction and the rest round alike in any
// lane, so each node gets the bits camera_project gives it; four divisions at once are what
// the scalar loop waits on. A node that cannot be projected keeps its sx and sy, as there.
__attribute__((target("avx2"))) void project_avx2(const CameraView &v, MapNode *node,
                                                  size_t count) {
    const __m256d p0 = _mm256_set1_pd(v.position[0]), p1 = _mm256_set1_pd(v.position[1]),
                  p2 = _mm256_set1_pd(v.position[2]);
    const __m256d f0 = _mm256_set1_pd(v.forward[0]), f1 = _mm256_set1_pd(v.forward[1]),
                  f2 = _mm256_set1_pd(v.forward[2]);
    const __m256d r0 = _mm256_set1_pd(v.right[0]), r1 = _mm256_set1_pd(v.right[1]),
                  r2 = _mm256_set1_pd(v.right[2]);
    const __m256d u0 = _mm256_set1_pd(v.up[0]), u1 = _mm256_set1_pd(v.up[1]),
                  u2 = _mm256_set1_pd(v.up[2]);
    const __m256d near = _mm256_set1_pd(v.near), far = _mm256_set1_pd(v.far);
    const __m256d focal = _mm256_set1_pd(v.focal), one = _mm256_set1_pd(1.0);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    for (size_t k = 0; k < count; k += 4, node += 4) {
        const __m256d x = _mm256_set_pd(node[3].x, node[2].x, node[1].x, node[0].x);
        const __m256d y = _mm256_set_pd(node[3].y, node[2].y, node[1].y, node[0].y);
        const __m256d z = _mm256_set_pd(node[3].z, node[2].z, node[1].z, node[0].z);
        const __m256d d0 = _mm256_sub_pd(x, p0), d1 = _mm256_sub_pd(y, p1),
                      d2 = _mm256_sub_pd(z, p2);
        const __m256d depth = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(d0, f0), _mm256_mul_pd(d1, f1)), _mm256_mul_pd(d2, f2));
        const __m256d hidden = _mm256_or_pd(
            _mm256_or_pd(_mm256_cmp_pd(depth, near, _CMP_LT_OQ),
                         _mm256_cmp_pd(depth, far, _CMP_GT_OQ)),
            _mm256_cmp_pd(depth, depth, _CMP_UNORD_Q));
        const __m256d q0 = _mm256_sub_pd(_mm256_div_pd(d0, depth), f0);
        const __m256d q1 = _mm256_sub_pd(_mm256_div_pd(d1, depth), f1);
        const __m256d q2 = _mm256_sub_pd(_mm256_div_pd(d2, depth), f2);
        const __m256d px = _mm256_mul_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(q0, r0), _mm256_mul_pd(q1, r1)),
                          _mm256_mul_pd(q2, r2)),
            focal);
        const __m256d py = _mm256_mul_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(q0, u0), _mm256_mul_pd(q1, u1)),
                          _mm256_mul_pd(q2, u2)),
            focal);
        const __m256d outside =
            _mm256_or_pd(_mm256_cmp_pd(_mm256_and_pd(px, magnitude), one, _CMP_GT_OQ),
                         _mm256_cmp_pd(_mm256_and_pd(py, magnitude), one, _CMP_GT_OQ));
        alignas(32) double sx[4], sy[4];
        _mm256_store_pd(sx, px);
        _mm256_store_pd(sy, py);
        const int hidden_bits = _mm256_movemask_pd(hidden);
        const int outside_bits = _mm256_movemask_pd(outside);
        for (int i = 0; i < 4; ++i) {
            if (hidden_bits >> i & 1) {
                node[i].code = -1;
                continue;
            }
            node[i].code = outside_bits >> i & 1;
            node[i].sx = sx[i];
            node[i].sy = sy[i];
        }
    }
}

bool has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

void grid_project(MapGrid *grid, const ViewCamera *camera) {
    if (grid->width < 1 || grid->height < 1) return;
    MapNode *node = grid->rows[0];
    MapNode *end = node + static_cast<size_t>(grid->width) * static_cast<size_t>(grid->height);
#if defined(__x86_64__) || defined(__i386__)
    if (camera && has_avx2()) {
        const size_t groups = static_cast<size_t>(end - node) / 4 * 4;
        project_avx2(camera->view, node, groups);
        for (MapNode *n = node + groups; n != end; ++n)
            n->code = camera_project(camera, n->x, n->y, n->z, &n->sx, &n->sy);
        for (; node != end; ++node)
            if (node->code != -1 && !(std::isfinite(node->sx) && std::isfinite(node->sy)))
                node->code = -1;
        return;
    }
#endif
    for (; node != end; ++node) {
        if (camera) {
            node->code = camera_project(camera, node->x, node->y, node->z, &node->sx, &node->sy);
        } else {
            node->code = 0;
            node->sx = node->x;
            node->sy = node->y;
        }
        // A loaded map may hold infinities or NaN, and a projection of a huge weight may
        // overflow; such a point has no pixel, so it breaks the line like a hidden one.
        if (node->code != -1 && !(std::isfinite(node->sx) && std::isfinite(node->sy)))
            node->code = -1;
    }
}

void grid_draw(MapGrid *grid, const ViewCamera *camera, PlotFunction plot) {
    if (grid->width < 1 || grid->height < 1) return;
    grid_project(grid, camera);

    for (int32_t r = grid->height - 1; r >= 0; --r) {
        const MapNode *row = grid->rows[r];
        bool broken = true;  // the first drawable node of a row starts its polyline
        for (int32_t c = 0; c < grid->width; ++c) {
            const MapNode &n = row[c];
            if (n.code == -1) {
                broken = true;
                continue;
            }
            plot(n.sx, n.sy, broken ? 0 : c);
            broken = false;
        }
    }

    for (int32_t c = grid->width - 1; c >= 0; --c) {
        bool broken = true;
        for (int32_t r = 0; r < grid->height; ++r) {
            const MapNode &n = grid->rows[r][c];
            if (n.code == -1) {
                broken = true;
                continue;
            }
            plot(n.sx, n.sy, broken ? 0 : r);
            broken = false;
        }
    }

    if (!grid_draws_zigzags(grid)) return;
    for (int32_t z = grid->width; z >= 0; --z) {
        bool broken = true;
        for (int32_t r = 0; r < grid->height; ++r) {
            const int32_t c = grid_zigzag_column(grid->width, z, r);
            if (c < 0 || grid->rows[r][c].code == -1) {
                broken = true;
                continue;
            }
            const MapNode &n = grid->rows[r][c];
            plot(n.sx, n.sy, broken ? 0 : r);
            broken = false;
        }
    }
}

bool grid_draws_zigzags(const MapGrid *grid) { return grid->lattice == LatticeHexagonal; }
