// The GDI subset in software. Every drawing goes into a PixelBuffer: a memory DC draws into
// the bitmap selected into it, a window DC into the window's surface, which this file owns
// and keeps at the window's client size. Pens and brushes are a colour; all pens are solid
// and one pixel wide.
//
// Handles are checked against the sets of live records before use, so a stale or foreign
// handle makes a call fail instead of touching freed memory. An object selected into a DC
// cannot be deleted (as in Win32), so a DC never points at a freed object, and a window DC
// forgets its window when the window's surface is released.
//
// Lines are clipped analytically: the range of steps that falls inside the target is
// solved for before stepping, so a line whose ends lie a billion pixels away costs no more
// than its visible part, and the pixels inside are exactly those of the unclipped line.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "platform/gdi/gdi_text.h"
#include "platform/internal.h"
#include "platform/win32.h"

enum GdiObjectKind { GdiBitmap, GdiPen, GdiBrush, GdiFont };

struct GdiObjectRecord {
    GdiObjectKind kind;
    bool stock;            // never freed; may be selected into any number of DCs
    uint32_t pixel;        // pens and brushes: the colour, 0x00RRGGBB
    PixelBuffer picture;   // bitmaps
    int selected;          // how many DCs hold it (not counted for stock objects)
    bool hollow = false;   // brushes: NULL_BRUSH, which paints nothing
    FontRecord *font = nullptr;  // fonts (text.cpp's); none for the stock font
};

enum DcKind { DcMemory, DcWindow };

struct DcRecord {
    DcKind kind;
    HWND window;              // window DCs; none once the window's surface is released
    GdiObjectRecord *bitmap;  // memory DCs: the selected bitmap (the default one at first)
    GdiObjectRecord *pen;
    GdiObjectRecord *brush;
    int x, y;                 // current point
    GdiObjectRecord *font;
    uint32_t text_pixel;      // SetTextColor
    uint32_t background_pixel;  // SetBkColor
    int background_mode;      // SetBkMode: OPAQUE or TRANSPARENT
};

