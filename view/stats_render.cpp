// The Statistics window's picture. Everything is drawn with the GDI calls both builds
// share: lines through MoveToEx/LineTo/PolylineTo with coloured pens, text through
// TextOutA/DrawTextA, the background with the white stock brush.
//
// The step axes are logarithmic (training changes fastest early on): decades from step 1
// to the first power of ten past what is shown. A point at step 0 (a fresh map) sits at
// the left end. Each curve has its own linear value axis from 0, labelled in its colour:
// the first curve's on the left, the second's on the right.

#include "view/stats_render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/grid.h"

namespace {

constexpr int kMargin = 8;
constexpr int kAxisLabelWidth = 46;  // room beside a plot for its value labels
constexpr int kCurvePoints = 160;    // points per schedule curve
constexpr int kLabelGap = 10;        // between a figure's label and its value
constexpr int kStepLabelGap = 4;     // at least this much between two step labels
constexpr COLORREF kTextColour = RGB(0, 0, 0);
// The step axis's own label, below the lower plot.
constexpr const char *kStepAxisLabel = "step";

int text_width(HDC dc, const char *text) {
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
}

struct Axis {
    double end;  // step axis: the last step shown
    double top;  // value axes: the value at the top
};

int value_y(const RECT &plot, double top, double value) {
    double f = top > 0 ? value / top : 0;
    if (!(f >= 0)) f = 0;  // NaN too
    if (f > 1) f = 1;
    return plot.bottom - 1 - static_cast<int>(std::lround(f * (plot.bottom - 1 - plot.top)));
}

void line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void text_at(HDC dc, int x, int y, const char *text, COLORREF colour, UINT align) {
    SIZE size = {0, 0};
    const int n = static_cast<int>(std::strlen(text));
    GetTextExtentPoint32A(dc, text, n, &size);
    if (align == DT_RIGHT) x -= size.cx;
    if (align == DT_CENTER) x -= size.cx / 2;
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, n);
}

void value_label(double v, char *text, int size) {
    std::snprintf(text, size_t(size), "%.3g", v);
}

// The frame, the grid of decades and value steps, and the labels of both value axes.
void draw_axes(HDC dc, const RECT &plot, const Axis &x, const Axis &left, const Axis &right,
               const char *left_caption, COLORREF left_colour, const char *right_caption,
               COLORREF right_colour, int line_height, const StatsResources &r) {
    char text[32];
    SelectObject(dc, r.grid_pen);
    for (int i = 1; i < 4; ++i) {
        const int y = plot.bottom - 1 - (plot.bottom - 1 - plot.top) * i / 4;
        line(dc, plot.left, y, plot.right, y);
    }
    for (double decade = 10; decade < x.end * 1.0001; decade *= 10) {
        const int px = stats_step_x(plot, x.end, decade);
        line(dc, px, plot.top, px, plot.bottom);
    }
    SelectObject(dc, r.axis_pen);
    line(dc, plot.left, plot.top, plot.left, plot.bottom);
    line(dc, plot.right - 1, plot.top, plot.right - 1, plot.bottom);
    line(dc, plot.left, plot.bottom - 1, plot.right, plot.bottom - 1);

    // A decade's label only where it keeps clear of the one before: on a narrow plot
    // every other one (or fewer), so that none runs into the next. The last one is the
    // axis's end and always shows, with those before it that keep clear of it.
    int last_right = INT32_MIN;
    char end_text[32];
    stats_step_label(x.end, end_text, sizeof end_text);
    const int end_left = stats_step_x(plot, x.end, x.end) - text_width(dc, end_text) / 2;
    for (double decade = 1; decade < x.end * 1.0001; decade *= 10) {
        const bool last = decade * 10 >= x.end * 1.0001;
        stats_step_label(decade, text, sizeof text);
        const int w = text_width(dc, text);
        const int left = stats_step_x(plot, x.end, decade) - w / 2;
        if (!last && (left < last_right + kStepLabelGap || left + w + kStepLabelGap > end_left))
            continue;
        text_at(dc, left, plot.bottom + 2, text, kTextColour, DT_LEFT);
        last_right = left + w;
    }
    for (int i = 0; i <= 2; ++i) {
        const int y = plot.bottom - 1 - (plot.bottom - 1 - plot.top) * i / 2 - line_height / 2;
        value_label(left.top * i / 2, text, sizeof text);
        text_at(dc, plot.left - 4, y, text, left_colour, DT_RIGHT);
        value_label(right.top * i / 2, text, sizeof text);
        text_at(dc, plot.right + 4, y, text, right_colour, DT_LEFT);
    }
    text_at(dc, plot.left, plot.top - line_height - 2, left_caption, left_colour, DT_LEFT);
    text_at(dc, plot.right, plot.top - line_height - 2, right_caption, right_colour, DT_RIGHT);
}

