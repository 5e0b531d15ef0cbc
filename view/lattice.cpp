// The lattice picture. Each view turns the nodes into one value (or a colour) per node,
// quantises it to a small ramp whose brushes the palette makes once, and fills each node's
// cell; the colour bar shows the same ramp with its ends labelled. The node values live in
// buffers that grow once to the map's size, so a live window allocates nothing per update.
//
// A cell is a square, or on the hexagonal lattice a hexagon; lattice_cell,
// lattice_cell_span and lattice_node_at are the only code that knows which, with the outline
// drawn around a marked cell.
#include "view/lattice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/grid.h"
#include "core/points.h"
#include "core/state.h"
#include "view/palette.h"
#include "view/samples.h"
#include "view/step_overlay.h"

namespace {

constexpr int kMargin = 6;
constexpr int kLine = 16;     // a line of text in the GUI font, with its leading
constexpr int kBarHeight = 12;
constexpr COLORREF kNoValue = RGB(255, 225, 225);   // a node without a value (not finite)
constexpr COLORREF kUnmeasured = RGB(232, 232, 232);
constexpr COLORREF kBarFrame = RGB(160, 160, 160);
constexpr COLORREF kWinnerColour = RGB(255, 0, 0);

const char *const kCaptions[kLatticeViewCount] = {
    "U-matrix: distance to the grid neighbours",
    "Hits: samples each node wins (white: none)",
    "x weight (blue below 0, red above)",
    "y weight (blue below 0, red above)",
    "z weight (blue below 0, red above)",
    "Colour: x, y, z of the region as red, green, blue",
    "Labels: the label of most of the points each node wins",
};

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
};
Buffer<double> values;
Buffer<int32_t> hit_counts;
Buffer<int32_t> label_counts;  // the Labels view's: nodes x labels
Buffer<int32_t> sample_labels;

int lerp(int a, int b, double t) { return int(std::lround(a + (b - a) * t)); }

