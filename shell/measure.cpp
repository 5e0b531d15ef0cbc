/*
 * Measuring stamps the shared record with the grid, shape and step count it used, and the currency
 * check compares those stamps with the app's present state.
 */
#include "shell/measure.h"

#include "core/state.h"
#include "platform/win32.h"

Measurement measurement{};

double measure_clock() {
    LARGE_INTEGER count, frequency;
    if (!QueryPerformanceCounter(&count) || !QueryPerformanceFrequency(&frequency) ||
        frequency.QuadPart <= 0)
        return 0;
    return double(count.QuadPart) / double(frequency.QuadPart);
}

bool measure_map() {
    Measurement &m = measurement;
    // Cleared first because the figures are written straight into the shared record, so an early
    // return leaves them marked unusable.
    m.valid = false;
    if (!app.grid) return false;
    m.start = measure_clock();
    if (map_quality_winners(app.grid, app.params.shape, kQualitySamples, &m.quality,
                            m.winners) != ErrOk)
        return false;
    m.end = measure_clock();
    m.grid = app.grid;
    m.shape = app.params.shape;
    m.steps = app.steps;
    m.valid = true;
    return true;
}

bool measure_current() {
    const Measurement &m = measurement;
    // Measured at step 500, it still counts at 800 but not at 0.
    return m.valid && m.grid == app.grid && m.shape == app.params.shape && m.steps <= app.steps;
}