// A curve through points given as pixel positions.
void polyline(HDC dc, HPEN pen, const POINT *points, int count) {
    if (count <= 0) return;
    SelectObject(dc, pen);
    MoveToEx(dc, points[0].x, points[0].y, nullptr);
    if (count == 1) {
        LineTo(dc, points[0].x + 1, points[0].y);  // a lone point still shows
        return;
    }
    PolylineTo(dc, points + 1, DWORD(count - 1));
}

// A small cross at a measurement, so single points show among the lines.
void mark(HDC dc, const POINT &p) {
    line(dc, p.x - 2, p.y, p.x + 3, p.y);
    line(dc, p.x, p.y - 2, p.x, p.y + 3);
}

void draw_quality_plot(HDC dc, const RECT &plot, const StatsPanel &panel, int line_height,
                       const StatsResources &r) {
    double qe_max = 0, te_max = 0;
    for (int32_t i = 0; i < panel.history_count; ++i) {
        const StatsPoint &p = panel.history[i];
        if (p.qe > qe_max) qe_max = p.qe;
        if (p.te > te_max) te_max = p.te;
    }
    const Axis x = {stats_shared_step_end(panel), 0};
    const Axis qe = {0, stats_value_axis_top(qe_max)};
    Axis te = {0, stats_value_axis_top(te_max)};
    if (te.top > 1) te.top = 1;  // a share
    draw_axes(dc, plot, x, qe, te, panel.qe_caption, kStatsQeColour, panel.te_caption,
              kStatsTeColour, line_height, r);

    // Drawn a chunk of points at a time, each chunk from the last point of the one
    // before: the history may be long.
    constexpr int kChunk = 256;
    POINT points[kChunk];
    const int32_t count = panel.history_count;
    for (int curve = 0; curve < 2; ++curve) {
        HPEN pen = curve == 0 ? r.qe_pen : r.te_pen;
        const double top = curve == 0 ? qe.top : te.top;
        int32_t next = 0;
        while (next < count) {
            const int32_t begin = next > 0 ? next - 1 : 0;
            int n = 0;
            for (int32_t k = begin; k < count && n < kChunk; ++k, ++n) {
                const StatsPoint &p = panel.history[k];
                points[n].x = stats_step_x(plot, x.end, p.step);
                points[n].y = value_y(plot, top, curve == 0 ? p.qe : p.te);
            }
            polyline(dc, pen, points, n);
            if (count <= 64)
                for (int k = 0; k < n; ++k) mark(dc, points[k]);
            next = begin + n;
        }
    }
}

void draw_schedule_plot(HDC dc, const RECT &plot, const StatsPanel &panel, int line_height,
                        const StatsResources &r) {
    const double t = panel.steps > 1 ? panel.steps : 1;
    const Axis x = {stats_shared_step_end(panel), 0};
    double steps[kCurvePoints];
    double rates[kCurvePoints], radii[kCurvePoints];
    double rate_max = 0, radius_max = 0;
    for (int i = 0; i < kCurvePoints; ++i) {
        double s = std::floor(std::pow(x.end, double(i) / (kCurvePoints - 1)) + 0.5);
        if (s > 2147483647.0) s = 2147483647.0;
        steps[i] = s;
        rates[i] = learning_rate(static_cast<int32_t>(s));
        radii[i] = neighborhood_radius(static_cast<int32_t>(s));
        if (rates[i] > rate_max) rate_max = rates[i];
        if (radii[i] > radius_max) radius_max = radii[i];
    }
    const Axis rate = {0, stats_value_axis_top(rate_max)};
    const Axis radius = {0, stats_value_axis_top(radius_max)};
    draw_axes(dc, plot, x, rate, radius, panel.rate_caption, kStatsRateColour,
              panel.radius_caption, kStatsRadiusColour, line_height, r);

    const int tx = stats_step_x(plot, x.end, t);
    SelectObject(dc, r.marker_pen);
    line(dc, tx, plot.top, tx, plot.bottom);
    text_at(dc, tx + 3, plot.top + 1, "t", kStatsMarkerColour, DT_LEFT);

    POINT points[kCurvePoints];
    for (int curve = 0; curve < 2; ++curve) {
        int n = 0;
        for (int i = 0; i < kCurvePoints; ++i) {
            if (i > 0 && steps[i] == steps[i - 1]) continue;
            points[n].x = stats_step_x(plot, x.end, steps[i]);
            points[n].y = curve == 0 ? value_y(plot, rate.top, rates[i])
                                     : value_y(plot, radius.top, radii[i]);
            ++n;
        }
        polyline(dc, curve == 0 ? r.rate_pen : r.radius_pen, points, n);
    }
}

}  // namespace

