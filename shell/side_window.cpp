// The side windows' placement. Every place a side window has ever had is listed here, so
// each new one can keep clear of the others that are open; the list holds the callers'
// records (which live for the run) and is never more than a handful long.
//
// A side of the main window is tried as a strip growing away from it: the frame starts
// against the main window (right: its top-left corner; left: its top-right corner; below:
// its top-left corner), slid along the side so that it stays on the screen. Another open
// side window in the way is dealt with in the order that keeps the frame nearest the main
// window: make the frame narrower or shorter so that it ends before the other window, as
// long as it keeps its smallest size; else move the frame on past the other window. A side
// fails once the frame no longer fits between its start and the screen's edge.

#include "shell/side_window.h"

#include <algorithm>
#include <vector>

#include "view/render.h"

namespace {

std::vector<SidePlace *> &places() {
    static std::vector<SidePlace *> list;
    return list;
}

bool overlaps(const RECT &a, const RECT &b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

long long overlap_area(const RECT &a, const RECT &b) {
    if (!overlaps(a, b)) return 0;
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w * h;
}

int width_of(const RECT &r) { return r.right - r.left; }
int height_of(const RECT &r) { return r.bottom - r.top; }

// The work area of the main window's screen; a screen of 1024 x 768 when none is known.
RECT work_area() {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromWindow(view.window, MONITOR_DEFAULTTONEAREST);
    if (monitor && GetMonitorInfoA(monitor, &info) && width_of(info.rcWork) > 0 &&
        height_of(info.rcWork) > 0)
        return info.rcWork;
    return RECT{0, 0, 1024, 768};
}

// The frames of the open side windows other than `self`.
std::vector<RECT> other_frames(const SidePlace *self) {
    std::vector<RECT> frames;
    for (const SidePlace *p : places()) {
        RECT frame;
        if (p != self && p->window && GetWindowRect(p->window, &frame)) frames.push_back(frame);
    }
    return frames;
}

const RECT *first_in_the_way(const RECT &frame, const std::vector<RECT> &others) {
    for (const RECT &o : others)
        if (overlaps(frame, o)) return &o;
    return nullptr;
}

// `frame` moved (and, when larger than the work area, shrunk, to no less than the smallest
// size) so that as much of it as can be lies on the work area, top-left first.
RECT pushed_on_screen(RECT frame, const RECT &work, int min_width, int min_height) {
    const int w = std::max(std::min(width_of(frame), width_of(work)), min_width);
    const int h = std::max(std::min(height_of(frame), height_of(work)), min_height);
    int x = std::min<int>(frame.left, work.right - w);
    int y = std::min<int>(frame.top, work.bottom - h);
    x = std::max<int>(x, work.left);
    y = std::max<int>(y, work.top);
    return RECT{x, y, x + w, y + h};
}

enum Side { SideRight, SideLeft, SideBelow };

struct Wanted {
    int width, height, min_width, min_height;
};

// The frame against the main window on `side` before anything is in its way.
RECT start_frame(Side side, const RECT &main, const RECT &work, const Wanted &want) {
    const int w = std::max(std::min(want.width, width_of(work)), want.min_width);
    const int h = std::max(std::min(want.height, height_of(work)), want.min_height);
    RECT frame;
    switch (side) {
    case SideRight: frame = RECT{main.right + kSideWindowGap, main.top, 0, 0}; break;
    case SideLeft: frame = RECT{main.left - kSideWindowGap - w, main.top, 0, 0}; break;
    case SideBelow: frame = RECT{main.left, main.bottom + kSideWindowGap, 0, 0}; break;
    }
    frame.right = frame.left + w;
    frame.bottom = frame.top + h;
    // Along the side it may slide so as to stay on the screen; away from the main window
    // it may not, or it would cover it.
    if (side == SideBelow) {
        const int x = std::max<int>(std::min<int>(frame.left, work.right - w), work.left);
        frame = RECT{x, frame.top, x + w, frame.bottom};
    } else {
        const int y = std::max<int>(std::min<int>(frame.top, work.bottom - h), work.top);
        frame = RECT{frame.left, y, frame.right, y + h};
    }
    return frame;
}

// The frame on `side`, clear of the others and on the screen, or false when the side has
// no room for the smallest size.
bool fit_on_side(Side side, RECT frame, const RECT &work, const Wanted &want,
                 const std::vector<RECT> &others, RECT *out) {
    // Each turn either shrinks the frame or moves it past one more window.
    for (size_t turn = 0; turn <= 2 * others.size() + 1; ++turn) {
        // Cut to what lies between the start and the screen's edge on this side.
        if (side == SideRight) frame.right = std::min(frame.right, work.right);
        if (side == SideLeft) frame.left = std::max(frame.left, work.left);
        if (side == SideBelow) frame.bottom = std::min(frame.bottom, work.bottom);
        if (width_of(frame) < want.min_width || height_of(frame) < want.min_height) return false;
        const RECT *in_way = first_in_the_way(frame, others);
        if (!in_way) {
            *out = frame;
            return true;
        }
        const RECT o = *in_way;
        RECT narrower = frame, shorter = frame;
        if (side == SideLeft)
            narrower.left = o.right + kSideWindowGap;
        else
            narrower.right = o.left - kSideWindowGap;
        shorter.bottom = o.top - kSideWindowGap;
        const bool narrower_fits = width_of(narrower) >= want.min_width;
        const bool shorter_fits = height_of(shorter) >= want.min_height;
        if (side == SideBelow ? shorter_fits : narrower_fits) {
            frame = side == SideBelow ? shorter : narrower;
        } else if (side == SideBelow ? narrower_fits : shorter_fits) {
            frame = side == SideBelow ? narrower : shorter;
        } else {
            // Past the other window, at the full size again.
            const int w = std::max(std::min(want.width, width_of(work)), want.min_width);
            const int h = std::max(std::min(want.height, height_of(work)), want.min_height);
            switch (side) {
            case SideRight: frame.left = o.right + kSideWindowGap; break;
            case SideLeft: frame.left = o.left - kSideWindowGap - w; break;
            case SideBelow: frame.top = o.bottom + kSideWindowGap; break;
            }
            frame.right = frame.left + w;
            frame.bottom = frame.top + h;
        }
    }
    return false;
}

}  // namespace

RECT side_window_place(SidePlace *place, int width, int height, int min_width, int min_height) {
    const Wanted want = {std::max(width, min_width), std::max(height, min_height), min_width,
                         min_height};
    const RECT work = work_area();
    const std::vector<RECT> others = other_frames(place);

    if (place->left) {
        RECT last = pushed_on_screen(place->last, work, min_width, min_height);
        if (!first_in_the_way(last, others)) return last;
    }

    RECT main = {work.left, work.top, work.left, work.top};
    if (view.window) GetWindowRect(view.window, &main);
    const Side sides[] = {SideRight, SideLeft, SideBelow};
    for (Side side : sides) {
        RECT frame;
        if (fit_on_side(side, start_frame(side, main, work, want), work, want, others, &frame))
            return frame;
    }
    // No side has room: the start of a side, pushed onto the screen, that covers the least
    // of the other side windows (the right side when it makes no difference).
    RECT best = {};
    long long best_cover = -1;
    for (Side side : sides) {
        const RECT frame = pushed_on_screen(start_frame(side, main, work, want), work,
                                            min_width, min_height);
        long long cover = 0;
        for (const RECT &o : others) cover += overlap_area(frame, o);
        if (best_cover < 0 || cover < best_cover) {
            best = frame;
            best_cover = cover;
        }
    }
    return best;
}

void side_window_opened(SidePlace *place, HWND window) {
    place->window = window;
    if (std::find(places().begin(), places().end(), place) == places().end())
        places().push_back(place);
}

void side_window_reset() {
    for (SidePlace *p : places()) *p = SidePlace{};
    places().clear();
}

void side_window_closed(SidePlace *place) {
    if (!place->window) return;
    RECT frame;
    if (GetWindowRect(place->window, &frame)) {
        place->last = frame;
        place->left = true;
    }
    place->window = nullptr;
}
