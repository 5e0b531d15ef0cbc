// The training timer. Training is a chain of one-shot intervals rather than a periodic
// timer: the next interval is set only after a batch and its redraw, so a slow batch never
// queues up ticks behind itself and the interface stays responsive between batches.

#include "shell/training.h"

#include "core/grid.h"
#include "core/history.h"
#include "core/state.h"
#include "shell/stats_window.h"
#include "view/render.h"
#include "view/step_overlay.h"

UINT training_interval_ms(double delay) {
    double ms = delay * 1000.0;
    // Written so that a NaN falls to the lower bound: every comparison with it is false.
    if (!(ms >= 1.0)) return 1;
    if (ms > 10000.0) return 10000;
    return static_cast<UINT>(ms);
}

void CALLBACK training_timer_proc(HWND, UINT, UINT_PTR, DWORD) {
    if (!training_batch()) return;
    // A batch moves the map on from the step an explanation describes.
    step_overlay_clear();
    scene_render(nullptr);
    stats_window_after_batch();
    // The delay is read now, so a change made in the Parameters dialog applies to the
    // very next interval.
    SetTimer(view.window, kTrainingTimer, training_interval_ms(app.params.delay),
             training_timer_proc);
    // The run's history measures at its log-spaced steps inside the delay that has just
    // begun: a measurement shorter than the delay does not hold up the next batch.
    history_update();
}
