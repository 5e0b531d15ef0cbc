// One picture of the scene, drawn through GDI. The nodes' pixels are found once per
// drawing (both passes over the net visit every node) and the polylines reach the DC a
// batch of points at a time; grid_draw with plot_point is the slow path taken when the
// memory for the pixels cannot be had, and draws the same lines.
//
// The pattern square [-1, 1]^2 covers 95.2 % of the picture: flat maps are stretched to
// the picture, spatial maps keep equal scales so a sphere stays round.
#include "view/scene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/grid.h"
#include "core/state.h"
#include "view/camera.h"
#include "view/draw.h"
#include "view/palette.h"
#include "view/samples.h"
#include "view/step_overlay.h"

namespace {

constexpr double kPictureScale = 0.476;

// Pixel offsets from the picture's centre are kept within this bound: far beyond any
// window, yet centre plus offset still fits an int with room to spare.
constexpr double kOffsetLimit = 536870912.0;  // 2^29

// What plot_point needs, fixed for one redraw: it runs for every node twice.
struct PlotFrame {
    HDC target;
    double xs, s, cx, cy;
};
PlotFrame frame = {nullptr, 0, 0, 0, 0};
// The width of the lines being drawn.
int line_width = 1;

// The pixel of a point in the view plane, truncated toward zero; false for a point that is
// not a finite number, which has none.
inline bool plot_pixel(const PlotFrame &f, double sx, double sy, int *px, int *py) {
    double ox = sx * f.xs;
    double oy = sy * f.s;
    double x, y;
    // The test also fails for NaN, which grid_draw never plots.
    if (std::fabs(ox) <= kOffsetLimit && std::fabs(oy) <= kOffsetLimit) {
        x = sx * f.xs + f.cx;
        y = f.cy - sy * f.s;
    } else {
        if (!std::isfinite(sx) || !std::isfinite(sy)) return false;
        // Far outside the window (or overflowing to infinity): shorten the offset from the
        // centre, both coordinates by one factor, so the line still heads the same way.
        double m = std::fmax(std::fabs(sx), std::fabs(sy));
        double ux = sx / m * f.xs;
        double uy = sy / m * f.s;
        double g = kOffsetLimit / std::fmax(std::fabs(ux), std::fabs(uy));
        x = f.cx + ux * g;
        y = f.cy - uy * g;
    }
    *px = static_cast<int>(x);
    *py = static_cast<int>(y);
    return true;
}

// The map's polylines reach the DC a batch of points at a time rather than a call per
// point: the points of the current polyline are kept here and handed over with
// PolylineTo, which draws the same lines as a LineTo to each.
constexpr int kPolylineBatch = 512;
POINT polyline[kPolylineBatch];
int polyline_count = 0;

void polyline_flush() {
    if (polyline_count > 0) PolylineTo(frame.target, polyline, DWORD(polyline_count));
    polyline_count = 0;
}

inline void polyline_add(POINT p) {
    if (polyline_count == kPolylineBatch) polyline_flush();
    polyline[polyline_count++] = p;
}

// What plot_point makes of each node, worked out once per node although both passes visit
// it: its pixel, and whether it breaks its lines (code -1), is drawn, or, having no pixel,
// is passed over the way plot_point passes over it.
enum NodeMark : unsigned char { MarkBreak, MarkDraw, MarkNone };

// The pixels are kept twice, by rows and by columns (`across`), so that a polyline whose
// nodes are all drawn goes to PolylineTo straight from its run of pixels; `whole` says
// which rows (the first `height` entries) and columns (the rest) have every node drawn.
struct NodePixels {
    std::unique_ptr<POINT[]> pixel;
    std::unique_ptr<POINT[]> across;
    std::unique_ptr<NodeMark[]> mark;
    size_t capacity = 0;
    std::unique_ptr<unsigned char[]> whole;
    size_t whole_capacity = 0;
};
NodePixels node_pixels;

bool node_pixels_reserve(size_t width, size_t height) {
    NodePixels &n = node_pixels;
    const size_t count = width * height;
    if (n.capacity < count) {
        n.pixel.reset(new (std::nothrow) POINT[count]);
        n.across.reset(new (std::nothrow) POINT[count]);
        n.mark.reset(new (std::nothrow) NodeMark[count]);
        n.capacity = n.pixel && n.across && n.mark ? count : 0;
    }
    if (n.whole_capacity < width + height) {
        n.whole.reset(new (std::nothrow) unsigned char[width + height]);
        n.whole_capacity = n.whole ? width + height : 0;
    }
    return n.capacity >= count && n.whole_capacity >= width + height;
}

// A polyline of `count` drawn pixels in a run, as the walk would draw it.
void polyline_run(const POINT *run, size_t count) {
    polyline_flush();
    MoveToEx(frame.target, run[0].x, run[0].y, nullptr);
    if (count > 1) PolylineTo(frame.target, run + 1, DWORD(count - 1));
}

#if defined(__x86_64__) || defined(__i386__)
bool has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// plot_pixel for the nodes of a row from its start, four at a time, while all four have a
// pixel inside the offset limit: the same products and sums, and the same truncation, in
// every lane. Returns how many nodes it did (all drawn); the rest take plot_pixel.
__attribute__((target("avx2"))) size_t row_pixels_avx2(const PlotFrame &f, const MapNode *node,
                                                       size_t count, POINT *pixel) {
    const __m256d xs = _mm256_set1_pd(f.xs), s = _mm256_set1_pd(f.s);
    const __m256d cx = _mm256_set1_pd(f.cx), cy = _mm256_set1_pd(f.cy);
    const __m256d limit = _mm256_set1_pd(kOffsetLimit);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const MapNode *n = node + k;
        if ((n[0].code | n[1].code | n[2].code | n[3].code) < 0) break;
        const __m256d sx = _mm256_set_pd(n[3].sx, n[2].sx, n[1].sx, n[0].sx);
        const __m256d sy = _mm256_set_pd(n[3].sy, n[2].sy, n[1].sy, n[0].sy);
        const __m256d ox = _mm256_mul_pd(sx, xs), oy = _mm256_mul_pd(sy, s);
        const __m256d near = _mm256_and_pd(
            _mm256_cmp_pd(_mm256_and_pd(ox, magnitude), limit, _CMP_LE_OQ),
            _mm256_cmp_pd(_mm256_and_pd(oy, magnitude), limit, _CMP_LE_OQ));
        if (_mm256_movemask_pd(near) != 15) break;
        const __m128i x = _mm256_cvttpd_epi32(_mm256_add_pd(ox, cx));
        const __m128i y = _mm256_cvttpd_epi32(_mm256_sub_pd(cy, oy));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixel + k), _mm_unpacklo_epi32(x, y));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixel + k + 2), _mm_unpackhi_epi32(x, y));
    }
    return k;
}
#endif

