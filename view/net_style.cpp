// The coloured net is drawn segment by segment rather than as polylines, because each
// segment has its own colour and, with depth shading, its own place in the drawing order.
//
// A redraw lists the segments in the plain net's order (rows from the last, then columns
// from the last; each from its lower to its higher index, as the polylines run), gives each
// a colour from two small integer scales (stretch and depth, see net_colour), orders them
// with a counting sort (far to near with depth shading; by colour within one depth step,
// and without depth shading, which only saves pen changes), and draws each with a MoveToEx
// and a LineTo. The colours come from a fixed set of 17 x 16, whose pens the palette makes
// once; nothing is allocated once the lists have grown to the map's size.
//
// Lengths are compared squared and a segment's distance is the sum of its ends': both keep
// the order of the quantity they stand for, so no segment needs a root of its own. The
// per-node and per-link values are found in passes over arrays, four at a time with AVX2
// where every lane takes the plain path (the rest one by one, as before), and segments that
// continue one another in one colour reach the DC as one polyline. With an unfolded map of
// 100 x 100 at 1000 x 1000 pixels a coloured redraw costs 1.4 to 1.9 times a plain one
// (bench_render).
#include "view/net_style.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/grid.h"
#include "view/camera.h"
#include "view/draw.h"
#include "view/palette.h"
#include "view/render.h"

NetStyle net_style = {false, false};

namespace {

constexpr int kHues = 2 * kStretchSteps + 1;
// The farthest lines are this much of the way from their colour to white.
constexpr double kLightest = 0.8;
// Steps of the drawing order over the map's depth range; finer than the lightness, so a
// line is drawn over one a little farther away even when both get the same grey.
constexpr int kDepthBuckets = 256;

template <typename T>
struct Buffer {
    std::unique_ptr<T[]> data;
    size_t capacity = 0;
    bool reserve(size_t n) {
        if (capacity >= n) return true;
        data.reset(new (std::nothrow) T[n]);
        capacity = data ? n : 0;
        return data != nullptr;
    }
    T &operator[](size_t i) { return data[i]; }
};

// A segment ready to draw: its two pixels in drawing direction and its colour
// (stretch step * kDepthLevels + depth level, both from 0).
struct Segment {
    POINT from, to;
    uint16_t colour;
};

constexpr int kMaxKeys = kDepthBuckets * kHues;
// The most points handed to one PolylineTo.
constexpr DWORD kChain = 256;

struct Lists {
    Buffer<POINT> pixel;         // per node
    Buffer<bool> drawn;          // per node: it has a pixel and does not break its lines
    Buffer<double> distance;     // per node: from the eye (depth shading only)
    Buffer<double> length2;      // per link of the map: squared length, for the median
    Buffer<double> x, y, z;      // per node: its weights, each in an array of its own
    // Per node, for its link from the node before it in its row (`along`) and from the one
    // above it (`down`): the squared length, the stretch step and the depth bucket. Entries
    // without such a link, or with an end that is not drawn, hold whatever came out.
    // With the hexagonal lattice's zigzags, `zig` for its link to the row above.
    Buffer<double> along2, down2, zig2;
    Buffer<uint8_t> along_hue, down_hue, along_bucket, down_bucket, zig_hue, zig_bucket;
    Buffer<Segment> segments;    // in the plain net's order
    Buffer<uint16_t> keys;       // their sort keys, on their own for the counting pass
    Buffer<Segment> sorted;      // in drawing order
    uint32_t start[kMaxKeys + 1];  // the counting sort's bucket starts
};
Lists lists;

// The stretch scale of one redraw: steps k = -8 .. 8 are round(8 log2(length / median)),
// that is round(4 log2(r)) with r = length^2 / median^2, clamped. With r = m 2^e
// (1 <= m < 2) that is 4e plus the number of the four marks below that m reaches, which
// the bits of r give without a logarithm or a branch.
struct StretchScale {
    double inverse_median2;  // 1 / median^2
    double median2;
    bool usable;             // a positive, finite median
};

constexpr double kMantissaMarks[4] = {1.0905077326652577,   // 2^(1/8)
                                      1.2968395546510096,   // 2^(3/8)
                                      1.5422108254079407,   // 2^(5/8)
                                      1.8340080864093424};  // 2^(7/8)

StretchScale stretch_scale(double median2) {
    StretchScale s;
    s.median2 = median2;
    s.usable = median2 > 0 && std::isfinite(median2);
    s.inverse_median2 = s.usable ? 1 / median2 : 0;
    return s;
}

// 0 (blue) .. kHues - 1 (red); kStretchSteps is the median's black.
inline int stretch_step(const StretchScale &s, double length2) {
    if (std::isnan(length2)) return kHues - 1;  // a length that is not a number: suspect
    if (s.usable) {
        const double r = length2 * s.inverse_median2;  // >= 0; 0 and subnormals are short
        uint64_t bits;
        std::memcpy(&bits, &r, sizeof bits);
        const int e = int((bits >> 52) & 0x7ff) - 1023;
        bits = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1023) << 52);
        double m;
        std::memcpy(&m, &bits, sizeof m);
        const int k = 4 * e + (m >= kMantissaMarks[0]) + (m >= kMantissaMarks[1]) +
                      (m >= kMantissaMarks[2]) + (m >= kMantissaMarks[3]);
        return std::clamp(k, -kStretchSteps, kStretchSteps) + kStretchSteps;
    }
    // A median of 0 (most nodes on top of each other): any real length is long.
    if (s.median2 == 0) return length2 > 0 ? kHues - 1 : kStretchSteps;
    return kStretchSteps;
}

