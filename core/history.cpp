// The run's history. One record for the program, like `app`; its points are a fixed array,
// so recording never allocates (the measuring's own scratch is map_quality's).

#include "core/history.h"

#include <initializer_list>

#include "core/grid.h"

RunHistory run_history{};

namespace {

void add_point(const HistoryPoint &point) {
    RunHistory &h = run_history;
    // A second measurement at the same step (a command while stopped) replaces the first.
    if (h.count > 0 && h.points[h.count - 1].step == point.step) {
        h.points[h.count - 1] = point;
        return;
    }
    if (h.count == kHistoryCapacity) {
        // Keep the first, then every other one of the older half, then the newer half.
        int32_t kept = 1;
        for (int32_t i = 2; i < kHistoryCapacity / 2; i += 2) h.points[kept++] = h.points[i];
        for (int32_t i = kHistoryCapacity / 2; i < kHistoryCapacity; ++i)
            h.points[kept++] = h.points[i];
        h.count = kept;
    }
    h.points[h.count++] = point;
}

}  // namespace

int32_t history_next_log_step(int32_t step) {
    // 1, 2, 5 times each power of ten, in 64 bits so that the last decade cannot overflow.
    for (int64_t decade = 1; decade <= INT32_MAX; decade *= 10)
        for (int64_t m : {1, 2, 5})
            if (m * decade > step && m * decade <= INT32_MAX) return int32_t(m * decade);
    return INT32_MAX;
}

void history_restart() {
    RunHistory &h = run_history;
    h.grid = app.grid;
    h.shape = app.params.shape;
    h.steps = app.steps;
    h.next_step = app.steps;
    h.count = 0;
}

void history_follow() {
    RunHistory &h = run_history;
    if (app.grid != h.grid || app.params.shape != h.shape || app.steps < h.steps)
        history_restart();
    h.steps = app.steps;
}

bool history_update() {
    history_follow();
    RunHistory &h = run_history;
    if (!app.grid || app.steps < h.next_step) return false;
    if (h.count > 0 && h.points[h.count - 1].step == app.steps) {
        // Measured at this very step already (by a view): the same samples, the same result.
        h.next_step = history_next_log_step(app.steps);
        return false;
    }
    MapQuality q;
    if (map_quality(app.grid, app.params.shape, kQualitySamples, &q) != ErrOk) return false;
    add_point(HistoryPoint{app.steps, q.quantization_error, q.topographic_error});
    h.next_step = history_next_log_step(app.steps);
    return true;
}

void history_add(const HistoryPoint &point) {
    history_follow();
    add_point(point);
    if (point.step >= run_history.next_step)
        run_history.next_step = history_next_log_step(point.step);
}

void history_back_to(int32_t step) {
    RunHistory &h = run_history;
    while (h.count > 0 && h.points[h.count - 1].step > step) --h.count;
    if (step < h.steps) {
        h.steps = step;
        h.next_step = h.count > 0 && h.points[h.count - 1].step == step
                          ? history_next_log_step(step)
                          : step;
    }
}

void history_reset() { run_history = RunHistory{}; }