double distance(const MapNode &a, const MapNode &b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

double component(const MapNode &n, int32_t view) {
    return view == LatticeX ? n.x : view == LatticeY ? n.y : n.z;
}

// The brush for a cell of the Colour view: each channel in kLatticeColourLevels steps.
COLORREF colour_of(const MapNode &n, const double lo[3], const double hi[3]) {
    const double w[3] = {n.x, n.y, n.z};
    int c[3];
    for (int a = 0; a < 3; ++a) {
        double t = hi[a] > lo[a] ? (w[a] - lo[a]) / (hi[a] - lo[a]) : 0.5;
        if (!(t >= 0)) t = 0;  // NaN too
        const int level = std::min(int(t * kLatticeColourLevels), kLatticeColourLevels - 1);
        c[a] = lerp(0, 255, level / double(kLatticeColourLevels - 1));
    }
    return RGB(c[0], c[1], c[2]);
}

// A view's value scale over one picture.
struct Scale {
    double lo, hi;  // U-matrix: smallest and largest; hits: 0 and the most; x/y/z: -m, m
};

int level_of(double v, const Scale &s, int levels) {
    if (!(s.hi > s.lo)) return 0;
    const double t = (v - s.lo) / (s.hi - s.lo);
    return std::clamp(int(t * levels), 0, levels - 1);
}

COLORREF value_colour(int32_t view, double v, const Scale &s) {
    if (!std::isfinite(v)) return kNoValue;
    switch (view) {
    case LatticeUMatrix:
        return lattice_grey(level_of(v, s, kLatticeGreyLevels));
    case LatticeHits:
        if (v <= 0) return lattice_hits_colour(0);
        // 1 .. the most hits over levels 1 .. kLatticeHitLevels.
        return lattice_hits_colour(
            s.hi > 1 ? 1 + level_of(v - 1, Scale{0, s.hi - 1}, kLatticeHitLevels) : kLatticeHitLevels);
    default: {
        const double t = s.hi > 0 ? v / s.hi : 0;
        return lattice_diverging(
            std::clamp(int(std::lround(t * kLatticeDivergingLevels)), -kLatticeDivergingLevels,
                       kLatticeDivergingLevels));
    }
    }
}

void fill(HDC dc, const RECT &r, COLORREF colour) { FillRect(dc, &r, palette_brush(colour)); }

// A hexagonal cell's geometry: the row step, its height over its width, and its centre.
constexpr double kHexRowStep = 0.8660254037844386;  // sqrt(3) / 2
constexpr double kHexTall = 1.1547005383792515;     // 2 / sqrt(3)

void hex_centre(const LatticeLayout &l, int32_t row, int32_t col, double *cx, double *cy) {
    *cx = l.x0 + l.cell * (col + 0.5 + 0.5 * (row & 1));
    *cy = l.y0 + l.cell * (kHexTall / 2 + row * kHexRowStep);
}

// Whether point (x, y) lies in the hexagon around (cx, cy): within half a cell across and
// within the slanted edges, |dy| + |dx| / sqrt(3) <= the corner's distance cell / sqrt(3).
bool in_hexagon(const LatticeLayout &l, double cx, double cy, double x, double y) {
    const double dx = std::fabs(x - cx), dy = std::fabs(y - cy);
    return dx <= l.cell / 2 && dy + dx / std::sqrt(3.0) <= l.cell / std::sqrt(3.0);
}

// Fills a node's cell, square or hexagonal.
void fill_cell(HDC dc, const LatticeLayout &l, int32_t row, int32_t col, COLORREF colour) {
    if (!l.hexagonal) {
        fill(dc, lattice_cell(l, row, col), colour);
        return;
    }
    const RECT box = lattice_cell(l, row, col);
    HBRUSH brush = palette_brush(colour);
    for (int y = box.top; y < box.bottom; ++y) {
        int left = 0, right = 0;
        if (!lattice_cell_span(l, row, col, y, &left, &right)) continue;
        const RECT span = {left, y, right, y + 1};
        FillRect(dc, &span, brush);
    }
}

void frame_rect(HDC dc, RECT r, COLORREF colour, int thickness) {
    SelectObject(dc, palette_pen(colour));
    for (int i = 0; i < thickness; ++i) {
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right - 1, r.top);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left, r.bottom - 1);
        LineTo(dc, r.left, r.top);
        r = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
}

// The outline of a node's cell, `thickness` pixels wide, outward.
void frame_cell(HDC dc, const LatticeLayout &l, int32_t row, int32_t col, COLORREF colour,
                int thickness) {
    if (!l.hexagonal) {
        frame_rect(dc, lattice_cell(l, row, col), colour, thickness);
        return;
    }
    double cx, cy;
    hex_centre(l, row, col, &cx, &cy);
    SelectObject(dc, palette_pen(colour));
    for (int i = 0; i < thickness; ++i) {
        // The corners, from the top clockwise, a pixel further out each time.
        const double r = l.cell / std::sqrt(3.0) + i, half = r * kHexRowStep;
        const double corner[7][2] = {{cx, cy - r},        {cx + half, cy - r / 2},
                                     {cx + half, cy + r / 2}, {cx, cy + r},
                                     {cx - half, cy + r / 2}, {cx - half, cy - r / 2},
                                     {cx, cy - r}};
        MoveToEx(dc, int(corner[0][0]), int(corner[0][1]), nullptr);
        for (int k = 1; k < 7; ++k) LineTo(dc, int(corner[k][0]), int(corner[k][1]));
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
}

// The labels of the measured samples, when the region is a labelled point file: the
// samples are its points at point_sample_index, as quality_samples takes them.
const PointSet *labelled_points(int32_t shape) {
    const PointSet *points = shape == ShapePoints ? app.points : nullptr;
    return points && points->label_count > 0 ? points : nullptr;
}

// The legend of the Labels view over the bar's and the scale's rows: a swatch and the name
// of each label, as many as fit.
void legend_draw(HDC dc, const LatticeLayout &l, const PointSet &points) {
    const int rows[2] = {int(l.bar.top) - 2, l.scale_y};
    int row = 0, x = l.bar.left;
    for (int32_t i = 0; i < points.label_count; ++i) {
        const char *name = points.label_names[i];
        SIZE size = {0, 0};
        GetTextExtentPoint32A(dc, name, int(std::strlen(name)), &size);
        const int width = kBarHeight + 4 + size.cx + 12;
        if (x + width > l.bar.right && x > l.bar.left) {
            if (++row == 2) return;
            x = l.bar.left;
        }
        const int top = rows[row] + 2;
        fill(dc, RECT{x, top, x + kBarHeight, top + kBarHeight}, samples_label_colour(i));
        frame_rect(dc, RECT{x - 1, top - 1, x + kBarHeight + 1, top + kBarHeight + 1}, kBarFrame,
                   1);
        TextOutA(dc, x + kBarHeight + 4, rows[row], name, int(std::strlen(name)));
        x += width;
    }
}

void text(HDC dc, int x, int y, const char *s, UINT align) {
    const int n = int(std::strlen(s));
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, s, n, &size);
    if (align == DT_CENTER) x -= size.cx / 2;
    if (align == DT_RIGHT) x -= size.cx;
    TextOutA(dc, x, y, s, n);
}

