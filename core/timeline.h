// The timeline: snapshots of a training run (every weight, the step count, the program's
// random generator and the parameters in force), so that a run can be shown as it was at an
// earlier step, watched again, continued from there (it branches), saved and read back.
// Because training is deterministic, continuing from a snapshot with its parameters gives
// the original run's map at every later step, bit for bit.
//
// Which steps are kept: step 0 (the map as Initialize or Load Map left it), then the steps
// 1, 2, 5, 10, 20, 50 ... below the even spacing (100 at first on maps of up to 1,000
// nodes, more on larger ones: timeline_first_spacing), then every multiple of the spacing. When one more snapshot would take the timeline past its memory bound, the
// spacing doubles and the snapshots between its new multiples are dropped (every second
// one); the first and the latest are always kept, so a bound below two snapshots holds
// two. Snapshots taken off the schedule (parameters changed mid-run) go at the next
// thinning. The memory dropped snapshots held is kept for the next ones, so the bytes
// held (timeline_bytes) never pass the bound once the second snapshot is in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/state.h"

// The bound of a timeline that is not told otherwise: 64 MB.
constexpr size_t kTimelineDefaultBound = size_t(64) << 20;

// The largest map width and height a timeline file holds (vank-train's largest map).
constexpr int32_t kTimelineMaxSide = 1000;

// The even spacing of a fresh timeline: 100 steps, or on a large map the first of 200, 500,
// 1000, 2000, ... that is at least its node count over kTimelineNodesPerSpacing, so that
// copying the weights stays a small share of training them (a step of a large map costs
// less per node than the copy of one).
constexpr int32_t kTimelineFirstSpacing = 100;
constexpr int32_t kTimelineNodesPerSpacing = 10;

// The even spacing a timeline of a width x height map starts with.
int32_t timeline_first_spacing(int32_t width, int32_t height);

struct TimelineSnapshot {
    int32_t step;                // app.steps when it was taken
    uint32_t random_state;       // random_state() then
    TrainingParameters params;   // the parameters in force
    double *weights;             // x, y, z of every node, nodes in block order; owned
};

struct Timeline {
    size_t bound;                // bytes the snapshots may take (see above)
    int32_t width, height;       // the size of every snapshot's map; 0 x 0 when empty
    int32_t spacing;             // the even spacing now
    TimelineSnapshot *snapshots; // count of them, steps strictly increasing; owned
    int32_t count, capacity;
    double **spare;              // weight blocks of dropped snapshots, for reuse; owned
    int32_t spare_count;
    int32_t shown;               // the snapshot app shows, -1 when app's map is live
};

// An empty timeline with the bound `bound` (0: kTimelineDefaultBound). Allocates nothing.
Timeline timeline_make(size_t bound = 0);

// Frees every snapshot and leaves the timeline empty (its bound kept).
void timeline_clear(Timeline *timeline);

// Bytes one snapshot of a width x height map takes, its record included.
size_t timeline_snapshot_bytes(int32_t width, int32_t height);

// Bytes the timeline holds for snapshots, the reusable blocks included.
size_t timeline_bytes(const Timeline *timeline);

// A new timeline whose first snapshot is app as it is now (its map, count, generator and
// parameters). With no map in app it stays empty. ErrNoMemory leaves it empty.
ErrorCode timeline_start(Timeline *timeline);

// The first step after `step` at which the schedule keeps a snapshot; INT32_MAX when none
// fits in a count.
int32_t timeline_due_after(const Timeline *timeline, int32_t step);

// Keeps a snapshot of app at app.steps. A map of another size than the timeline's, or a
// count at or before the latest snapshot's while none is shown, starts a new timeline with
// it; with a snapshot shown, the snapshots after the shown one are dropped first (the run
// branches) and the shown one is replaced when it has the same step. Thins as described
// above. ErrNoMemory when there was no memory for it (the timeline stays as it was, less a
// branch's dropped snapshots). With no map in app it does nothing.
ErrorCode timeline_record(Timeline *timeline);

// Training goes on from what app shows: drops the snapshots after the shown one, gives it
// app's parameters (those training goes on with) and marks the map live. Nothing when no
// snapshot is shown.
void timeline_branch(Timeline *timeline);

// As training_batch, keeping the snapshots the schedule asks for: `steps` steps (below 1:
// params.patterns_per_redraw) in parts that end on those steps, which leaves the map exactly
// as one whole batch would (the steps, their patterns and their order are the same).
// Snapshots keep params.patterns_per_redraw as it was, whatever `steps` is. Branches first.
// A snapshot for which memory ran out is left out; training goes on. Returns
// training_batch's result.
bool timeline_batch(Timeline *timeline, int32_t steps = 0);

// After steps taken outside timeline_batch (a single step): keeps a snapshot when app.steps
// is on the schedule. Branches first.
void timeline_stepped(Timeline *timeline);

// Makes app show snapshot `index` (0 .. count - 1): its weights go into app.grid, which must
// have the timeline's size, and the count, the generator and the parameters come back.
void timeline_show(Timeline *timeline, int32_t index);

// The snapshot whose step is nearest to `step` (the earlier of two as near); -1 when empty.
int32_t timeline_nearest(const Timeline *timeline, int64_t step);

// The snapshot app's count sits at or after: the shown one, else the last whose step is at
// most app.steps; -1 when empty.
int32_t timeline_current(const Timeline *timeline);

// --- The timeline file -----------------------------------------------------------------
// A text file, so that it reads the same on every system and through text-mode streams.
// Each line ends with a line feed; fields are separated by one space. Numbers that must come
// back exactly (weights, the real parameters) are the 16 hexadecimal digits of the double's
// 64 bits (IEEE 754 binary64, most significant digit first, lower case); counts are decimal.
//
//   vank timeline 1                      the magic words and the layout's version
//   size W H                             map width and height (1 .. kTimelineMaxSide)
//   spacing S                            the even spacing in force (>= 1)
//   snapshots N                          how many follow (1 .. 1000000)
// then N times, steps strictly increasing:
//   snapshot STEP RANDOM                 the count (>= 0) and the generator state (hex, 8 digits)
//   params SHAPE NEIGHBORHOOD PATTERNS RANGE RATE RATE_DECAY RADIUS RADIUS_DECAY DELAY
//                                        the first three decimal (SHAPE 0 .. 8, 8 being a
//                                        point file's region, whose file is not kept), the
//                                        rest as hex doubles; the map size is the file's
//   then W * H lines "X Y Z", nodes in block order (row 0 first, each row's columns in
//   order), each a hex double.
//   end                                  after the last snapshot
//
// A reader of version 1 refuses any other version. Parameters are limited as the dialogs'
// are (params_limit) when read.

// Writes the timeline; -1 when the stream's error indicator is set afterwards (or the
// timeline is empty), else 0.
int timeline_write(const Timeline *timeline, FILE *stream);

// Reads a timeline written by timeline_write into *timeline, which it replaces (its bound is
// kept; a file holding more than the bound is thinned as it is read). Returns ErrOk;
// ErrFileRead for anything that is not a whole timeline of this layout (then *timeline is as
// it was); ErrNoMemory when memory ran out. Nothing of app changes.
ErrorCode timeline_read(Timeline *timeline, FILE *stream);

// Makes app continue the timeline: a map of its size and lattice (made when app's has
// another; ErrNoMemory leaves app alone) showing its latest snapshot, which is then live. The
// timeline must not be empty.
ErrorCode timeline_resume(Timeline *timeline);