namespace {

// Pictures above this many pixels are refused rather than attempted: an allocation of that
// size would more likely take the machine's memory than succeed usefully.
constexpr int64_t kDefaultPixelLimit = int64_t(1) << 28;

struct Surface {
    PixelBuffer picture;
    int wanted_width = 0;  // the client size the picture was made for (it stays 0 x 0 when
    int wanted_height = 0; // that size could not be allocated)
    uint64_t version = 0;  // counts the drawing calls into the window's DCs
};

struct GdiState {
    std::unordered_set<GdiObjectRecord *> objects;
    std::unordered_set<DcRecord *> dcs;
    std::unordered_map<HWND, std::unique_ptr<Surface>> surfaces;
    int64_t bitmap_limit = kDefaultPixelLimit;
    GdiObjectRecord white_brush{GdiBrush, true, 0x00FFFFFFu, {}, 0};
    GdiObjectRecord black_pen{GdiPen, true, 0, {}, 0};
    GdiObjectRecord null_brush{GdiBrush, true, 0, {}, 0, true};
    // Win32 gives a fresh memory DC a 1 x 1 monochrome bitmap; drawing into it is clipped
    // to that one pixel.
    GdiObjectRecord default_bitmap{GdiBitmap, true, 0, {1, 1, std::vector<uint32_t>(1, 0)}, 0};
    // DEFAULT_GUI_FONT, which is also every DC's font until another is selected.
    GdiObjectRecord default_font{GdiFont, true, 0, {}, 0};
};

GdiState &gdi() {
    static GdiState state;
    return state;
}

// Fills `picture` with width x height pixels of `fill`; false (picture left empty) when
// the size is out of range or the memory cannot be had.
bool picture_allocate(PixelBuffer *picture, int width, int height, int64_t limit,
                      uint32_t fill) {
    picture->width = 0;
    picture->height = 0;
    picture->pixels.clear();
    if (width <= 0 || height <= 0) return false;
    int64_t count = int64_t(width) * int64_t(height);
    if (count > limit) return false;
    // std::vector reports exhausted memory only by throwing; this is the one place where
    // that can happen, and it becomes an ordinary failure here.
    try {
        picture->pixels.assign(static_cast<size_t>(count), fill);
    } catch (const std::bad_alloc &) {
        picture->pixels = std::vector<uint32_t>();
        return false;
    }
    picture->width = width;
    picture->height = height;
    return true;
}

// The last DC found valid. A redraw sends thousands of calls to the same DC, and this
// spares each of them the set lookup. Cleared when that DC is freed.
DcRecord *last_dc = nullptr;

DcRecord *dc_lookup(HDC dc) {
    GdiState &g = gdi();
    if (!dc || !g.dcs.count(dc)) return nullptr;
    last_dc = dc;
    return dc;
}

inline DcRecord *dc_check(HDC dc) { return dc && dc == last_dc ? dc : dc_lookup(dc); }

GdiObjectRecord *object_check(HGDIOBJ object) {
    GdiState &g = gdi();
    if (!object) return nullptr;
    if (object == &g.white_brush || object == &g.black_pen || object == &g.null_brush ||
        object == &g.default_bitmap || object == &g.default_font)
        return object;
    return g.objects.count(object) ? object : nullptr;
}

void object_hold(GdiObjectRecord *object) {
    if (!object->stock) ++object->selected;
}

void object_drop(GdiObjectRecord *object) {
    if (!object->stock) --object->selected;
}

// The picture a DC draws into, or none (a window DC whose window is gone).
PixelBuffer *dc_picture(DcRecord *dc) {
    if (dc->kind == DcMemory) return &dc->bitmap->picture;
    if (!dc->window) return nullptr;
    return gdi_window_surface(dc->window);
}

// The picture a drawing call writes into. A window DC's drawing counts as a change of the
// window's surface: on Win32 it is on the screen at once, whether or not a paint ran, so
// the layer shows every surface whose version moved (gdi_window_surface_version).
PixelBuffer *dc_target(DcRecord *dc) {
    PixelBuffer *picture = dc_picture(dc);
    if (picture && dc->kind == DcWindow) {
        auto it = gdi().surfaces.find(dc->window);
        if (it != gdi().surfaces.end()) ++it->second->version;
    }
    return picture;
}

DcRecord *dc_make(DcKind kind, HWND window) {
    GdiState &g = gdi();
    // Win32's defaults: black text on an opaque white background.
    DcRecord *dc = new (std::nothrow)
        DcRecord{kind, window, &g.default_bitmap, &g.black_pen, &g.white_brush, 0, 0,
                 &g.default_font, 0x000000u, 0xFFFFFFu, OPAQUE};
    if (!dc) return nullptr;
    g.dcs.insert(dc);
    return dc;
}

void dc_free(DcRecord *dc) {
    GdiState &g = gdi();
    object_drop(dc->bitmap);
    object_drop(dc->pen);
    object_drop(dc->brush);
    object_drop(dc->font);
    g.dcs.erase(dc);
    if (last_dc == dc) last_dc = nullptr;
    delete dc;
}

// --- Lines ------------------------------------------------------------------------------
//
// A line from (x0, y0) to (x1, y1) draws n = max(|dx|, |dy|) pixels: step i = 0 .. n - 1
// advances the major coordinate by i and the minor one by q(i) = i*m/n rounded to the
// nearest integer, halves toward the start (m being the minor extent). In integers:
// q(i) = floor((2*i*m + n - 1) / (2*n)). The end point, i = n, is not drawn. The bounds
// below are solved in 128-bit integers because coordinates and their differences fill 32
// bits and their products do not fit in 64.

typedef __int128 Wide;

template <typename T>
T floor_div(T a, T d) {  // d > 0
    return a >= 0 ? a / d : -((-a + d - 1) / d);
}

template <typename T>
T ceil_div(T a, T d) {
    return -floor_div(-a, d);
}

// The line in its major/minor form: step i puts a pixel at major u0 + su*i, minor
// v0 + sv*q(i).
struct LineSteps {
    int64_t n, m;    // major and minor extent
    int64_t u0, v0;  // start
    int su, sv;      // directions
    bool x_major;
};

// Clips the steps to the picture: [*first, *last] are the steps inside, found in the
// integer type T, which must hold 4 * n * (coordinate range) without overflow.
template <typename T>
bool line_clip(const LineSteps &l, int64_t u_max, int64_t v_max, int64_t *first, int64_t *last) {
    T lo = 0, hi = l.n - 1;
    // Steps whose major coordinate lies inside.
    if (l.su > 0) {
        lo = std::max<T>(lo, -l.u0);
        hi = std::min<T>(hi, u_max - l.u0);
    } else {
        lo = std::max<T>(lo, l.u0 - u_max);
        hi = std::min<T>(hi, l.u0);
    }
    if (lo > hi) return false;
    // Steps whose minor coordinate lies inside: q(i) in [a, b].
    T a = l.sv > 0 ? -l.v0 : l.v0 - v_max;
    T b = l.sv > 0 ? v_max - l.v0 : l.v0;
    if (l.m == 0) {
        if (a > 0 || b < 0) return false;  // q(i) is 0 throughout
    } else {
        T n2 = T(2) * l.n, m2 = T(2) * l.m;
        lo = std::max<T>(lo, ceil_div<T>(n2 * a - l.n + 1, m2));
        hi = std::min<T>(hi, floor_div<T>(n2 * (b + 1) - l.n, m2));
    }
    if (lo > hi) return false;
    *first = static_cast<int64_t>(lo);
    *last = static_cast<int64_t>(hi);
    return true;
}

// For a line that leaves the picture: the steps inside, [*first, *last], and Bresenham's
// error term at the first of them, q(first) and the remainder of its division. False when
// no step is inside. Kept out of draw_line, whose common case, a line inside the picture,
// needs none of this.
__attribute__((noinline)) bool line_enter(const LineSteps &l, int x0, int y0, int x1, int y1,
                                          int64_t width, int64_t height, int64_t *first,
                                          int64_t *last, int64_t *q, int64_t *rest) {
    // Clipped in 64-bit arithmetic while the coordinates allow it, in 128 bits for the
    // far-out ones.
    const int64_t u_max = (l.x_major ? width : height) - 1;
    const int64_t v_max = (l.x_major ? height : width) - 1;
    const int64_t small = int64_t(1) << 28;
    bool near = x0 > -small && x0 < small && y0 > -small && y0 < small && x1 > -small &&
                x1 < small && y1 > -small && y1 < small && width < small && height < small;
    bool visible = near ? line_clip<int64_t>(l, u_max, v_max, first, last)
                        : line_clip<Wide>(l, u_max, v_max, first, last);
    if (!visible) return false;
    Wide numerator = Wide(2) * *first * l.m + l.n - 1;
    *q = static_cast<int64_t>(numerator / (Wide(2) * l.n));
    *rest = static_cast<int64_t>(numerator % (Wide(2) * l.n));
    return true;
}

// The pixel loop finds q(i) for each step on its own, by a multiply and a shift with a
// reciprocal of 2n, rather than carrying Bresenham's remainder from step to step: the
// remainder's compare goes either way from one step to the next on most slopes, and its
// mispredictions cost more than the pixels. The reciprocal is exact for numerators below
// 2^31 (Granlund and Montgomery, "Division by invariant integers using multiplication",
// theorem 4.2), which holds for n up to 2^15; longer lines keep the remainder loop.
constexpr int64_t kReciprocalMaxSteps = int64_t(1) << 15;

// floor(a / d) == (a * factor) >> shift for 0 <= a < 2^31, with d = 2n <= 2^16.
struct Reciprocal {
    uint64_t factor;  // at most 2^32, so a * factor stays below 2^63
    int shift;
};

inline int reciprocal_shift(uint64_t n) {  // 31 + ceil(log2(2n)), 2n - 1 having that many bits
    return 95 - __builtin_clzll(2 * n - 1);
}

inline uint64_t reciprocal_factor(uint64_t n, int shift) {
    return ((uint64_t(1) << shift) + 2 * n - 1) / (2 * n);
}

// Most lines of a redraw are short, below kShortSteps steps. Their numerators stay below
// 2n^2 and 2n - 1 bounds the reciprocal's error, so a fixed shift of 32 is exact for them
// (the error term a * e stays below 4n^3 <= 2^32): q(i) is then the upper half of a 64-bit
// sum, which the pixel loop takes with a constant shift. Their reciprocals come from a table
// rather than from a division that would cost as much as the line's pixels.
constexpr int kShortSteps = 1024;
constexpr int kShortShift = 32;

inline uint64_t short_factor(uint64_t n) {  // 1 <= n < kShortSteps
    return ((uint64_t(1) << kShortShift) + 2 * n - 1) / (2 * n);
}

struct ReciprocalTable {
    uint64_t factor[kShortSteps];
    ReciprocalTable() {
        factor[0] = 0;
        for (int n = 1; n < kShortSteps; ++n) factor[n] = short_factor(uint64_t(n));
    }
};

const ReciprocalTable reciprocal_table;

inline Reciprocal reciprocal_of(int64_t n) {  // kShortSteps <= n <= kReciprocalMaxSteps
    int shift = reciprocal_shift(uint64_t(n));
    return Reciprocal{reciprocal_factor(uint64_t(n), shift), shift};
}

// Sets `count` pixels: step j at origin + j * major_step + q * minor_step, q being the top
// bits (from `shift` up) of acc + j * step.
inline void step_pixels(uint32_t *pixels, int64_t origin, int64_t major_step,
                        int64_t minor_step, int64_t count, uint64_t acc, uint64_t step,
                        int shift, uint32_t colour) {
    for (int64_t j = 0; j < count; ++j) {
        pixels[origin + int64_t(acc >> shift) * minor_step] = colour;
        origin += major_step;
        acc += step;
    }
}

// A short line with both ends inside, in one of four kinds, so that the direction along
// one axis is a constant: mostly along x, step j's pixel is p[kDir * j + q * other] (other
// being the row step, signed); mostly along y, p[j * other + kDir * q]. Each pixel costs a
// sum, a shift, a product or sum, and the store; `p` stays on the line's pixels or on its
// row or column inside the picture. Four steps at a time, each step's pixel found from its
// group's start on its own, so the four stores do not wait on one another; a count that is
// not a multiple of four ends with the last four steps, setting again some pixels of this
// line in its colour, which changes nothing, instead of a loop whose exit depends on the
// line's length.
template <bool kXMajor, int kDir>
inline void short_inside(uint32_t *p, int64_t other, int64_t count, uint64_t acc,
                         uint64_t step, uint32_t colour) {
    auto put = [&](uint32_t *base, uint64_t a, int64_t j) {
        const int64_t q = int64_t((a + uint64_t(j) * step) >> kShortShift);
        if (kXMajor)
            base[kDir * j + q * other] = colour;
        else
            base[j * other + kDir * q] = colour;
    };
    if (count < 4) {
        for (int64_t j = 0; j < count; ++j) put(p, acc, j);
        return;
    }
    const int64_t advance = kXMajor ? kDir : other;
    const int64_t groups = (count - 1) / 4;  // the last group is drawn apart
    for (int64_t g = 0; g < groups; ++g) {
        put(p, acc, 0);
        put(p, acc, 1);
        put(p, acc, 2);
        put(p, acc, 3);
        p += 4 * advance;
        acc += 4 * step;
    }
    const int64_t back = 4 - (count - 4 * groups);  // 0 to 3 steps already drawn
    p -= back * advance;
    acc -= uint64_t(back) * step;
    put(p, acc, 0);
    put(p, acc, 1);
    put(p, acc, 2);
    put(p, acc, 3);
}

// A line with both ends inside the picture, long enough to need the general loop: every
// difference fits an int. Its reciprocal stays exact beyond 2^15 steps too, as its
// numerators stay below 2nm + n < 2^31 in any picture of fewer than 2^30 pixels (bitmaps
// by default and window surfaces are limited to 2^28).
__attribute__((noinline)) void draw_inside_long(uint32_t *pixels, int64_t width, int x0, int y0,
                                                int x1, int y1, uint32_t colour) {
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool x_major = adx >= ady;
    const int64_t n = x_major ? adx : ady, m = x_major ? ady : adx;
    const int64_t step_x = dx < 0 ? -1 : 1, step_y = dy < 0 ? -width : width;
    const Reciprocal r = reciprocal_of(n);
    step_pixels(pixels, int64_t(y0) * width + x0, x_major ? step_x : step_y,
                x_major ? step_y : step_x, n, uint64_t(n - 1) * r.factor,
                uint64_t(2 * m) * r.factor, r.shift, colour);
}

// A line with both ends inside the picture, the common case: nothing to clip. A short one
// goes to the loop of its kind; within one polyline of a drawn map the kind seldom changes
// from one segment to the next.
inline void draw_inside(uint32_t *pixels, int64_t width, int x0, int y0, int x1, int y1,
                        uint32_t colour) {
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool x_major = adx >= ady;
    const int64_t n = x_major ? adx : ady, m = x_major ? ady : adx;
    if (n >= kShortSteps) {
        draw_inside_long(pixels, width, x0, y0, x1, y1, colour);
        return;
    }
    uint32_t *p = pixels + (int64_t(y0) * width + x0);
    const int64_t row_step = dy < 0 ? -width : width;
    if (m == 0) {  // straight along a row or a column, as a flat map's net is drawn
        if (dy != 0) {
            for (int64_t i = 0; i < n; ++i, p += row_step) *p = colour;
        } else {
            uint32_t *first = dx < 0 ? p - (n - 1) : p;
            std::fill(first, first + n, colour);
        }
        return;
    }
    const uint64_t factor = reciprocal_table.factor[n];
    const uint64_t acc = uint64_t(n - 1) * factor, step = uint64_t(2 * m) * factor;
    if (x_major) {
        if (dx >= 0)
            short_inside<true, 1>(p, row_step, n, acc, step, colour);
        else
            short_inside<true, -1>(p, row_step, n, acc, step, colour);
    } else {
        if (dx >= 0)
            short_inside<false, 1>(p, row_step, n, acc, step, colour);
        else
            short_inside<false, -1>(p, row_step, n, acc, step, colour);
    }
}

// A line with an end outside the picture (or a picture without pixels).
__attribute__((noinline)) void draw_clipped(PixelBuffer *picture, int x0, int y0, int x1, int y1,
                                            uint32_t colour) {
    const int64_t width = picture->width, height = picture->height;
    if (width <= 0 || height <= 0) return;
    int64_t dx = int64_t(x1) - x0;
    int64_t dy = int64_t(y1) - y0;
    int64_t adx = dx < 0 ? -dx : dx;
    int64_t ady = dy < 0 ? -dy : dy;

    LineSteps l;
    l.x_major = adx >= ady;
    l.n = l.x_major ? adx : ady;
    l.m = l.x_major ? ady : adx;
    l.u0 = l.x_major ? x0 : y0;
    l.v0 = l.x_major ? y0 : x0;
    l.su = (l.x_major ? dx : dy) < 0 ? -1 : 1;
    l.sv = (l.x_major ? dy : dx) < 0 ? -1 : 1;

    int64_t first = 0, last = 0, q = 0, rest = 0;
    if (!line_enter(l, x0, y0, x1, y1, width, height, &first, &last, &q, &rest)) return;

    // An index rather than a pointer: after the last pixel it may point past the picture.
    uint32_t *pixels = picture->pixels.data();
    const int64_t major_step = l.x_major ? l.su : l.su * width;
    const int64_t minor_step = l.x_major ? l.sv * width : l.sv;
    const int64_t count = last - first + 1;
    // The pixel of step `first` at minor offset 0; step first + j adds j major steps and
    // q(first + j) minor ones.
    int64_t origin = l.x_major ? y0 * width + (l.u0 + l.su * first)
                               : (l.u0 + l.su * first) * width + x0;
    if (l.m == 0 && l.x_major) {  // a horizontal run
        int64_t start = l.su > 0 ? origin : origin - count + 1;
        std::fill(pixels + start, pixels + start + count, colour);
        return;
    }
    if (l.n < kShortSteps) {
        const uint64_t factor = reciprocal_table.factor[l.n];
        step_pixels(pixels, origin, major_step, minor_step, count,
                    uint64_t(2 * first * l.m + l.n - 1) * factor, uint64_t(2 * l.m) * factor,
                    kShortShift, colour);
        return;
    }
    if (l.n <= kReciprocalMaxSteps) {
        const Reciprocal r = reciprocal_of(l.n);
        step_pixels(pixels, origin, major_step, minor_step, count,
                    uint64_t(2 * first * l.m + l.n - 1) * r.factor, uint64_t(2 * l.m) * r.factor,
                    r.shift, colour);
        return;
    }
    int64_t at = origin + q * minor_step;
    const int64_t two_m = 2 * l.m, two_n = 2 * l.n;
    for (int64_t i = 0; i < count; ++i) {
        pixels[at] = colour;
        at += major_step;
        rest += two_m;
        if (rest >= two_n) {
            rest -= two_n;
            at += minor_step;
        }
    }
}

inline void draw_line(PixelBuffer *picture, int x0, int y0, int x1, int y1, uint32_t colour) {
    // Unsigned compares: a negative coordinate becomes huge and fails them too.
    const unsigned width = unsigned(picture->width), height = unsigned(picture->height);
    if (unsigned(x0) < width && unsigned(y0) < height && unsigned(x1) < width &&
        unsigned(y1) < height)
        draw_inside(picture->pixels.data(), picture->width, x0, y0, x1, y1, colour);
    else
        draw_clipped(picture, x0, y0, x1, y1, colour);
}

// --- Ellipses ---------------------------------------------------------------------------
//
// A pixel belongs to the ellipse inscribed in [left, right) x [top, bottom) when its centre
// lies inside or on the ellipse; the outline is the pixels of that set with a left, right,
// upper or lower neighbour outside it, which makes a closed, one pixel thin curve.

struct Span {
    int64_t first, last;  // empty when first > last
};

// Absurd sizes would overflow the exact arithmetic; they are not drawn.
constexpr int64_t kEllipseMax = int64_t(1) << 30;

Wide isqrt(Wide s) {
    if (s <= 0) return 0;
    Wide k = static_cast<Wide>(std::sqrt(static_cast<double>(s)));
    while (k > 0 && k * k > s) --k;
    while ((k + 1) * (k + 1) <= s) ++k;
    return k;
}

Span ellipse_span(int64_t left, int64_t top, int64_t w, int64_t h, int64_t y) {
    Span none{1, 0};
    if (y < top || y >= top + h) return none;
    // Doubled coordinates relative to the centre: X2 = 2x + 1 - (2*left + w).
    Wide y2 = Wide(2) * y + 1 - (Wide(2) * top + h);
    Wide ww = Wide(w) * w, hh = Wide(h) * h;
    Wide s = ww * (hh - y2 * y2) / hh;  // X2^2 may not exceed this
    if (s < 0) return none;
    Wide k = isqrt(s);
    Wide centre = Wide(2) * left + w - 1;  // 2x = centre + X2
    Wide first = ceil_div<Wide>(centre - k, 2);
    Wide last = floor_div<Wide>(centre + k, 2);
    return Span{static_cast<int64_t>(first), static_cast<int64_t>(last)};
}

void fill_span(PixelBuffer *picture, int64_t y, int64_t first, int64_t last, uint32_t colour) {
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, picture->width - 1);
    if (first > last) return;
    uint32_t *row = picture->pixels.data() + y * picture->width;
    std::fill(row + first, row + last + 1, colour);
}