// The bar: `segments` equal parts coloured by `colour_at(i)`, framed.
template <typename F>
void bar_draw(HDC dc, const RECT &bar, int segments, F colour_at) {
    const int width = bar.right - bar.left;
    for (int i = 0; i < segments; ++i) {
        RECT r = {bar.left + width * i / segments, bar.top, bar.left + width * (i + 1) / segments,
                  bar.bottom};
        fill(dc, r, colour_at(i));
    }
    frame_rect(dc, RECT{bar.left - 1, bar.top - 1, bar.right + 1, bar.bottom + 1}, kBarFrame, 1);
}

void number(char *out, size_t size, double v) { std::snprintf(out, size, "%.3g", v); }

void scale_draw(HDC dc, const LatticeLayout &l, int32_t view, const Scale &s, int32_t samples,
                const double lo[3], const double hi[3]) {
    const RECT &bar = l.bar;
    if (bar.right - bar.left < 6) return;
    char a[48], b[48], c[64];
    const int left = bar.left, right = bar.right, middle = (bar.left + bar.right) / 2;
    switch (view) {
    case LatticeUMatrix:
        bar_draw(dc, bar, kLatticeGreyLevels, [](int i) { return lattice_grey(i); });
        number(a, sizeof a, s.lo);
        number(b, sizeof b, s.hi);
        text(dc, left, l.scale_y, a, DT_LEFT);
        text(dc, middle, l.scale_y, "distance", DT_CENTER);
        text(dc, right, l.scale_y, b, DT_RIGHT);
        return;
    case LatticeHits:
        bar_draw(dc, bar, kLatticeHitLevels + 1, [](int i) { return lattice_hits_colour(i); });
        std::snprintf(b, sizeof b, "%.0f", s.hi);
        std::snprintf(c, sizeof c, "hits of %ld samples", long(samples));
        text(dc, left, l.scale_y, "0", DT_LEFT);
        text(dc, middle, l.scale_y, c, DT_CENTER);
        text(dc, right, l.scale_y, b, DT_RIGHT);
        return;
    case LatticeColour: {
        // Three bars, one per channel, each with its axis's range over the region.
        const char *names[3] = {"x", "y", "z"};
        const int width = bar.right - bar.left;
        for (int k = 0; k < 3; ++k) {
            RECT part = {bar.left + width * k / 3 + (k > 0 ? 4 : 0), bar.top,
                         bar.left + width * (k + 1) / 3 - (k < 2 ? 4 : 0), bar.bottom};
            bar_draw(dc, part, kLatticeColourLevels, [k](int i) {
                const int v = lerp(0, 255, i / double(kLatticeColourLevels - 1));
                return RGB(k == 0 ? v : 0, k == 1 ? v : 0, k == 2 ? v : 0);
            });
            std::snprintf(c, sizeof c, "%s %.2g..%.2g", names[k], lo[k], hi[k]);
            text(dc, (part.left + part.right) / 2, l.scale_y, c, DT_CENTER);
        }
        return;
    }
    default:
        bar_draw(dc, bar, 2 * kLatticeDivergingLevels + 1,
                 [](int i) { return lattice_diverging(i - kLatticeDivergingLevels); });
        number(a, sizeof a, -s.hi);
        number(b, sizeof b, s.hi);
        text(dc, left, l.scale_y, a, DT_LEFT);
        text(dc, middle, l.scale_y, "0", DT_CENTER);
        text(dc, right, l.scale_y, b, DT_RIGHT);
        return;
    }
}