// One node of a pass, as grid_draw's walk with plot_point as its callback treats it,
// shifted by `offset` (wide lines are drawn as shifted passes).
inline void walk_node(size_t k, bool *broken, POINT offset) {
    NodeMark mark = node_pixels.mark[k];
    if (mark == MarkBreak) {
        *broken = true;
        return;
    }
    if (mark == MarkDraw) {
        const POINT p = {node_pixels.pixel[k].x + offset.x, node_pixels.pixel[k].y + offset.y};
        if (*broken) {
            polyline_flush();
            MoveToEx(frame.target, p.x, p.y, nullptr);
        } else {
            polyline_add(p);
        }
    }
    *broken = false;
}

// Draws the same lines as grid_draw(grid, camera, plot_point), in the same order, without
// a callback per point and with each node's pixel found once. False, with nothing drawn,
// when the memory for the nodes' pixels cannot be had.
bool grid_render(MapGrid *grid, const ViewCamera *camera) {
    if (grid->width < 1 || grid->height < 1) return true;
    const size_t width = size_t(grid->width), height = size_t(grid->height);
    if (!node_pixels_reserve(width, height)) return false;
    grid_project(grid, camera);
    unsigned char *row_whole = node_pixels.whole.get(), *column_whole = row_whole + height;
    std::fill(row_whole, row_whole + width + height, 1);
    const MapNode *node = grid->rows[0];
    for (size_t r = 0, k = 0; r < height; ++r) {
        const size_t row_end = k + width;
#if defined(__x86_64__) || defined(__i386__)
        if (has_avx2()) {
            const size_t done = row_pixels_avx2(frame, node + k, width, node_pixels.pixel.get() + k);
            std::fill(node_pixels.mark.get() + k, node_pixels.mark.get() + k + done, MarkDraw);
            for (size_t c = 0; c < done; ++c)
                node_pixels.across[c * height + r] = node_pixels.pixel[k + c];
            k += done;
        }
#endif
        for (; k < row_end; ++k) {
            const size_t c = k - (row_end - width);
            int px = 0, py = 0;
            NodeMark mark = node[k].code == -1                                   ? MarkBreak
                            : plot_pixel(frame, node[k].sx, node[k].sy, &px, &py) ? MarkDraw
                                                                                  : MarkNone;
            node_pixels.mark[k] = mark;
            node_pixels.pixel[k] = POINT{px, py};
            node_pixels.across[c * height + r] = POINT{px, py};
            if (mark != MarkDraw) row_whole[r] = column_whole[c] = 0;
        }
    }
    POINT offsets[5];
    const int passes = scene_line_offsets(offsets);
    for (int pass = 0; pass < passes; ++pass) {
        const POINT o = offsets[pass];
        const bool unshifted = o.x == 0 && o.y == 0;
        for (size_t r = height; r-- > 0;) {
            if (unshifted && row_whole[r]) {
                polyline_run(&node_pixels.pixel[r * width], width);
                continue;
            }
            bool broken = true;
            for (size_t c = 0; c < width; ++c) walk_node(r * width + c, &broken, o);
        }
        for (size_t c = width; c-- > 0;) {
            if (unshifted && column_whole[c]) {
                polyline_run(&node_pixels.across[c * height], height);
                continue;
            }
            bool broken = true;
            for (size_t r = 0; r < height; ++r) walk_node(r * width + c, &broken, o);
        }
        if (grid_draws_zigzags(grid)) {
            for (int32_t z = grid->width; z >= 0; --z) {
                bool broken = true;
                for (int32_t r = 0; r < grid->height; ++r) {
                    const int32_t c = grid_zigzag_column(grid->width, z, r);
                    if (c < 0)
                        broken = true;
                    else
                        walk_node(size_t(r) * width + size_t(c), &broken, o);
                }
            }
        }
        polyline_flush();
    }
    return true;
}

