// The Statistics window: a modeless, resizable top-level window owned by the main window,
// opened and closed by View > Statistics (checked while it is open). It shows the run's
// figures (step count, the learning rate and radius of the next step, neighbourhood, map
// size, region, QE and TE), QE and TE against the steps since the last Initialize or Load
// Map, and the learning rate and radius the parameters give.
//
// It updates after training batches, at most 10 times a second, and measures the map on
// such an update only as often as shell/stats_schedule.h allows; after every menu command
// of the main window it updates and measures at once. Measuring never draws from the
// training's random generator, so the map trains the same with the window open or closed.
#pragma once

#include <cstdint>

#include "core/quality.h"
#include "platform/win32.h"
#include "shell/stats_schedule.h"
#include "view/stats_render.h"

struct MapGrid;

// How many measurements the window keeps. When it is full every other one of the older
// half is dropped, so a long run keeps points from its whole length.
constexpr int32_t kStatsHistory = 2048;

// The window's client area when it opens, beside the main window's.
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
    // The series the history belongs to: a new map, a new region or a step count that went
    // back (Initialize) starts a new one.
    const MapGrid *series_grid;
    int32_t series_shape;
    int32_t series_steps;
    StatsPoint history[kStatsHistory];
    int32_t history_count;
    bool measured;         // quality holds the last measurement of this series
    MapQuality quality;
    int32_t quality_step;  // the step count it was measured at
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