// The single step on the cells: every moved node a dot in its pull's colour, the winner's
// cell ringed.
void step_draw(HDC dc, const LatticeLayout &l, const MapGrid *grid, const StepReport &step) {
    const int32_t count = std::min(step.moved_count, step.capacity);
    for (int32_t i = 0; i < count; ++i) {
        const MovedNode &m = step.moved[i];
        if (m.row < 0 || m.row >= grid->height || m.col < 0 || m.col >= grid->width) continue;
        const RECT r = lattice_cell(l, m.row, m.col);
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const int d = std::max(1, int(l.cell / 4));
        fill(dc, RECT{cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d},
             step_overlay_pull_colour(m.factor, step.rate));
    }
    const RECT w = lattice_cell(l, step.winner_row, step.winner_col);
    SelectObject(dc, palette_pen(kWinnerColour));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int i = 1; i <= 2; ++i) Ellipse(dc, w.left - i, w.top - i, w.right + i, w.bottom + i);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
}

}  // namespace

COLORREF lattice_grey(int level) {
    level = std::clamp(level, 0, kLatticeGreyLevels - 1);
    const int v = lerp(255, 40, level / double(kLatticeGreyLevels - 1));
    return RGB(v, v, v);
}

COLORREF lattice_hits_colour(int level) {
    level = std::clamp(level, 0, kLatticeHitLevels);
    if (level == 0) return RGB(255, 255, 255);
    // From a pale orange for one hit to a dark red for the most.
    const double t = (level - 1) / double(kLatticeHitLevels - 1);
    return RGB(lerp(250, 150, t), lerp(190, 20, t), lerp(130, 10, t));
}

COLORREF lattice_diverging(int level) {
    level = std::clamp(level, -kLatticeDivergingLevels, kLatticeDivergingLevels);
    const double t = std::abs(level) / double(kLatticeDivergingLevels);
    if (level < 0) return RGB(lerp(255, 30, t), lerp(255, 80, t), lerp(255, 200, t));
    return RGB(lerp(255, 200, t), lerp(255, 30, t), lerp(255, 30, t));
}

LatticeLayout lattice_layout(int w, int h, int32_t grid_width, int32_t grid_height,
                             bool hexagonal, int text_lines) {
    LatticeLayout l;
    l.hexagonal = hexagonal;
    l.columns = std::max<int32_t>(grid_width, 1);
    l.rows = std::max<int32_t>(grid_height, 1);
    l.text_y = h - kMargin - kLine * std::max(text_lines, 1);
    l.scale_y = l.text_y - kLine - 2;
    l.bar = RECT{kMargin + 1, l.scale_y - 2 - kBarHeight, w - kMargin - 1, l.scale_y - 2};
    const int area_w = std::max(1, w - 2 * kMargin);
    const int area_h = std::max(1, int(l.bar.top) - 8 - kMargin);
    if (hexagonal) {
        // Half a cell wider for the shifted rows; the rows overlap by a quarter of a hexagon.
        const double across = l.columns + (l.rows > 1 ? 0.5 : 0.0);
        const double down = (l.rows - 1) * kHexRowStep + kHexTall;
        l.cell = std::max(1.0, std::min(area_w / across, area_h / down));
        l.x0 = kMargin + int((area_w - l.cell * across) / 2);
        l.y0 = kMargin + int((area_h - l.cell * down) / 2);
        return l;
    }
    l.cell = std::max(1.0, std::min(area_w / double(l.columns), area_h / double(l.rows)));
    l.x0 = kMargin + int((area_w - l.cell * l.columns) / 2);
    l.y0 = kMargin + int((area_h - l.cell * l.rows) / 2);
    return l;
}

