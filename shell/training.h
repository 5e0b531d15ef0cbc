// The training timer: each tick runs one batch, redraws and sets the timer again.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// The id of the main window's one timer.
constexpr UINT_PTR kTrainingTimer = 1;

// The callback of timer 1 on the main window; Start Training also calls it directly once
// so that the first batch runs at once. When training is off or there is no map it does
// nothing and leaves the timer unset, which is how a stopped training ends. The next batch
// follows params.delay seconds (1 ms to 10 s) after this one and its redraw have finished.
void CALLBACK training_timer_proc(HWND window, UINT message, UINT_PTR id, DWORD time);

// The step count at which a run of training stops by itself, as vank-train stops at its
// --steps: choosing a preset sets the preset's, so the map is left as the preset promises,
// also after Initialize. The last batch before it is cut short to land on it exactly; then
// the timer is not set again and the menu offers Start Training. A run started with the
// count at or past it goes on without a limit. 0 (the start-up value) sets no limit.
void training_stop_at(int32_t steps);

// Called by Start Training before its first batch: the run's limit, from the count.
void training_started();

// The timer interval for a delay in seconds: delay * 1000 truncated, kept within 1..10000
// ms also for a value that slipped past the parameter limits (below, above, not a number).
UINT training_interval_ms(double delay);