// The zigzag links into row r >= 1 (draw.h), from node (r, c) to (r - 1, c + 1) in an odd
// row and to (r - 1, c - 1) in an even one: c runs from `first` to `last`, and the node at
// the other end is `offset` nodes before.
struct ZigzagRow {
    size_t first, last, offset;
};
inline ZigzagRow zigzag_row(size_t r, size_t w) {
    return r % 2 == 1 ? ZigzagRow{0, w - 1, w - 1} : ZigzagRow{1, w, w + 1};
}

// The median of the finite squared lengths of the map's links (the upper one of an even
// count), or NaN when there is none; `along2`, `down2` and `zig2` (none without zigzags) as
// in Lists.
double median_length2(size_t w, size_t nodes, const double *along2, const double *down2,
                      const double *zig2) {
    size_t n = 0;
    for (size_t row = 0; row < nodes; row += w)
        for (size_t k = row + 1; k < row + w; ++k)
            if (std::isfinite(along2[k])) lists.length2[n++] = along2[k];
    for (size_t k = w; k < nodes; ++k)
        if (std::isfinite(down2[k])) lists.length2[n++] = down2[k];
    for (size_t row = w; zig2 && row < nodes; row += w) {
        const ZigzagRow z = zigzag_row(row / w, w);
        for (size_t k = row + z.first; k < row + z.last; ++k)
            if (std::isfinite(zig2[k])) lists.length2[n++] = zig2[k];
    }
    if (n == 0) return NAN;
    double *first = &lists.length2[0];
    std::nth_element(first, first + n / 2, first + n);
    return first[n / 2];
}

// The depth bucket 0 .. kDepthBuckets - 1 of a segment whose ends' distances sum to
// `f` steps past the nearest pair's.
inline int depth_bucket(double f) {
    return int(std::clamp(f, 0.0, double(kDepthBuckets - 1)) + 0.5);
}

// The per-link values for the links (k - offset, k), k from `first` to `nodes`: squared
// lengths, then (after the median is known) stretch steps and depth buckets. The squared
// length is b's weights less a's, squared and summed in that order; the loops over arrays let the compiler take
// several links at once with the same operations in each lane.
void link_lengths(const double *x, const double *y, const double *z, size_t first,
                  size_t nodes, size_t offset, double *length2) {
    for (size_t k = first; k < nodes; ++k) {
        const double dx = x[k] - x[k - offset], dy = y[k] - y[k - offset],
                     dz = z[k] - z[k - offset];
        length2[k] = dx * dx + dy * dy + dz * dz;
    }
}

#if defined(__x86_64__) || defined(__i386__)
bool has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Four values 0 .. 255 in 32-bit lanes, stored as four bytes.
__attribute__((target("avx2"))) inline void store_bytes(uint8_t *to, __m128i values) {
    const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(values, values), values);
    const int32_t four = _mm_cvtsi128_si32(bytes);
    std::memcpy(to, &four, sizeof four);
}