RECT lattice_cell(const LatticeLayout &l, int32_t row, int32_t col) {
    if (l.hexagonal) {
        double cx, cy;
        hex_centre(l, row, col, &cx, &cy);
        const double r = l.cell / std::sqrt(3.0);
        return RECT{int(std::floor(cx - l.cell / 2)), int(std::floor(cy - r)),
                    int(std::ceil(cx + l.cell / 2)) + 1, int(std::ceil(cy + r)) + 1};
    }
    return RECT{l.x0 + int(col * l.cell), l.y0 + int(row * l.cell), l.x0 + int((col + 1) * l.cell),
                l.y0 + int((row + 1) * l.cell)};
}

bool lattice_cell_span(const LatticeLayout &l, int32_t row, int32_t col, int y, int *left,
                       int *right) {
    const RECT box = lattice_cell(l, row, col);
    if (y < box.top || y >= box.bottom) return false;
    if (!l.hexagonal) {
        *left = box.left;
        *right = box.right;
        return true;
    }
    double cx, cy;
    hex_centre(l, row, col, &cx, &cy);
    int a = box.right, b = box.left;
    for (int x = box.left; x < box.right; ++x)
        if (in_hexagon(l, cx, cy, x + 0.5, y + 0.5)) {
            a = std::min(a, x);
            b = std::max(b, x + 1);
        }
    if (a >= b) return false;
    *left = a;
    *right = b;
    return true;
}

int32_t lattice_node_at(const LatticeLayout &l, int x, int y) {
    if (l.hexagonal) {
        // The row and column near the pixel, then the one of their neighbours whose hexagon
        // holds the pixel's centre.
        const double px = x + 0.5, py = y + 0.5;
        const int32_t r0 = int32_t(std::floor((py - l.y0) / (l.cell * kHexRowStep)));
        for (int32_t r = r0 - 1; r <= r0 + 1; ++r) {
            if (r < 0 || r >= l.rows) continue;
            const int32_t c0 = int32_t(std::floor((px - l.x0) / l.cell - 0.5 * (r & 1)));
            for (int32_t c = c0 - 1; c <= c0 + 1; ++c) {
                if (c < 0 || c >= l.columns) continue;
                int left = 0, right = 0;
                if (lattice_cell_span(l, r, c, y, &left, &right) && x >= left && x < right)
                    return r * l.columns + c;
            }
        }
        return -1;
    }
    if (x < l.x0 || y < l.y0) return -1;
    int32_t col = int32_t((x - l.x0) / l.cell), row = int32_t((y - l.y0) / l.cell);
    // The division and the cells' truncated edges may differ by one at an edge.
    for (int i = 0; i < 2; ++i) {
        const RECT r = lattice_cell(l, std::max(row, 0), std::max(col, 0));
        if (x < r.left) --col;
        if (x >= r.right) ++col;
        if (y < r.top) --row;
        if (y >= r.bottom) ++row;
    }
    if (row < 0 || col < 0 || row >= l.rows || col >= l.columns) return -1;
    return row * l.columns + col;
}