void stats_fit_text(HDC dc, const char *text, int room, char *out, size_t size) {
    std::snprintf(out, size, "%s", text);
    if (text_width(dc, out) <= room) return;
    // A region names its file before ": "; the file's name gives way first, so that the
    // figures after it stay whole.
    const char *colon = std::strstr(text, ": ");
    for (size_t keep = colon ? size_t(colon - text) : 0; keep-- > 0;) {
        std::snprintf(out, size, "%.*s...%s", int(keep), text, colon);
        if (text_width(dc, out) <= room) return;
    }
    // Still too wide: the end goes.
    for (size_t keep = std::strlen(text); keep-- > 0;) {
        std::snprintf(out, size, "%.*s...", int(keep), text);
        if (text_width(dc, out) <= room) return;
    }
    out[0] = '\0';
}

namespace {

void draw_figures(HDC dc, const RECT &box, const StatsPanel &panel, int line_height) {
    // Two columns, each a label and its value; the values line up after the widest label.
    const int column_width = (box.right - box.left) / 2;
    for (int column = 0; column < 2; ++column) {
        int label_width = 0;
        for (int row = 0; row < kStatsRows / 2; ++row) {
            const char *label = panel.label[column * (kStatsRows / 2) + row];
            SIZE size = {0, 0};
            GetTextExtentPoint32A(dc, label, static_cast<int>(std::strlen(label)), &size);
            if (size.cx > label_width) label_width = size.cx;
        }
        const int x = box.left + column * column_width;
        for (int row = 0; row < kStatsRows / 2; ++row) {
            const int k = column * (kStatsRows / 2) + row;
            const int y = box.top + row * line_height;
            text_at(dc, x, y, panel.label[k], kStatsMarkerColour, DT_LEFT);
            const int value_x = x + label_width + kLabelGap;
            const int room = (column == 0 ? x + column_width - kLabelGap : box.right) - value_x;
            char value[sizeof panel.value[k]];
            stats_fit_text(dc, panel.value[k], room, value, sizeof value);
            text_at(dc, value_x, y, value, kTextColour, DT_LEFT);
        }
    }
}

}  // namespace

bool stats_resources_create(StatsResources *r) {
    *r = StatsResources{};
    // The face is a wish: a host without it falls back to its default sans-serif face.
    r->font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                          VARIABLE_PITCH | FF_SWISS, "DejaVu Sans");
    r->axis_pen = CreatePen(PS_SOLID, 1, RGB(120, 120, 120));
    r->grid_pen = CreatePen(PS_SOLID, 1, RGB(228, 228, 228));
    r->marker_pen = CreatePen(PS_SOLID, 1, kStatsMarkerColour);
    r->qe_pen = CreatePen(PS_SOLID, 1, kStatsQeColour);
    r->te_pen = CreatePen(PS_SOLID, 1, kStatsTeColour);
    r->rate_pen = CreatePen(PS_SOLID, 1, kStatsRateColour);
    r->radius_pen = CreatePen(PS_SOLID, 1, kStatsRadiusColour);
    if (r->font && r->axis_pen && r->grid_pen && r->marker_pen && r->qe_pen && r->te_pen &&
        r->rate_pen && r->radius_pen)
        return true;
    stats_resources_release(r);
    return false;
}

void stats_resources_release(StatsResources *r) {
    HGDIOBJ objects[] = {r->font,   r->axis_pen, r->grid_pen, r->marker_pen,
                         r->qe_pen, r->te_pen,   r->rate_pen, r->radius_pen};
    for (HGDIOBJ o : objects)
        if (o) DeleteObject(o);
    *r = StatsResources{};
}