// stretch_step for four lengths at a time, for a usable scale and lengths that are all
// numbers: the same product, the same bits and the same comparisons in every lane. Returns
// how many it did, stopping before the first group with a NaN.
__attribute__((target("avx2"))) size_t stretch_steps_avx2(const StretchScale &s,
                                                          const double *length2, size_t count,
                                                          uint8_t *hue) {
    const __m256d inverse = _mm256_set1_pd(s.inverse_median2);
    const __m256i exponent = _mm256_set1_epi64x(0x7ff);
    const __m256i mantissa = _mm256_set1_epi64x((int64_t(1) << 52) - 1);
    const __m256i one = _mm256_set1_epi64x(int64_t(1023) << 52);
    const __m256i bias = _mm256_set1_epi64x(4 * 1023);
    const __m256i lanes = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m128i low = _mm_set1_epi32(-kStretchSteps), high = _mm_set1_epi32(kStretchSteps);
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256d length = _mm256_loadu_pd(length2 + k);
        if (_mm256_movemask_pd(_mm256_cmp_pd(length, length, _CMP_UNORD_Q)) != 0) break;
        const __m256i bits = _mm256_castpd_si256(_mm256_mul_pd(length, inverse));
        const __m256i e4 = _mm256_sub_epi64(
            _mm256_slli_epi64(_mm256_and_si256(_mm256_srli_epi64(bits, 52), exponent), 2), bias);
        const __m256d m =
            _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, mantissa), one));
        // Each comparison that holds is -1 in its lane.
        __m256i marks = _mm256_setzero_si256();
        for (double mark : kMantissaMarks)
            marks = _mm256_add_epi64(marks, _mm256_castpd_si256(_mm256_cmp_pd(
                                                m, _mm256_set1_pd(mark), _CMP_GE_OQ)));
        const __m256i step64 = _mm256_sub_epi64(e4, marks);
        const __m128i step = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(step64, lanes));
        const __m128i clamped = _mm_add_epi32(_mm_min_epi32(_mm_max_epi32(step, low), high), high);
        store_bytes(hue + k, clamped);
    }
    return k;
}

// depth_bucket of (da + db - 2 nearest) * scale for four links at a time while each lands
// within the buckets, where the clamp changes nothing. Returns how many it did.
__attribute__((target("avx2"))) size_t depth_buckets_avx2(const double *distance, size_t first,
                                                          size_t nodes, size_t offset,
                                                          double twice_nearest, double scale,
                                                          uint8_t *bucket) {
    const __m256d near2 = _mm256_set1_pd(twice_nearest), factor = _mm256_set1_pd(scale);
    const __m256d top = _mm256_set1_pd(double(kDepthBuckets - 1)), zero = _mm256_setzero_pd();
    const __m256d half = _mm256_set1_pd(0.5);
    size_t k = first;
    for (; k + 4 <= nodes; k += 4) {
        const __m256d a = _mm256_loadu_pd(distance + k - offset);
        const __m256d b = _mm256_loadu_pd(distance + k);
        const __m256d f = _mm256_mul_pd(_mm256_sub_pd(_mm256_add_pd(a, b), near2), factor);
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(f, zero, _CMP_GE_OQ),
                                             _mm256_cmp_pd(f, top, _CMP_LE_OQ));
        if (_mm256_movemask_pd(inside) != 15) break;
        store_bytes(bucket + k, _mm256_cvttpd_epi32(_mm256_add_pd(f, half)));
    }
    return k;
}

// Each node's distance from the eye (0 for a node not drawn) and the nearest and farthest
// of the drawn nodes' distances, four nodes at a time: the same differences, products,
// sums and correctly rounded root in every lane, and a lane's nearest and farthest taken
// with the comparisons of std::min and std::max, so a NaN is passed over as there. Returns
// how many nodes it did; the rest are the caller's.
__attribute__((target("avx2"))) size_t distances_avx2(const MapNode *node, const bool *drawn,
                                                      size_t count, const double eye[3],
                                                      double *distance, double *nearest,
                                                      double *farthest) {
    const __m256d ex = _mm256_set1_pd(eye[0]), ey = _mm256_set1_pd(eye[1]),
                  ez = _mm256_set1_pd(eye[2]);
    __m256d low = _mm256_set1_pd(*nearest), high = _mm256_set1_pd(*farthest);
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const MapNode *n = node + k;
        int32_t flags;
        std::memcpy(&flags, drawn + k, sizeof flags);
        const __m256d shown = _mm256_castsi256_pd(_mm256_cmpgt_epi64(
            _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(flags)), _mm256_setzero_si256()));
        const __m256d dx = _mm256_sub_pd(_mm256_set_pd(n[3].x, n[2].x, n[1].x, n[0].x), ex);
        const __m256d dy = _mm256_sub_pd(_mm256_set_pd(n[3].y, n[2].y, n[1].y, n[0].y), ey);
        const __m256d dz = _mm256_sub_pd(_mm256_set_pd(n[3].z, n[2].z, n[1].z, n[0].z), ez);
        const __m256d d = _mm256_sqrt_pd(_mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz)));
        _mm256_storeu_pd(distance + k, _mm256_and_pd(d, shown));
        // min_pd(d, low) is d < low ? d : low, as std::min(low, d); max_pd likewise.
        low = _mm256_blendv_pd(low, _mm256_min_pd(d, low), shown);
        high = _mm256_blendv_pd(high, _mm256_max_pd(d, high), shown);
    }
    alignas(32) double lows[4], highs[4];
    _mm256_store_pd(lows, low);
    _mm256_store_pd(highs, high);
    for (int i = 0; i < 4; ++i) {
        *nearest = std::min(*nearest, lows[i]);
        *farthest = std::max(*farthest, highs[i]);
    }
    return k;
}
#endif