int pixel(double v) { return static_cast<int>(v); }

void outline_draw(HDC dc, const SceneFrame &r, int32_t shape) {
    int left = pixel(r.cx - r.xs);
    int right = pixel(r.cx + r.xs);
    int bottom = pixel(r.cy + r.ys);
    int top = pixel(r.cy - r.ys);
    int middle = pixel(r.cx);
    switch (shape) {
    case ShapeSquare:
        MoveToEx(dc, left, bottom, nullptr);
        LineTo(dc, right, bottom);
        LineTo(dc, right, top);
        LineTo(dc, left, top);
        LineTo(dc, left, bottom);
        break;
    case ShapeTriangle:
        MoveToEx(dc, left, bottom, nullptr);
        LineTo(dc, right, bottom);
        LineTo(dc, middle, top);
        LineTo(dc, left, bottom);
        break;
    case ShapeCircle:
        Ellipse(dc, left, top, right, bottom);
        break;
    default:
        break;
    }
}

// The node a click in the lattice window marked: a ring around it in its own colour, drawn
// last so nothing covers it.
constexpr COLORREF kMarkColour = RGB(230, 0, 200);
constexpr int kMarkRadius = 7;

void mark_draw(HDC target, const MapGrid *grid, int32_t marked) {
    if (marked < 0 || marked >= grid->width * grid->height) return;
    const MapNode &node = grid->rows[0][marked];
    if (node.code == -1) return;
    int x, y;
    if (!plot_pixel(frame, node.sx, node.sy, &x, &y)) return;
    SelectObject(target, palette_pen(kMarkColour));
    SelectObject(target, GetStockObject(NULL_BRUSH));
    const int radius = kMarkRadius * line_width;
    for (int ring = 0; ring < 2 * line_width; ++ring)
        Ellipse(target, x - radius - ring, y - radius - ring, x + radius + ring + 1,
                y + radius + ring + 1);
    SelectObject(target, GetStockObject(BLACK_PEN));
    SelectObject(target, GetStockObject(WHITE_BRUSH));
}

}  // namespace

