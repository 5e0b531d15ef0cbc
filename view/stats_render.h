// The Statistics window's picture: the figures of the run as text, a plot of QE and TE
// against the step count, and a plot of the learning rate and the radius that the current
// parameters give from step 1 to well past the current step. The two plots share one step
// axis (the same range and ticks, one above the other), labelled "step" below the lower
// one. Drawn through Win32 GDI into whatever DC the caller hands over (the window keeps its
// own off-screen bitmap).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/history.h"
#include "platform/win32.h"

// One measurement of the run.
using StatsPoint = HistoryPoint;

constexpr int kStatsRows = 8;

// What the window shows; the shell fills it.
struct StatsPanel {
    // The figures as label and value, shown in two columns of four rows.
    char label[kStatsRows][32];
    char value[kStatsRows][96];
    // Captions of the plots' axes: QE, TE, learning rate, radius.
    char qe_caption[16], te_caption[16], rate_caption[32], radius_caption[32];
    // The measurements since the last Initialize or Load Map, by ascending step.
    const StatsPoint *history;
    int32_t history_count;
    // The step count t, marked on the schedule plot. The schedule curves come from the
    // current parameters (learning_rate, neighborhood_radius).
    int32_t steps;
};

// The drawing resources, made once for the window's life.
struct StatsResources {
    HFONT font;
    HPEN axis_pen, grid_pen, marker_pen;
    HPEN qe_pen, te_pen, rate_pen, radius_pen;
};

// Makes the fonts and pens; false (with whatever was made released) when one fails.
bool stats_resources_create(StatsResources *resources);
void stats_resources_release(StatsResources *resources);

// The colours of the four curves, also used for their axis labels.
constexpr COLORREF kStatsQeColour = RGB(0, 90, 200);
constexpr COLORREF kStatsTeColour = RGB(200, 50, 30);
constexpr COLORREF kStatsRateColour = RGB(0, 140, 70);
constexpr COLORREF kStatsRadiusColour = RGB(150, 60, 170);
constexpr COLORREF kStatsMarkerColour = RGB(90, 90, 90);

// Where the parts go in a picture of width x height: the figures on top, then the two
// plots' drawing areas (inside their axes), each half of the rest, and a line at the bottom
// for the step axis's label.
struct StatsLayout {
    RECT figures;
    RECT quality_plot;
    RECT schedule_plot;
};
StatsLayout stats_layout(int width, int height, int line_height);

// The last step of the step axis both plots share: the one that shows every measurement
// and ten times the current step, at least 1000 steps (stats_step_axis_end of the largest).
double stats_shared_step_end(const StatsPanel &panel);

// `text` as it fits in `room` pixels in the font selected into dc, into `out`: whole where
// it fits, else with "..." in place of the end of a file's name before ": " (the figures
// after it kept), or failing that of the text's end.
void stats_fit_text(HDC dc, const char *text, int room, char *out, size_t size);

// The smallest picture in which every text fits: the figures' labels of `widest` with its
// values (the widest values the window may show), the plots' captions and their value and
// step labels, and plots of a few lines' height. dc is any DC; the font is selected into it
// and taken out again.
void stats_min_size(HDC dc, const StatsPanel &widest, const StatsResources &resources,
                    int *width, int *height);

// The right end of a step axis that shows `steps`: the first power of ten at or above
// it, at least 10.
double stats_step_axis_end(double steps);
// The x pixel of `step` on a log axis from step 1 at plot.left to `end` at plot.right;
// steps below 1 sit at the left end.
int stats_step_x(const RECT &plot, double end, double step);
// The top of a value axis that shows `value`: the first of 1, 2, 2.5 and 5 times a power
// of ten at or above it; 1 for a value that is not positive.
double stats_value_axis_top(double value);
// A step count as the axis labels it: 1, 10, 100, 1k, 10k, ..., 1M, ...
void stats_step_label(double step, char *text, int size);

// Draws the whole picture, background included, into dc.
void stats_render(HDC dc, int width, int height, const StatsPanel &panel,
                  const StatsResources &resources);