void link_hues(const StretchScale &s, const double *length2, size_t first, size_t nodes,
               uint8_t *hue) {
    size_t k = first;
    while (k < nodes) {
#if defined(__x86_64__) || defined(__i386__)
        if (s.usable && has_avx2()) k += stretch_steps_avx2(s, length2 + k, nodes - k, hue + k);
#endif
        // One link the fast loop left (or all of them), then the fast loop again.
        if (k < nodes) {
            hue[k] = uint8_t(stretch_step(s, length2[k]));
            ++k;
        }
    }
}

// Only links with both ends drawn get a bucket here: the others' distances mean nothing.
void link_buckets(const double *distance, const bool *drawn, size_t first, size_t nodes,
                  size_t offset, double nearest, double scale, uint8_t *bucket) {
    size_t k = first;
    while (k < nodes) {
#if defined(__x86_64__) || defined(__i386__)
        if (has_avx2())
            k = depth_buckets_avx2(distance, k, nodes, offset, 2 * nearest, scale, bucket);
#endif
        if (k < nodes) {
            if (drawn[k] && drawn[k - offset])
                bucket[k] = uint8_t(
                    depth_bucket((distance[k - offset] + distance[k] - 2 * nearest) * scale));
            ++k;
        }
    }
}

}  // namespace

bool net_style_active(const NetStyle &style, const ViewCamera *camera) {
    return style.colour_by_stretch || (style.depth_shading && camera);
}

COLORREF net_colour(int stretch, int depth) {
    stretch = std::clamp(stretch, -kStretchSteps, kStretchSteps);
    depth = std::clamp(depth, 0, kDepthLevels - 1);
    const double strength = std::abs(stretch) / double(kStretchSteps);
    const double hue[3] = {stretch > 0 ? 255 * strength : 0, 0, stretch < 0 ? 255 * strength : 0};
    const double light = kLightest * depth / double(kDepthLevels - 1);
    int c[3];
    for (int i = 0; i < 3; ++i) c[i] = int(std::lround(hue[i] + (255 - hue[i]) * light));
    return RGB(c[0], c[1], c[2]);
}

