// vank-train's progress bar: one line on stderr, redrawn in place a few times a second,
// shown only when stderr is a terminal (a script's log gets nothing but errors).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct Progress {
    bool shown;     // drawing at all
    int64_t total;  // steps the run will make
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point drawn;  // when the line was last drawn
    size_t length;  // characters of the line last drawn, to blank what a shorter one leaves
};

// Whether stderr is a terminal.
bool progress_terminal();

// Starts the clock; draws only when `shown`.
void progress_begin(Progress *progress, int64_t total, bool shown);

// Redraws the line for `done` steps when a fifth of a second has passed since it was last
// drawn (or `force`).
void progress_update(Progress *progress, int64_t done, bool force = false);

// Replaces the bar by `summary` (a line of its own) when the bar was shown.
void progress_end(Progress *progress, const std::string &summary);

// Seconds since progress_begin.
double progress_seconds(const Progress &progress);

// The bar's text for `done` of `total` steps after `seconds`: percentage, bar, count,
// speed and the time left, e.g. " 52% [###############..............]  520000/1000000
// steps  268k steps/s  0:02 left". Speed and time left are left out until they can be told.
std::string progress_line(int64_t done, int64_t total, double seconds);

// A rate as people read it: 950, 268k, 1.25M.
std::string progress_rate(double per_second);