// `interior` none leaves the inside as it is (a hollow brush).
void draw_ellipse(PixelBuffer *picture, int64_t left, int64_t top, int64_t right,
                  int64_t bottom, uint32_t outline, const uint32_t *interior) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    int64_t w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || w > kEllipseMax || h > kEllipseMax) return;
    int64_t y_first = std::max<int64_t>(top, 0);
    int64_t y_last = std::min<int64_t>(bottom, picture->height) - 1;
    if (y_first > y_last) return;
    Span above = ellipse_span(left, top, w, h, y_first - 1);
    Span here = ellipse_span(left, top, w, h, y_first);
    for (int64_t y = y_first; y <= y_last; ++y) {
        Span below = ellipse_span(left, top, w, h, y + 1);
        if (here.first <= here.last) {
            int64_t in_first = std::max({here.first + 1, above.first, below.first});
            int64_t in_last = std::min({here.last - 1, above.last, below.last});
            if (above.first > above.last || below.first > below.last || in_first > in_last) {
                fill_span(picture, y, here.first, here.last, outline);
            } else {
                fill_span(picture, y, here.first, in_first - 1, outline);
                if (interior) fill_span(picture, y, in_first, in_last, *interior);
                fill_span(picture, y, in_last + 1, here.last, outline);
            }
        }
        above = here;
        here = below;
    }
}

}  // namespace

