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
// the order of the quantity they stand for, so no segment needs a root of its own. With a
// map of 100 x 100 at 1000 x 1000 pixels a coloured redraw costs 1.2 to 1.7 times a plain
// one (bench_render).
#include "view/net_style.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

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

// A segment ready to draw: its two pixels in drawing direction, its colour
// (stretch step * kDepthLevels + depth level, both from 0) and its sort key.
struct Segment {
    POINT from, to;
    uint16_t colour;
    uint16_t key;
};

constexpr int kMaxKeys = kDepthBuckets * kHues;

struct Lists {
    Buffer<POINT> pixel;         // per node
    Buffer<bool> drawn;          // per node: it has a pixel and does not break its lines
    Buffer<double> distance;     // per node: from the eye (depth shading only)
    Buffer<double> length2;      // per link of the map: squared length, for the median
    Buffer<Segment> segments;    // in the plain net's order
    Buffer<Segment> sorted;      // in drawing order
    uint32_t start[kMaxKeys + 1];  // the counting sort's bucket starts
};
Lists lists;

double squared_length(const MapNode &a, const MapNode &b) {
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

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

// The median of the map's finite squared link lengths (the upper one of an even count), or
// NaN when there is none.
double median_length2(const MapGrid *grid) {
    const int32_t width = grid->width, height = grid->height;
    size_t n = 0;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            const MapNode &node = grid->rows[r][c];
            if (c > 0) lists.length2[n] = squared_length(grid->rows[r][c - 1], node);
            if (c > 0 && std::isfinite(lists.length2[n])) ++n;
            if (r > 0) lists.length2[n] = squared_length(grid->rows[r - 1][c], node);
            if (r > 0 && std::isfinite(lists.length2[n])) ++n;
        }
    if (n == 0) return NAN;
    double *first = &lists.length2[0];
    std::nth_element(first, first + n / 2, first + n);
    return first[n / 2];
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
    const size_t links = (w - 1) * h + w * (h - 1);
    const bool depth = style.depth_shading && camera;
    const bool stretch = style.colour_by_stretch;
    Lists &l = lists;
    if (!l.pixel.reserve(nodes) || !l.drawn.reserve(nodes) ||
        (depth && !l.distance.reserve(nodes)) || (stretch && !l.length2.reserve(links)) ||
        !l.segments.reserve(links) || !l.sorted.reserve(links))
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
    for (size_t k = 0; k < nodes; ++k) {
        int px = 0, py = 0;
        drawn[k] = node[k].code != -1 && scene_pixel(node[k].sx, node[k].sy, &px, &py);
        pixel[k] = POINT{px, py};
        if (depth && drawn[k]) {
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
    const StretchScale scale = stretch_scale(stretch ? median_length2(grid) : NAN);

    // The segments in the plain net's order, each with its colour and sort key: far to near
    // with depth shading (by colour within one depth step, to spare pen changes), by colour
    // without.
    size_t n = 0;
    Segment *const segments = l.segments.data.get();
    auto add = [&](size_t a, size_t b) {
        if (!drawn[a] || !drawn[b]) return;
        const int hue = stretch ? stretch_step(scale, squared_length(node[a], node[b]))
                                : kStretchSteps;
        int level = 0, key = hue;
        if (depth) {
            const double f = (distance[a] + distance[b] - 2 * nearest) * depth_scale;
            const int bucket = int(std::clamp(f, 0.0, double(kDepthBuckets - 1)) + 0.5);
            level = (bucket * (kDepthLevels - 1) + (kDepthBuckets - 1) / 2) / (kDepthBuckets - 1);
            key = (kDepthBuckets - 1 - bucket) * kHues + hue;
        }
        segments[n++] =
            Segment{pixel[a], pixel[b], uint16_t(hue * kDepthLevels + level), uint16_t(key)};
    };
    for (size_t r = h; r-- > 0;)
        for (size_t c = 1; c < w; ++c) add(r * w + c - 1, r * w + c);
    for (size_t c = w; c-- > 0;)
        for (size_t r = 1; r < h; ++r) add((r - 1) * w + c, r * w + c);

    // Counting sort, stable: equal keys keep the plain net's order.
    const int keys = depth ? kMaxKeys : kHues;
    std::fill(l.start, l.start + keys + 1, 0u);
    uint32_t *const start = l.start;
    Segment *const sorted = l.sorted.data.get();
    for (size_t i = 0; i < n; ++i) ++start[segments[i].key + 1];
    for (int k = 0; k < keys; ++k) start[k + 1] += start[k];
    for (size_t i = 0; i < n; ++i) sorted[start[segments[i].key]++] = segments[i];

    HPEN pens[kHues * kDepthLevels] = {};
    POINT offsets[5];
    const int passes = scene_line_offsets(offsets);
    int current = -1;
    for (size_t i = 0; i < n; ++i) {
        const Segment &s = sorted[i];
        if (s.colour != current) {
            HPEN &pen = pens[s.colour];
            if (!pen)
                pen = palette_pen(net_colour(s.colour / kDepthLevels - kStretchSteps,
                                             s.colour % kDepthLevels));
            SelectObject(target, pen);
            current = s.colour;
        }
        // A wide line is all its passes before the next segment, so the order holds.
        for (int pass = 0; pass < passes; ++pass) {
            const POINT o = offsets[pass];
            MoveToEx(target, s.from.x + o.x, s.from.y + o.y, nullptr);
            LineTo(target, s.to.x + o.x, s.to.y + o.y);
        }
    }
    SelectObject(target, GetStockObject(BLACK_PEN));
    return true;
}