int scene_line_width(const Scene &scene, int w) {
    if (!scene.thick) return 1;
    return w - 1 > 1600 ? 3 : 2;
}

int scene_line_offsets(POINT offsets[5]) {
    offsets[0] = POINT{0, 0};
    if (line_width <= 1) return 1;
    if (line_width == 2) {
        offsets[1] = POINT{1, 0};
        offsets[2] = POINT{0, 1};
        return 3;
    }
    offsets[1] = POINT{-1, 0};
    offsets[2] = POINT{1, 0};
    offsets[3] = POINT{0, -1};
    offsets[4] = POINT{0, 1};
    return 5;
}

SceneFrame scene_frame(int w, int h) {
    return SceneFrame{w * 0.5, h * 0.5, (w - 1) * kPictureScale, (h - 1) * kPictureScale};
}

SceneFrame scene_draw(HDC target, int w, int h, const Scene &scene, const ScenePens &pens) {
    const SceneFrame f = scene_frame(w, h);
    RECT all = {0, 0, w - 1, h - 1};
    FillRect(target, &all, pens.white);

    const bool spatial = shape_is_spatial(scene.shape);
    // Fitted, a spatial picture takes its one scale from the smaller side, so a wide window
    // shows the whole map rather than cutting it at the top and bottom.
    const double scale = spatial && scene.fit ? std::fmin(f.xs, f.ys) : f.xs;
    frame = PlotFrame{target, scale, spatial ? scale : f.ys, f.cx, f.cy};
    line_width = scene_line_width(scene, w);
    // The samples lie under everything else: the outline and the net are drawn over them.
    // The circle's outline is an Ellipse, which fills its inside with the DC's brush: over
    // samples it draws the ring alone.
    const bool samples = scene.samples && (!spatial || scene.camera);
    if (samples) {
        samples_draw(target, scene.shape, spatial ? scene.camera : nullptr,
                     scene.style.depth_shading, 2 * line_width);
        SelectObject(target, GetStockObject(NULL_BRUSH));
    }
    SelectObject(target, pens.grey);
    outline_draw(target, f, scene.shape);
    if (samples) SelectObject(target, pens.white);
    if (scene.grid && (!spatial || scene.camera)) {
        SelectObject(target, pens.black);
        const ViewCamera *camera = spatial ? scene.camera : nullptr;
        const bool styled = net_style_active(scene.style, camera) &&
                            net_draw_styled(target, scene.grid, camera, scene.style);
        // The slow path, taken only when memory is short, draws 1-pixel lines whatever the
        // width asked for.
        if (!styled && !grid_render(scene.grid, camera)) grid_draw(scene.grid, camera, plot_point);
        if (scene.explain_step) step_overlay_draw(target, scene.grid, camera, w - 1, h - 1);
        mark_draw(target, scene.grid, scene.marked);
        SelectObject(target, pens.black);
    }
    return f;
}

bool scene_pixel(double sx, double sy, int *px, int *py) {
    return plot_pixel(frame, sx, sy, px, py);
}

size_t scene_pixels_drawn(const MapNode *node, size_t count, POINT *pixel) {
#if defined(__x86_64__) || defined(__i386__)
    if (has_avx2()) return row_pixels_avx2(frame, node, count, pixel);
#endif
    (void)node, (void)count, (void)pixel;
    return 0;
}

void plot_point(double sx, double sy, int index) {
    int px, py;
    if (!plot_pixel(frame, sx, sy, &px, &py)) return;
    if (index == 0)
        MoveToEx(frame.target, px, py, nullptr);
    else
        LineTo(frame.target, px, py);
}