// --- Window surfaces --------------------------------------------------------------------

PixelBuffer *gdi_window_surface(HWND window) {
    if (!window) return nullptr;
    std::unique_ptr<Surface> &slot = gdi().surfaces[window];
    if (!slot) {
        slot.reset(new (std::nothrow) Surface());
        if (!slot) {
            gdi().surfaces.erase(window);
            return nullptr;
        }
    }
    int w = std::max(0, window->client_width);
    int h = std::max(0, window->client_height);
    Surface &s = *slot;
    if (s.wanted_width != w || s.wanted_height != h) {
        // A new size shows white until the program paints it; the part both sizes share
        // keeps what was there, as a window does while it is being resized.
        PixelBuffer fresh;
        picture_allocate(&fresh, w, h, kDefaultPixelLimit, 0x00FFFFFFu);
        int copy_w = std::min(fresh.width, s.picture.width);
        int copy_h = std::min(fresh.height, s.picture.height);
        for (int y = 0; y < copy_h; ++y)
            std::memcpy(fresh.pixels.data() + size_t(y) * fresh.width,
                        s.picture.pixels.data() + size_t(y) * s.picture.width,
                        size_t(copy_w) * sizeof(uint32_t));
        s.picture = std::move(fresh);
        s.wanted_width = w;
        s.wanted_height = h;
    }
    return &s.picture;
}