StatsLayout stats_layout(int width, int height, int line_height) {
    StatsLayout l;
    l.figures = RECT{kMargin, kMargin, width - kMargin, kMargin + 4 * line_height};
    // Each plot: a caption line above, its step labels below, value labels beside; below
    // both, a line for the step axis's label.
    const int top = l.figures.bottom + kMargin;
    const int each = (height - kMargin - line_height - top) / 2;
    for (int k = 0; k < 2; ++k) {
        RECT &plot = k == 0 ? l.quality_plot : l.schedule_plot;
        const int y = top + k * each;
        plot = RECT{kMargin + kAxisLabelWidth, y + line_height + 4,
                    width - kMargin - kAxisLabelWidth, y + each - line_height - 6};
        if (plot.right < plot.left + 1) plot.right = plot.left + 1;
        if (plot.bottom < plot.top + 1) plot.bottom = plot.top + 1;
    }
    return l;
}

double stats_shared_step_end(const StatsPanel &panel) {
    // Well past the current step: ten times it, and at least 1000 steps.
    double last = panel.steps > 1 ? 10.0 * panel.steps : 10;
    if (last < 1000) last = 1000;
    for (int32_t i = 0; i < panel.history_count; ++i)
        if (panel.history[i].step > last) last = panel.history[i].step;
    return stats_step_axis_end(last);
}

void stats_min_size(HDC dc, const StatsPanel &widest, const StatsResources &r, int *width,
                    int *height) {
    HGDIOBJ old_font = SelectObject(dc, r.font);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    const int line = tm.tmHeight > 0 ? int(tm.tmHeight) + 2 : 16;
    // The figures: two columns of half the width each, a label and its value in each row.
    int column = 0;
    for (int c = 0; c < 2; ++c) {
        int label = 0, value = 0;
        for (int row = 0; row < kStatsRows / 2; ++row) {
            const int k = c * (kStatsRows / 2) + row;
            label = std::max(label, text_width(dc, widest.label[k]));
            value = std::max(value, text_width(dc, widest.value[k]));
        }
        column = std::max(column, label + kLabelGap + value + kLabelGap);
    }
    // The plots: both captions of a plot above it side by side, and room for the first and
    // the last step label and the axis's own label.
    int plot = 0;
    const char *captions[2][2] = {{widest.qe_caption, widest.te_caption},
                                  {widest.rate_caption, widest.radius_caption}};
    for (const auto &pair : captions)
        plot = std::max(plot, text_width(dc, pair[0]) + 3 * kLabelGap + text_width(dc, pair[1]));
    plot = std::max(plot, 3 * text_width(dc, "10M") + text_width(dc, kStepAxisLabel));
    *width = std::max(2 * kMargin + 2 * column, 2 * (kMargin + kAxisLabelWidth) + plot);
    // Each plot: its caption line, three value labels (bottom, middle, top), its step labels.
    const int figures = kMargin + 4 * line + kMargin;
    const int each_plot = (line + 4) + 4 * line + (line + 6);
    *height = figures + 2 * each_plot + line + kMargin;
    SelectObject(dc, old_font);
}

double stats_step_axis_end(double steps) {
    double end = 10;
    while (end < steps && end < 1e10) end *= 10;
    return end;
}

int stats_step_x(const RECT &plot, double end, double step) {
    const double decades = std::log10(end > 10 ? end : 10);
    double f = step > 1 ? std::log10(step) / decades : 0;
    if (f > 1) f = 1;
    return plot.left + static_cast<int>(std::lround(f * (plot.right - 1 - plot.left)));
}

double stats_value_axis_top(double value) {
    if (!(value > 0) || !std::isfinite(value)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * power >= value * (1 - 1e-12)) return m * power;
    return 10 * power;
}

void stats_step_label(double step, char *text, int size) {
    static const char *const suffix[] = {"", "k", "M", "G"};
    int k = 0;
    while (step >= 1000 && k < 3) {
        step /= 1000;
        ++k;
    }
    std::snprintf(text, size_t(size), "%.0f%s", step, suffix[k]);
}

void stats_render(HDC dc, int width, int height, const StatsPanel &panel,
                  const StatsResources &r) {
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HGDIOBJ old_font = SelectObject(dc, r.font);
    HGDIOBJ old_pen = SelectObject(dc, r.axis_pen);
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    const int line_height = tm.tmHeight > 0 ? int(tm.tmHeight) + 2 : 16;
    const StatsLayout l = stats_layout(width, height, line_height);
    draw_figures(dc, l.figures, panel, line_height);
    draw_quality_plot(dc, l.quality_plot, panel, line_height, r);
    draw_schedule_plot(dc, l.schedule_plot, panel, line_height, r);
    // The shared step axis's label, centred under the lower plot's step labels.
    text_at(dc, (l.schedule_plot.left + l.schedule_plot.right) / 2,
            l.schedule_plot.bottom + 2 + line_height, kStepAxisLabel, kTextColour, DT_CENTER);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_font);
}
