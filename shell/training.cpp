// The training timer. Training is a chain of one-shot intervals rather than a periodic
// timer: the next interval is set only after a batch and its redraw, so a slow batch never
// queues up ticks behind itself and the interface stays responsive between batches.

#include "shell/training.h"

#include "core/grid.h"
#include "core/history.h"
#include "core/state.h"
#include "shell/lattice_window.h"
#include "shell/main_window.h"
#include "shell/stats_window.h"
#include "shell/timeline_window.h"
#include "view/render.h"
#include "view/step_overlay.h"

UINT training_interval_ms(double delay) {
    double ms = delay * 1000.0;
    // Written so that a NaN falls to the lower bound: every comparison with it is false.
    if (!(ms >= 1.0)) return 1;
    if (ms > 10000.0) return 10000;
    return static_cast<UINT>(ms);
}

namespace {

int32_t g_stop_at = 0;   // the settings' limit
int32_t g_run_stop = 0;  // this run's: g_stop_at, or 0 when the run began at or past it

// One batch, cut short where the limit falls inside it; the settings keep their size, and
// so do the snapshots the batch keeps.
bool batch_to_limit() {
    int32_t steps = app.params.patterns_per_redraw;
    if (g_run_stop > app.steps && g_run_stop - app.steps < steps) steps = g_run_stop - app.steps;
    return timeline_batch(&shell_timeline, steps);
}

}  // namespace

void training_stop_at(int32_t steps) {
    g_stop_at = steps > 0 ? steps : 0;
    g_run_stop = 0;
}

void training_started() { g_run_stop = app.steps < g_stop_at ? g_stop_at : 0; }

void CALLBACK training_timer_proc(HWND, UINT, UINT_PTR, DWORD) {
    if (!batch_to_limit()) return;
    // A batch moves the map on from the step an explanation describes.
    step_overlay_clear();
    scene_render(nullptr);
    stats_window_after_batch();
    lattice_window_after_batch();
    if (g_run_stop != 0 && app.steps == g_run_stop) {
        // As Stop Training: a Win32 timer repeats until killed.
        KillTimer(view.window, kTrainingTimer);
        g_run_stop = 0;
        app.training = 0;
        menu_set_training_state(1);
        history_update();
        return;
    }
    // The delay is read now, so a change made in the Parameters dialog applies to the
    // very next interval.
    SetTimer(view.window, kTrainingTimer, training_interval_ms(app.params.delay),
             training_timer_proc);
    // The run's history measures at its log-spaced steps inside the delay that has just
    // begun: a measurement shorter than the delay does not hold up the next batch.
    history_update();
}
