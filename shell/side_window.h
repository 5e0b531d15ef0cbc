// Where the side windows (Statistics, Quick Guide, Lattice, ...) open: one rule for all of
// them, so that they never open over one another.
//
// A side window opens beside the main window where the screen has room: right of it, else
// left of it, else below it; never over another open side window; always wholly on the work
// area of the main window's screen. Where the room beside the main window is smaller than
// the window, the window is made smaller to fit, but never below the smallest size it asks
// for; where no side has that much room it opens right of the main window, pushed onto the
// screen, where it covers as little of the other side windows as can be had.
// Within a run each window opens again where the user last left it (its position and size
// when it was closed), kept on the screen, unless another open side window is there now.
//
// Use, for each side window (the record lives for the whole run, e.g. a static):
//
//     static SidePlace place;
//     RECT frame = side_window_place(&place, width, height, min_width, min_height);
//     HWND w = CreateWindowExA(0, cls, title, style, frame.left, frame.top,
//                              frame.right - frame.left, frame.bottom - frame.top,
//                              view.window, nullptr, instance, nullptr);
//     if (w) side_window_opened(&place, w);
//
// and in the window's WM_DESTROY, before the window is gone: side_window_closed(&place).
// All sizes are the window's outer size (its frame), as CreateWindowExA and GetWindowRect
// take them; AdjustWindowRect turns a client size into one.
#pragma once

#include "platform/win32.h"

// One side window's place: the caller keeps it, the functions below read and write it.
struct SidePlace {
    HWND window;  // the open window, none while it is closed
    bool left;    // whether `last` holds where the user left it
    RECT last;    // the window's frame when it was last closed
};

// The pixels kept free between the main window and a side window, and between side windows.
constexpr int kSideWindowGap = 10;

// The frame a side window of outer size width x height (at least min_width x min_height)
// opens with, by the rule above. The other side windows that count are the ones open now
// (side_window_opened and not yet side_window_closed); the main window is view.window.
RECT side_window_place(SidePlace *place, int width, int height, int min_width, int min_height);

// The window made from side_window_place's frame is open: the others keep clear of it.
void side_window_opened(SidePlace *place, HWND window);

// The window is closing (its WM_DESTROY): remembers where the user left it for the next
// opening in this run and stops counting it as open. Nothing happens for a closed place.
void side_window_closed(SidePlace *place);

// A new run (main_window_start): every place forgets where its window was left.
void side_window_reset();