void lattice_umatrix(const MapGrid *grid, double *out) {
    const int32_t w = grid->width, h = grid->height;
    if (grid->lattice != LatticeRectangular || grid->edges != EdgesOpen) {
        // The lattice's nearest neighbours (D = 1): the four on the rectangular lattice,
        // the six on the hexagonal one, round the edges on a torus; each node once, also
        // where a tiny torus reaches one both ways.
        const Lattice lattice = grid_lattice(grid);
        const bool wrapped = grid->edges == EdgesWrapped;
        const int64_t nearest = grid->lattice == LatticeHexagonal ? 4 : 1;
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c) {
                const MapNode &n = grid->rows[r][c];
                double sum = 0;
                int count = 0;
                int32_t seen[9];
                int seen_count = 0;
                for (int32_t dr = -1; dr <= 1; ++dr)
                    for (int32_t dc = -1; dc <= 1; ++dc) {
                        int32_t r2 = r + dr, c2 = c + dc;
                        if (wrapped) {
                            r2 = (r2 + h) % h;
                            c2 = (c2 + w) % w;
                        }
                        if (r2 < 0 || r2 >= h || c2 < 0 || c2 >= w) continue;
                        if (lattice_key(lattice, r2, c2, r, c) != nearest) continue;
                        const int32_t k = r2 * w + c2;
                        if (std::find(seen, seen + seen_count, k) != seen + seen_count) continue;
                        seen[seen_count++] = k;
                        const double d = distance(n, grid->rows[r2][c2]);
                        if (!std::isfinite(d)) continue;
                        sum += d;
                        ++count;
                    }
                out[size_t(r) * size_t(w) + size_t(c)] = count > 0 ? sum / count : NAN;
            }
        return;
    }
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const MapNode &n = grid->rows[r][c];
            double sum = 0;
            int count = 0;
            const int32_t near[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
            for (const auto &q : near) {
                if (q[0] < 0 || q[0] >= h || q[1] < 0 || q[1] >= w) continue;
                const double d = distance(n, grid->rows[q[0]][q[1]]);
                if (!std::isfinite(d)) continue;
                sum += d;
                ++count;
            }
            out[size_t(r) * size_t(w) + size_t(c)] = count > 0 ? sum / count : NAN;
        }
}

void lattice_labels(const MapGrid *grid, const int32_t *winners, const int32_t *sample_label,
                    int32_t samples, int32_t label_count, int32_t *counts, int32_t *out) {
    const int32_t n = grid->width * grid->height;
    std::fill(counts, counts + size_t(n) * size_t(label_count), 0);
    for (int32_t i = 0; i < samples; ++i)
        if (winners[i] >= 0 && winners[i] < n && sample_label[i] >= 0 &&
            sample_label[i] < label_count)
            ++counts[size_t(winners[i]) * size_t(label_count) + size_t(sample_label[i])];
    for (int32_t k = 0; k < n; ++k) {
        const int32_t *c = counts + size_t(k) * size_t(label_count);
        int32_t best = -1;
        for (int32_t label = 0; label < label_count; ++label)
            if (c[label] > 0 && (best < 0 || c[label] > c[best])) best = label;
        out[k] = best;
    }
}

void lattice_hits(const MapGrid *grid, const int32_t *winners, int32_t samples, int32_t *out) {
    const int32_t n = grid->width * grid->height;
    std::fill(out, out + n, 0);
    for (int32_t i = 0; i < samples; ++i)
        if (winners[i] >= 0 && winners[i] < n) ++out[winners[i]];
}

