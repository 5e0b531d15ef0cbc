// The Statistics window: a modeless, resizable top-level window owned by the main window,
// opened and closed by View > Statistics (checked while it is open). It shows the run's
// figures (step count, the learning rate and radius of the next step, neighbourhood, map
// size, region, QE and TE), QE and TE against the steps of the run's history (core/history.h:
// from the last Initialize or Load Map, also the part before the window was opened), and the
// learning rate and radius the parameters give, both plots on one step axis.
//
// It updates after training batches, at most 10 times a second, and measures the map on
// such an update only as often as shell/stats_schedule.h allows; after every menu command
// of the main window it updates and measures at once. Its measurements join the run's
// history. Measuring never draws from the training's random generator, so the map trains
// the same with the window open or closed.
#pragma once

#include <cstdint>

#include "core/history.h"
#include "core/quality.h"
#include "platform/win32.h"
#include "shell/stats_schedule.h"
#include "view/stats_render.h"

struct MapGrid;

// The window's client area when it opens, where the screen has room for it.
constexpr int kStatsClientWidth = 460;
constexpr int kStatsClientHeight = 540;

struct StatsWindowState {
    HWND window;           // none while closed
    StatsResources resources;
    HBITMAP bitmap;        // the off-screen picture, made on the first paint
    HDC memory_dc;
    HGDIOBJ original_bitmap;
    int bitmap_width, bitmap_height;
    StatsSchedule schedule;
    int32_t updates;       // since the window opened
    int min_client_width;  // the smallest client area at which every text fits
    int min_client_height;
    StatsPanel panel;      // what the window shows now
};

extern StatsWindowState stats;

constexpr const char *kStatsWindowClass = "VankStatsClass";

// View > Statistics: opens the window (showing "initialization failed" when it cannot be
// made) or closes it.
void stats_window_toggle();
// Closes the window if it is open; the main window's exit calls it first.
void stats_window_close();
// After a training batch (the training timer): updates the window if one is due.
void stats_window_after_batch();
// After a menu command of the main window: updates and measures at once.
void stats_window_after_command();

LRESULT CALLBACK stats_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
