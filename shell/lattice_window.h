// The Lattice window ("vank lattice"): a modeless, resizable top-level window owned by the
// main window, opened and closed by View > Lattice (checked while it is open). It shows the
// map on its lattice in one of the views of view/lattice.h, chosen in its own View menu,
// the last single step on the cells, and the node a click on a cell marked, which the main
// window rings on its net until a click elsewhere.
//
// It updates after training batches by the Statistics window's rule (shell/stats_schedule.h)
// and after every menu command of the main window. Hits come from the map's last
// measurement (shell/measure.h): while the Statistics window is open that window measures
// and this one shows the same winners; alone, this one measures as that one would.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "shell/stats_schedule.h"

struct MapGrid;

// The window's client area when it opens.
constexpr int kLatticeClientWidth = 400;
constexpr int kLatticeClientHeight = 460;
// The smallest client area the window can be dragged to: room for a small map, the bar
// and its scale, and a caption wrapped onto two lines.
constexpr int kLatticeMinClientWidth = kLatticeClientWidth / 2;
constexpr int kLatticeMinClientHeight = kLatticeClientHeight / 2;

struct LatticeWindowState {
    HWND window;  // none while closed
    HBITMAP bitmap;
    HDC memory_dc;
    HGDIOBJ original_bitmap;
    int bitmap_width, bitmap_height;
    StatsSchedule schedule;
    int32_t view;               // the LatticeView shown; U-matrix at start-up, kept on close
    const MapGrid *mark_grid;   // the map the mark (view_layers.marked) was made on
};

extern LatticeWindowState lattice;

constexpr const char *kLatticeWindowClass = "VankLatticeClass";

// View > Lattice: opens the window (showing "initialization failed" when it cannot be
// made) or closes it.
void lattice_window_toggle();
// Closes the window if it is open.
void lattice_window_close();
// After a training batch: updates the window if one is due.
void lattice_window_after_batch();
// After a menu command of the main window (after the Statistics window's).
void lattice_window_after_command();
// A click at client point (x, y) of the window: marks the node whose cell is there, or
// clears the mark when there is none; both windows repaint.
void lattice_window_click(int x, int y);

LRESULT CALLBACK lattice_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
