// The timeline bar under the map (View > Timeline): the run's steps on a log axis, a mark
// for each snapshot and a handle at the map's step. Its geometry is here, so that drawing
// it and finding the step under the mouse use the same axis.
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct Timeline;

// The bar's height in pixels; the map's picture takes the rest of the client area.
constexpr int kTimelineBarHeight = 28;

struct TimelineBar {
    bool shown;                 // View > Timeline is checked
    const Timeline *timeline;   // what it shows; none: an empty bar
};

extern TimelineBar timeline_bar;

// The height the bar takes from a client area `client_height` pixels high: 0 while not
// shown; never more than the client area leaves the map at least one pixel row.
int timeline_bar_height(int client_height);

// The last step of the axis: the latest snapshot's or `steps`, whichever is greater, at
// least 1.
int64_t timeline_bar_last_step(const Timeline *timeline, int32_t steps);

// The x of `step` on a bar `width` pixels wide whose axis ends at `last` (log axis: step 0
// at the left end, `last` at the right one), and the step nearest to pixel x.
int timeline_bar_x(int64_t step, int64_t last, int width);
int64_t timeline_bar_step_at(int x, int64_t last, int width);

// Draws the bar into `dc` over the rows top .. top + height - 1 of a picture `width` pixels
// wide, for the map's step `steps`.
void timeline_bar_draw(HDC dc, int top, int width, int height, int32_t steps);