uint64_t gdi_window_surface_version(HWND window) {
    auto it = gdi().surfaces.find(window);
    return it == gdi().surfaces.end() ? 0 : it->second->version;
}

void gdi_window_surface_release(HWND window) {
    GdiState &g = gdi();
    g.surfaces.erase(window);
    for (DcRecord *dc : g.dcs)
        if (dc->kind == DcWindow && dc->window == window) dc->window = nullptr;
}

void gdi_set_bitmap_limit(int64_t max_pixels) {
    gdi().bitmap_limit = max_pixels < 0 ? kDefaultPixelLimit : max_pixels;
}

// --- Device contexts --------------------------------------------------------------------

HDC WINAPI GetDC(HWND window) {
    // There is no screen to draw on, so a DC needs a window.
    if (!window || window->destroyed) return nullptr;
    return dc_make(DcWindow, window);
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
    DcRecord *d = dc_check(dc);
    if (!d || d->kind != DcWindow || (d->window && d->window != window)) return 0;
    dc_free(d);
    return 1;
}

HDC WINAPI CreateCompatibleDC(HDC dc) {
    if (dc && !dc_check(dc)) return nullptr;
    return dc_make(DcMemory, nullptr);
}

BOOL WINAPI DeleteDC(HDC dc) {
    DcRecord *d = dc_check(dc);
    if (!d) return FALSE;
    dc_free(d);
    return TRUE;
}