namespace {

// What the picture of a scene shows besides its cells: worked out before anything is drawn,
// so that the layout knows how many lines of text it holds.
struct Prepared {
    bool ok;                  // false: the memory for the node values could not be had
    bool measured;
    const PointSet *points;   // the labelled point file, or none
    Scale s;
    double box_lo[3], box_hi[3];
    char line[160];           // the text under the bar
};

// Fills the node values (values, hit_counts) and p's fields for the scene's map.
void prepare(const LatticeScene &scene, int32_t view, Prepared *p) {
    const MapGrid *grid = scene.grid;
    p->ok = true;
    p->measured = false;
    p->points = nullptr;
    p->s = Scale{0, 0};
    for (int a = 0; a < 3; ++a) p->box_lo[a] = p->box_hi[a] = 0;
    if (!grid || grid->width < 1 || grid->height < 1) {
        std::snprintf(p->line, sizeof p->line, "no map");
        return;
    }
    p->line[0] = '\0';
    const size_t n = size_t(grid->width) * size_t(grid->height);
    if (!values.reserve(n) || !hit_counts.reserve(n)) {
        p->ok = false;
        return;
    }
    double *v = values.data.get();
    const MapNode *node = grid->rows[0];
    const PointSet *points = labelled_points(scene.shape);
    p->points = points;
    const bool measured = (view != LatticeHits && view != LatticeLabels) ||
                          (scene.winners && (view == LatticeHits || points));
    p->measured = measured;

    // The values and their scale.
    Scale &s = p->s;
    if (view == LatticeUMatrix) {
        lattice_umatrix(grid, v);
    } else if (view == LatticeHits && scene.winners) {
        lattice_hits(grid, scene.winners, scene.samples, hit_counts.data.get());
        for (size_t k = 0; k < n; ++k) v[k] = hit_counts.data[k];
    } else if (view >= LatticeX && view <= LatticeZ) {
        for (size_t k = 0; k < n; ++k) v[k] = component(node[k], view);
    } else if (view == LatticeColour) {
        samples_box(scene.shape, p->box_lo, p->box_hi);
    } else if (view == LatticeLabels && measured) {
        const size_t labels = size_t(points->label_count);
        if (!label_counts.reserve(n * labels) || !sample_labels.reserve(size_t(scene.samples))) {
            p->ok = false;
            return;
        }
        for (int32_t i = 0; i < scene.samples; ++i)
            sample_labels.data[i] =
                points->labels[point_sample_index(points->count, i, scene.samples)];
        lattice_labels(grid, scene.winners, sample_labels.data.get(), scene.samples,
                       points->label_count, label_counts.data.get(), hit_counts.data.get());
    }
    if (view != LatticeColour && view != LatticeLabels && measured) {
        bool any = false;
        for (size_t k = 0; k < n; ++k) {
            const double x = view >= LatticeX ? std::fabs(v[k]) : v[k];
            if (!std::isfinite(x)) continue;
            s.lo = any ? std::min(s.lo, x) : x;
            s.hi = any ? std::max(s.hi, x) : x;
            any = true;
        }
        if (view == LatticeHits) s.lo = 0;
        if (view >= LatticeX) s.lo = -s.hi;
    }

    char *line = p->line;
    const size_t size = sizeof p->line;
    if (scene.marked >= 0 && size_t(scene.marked) < n) {
        const int32_t r = scene.marked / grid->width, c = scene.marked % grid->width;
        const MapNode &m = node[scene.marked];
        int used = std::snprintf(line, size, "row %ld, column %ld: x %.3f, y %.3f, z %.3f",
                                 long(r), long(c), m.x, m.y, m.z);
        if (measured && view == LatticeLabels && used > 0 && size_t(used) < size) {
            const int32_t label = hit_counts.data[scene.marked];
            std::snprintf(line + used, size - size_t(used), "; %s",
                          label < 0 ? "no points" : points->label_names[label]);
        } else if (measured && view != LatticeColour && used > 0 && size_t(used) < size) {
            std::snprintf(line + used, size - size_t(used),
                          view == LatticeHits ? "; %.0f hits" : "; %.3g", v[scene.marked]);
        }
    } else {
        const char *unmeasured = view == LatticeHits      ? "Hits: not measured yet"
                                 : !points                ? "Labels: only for points of a file with labels"
                                                          : "Labels: not measured yet";
        std::snprintf(line, size, "%s", measured ? kCaptions[view] : unmeasured);
    }
}

// Where the text of a w pixels wide picture breaks onto its second line: the length of its
// first line, the whole text when it fits between the margins. Otherwise the longest start
// that fits and ends before a space, or the first word when none does; what is left of the
// second line past the picture's edge is cut.
int first_line_length(HDC dc, int w, const char *s) {
    const int n = int(std::strlen(s)), room = w - 2 * kMargin;
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, s, n, &size);
    if (size.cx <= room) return n;
    int best = -1;
    for (int i = 0; i < n; ++i) {
        if (s[i] != ' ') continue;
        GetTextExtentPoint32A(dc, s, i, &size);
        if (best >= 0 && size.cx > room) break;
        best = i;
    }
    return best < 0 ? n : best;
}