bool net_draw_styled(HDC target, MapGrid *grid, const ViewCamera *camera,
                     const NetStyle &style) {
    const int32_t width = grid->width, height = grid->height;
    if (width < 1 || height < 1) return true;
    const size_t w = size_t(width), h = size_t(height);
    const size_t nodes = w * h;
    const bool zigzags = grid_draws_zigzags(grid);
    // With the hexagonal lattice's zigzags, up to one more link per node of a row above the
    // first.
    const size_t links =
        (w - 1) * h + w * (h - 1) + (zigzags ? w * (h - 1) : 0);
    const bool depth = style.depth_shading && camera;
    const bool stretch = style.colour_by_stretch;
    Lists &l = lists;
    if (zigzags && ((depth && !l.zig_bucket.reserve(nodes)) ||
                    (stretch && (!l.zig2.reserve(nodes) || !l.zig_hue.reserve(nodes)))))
        return false;
    if (!l.pixel.reserve(nodes) || !l.drawn.reserve(nodes) ||
        (depth && (!l.distance.reserve(nodes) || !l.along_bucket.reserve(nodes) ||
                   !l.down_bucket.reserve(nodes))) ||
        (stretch && (!l.length2.reserve(links) || !l.x.reserve(nodes) || !l.y.reserve(nodes) ||
                     !l.z.reserve(nodes) || !l.along2.reserve(nodes) ||
                     !l.down2.reserve(nodes) || !l.along_hue.reserve(nodes) ||
                     !l.down_hue.reserve(nodes))) ||
        !l.segments.reserve(links) || !l.keys.reserve(links) || !l.sorted.reserve(links))
        return false;

    // Each node's pixel, and with depth shading its distance from the eye and the range of
    // those distances over the drawn nodes.
    grid_project(grid, camera);
    const MapNode *node = grid->rows[0];
    double eye[3] = {0, 0, 0};
    if (depth) std::copy(camera->view.position, camera->view.position + 3, eye);
    double nearest = INFINITY, farthest = -INFINITY;
    bool *const drawn = l.drawn.data.get();
    POINT *const pixel = l.pixel.data.get();
    double *const distance = l.distance.data.get();
    for (size_t row = 0; row < nodes; row += w) {
        // A row's nodes from its start several at a time while they are all drawn, the rest
        // one by one.
        const size_t done = scene_pixels_drawn(node + row, w, pixel + row);
        std::fill(drawn + row, drawn + row + done, true);
        for (size_t k = row + done; k < row + w; ++k) {
            int px = 0, py = 0;
            drawn[k] = node[k].code != -1 && scene_pixel(node[k].sx, node[k].sy, &px, &py);
            pixel[k] = POINT{px, py};
        }
    }
    size_t measured = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (depth && has_avx2())
        measured = distances_avx2(node, drawn, nodes, eye, distance, &nearest, &farthest);
#endif
    for (size_t k = measured; depth && k < nodes; ++k) {
        distance[k] = 0;
        if (drawn[k]) {
            const double dx = node[k].x - eye[0], dy = node[k].y - eye[1],
                         dz = node[k].z - eye[2];
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            distance[k] = d;
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
    }
    // A segment's depth is the sum of its ends' distances, within twice that range.
    const double span = 2 * (farthest - nearest);
    const double depth_scale = span > 0 ? (kDepthBuckets - 1) / span : 0;
    StretchScale scale = stretch_scale(NAN);
    if (stretch) {
        for (size_t k = 0; k < nodes; ++k) {
            l.x[k] = node[k].x;
            l.y[k] = node[k].y;
            l.z[k] = node[k].z;
        }
        link_lengths(&l.x[0], &l.y[0], &l.z[0], 1, nodes, 1, &l.along2[0]);
        link_lengths(&l.x[0], &l.y[0], &l.z[0], w, nodes, w, &l.down2[0]);
        for (size_t row = w; zigzags && row < nodes; row += w) {
            const ZigzagRow z = zigzag_row(row / w, w);
            link_lengths(&l.x[0], &l.y[0], &l.z[0], row + z.first, row + z.last, z.offset,
                         &l.zig2[0]);
        }
        scale = stretch_scale(
            median_length2(w, nodes, &l.along2[0], &l.down2[0], zigzags ? &l.zig2[0] : nullptr));
        link_hues(scale, &l.along2[0], 1, nodes, &l.along_hue[0]);
        link_hues(scale, &l.down2[0], w, nodes, &l.down_hue[0]);
        for (size_t row = w; zigzags && row < nodes; row += w) {
            const ZigzagRow z = zigzag_row(row / w, w);
            link_hues(scale, &l.zig2[0], row + z.first, row + z.last, &l.zig_hue[0]);
        }
    }
    if (depth) {
        link_buckets(distance, drawn, 1, nodes, 1, nearest, depth_scale, &l.along_bucket[0]);
        link_buckets(distance, drawn, w, nodes, w, nearest, depth_scale, &l.down_bucket[0]);
        for (size_t row = w; zigzags && row < nodes; row += w) {
            const ZigzagRow z = zigzag_row(row / w, w);
            link_buckets(distance, drawn, row + z.first, row + z.last, z.offset, nearest,
                         depth_scale, &l.zig_bucket[0]);
        }
    }
    // Each bucket's lightness level.
    static const auto levels = [] {
        struct { uint8_t of[kDepthBuckets]; } t{};
        for (int b = 0; b < kDepthBuckets; ++b)
            t.of[b] = uint8_t((b * (kDepthLevels - 1) + (kDepthBuckets - 1) / 2) /
                              (kDepthBuckets - 1));
        return t;
    }();

    // The segments in the plain net's order, each with its colour and sort key: far to near
    // with depth shading (by colour within one depth step, to spare pen changes), by colour
    // without.
    size_t n = 0;
    Segment *const segments = l.segments.data.get();
    uint16_t *const keys = l.keys.data.get();
    auto add = [&](size_t a, size_t b, const uint8_t *hues, const uint8_t *buckets) {
        if (!drawn[a] || !drawn[b]) return;
        const int hue = stretch ? hues[b] : kStretchSteps;
        int level = 0, key = hue;
        if (depth) {
            const int bucket = buckets[b];
            level = levels.of[bucket];
            key = (kDepthBuckets - 1 - bucket) * kHues + hue;
        }
        keys[n] = uint16_t(key);
        segments[n++] =
            Segment{pixel[a], pixel[b], uint16_t(hue * kDepthLevels + level)};
    };
    const uint8_t *along_hue = l.along_hue.data.get(), *down_hue = l.down_hue.data.get();
    const uint8_t *along_bucket = l.along_bucket.data.get(),
                  *down_bucket = l.down_bucket.data.get();
    const uint8_t *zig_hue = l.zig_hue.data.get(), *zig_bucket = l.zig_bucket.data.get();
    for (size_t r = h; r-- > 0;)
        for (size_t c = 1; c < w; ++c) add(r * w + c - 1, r * w + c, along_hue, along_bucket);
    for (size_t c = w; c-- > 0;)
        for (size_t r = 1; r < h; ++r) add((r - 1) * w + c, r * w + c, down_hue, down_bucket);
    if (zigzags)
        for (int32_t z = width; z >= 0; --z)
            for (int32_t r = 1; r < height; ++r) {
                const int32_t a = grid_zigzag_column(width, z, r - 1);
                const int32_t b = grid_zigzag_column(width, z, r);
                if (a >= 0 && b >= 0)
                    add(size_t(r - 1) * w + size_t(a), size_t(r) * w + size_t(b), zig_hue,
                        zig_bucket);
            }

    // Counting sort, stable: equal keys keep the plain net's order.
    const int key_count = depth ? kMaxKeys : kHues;
    std::fill(l.start, l.start + key_count + 1, 0u);
    uint32_t *const start = l.start;
    Segment *const sorted = l.sorted.data.get();
    for (size_t i = 0; i < n; ++i) ++start[keys[i] + 1];
    for (int k = 0; k < key_count; ++k) start[k + 1] += start[k];
    for (size_t i = 0; i < n; ++i) sorted[start[keys[i]]++] = segments[i];

    HPEN pens[kHues * kDepthLevels] = {};
    POINT offsets[5];
    const int passes = scene_line_offsets(offsets);
    // With 1-pixel lines, a segment that starts where the one before it ended, in the same
    // colour, continues that one's polyline: PolylineTo draws the same lines as a LineTo to
    // each point, without a MoveToEx and a LineTo per segment.
    POINT chain[kChain];
    DWORD chained = 0;
    POINT end = {0, 0};
    bool drawing = false;  // a segment has been drawn, so `end` is the current position
    auto flush = [&] {
        if (chained == 1)
            LineTo(target, chain[0].x, chain[0].y);
        else if (chained > 1)
            PolylineTo(target, chain, chained);
        chained = 0;
    };
    int current = -1;
    for (size_t i = 0; i < n; ++i) {
        const Segment &s = sorted[i];
        if (s.colour != current) {
            flush();
            HPEN &pen = pens[s.colour];
            if (!pen)
                pen = palette_pen(net_colour(s.colour / kDepthLevels - kStretchSteps,
                                             s.colour % kDepthLevels));
            SelectObject(target, pen);
            current = s.colour;
        }
        if (passes == 1) {
            if (!drawing || s.from.x != end.x || s.from.y != end.y) {
                flush();
                MoveToEx(target, s.from.x, s.from.y, nullptr);
            } else if (chained == kChain) {
                flush();
            }
            chain[chained++] = s.to;
            end = s.to;
            drawing = true;
            continue;
        }
        // A wide line is all its passes before the next segment, so the order holds.
        for (int pass = 0; pass < passes; ++pass) {
            const POINT o = offsets[pass];
            MoveToEx(target, s.from.x + o.x, s.from.y + o.y, nullptr);
            LineTo(target, s.to.x + o.x, s.to.y + o.y);
        }
    }
    flush();
    SelectObject(target, GetStockObject(BLACK_PEN));
    return true;
}