// --- Objects ----------------------------------------------------------------------------

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (dc && !dc_check(dc)) return nullptr;
    GdiObjectRecord *bitmap = new (std::nothrow) GdiObjectRecord{GdiBitmap, false, 0, {}, 0};
    if (!bitmap) return nullptr;
    if (!picture_allocate(&bitmap->picture, width, height, gdi().bitmap_limit, 0)) {
        delete bitmap;
        return nullptr;
    }
    gdi().objects.insert(bitmap);
    return bitmap;
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    // Only solid pens one pixel wide are drawn; other styles and widths fall back to that.
    (void)style;
    (void)width;
    GdiObjectRecord *pen =
        new (std::nothrow) GdiObjectRecord{GdiPen, false, pixel_from_colorref(color), {}, 0};
    if (!pen) return nullptr;
    gdi().objects.insert(pen);
    return pen;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    GdiObjectRecord *brush =
        new (std::nothrow) GdiObjectRecord{GdiBrush, false, pixel_from_colorref(color), {}, 0};
    if (!brush) return nullptr;
    gdi().objects.insert(brush);
    return brush;
}

HGDIOBJ WINAPI GetStockObject(int which) {
    GdiState &g = gdi();
    switch (which) {
    case WHITE_BRUSH:
        return &g.white_brush;
    case NULL_BRUSH:
        return &g.null_brush;
    case BLACK_PEN:
        return &g.black_pen;
    case DEFAULT_GUI_FONT:
        return &g.default_font;
    default:
        return nullptr;
    }
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    DcRecord *d = dc_check(dc);
    GdiObjectRecord *o = object_check(object);
    if (!d || !o) return nullptr;
    GdiObjectRecord **slot = nullptr;
    switch (o->kind) {
    case GdiBitmap:
        if (d->kind != DcMemory) return nullptr;
        if (d->bitmap == o) return o;
        if (!o->stock && o->selected > 0) return nullptr;  // one DC per bitmap
        slot = &d->bitmap;
        break;
    case GdiPen:
        slot = &d->pen;
        break;
    case GdiBrush:
        slot = &d->brush;
        break;
    case GdiFont:
        slot = &d->font;
        break;
    }
    GdiObjectRecord *previous = *slot;
    object_drop(previous);
    object_hold(o);
    *slot = o;
    return previous;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    GdiObjectRecord *o = object_check(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    if (o->selected > 0) return FALSE;
    gdi().objects.erase(o);
    if (o->kind == GdiFont) text_font_free(o->font);
    delete o;
    return TRUE;
}

// --- Drawing ----------------------------------------------------------------------------

int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush) {
    DcRecord *d = dc_check(dc);
    GdiObjectRecord *b = object_check(brush);
    if (!d || !rect || !b || b->kind != GdiBrush) return 0;
    PixelBuffer *picture = dc_target(d);
    if (!picture) return 0;
    if (b->hollow) return 1;
    int64_t left = std::max<int64_t>(rect->left, 0);
    int64_t top = std::max<int64_t>(rect->top, 0);
    int64_t right = std::min<int64_t>(rect->right, picture->width);
    int64_t bottom = std::min<int64_t>(rect->bottom, picture->height);
    for (int64_t y = top; y < bottom && left < right; ++y) {
        uint32_t *row = picture->pixels.data() + y * picture->width;
        std::fill(row + left, row + right, b->pixel);
    }
    return 1;
}

BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    DcRecord *d = dc_check(dc);
    if (!d) return FALSE;
    if (previous) {
        previous->x = d->x;
        previous->y = d->y;
    }
    d->x = x;
    d->y = y;
    return TRUE;
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
    DcRecord *d = dc_check(dc);
    if (!d) return FALSE;
    PixelBuffer *picture = dc_target(d);
    if (picture) draw_line(picture, d->x, d->y, x, y, d->pen->pixel);
    d->x = x;
    d->y = y;
    return TRUE;
}

// The same as a LineTo to each point in turn, with the DC checked once for all of them.
BOOL WINAPI PolylineTo(HDC dc, const POINT *points, DWORD count) {
    DcRecord *d = dc_check(dc);
    if (!d || (count > 0 && !points)) return FALSE;
    if (count == 0) return TRUE;
    PixelBuffer *picture = dc_target(d);
    if (picture) {
        const uint32_t colour = d->pen->pixel;
        int x = d->x, y = d->y;
        for (DWORD i = 0; i < count; ++i) {
            draw_line(picture, x, y, points[i].x, points[i].y, colour);
            x = points[i].x;
            y = points[i].y;
        }
    }
    d->x = points[count - 1].x;
    d->y = points[count - 1].y;
    return TRUE;
}

BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom) {
    DcRecord *d = dc_check(dc);
    if (!d) return FALSE;
    PixelBuffer *picture = dc_target(d);
    if (picture)
        draw_ellipse(picture, left, top, right, bottom, d->pen->pixel,
                     d->brush->hollow ? nullptr : &d->brush->pixel);
    return TRUE;
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                   DWORD rop) {
    if (rop != SRCCOPY) return FALSE;  // the only raster operation supported
    DcRecord *d = dc_check(dest);
    DcRecord *s = dc_check(src);
    if (!d || !s) return FALSE;
    PixelBuffer *to = dc_target(d);
    PixelBuffer *from = dc_picture(s);
    if (!to || !from) return TRUE;
    // Offsets (ox, oy) of the block that land inside both pictures.
    int64_t ox0 = std::max<int64_t>({0, -int64_t(x), -int64_t(src_x)});
    int64_t oy0 = std::max<int64_t>({0, -int64_t(y), -int64_t(src_y)});
    int64_t ox1 = std::min<int64_t>({width, int64_t(to->width) - x, int64_t(from->width) - src_x});
    int64_t oy1 =
        std::min<int64_t>({height, int64_t(to->height) - y, int64_t(from->height) - src_y});
    if (ox0 >= ox1 || oy0 >= oy1) return TRUE;
    size_t bytes = size_t(ox1 - ox0) * sizeof(uint32_t);
    // Within one picture the rows are copied in the order that reads each before it is
    // overwritten; memmove handles the overlap inside a row.
    bool upward = to == from && y > src_y;
    for (int64_t i = 0; i < oy1 - oy0; ++i) {
        int64_t oy = upward ? oy1 - 1 - i : oy0 + i;
        uint32_t *dst_row = to->pixels.data() + (y + oy) * to->width + (x + ox0);
        const uint32_t *src_row = from->pixels.data() + (src_y + oy) * from->width + (src_x + ox0);
        std::memmove(dst_row, src_row, bytes);
    }
    return TRUE;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    DcRecord *d = dc_check(dc);
    if (!d) return CLR_INVALID;
    PixelBuffer *picture = dc_picture(d);
    if (!picture || x < 0 || y < 0 || x >= picture->width || y >= picture->height)
        return CLR_INVALID;
    return colorref_from_pixel(picture->pixels[size_t(y) * picture->width + x]);
}