// The layout of the scene's picture, with p prepared and the GUI font in dc.
LatticeLayout scene_layout(HDC dc, int w, int h, const LatticeScene &scene, const Prepared &p,
                           int *first_length) {
    const MapGrid *grid = scene.grid;
    *first_length = p.ok ? first_line_length(dc, w, p.line) : 0;
    const int lines = p.ok && p.line[*first_length] != '\0' ? 2 : 1;
    return lattice_layout(w, h, grid ? grid->width : 1, grid ? grid->height : 1,
                          grid && grid->lattice == LatticeHexagonal, lines);
}

}  // namespace

LatticeLayout lattice_scene_layout(HDC dc, int w, int h, const LatticeScene &scene) {
    const int32_t view = std::clamp<int32_t>(scene.view, 0, kLatticeViewCount - 1);
    HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    Prepared p;
    prepare(scene, view, &p);
    int first = 0;
    const LatticeLayout l = scene_layout(dc, w, h, scene, p, &first);
    if (font) SelectObject(dc, font);
    return l;
}

bool lattice_render(HDC dc, int w, int h, const LatticeScene &scene) {
    const RECT all = {0, 0, w, h};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    const MapGrid *grid = scene.grid;
    const int32_t view = std::clamp<int32_t>(scene.view, 0, kLatticeViewCount - 1);
    HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF ink = SetTextColor(dc, RGB(0, 0, 0));
    auto done = [&](bool result) {
        SetTextColor(dc, ink);
        SetBkMode(dc, mode);
        if (font) SelectObject(dc, font);
        return result;
    };
    Prepared p;
    prepare(scene, view, &p);
    if (!p.ok) return done(false);
    int first = 0;
    const LatticeLayout l = scene_layout(dc, w, h, scene, p, &first);
    auto text_lines = [&] {
        TextOutA(dc, kMargin, l.text_y, p.line, first);
        if (p.line[first] != '\0') {
            const char *rest = p.line + first + 1;
            TextOutA(dc, kMargin, l.text_y + kLine, rest, int(std::strlen(rest)));
        }
    };
    if (!grid || grid->width < 1 || grid->height < 1) {
        text_lines();
        return done(true);
    }
    const size_t n = size_t(grid->width) * size_t(grid->height);
    const double *v = values.data.get();
    const MapNode *node = grid->rows[0];
    const bool measured = p.measured;

    for (int32_t r = 0; r < grid->height; ++r)
        for (int32_t c = 0; c < grid->width; ++c) {
            const size_t k = size_t(r) * size_t(grid->width) + size_t(c);
            const int32_t label = view == LatticeLabels && measured ? hit_counts.data[k] : -1;
            const COLORREF colour = !measured               ? kUnmeasured
                                    : view == LatticeColour ? colour_of(node[k], p.box_lo, p.box_hi)
                                    : view == LatticeLabels
                                        ? (label < 0 ? RGB(255, 255, 255) : samples_label_colour(label))
                                        : value_colour(view, v[k], p.s);
            fill_cell(dc, l, r, c, colour);
        }
    if (scene.step) step_draw(dc, l, grid, *scene.step);

    if (measured && view == LatticeLabels) legend_draw(dc, l, *p.points);
    else if (measured) scale_draw(dc, l, view, p.s, scene.samples, p.box_lo, p.box_hi);
    if (scene.marked >= 0 && size_t(scene.marked) < n)
        frame_cell(dc, l, scene.marked / grid->width, scene.marked % grid->width,
                   kLatticeMarkColour, 2);
    text_lines();
    return done(true);
}
