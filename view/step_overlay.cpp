// The single step's explanation keeps the report the engine filled and redraws it from
// there on every redraw, through the camera of the moment: turning the view after a step
// shows the same step from the new side. Positions after the step are the nodes' current
// weights; before the step, the report's copies.
#include "view/step_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "core/state.h"
#include "view/camera.h"
#include "view/palette.h"
#include "view/render.h"

StepOverlay step_overlay = {false, {}, nullptr, 0};

namespace {

// Pixel radii: the pattern's disc, the winner's ring (two pixels thick), a moved node's dot.
constexpr int kPatternRadius = 3;
constexpr int kWinnerRadius = 6;
constexpr int kDotRadius = 2;

// The pull ramp, from a slight pull to the winner's, in this many steps.
constexpr int kPullLevels = 8;
constexpr int kPale[3] = {160, 210, 160};
constexpr int kStrong[3] = {0, 128, 0};

// The pixel of a point of pattern space, as the net's nodes get theirs.
bool point_pixel(const ViewCamera *camera, double x, double y, double z, int *px, int *py) {
    double sx = x, sy = y;
    if (camera && camera_project(camera, x, y, z, &sx, &sy) == -1) return false;
    if (!std::isfinite(sx) || !std::isfinite(sy)) return false;
    return scene_pixel(sx, sy, px, py);
}

// The caption sits this far from the picture's left and bottom edges.
constexpr int kCaptionMargin = 4;
// Below this cell height a smaller font would not be read.
constexpr int kSmallestCaption = 8;

// The caption's font when the GUI font is too wide for the window: kept between redraws,
// made again only when the window asks for another height, freed by step_overlay_release.
HFONT narrow_font = nullptr;
int narrow_height = 0;

HFONT caption_font(int height) {
    if (narrow_font && narrow_height == height) return narrow_font;
    if (narrow_font) DeleteObject(narrow_font);
    narrow_font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              VARIABLE_PITCH | FF_SWISS, "");
    narrow_height = narrow_font ? height : 0;
    return narrow_font;
}

int extent_of(HDC dc, const char *text, int length) {
    SIZE extent = {0, 0};
    return GetTextExtentPoint32A(dc, text, length, &extent) ? int(extent.cx) : 0;
}

// The caption as lines: one when it fits `room` in the DC's font, else two, broken after
// the ", " that makes the longer of the two the shortest. Returns the number of lines and
// their starts and lengths.
int caption_lines(HDC dc, const char *text, int length, int room, int starts[2],
                  int lengths[2]) {
    starts[0] = 0;
    lengths[0] = length;
    if (extent_of(dc, text, length) <= room) return 1;
    int best = -1, best_width = 0;
    for (int i = 0; i + 1 < length; ++i) {
        if (text[i] != ',' || text[i + 1] != ' ') continue;
        const int widest =
            std::max(extent_of(dc, text, i + 1), extent_of(dc, text + i + 2, length - i - 2));
        if (best < 0 || widest < best_width) {
            best = i;
            best_width = widest;
        }
    }
    if (best < 0) return 1;
    lengths[0] = best + 1;
    starts[1] = best + 2;
    lengths[1] = length - best - 2;
    return 2;
}

// The caption in the GUI font, on a second line where one is too narrow for it, and in a
// smaller font of the same kind only where even two lines would be wider than the window,
// black on its own white box so that it reads over the net. Each smaller font is measured,
// not guessed: a font's width does not shrink exactly with its height. The DC's font and
// text settings are put back afterwards.
void caption_draw(HDC target, const StepReport &report, int width, int height) {
    char text[160];
    const int written = step_overlay_caption(report, text, sizeof text);
    if (written <= 0) return;
    const int length = std::min(written, int(sizeof text) - 1);
    HGDIOBJ previous = SelectObject(target, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics;
    const int room = width - 2 * kCaptionMargin;
    int starts[2], lengths[2];
    int count = caption_lines(target, text, length, room, starts, lengths);
    auto widest = [&] {
        int w = 0;
        for (int i = 0; i < count; ++i) w = std::max(w, extent_of(target, text + starts[i], lengths[i]));
        return w;
    };
    if (widest() > room && GetTextMetricsA(target, &metrics)) {
        for (int h = int(metrics.tmHeight) - 1; h >= kSmallestCaption; --h) {
            // The font tried before is taken out first: a selected font cannot be freed.
            SelectObject(target, GetStockObject(DEFAULT_GUI_FONT));
            HFONT smaller = caption_font(h);
            if (!smaller) break;
            SelectObject(target, smaller);
            count = caption_lines(target, text, length, room, starts, lengths);
            if (widest() <= room) break;
        }
    }
    const int line = GetTextMetricsA(target, &metrics) ? int(metrics.tmHeight) : 13;
    const int mode = SetBkMode(target, OPAQUE);
    const COLORREF background = SetBkColor(target, RGB(255, 255, 255));
    const COLORREF colour = SetTextColor(target, RGB(0, 0, 0));
    for (int i = 0; i < count; ++i)
        TextOutA(target, kCaptionMargin, height - kCaptionMargin - (count - i) * line,
                 text + starts[i], lengths[i]);
    SetTextColor(target, colour);
    SetBkColor(target, background);
    SetBkMode(target, mode);
    if (previous) SelectObject(target, previous);
}

void disc(HDC target, int x, int y, int radius) {
    Ellipse(target, x - radius, y - radius, x + radius + 1, y + radius + 1);
}

// Two significant digits, without an exponent for values a person reads as whole numbers.
void short_number(double v, char *text, size_t size) {
    if (std::fabs(v) >= 10 && std::fabs(v) < 1e15)
        std::snprintf(text, size, "%.0f", v);
    else
        std::snprintf(text, size, "%.2g", v);
}

}  // namespace