// --- Reading a bitmap's pixels ------------------------------------------------------------

int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                     LPBITMAPINFO info, UINT usage) {
    GdiObjectRecord *b = object_check(bitmap);
    if (!dc_check(dc) || !b || b->kind != GdiBitmap || !info || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER &header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    const PixelBuffer &picture = b->picture;
    if (!bits) {
        header.biWidth = picture.width;
        header.biHeight = picture.height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        header.biSizeImage = DWORD(size_t(picture.width) * picture.height * 4);
        return 1;
    }
    // Win32 leaves a selected bitmap's contents undefined to the reader; refusing makes the
    // mistake show here.
    if (!b->stock && b->selected > 0) return 0;
    if (header.biBitCount != 32 || header.biCompression != BI_RGB ||
        header.biWidth != picture.width)
        return 0;
    const bool top_down = header.biHeight < 0;
    const int64_t rows = top_down ? -int64_t(header.biHeight) : int64_t(header.biHeight);
    if (rows != picture.height || start >= UINT(rows)) return 0;
    const int64_t count = std::min<int64_t>(lines, rows - start);
    uint32_t *out = static_cast<uint32_t *>(bits);
    // Row i of the result is scan line start + i, counted from the bottom for a bottom-up
    // picture as in Win32.
    for (int64_t i = 0; i < count; ++i) {
        const int64_t line = int64_t(start) + i;
        const int64_t y = top_down ? line : rows - 1 - line;
        std::memcpy(out + i * picture.width, picture.pixels.data() + y * picture.width,
                    size_t(picture.width) * sizeof(uint32_t));
    }
    return int(count);
}

// --- Text state (the drawing itself is text.cpp's) ----------------------------------------

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    DcRecord *d = dc_check(dc);
    if (!d) return CLR_INVALID;
    COLORREF previous = colorref_from_pixel(d->text_pixel);
    d->text_pixel = pixel_from_colorref(color);
    return previous;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    DcRecord *d = dc_check(dc);
    if (!d) return CLR_INVALID;
    COLORREF previous = colorref_from_pixel(d->background_pixel);
    d->background_pixel = pixel_from_colorref(color);
    return previous;
}

int WINAPI SetBkMode(HDC dc, int mode) {
    DcRecord *d = dc_check(dc);
    if (!d || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int previous = d->background_mode;
    d->background_mode = mode;
    return previous;
}

HGDIOBJ gdi_font_object(FontRecord *font) {
    GdiObjectRecord *object = new (std::nothrow) GdiObjectRecord{GdiFont, false, 0, {}, 0};
    if (!object) {
        text_font_free(font);
        return nullptr;
    }
    object->font = font;
    gdi().objects.insert(object);
    return object;
}

bool gdi_text_state(HDC dc, GdiTextState *state) {
    DcRecord *d = dc_check(dc);
    if (!d) return false;
    // Measuring counts as drawing too; it costs at most one showing more.
    state->picture = dc_target(d);
    state->font = d->font->stock ? text_font_default() : d->font->font;
    state->text = d->text_pixel;
    state->background = d->background_pixel;
    state->opaque = d->background_mode == OPAQUE;
    return true;
}
