// The coloured net is drawn segment by segment rather than as polylines, because each
// segment has its own colour and, with depth shading, its own place in the drawing order.
//
// A redraw lists the segments in the plain net's order (rows from the last, then columns
// from the last; each from its lower to its higher index, as the polylines run), gives each
// a colour from two small integer scales (stretch and depth, see net_colour), orders them
// with a counting sort (far to near with depth shading; by colour otherwise, which only
// saves pen changes), and draws each with a MoveToEx and a LineTo. The colours come from a
// fixed set of 17 x 16, whose pens the palette makes once; nothing is allocated once the
// lists have grown to the map's size.
//
// Lengths are compared squared and distances summed over a segment's two ends: both keep
// the order of the quantity they stand for, and neither needs a root per segment.
#include "view/net_style.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
constexpr int kDepthBuckets = 1024;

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

struct Lists {
    Buffer<POINT> pixel;       // per node
    Buffer<bool> drawn;        // per node: it has a pixel and does not break its lines
    Buffer<double> distance;   // per node: from the eye (depth shading only)
    Buffer<double> length2;    // per link of the map: squared length, for the median
    Buffer<int32_t> from, to;  // per segment: its nodes, in drawing direction
    Buffer<uint16_t> key;      // per segment: the sort key
    Buffer<uint16_t> colour;   // per segment: stretch * kDepthLevels + depth, both from 0
    Buffer<int32_t> order;     // segments sorted
};
Lists lists;

double squared_length(const MapNode &a, const MapNode &b) {
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// The squared lengths at which the stretch scale steps up: the boundary between steps
// k and k + 1 lies where log2(length / median) = (k + 1/2) / kStretchSteps.
struct StretchScale {
    double threshold[2 * kStretchSteps];
    double median2;
};

StretchScale stretch_scale(double median2) {
    StretchScale s;
    s.median2 = median2;
    for (int i = 0; i < 2 * kStretchSteps; ++i)
        s.threshold[i] =
            median2 * std::pow(4.0, (i - kStretchSteps + 0.5) / double(kStretchSteps));
    return s;
}

// 0 (blue) .. kHues - 1 (red); kStretchSteps is the median's black.
int stretch_step(const StretchScale &s, double length2) {
    if (std::isnan(length2)) return kHues - 1;  // a length that is not a number: suspect
    if (s.median2 > 0 && std::isfinite(s.median2)) {
        int step = 0;
        for (double t : s.threshold) step += length2 >= t;
        return step;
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
    const size_t nodes = size_t(width) * size_t(height);
    const size_t links = size_t(width - 1) * size_t(height) + size_t(width) * size_t(height - 1);
    const bool depth = style.depth_shading && camera;
    const bool stretch = style.colour_by_stretch;
    Lists &l = lists;
    if (!l.pixel.reserve(nodes) || !l.drawn.reserve(nodes) ||
        (depth && !l.distance.reserve(nodes)) || (stretch && !l.length2.reserve(links)) ||
        !l.from.reserve(links) || !l.to.reserve(links) || !l.key.reserve(links) ||
        !l.colour.reserve(links) || !l.order.reserve(links))
        return false;

    grid_project(grid, camera);
    const MapNode *node = grid->rows[0];
    double eye[3] = {0, 0, 0};
    if (depth) std::copy(camera->view.position, camera->view.position + 3, eye);
    for (size_t k = 0; k < nodes; ++k) {
        int px = 0, py = 0;
        l.drawn[k] = node[k].code != -1 && scene_pixel(node[k].sx, node[k].sy, &px, &py);
        l.pixel[k] = POINT{px, py};
        if (depth && l.drawn[k]) {
            const double dx = node[k].x - eye[0], dy = node[k].y - eye[1],
                         dz = node[k].z - eye[2];
            l.distance[k] = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
    }

    // The segments, in the plain net's order.
    size_t n = 0;
    auto add = [&](size_t a, size_t b) {
        if (!l.drawn[a] || !l.drawn[b]) return;
        l.from[n] = int32_t(a);
        l.to[n] = int32_t(b);
        ++n;
    };
    for (size_t r = size_t(height); r-- > 0;)
        for (size_t c = 1; c < size_t(width); ++c) add(r * width + c - 1, r * width + c);
    for (size_t c = size_t(width); c-- > 0;)
        for (size_t r = 1; r < size_t(height); ++r) add((r - 1) * width + c, r * width + c);

    const StretchScale scale = stretch_scale(stretch ? median_length2(grid) : NAN);
    double nearest = 0, farthest = 0;
    if (depth && n > 0) {
        nearest = farthest = l.distance[size_t(l.from[0])] + l.distance[size_t(l.to[0])];
        for (size_t i = 1; i < n; ++i) {
            const double d = l.distance[size_t(l.from[i])] + l.distance[size_t(l.to[i])];
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
    }
    const double span = farthest - nearest;
    for (size_t i = 0; i < n; ++i) {
        const size_t a = size_t(l.from[i]), b = size_t(l.to[i]);
        const int hue = stretch ? stretch_step(scale, squared_length(node[a], node[b]))
                                : kStretchSteps;
        int level = 0;
        int key = hue;
        if (depth) {
            // 0 at the nearest segment, kDepthBuckets - 1 at the farthest.
            const double f = span > 0 ? (l.distance[a] + l.distance[b] - nearest) / span : 0;
            const int bucket = int(std::lround(std::clamp(f, 0.0, 1.0) * (kDepthBuckets - 1)));
            level = (bucket * (kDepthLevels - 1) + (kDepthBuckets - 1) / 2) / (kDepthBuckets - 1);
            key = kDepthBuckets - 1 - bucket;  // far first
        }
        l.key[i] = uint16_t(key);
        l.colour[i] = uint16_t(hue * kDepthLevels + level);
    }

    // Counting sort, stable: equal keys keep the plain net's order.
    const int key_count = depth ? kDepthBuckets : kHues;
    size_t start[kDepthBuckets + 1] = {};
    for (size_t i = 0; i < n; ++i) ++start[l.key[i] + 1];
    for (int k = 0; k < key_count; ++k) start[k + 1] += start[k];
    for (size_t i = 0; i < n; ++i) l.order[start[l.key[i]]++] = int32_t(i);

    HPEN pens[kHues * kDepthLevels] = {};
    HPEN current = nullptr;
    for (size_t i = 0; i < n; ++i) {
        const size_t s = size_t(l.order[i]);
        const int colour = l.colour[s];
        HPEN &pen = pens[colour];
        if (!pen)
            pen = palette_pen(net_colour(colour / kDepthLevels - kStretchSteps,
                                         colour % kDepthLevels));
        if (pen != current) {
            SelectObject(target, pen);
            current = pen;
        }
        const POINT &a = l.pixel[size_t(l.from[s])], &b = l.pixel[size_t(l.to[s])];
        MoveToEx(target, a.x, a.y, nullptr);
        LineTo(target, b.x, b.y);
    }
    SelectObject(target, GetStockObject(BLACK_PEN));
    return true;
}
