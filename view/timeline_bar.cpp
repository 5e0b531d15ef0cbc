// The bar is drawn with plain GDI (fills and lines), so both builds and the headless tests
// show the same pixels. The axis is log(1 + step): the first snapshots (steps 1, 2, 5 ...)
// get as much room as the thousands after them, which is where a map unfolds.
#include "view/timeline_bar.h"

#include <cmath>

#include "core/timeline.h"

TimelineBar timeline_bar = {false, nullptr};

namespace {

constexpr int kMargin = 8;  // the axis stays this far from the bar's ends

const COLORREF kBackground = RGB(232, 232, 232);
const COLORREF kAxis = RGB(128, 128, 128);
const COLORREF kMark = RGB(64, 64, 160);
const COLORREF kHandle = RGB(200, 40, 40);

double axis_of(int64_t step) { return std::log1p(double(step < 0 ? 0 : step)); }

void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    const RECT area = {left, top, right, bottom};
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

}  // namespace

int timeline_bar_height(int client_height) {
    if (!timeline_bar.shown) return 0;
    if (client_height <= 1) return 0;
    return client_height - 1 < kTimelineBarHeight ? client_height - 1 : kTimelineBarHeight;
}

int64_t timeline_bar_last_step(const Timeline *timeline, int32_t steps) {
    int64_t last = steps;
    if (timeline && timeline->count > 0) {
        const int64_t latest = timeline->snapshots[timeline->count - 1].step;
        if (latest > last) last = latest;
    }
    return last < 1 ? 1 : last;
}

int timeline_bar_x(int64_t step, int64_t last, int width) {
    const int span = width - 2 * kMargin;
    if (span <= 0) return width / 2;
    const double share = axis_of(step) / axis_of(last);
    return kMargin + int(std::lround((share > 1 ? 1 : share) * span));
}

int64_t timeline_bar_step_at(int x, int64_t last, int width) {
    const int span = width - 2 * kMargin;
    if (span <= 0) return 0;
    double share = double(x - kMargin) / span;
    if (share <= 0) return 0;
    if (share >= 1) return last;
    return std::llround(std::expm1(share * axis_of(last)));
}

void timeline_bar_draw(HDC dc, int top, int width, int height, int32_t steps) {
    if (height <= 0) return;
    fill(dc, 0, top, width, top + height, kBackground);
    fill(dc, 0, top, width, top + 1, kAxis);  // the line between map and bar
    const int middle = top + height / 2;
    fill(dc, kMargin, middle, width - kMargin, middle + 1, kAxis);
    const Timeline *t = timeline_bar.timeline;
    const int64_t last = timeline_bar_last_step(t, steps);
    if (t) {
        HBRUSH brush = CreateSolidBrush(kMark);
        for (int32_t i = 0; brush && i < t->count; ++i) {
            const int x = timeline_bar_x(t->snapshots[i].step, last, width);
            const RECT mark = {x, middle - 5, x + 1, middle + 6};
            FillRect(dc, &mark, brush);
        }
        if (brush) DeleteObject(brush);
    }
    const int x = timeline_bar_x(steps, last, width);
    fill(dc, x - 3, top + 3, x + 4, top + height - 2, kHandle);
}
