// The run's history: the map's QE and TE as training goes on, from Initialize or Load Map
// on, kept whether or not anything shows it, so that a view opened late (the Statistics
// window) shows the whole run. It belongs to the run, not to a window.
//
// A series starts when the map is made or loaded (history_restart) and also whenever the
// map, the region or a step count that went back says that the run is another one
// (history_follow). In a series the map is measured at step 0 and then at log-spaced steps,
// 1, 2, 5, 10, 20, 50, ...: at the first look at or after each of them (after a training
// batch, or after a command), so a batch of 1000 steps from step 0 records once, at 1000.
// A view may add measurements of its own (history_add). The measuring reads the map only,
// so the map trains the same whether the history measures or not.
#pragma once

#include <cstdint>

#include "core/quality.h"
#include "core/state.h"

struct MapGrid;

struct HistoryPoint {
    int32_t step;
    double qe;
    double te;
};

// How many points a series keeps. When it is full every other point of the older half is
// dropped (the first one stays), so a long run keeps points from its whole length.
constexpr int32_t kHistoryCapacity = 2048;

struct RunHistory {
    // The series: the map, region and step count it was last seen at.
    const MapGrid *grid;
    int32_t shape;
    int32_t steps;
    int32_t next_step;  // the next of 0, 1, 2, 5, 10, ... to measure at
    HistoryPoint points[kHistoryCapacity];  // by ascending step
    int32_t count;
};

extern RunHistory run_history;

// The smallest of 1, 2, 5, 10, 20, 50, ... above `step` (INT32_MAX past the last of them).
int32_t history_next_log_step(int32_t step);

// A new series for the map as it is now: no points, the next measurement at the current
// step count (0 after Initialize or Load Map).
void history_restart();

// Starts a new series when app's map or region is another one than the series', or its
// step count went back.
void history_follow();

// history_follow, then measures the map and adds the point if a log-spaced step is due.
// Returns whether it measured; ErrNoMemory from the measuring leaves the history as it was.
bool history_update();

// Adds a point measured elsewhere at app.steps (history_follow first). A point at the step
// of the last one replaces it; the log-spaced steps go on from the step it was measured at.
void history_add(const HistoryPoint &point);

// The run went back to `step` of the same series (a timeline's snapshot is shown): the
// points after it are dropped and measuring goes on from there, so the series reads as the
// run up to the step shown. A step past the series' own starts nothing new.
void history_back_to(int32_t step);

// Forgets everything (the program's start and exit, tests).
void history_reset();