StepReport *step_overlay_prepare(const MapGrid *grid) {
    StepOverlay &o = step_overlay;
    o.shown = false;
    const size_t nodes = size_t(grid->width) * size_t(grid->height);
    if (o.buffer_size < nodes) {
        MovedNode *fresh = new (std::nothrow) MovedNode[nodes];
        if (fresh) {
            delete[] o.buffer;
            o.buffer = fresh;
            o.buffer_size = nodes;
        }
    }
    o.report = StepReport{};
    o.report.moved = o.buffer;
    o.report.capacity = int32_t(std::min<size_t>(o.buffer_size, INT32_MAX));
    return &o.report;
}

void step_overlay_show() { step_overlay.shown = true; }

void step_overlay_clear() { step_overlay.shown = false; }

void step_overlay_release() {
    StepOverlay &o = step_overlay;
    delete[] o.buffer;
    // Deleted last by the program, after its DCs, so that no DC still holds it.
    if (narrow_font) DeleteObject(narrow_font);
    narrow_font = nullptr;
    narrow_height = 0;
    o = StepOverlay{false, {}, nullptr, 0};
}

bool step_overlay_current(const MapGrid *grid) {
    const StepOverlay &o = step_overlay;
    if (!o.shown || !grid || o.report.step != app.steps) return false;
    return o.report.winner_row >= 0 && o.report.winner_row < grid->height &&
           o.report.winner_col >= 0 && o.report.winner_col < grid->width;
}

COLORREF step_overlay_pull_colour(double factor, double rate) {
    // Relative to the winner's pull, which is the strongest of the step.
    double h = rate != 0 ? factor / rate : 1;
    if (!(h >= 0)) h = 0;
    const int level = int(std::lround(std::min(h, 1.0) * (kPullLevels - 1)));
    int c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = kPale[i] + (kStrong[i] - kPale[i]) * level / (kPullLevels - 1);
    return RGB(c[0], c[1], c[2]);
}

void step_overlay_draw(HDC target, const MapGrid *grid, const ViewCamera *camera, int width,
                       int height) {
    if (!step_overlay_current(grid)) return;
    const StepReport &report = step_overlay.report;
    const int32_t count = std::min(report.moved_count, report.capacity);

    // Where each moved node went, then the nodes themselves over those lines.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < count; ++i) {
            const MovedNode &m = report.moved[i];
            if (m.row < 0 || m.row >= grid->height || m.col < 0 || m.col >= grid->width)
                continue;
            const MapNode &now = grid->rows[m.row][m.col];
            int ax, ay;
            if (!point_pixel(camera, now.x, now.y, now.z, &ax, &ay)) continue;
            const COLORREF colour = step_overlay_pull_colour(m.factor, report.rate);
            SelectObject(target, palette_pen(colour));
            if (pass == 0) {
                int bx, by;
                if (!point_pixel(camera, m.x, m.y, m.z, &bx, &by)) continue;
                MoveToEx(target, bx, by, nullptr);
                LineTo(target, ax, ay);
            } else {
                SelectObject(target, palette_brush(colour));
                disc(target, ax, ay, kDotRadius);
            }
        }
    }

    const MapNode &winner = grid->rows[report.winner_row][report.winner_col];
    int x, y;
    if (point_pixel(camera, winner.x, winner.y, winner.z, &x, &y)) {
        SelectObject(target, palette_pen(kStepWinnerColour));
        SelectObject(target, GetStockObject(NULL_BRUSH));
        disc(target, x, y, kWinnerRadius);
        disc(target, x, y, kWinnerRadius + 1);
    }
    if (point_pixel(camera, report.px, report.py, report.pz, &x, &y)) {
        SelectObject(target, palette_pen(kStepPatternColour));
        SelectObject(target, palette_brush(kStepPatternColour));
        disc(target, x, y, kPatternRadius);
    }
    SelectObject(target, GetStockObject(BLACK_PEN));
    SelectObject(target, GetStockObject(WHITE_BRUSH));
    caption_draw(target, report, width, height);
}

int step_overlay_caption(const StepReport &report, char *text, size_t size) {
    char rate[32], radius[32];
    short_number(report.rate, rate, sizeof rate);
    short_number(report.radius, radius, sizeof radius);
    return std::snprintf(text, size, "step %ld: rate %s, radius %s, winner (%d, %d), %ld %s moved",
                         long(report.step), rate, radius, int(report.winner_row),
                         int(report.winner_col), long(report.moved_count),
                         report.moved_count == 1 ? "node" : "nodes");
}
