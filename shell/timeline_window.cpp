// The window's timeline. The engine records while the training timer runs its batches
// (training.cpp calls timeline_batch); this file shows snapshots, takes the bar's mouse and
// keys, runs Replay on a timer of its own and reads and writes timeline files.

#include "shell/timeline_window.h"

#include "core/grid.h"
#include "core/history.h"
#include "core/state.h"
#include "io/file_save.h"
#include "resources/resource.h"
#include "shell/errors.h"
#include "shell/file_commands.h"
#include "shell/lattice_window.h"
#include "shell/main_window.h"
#include "shell/stats_window.h"
#include "shell/training.h"
#include "view/render.h"
#include "view/step_overlay.h"
#include "view/timeline_bar.h"

Timeline shell_timeline = timeline_make();

namespace {

FileChooser g_timeline_chooser = {"vank timelines (*.vtl)\0*.vtl\0all files (*.*)\0*.*\0",
                                  "vtl", {}, {}};

bool g_bar_held = false;   // the bar has the mouse (a press on it, training stopped)
bool g_replaying = false;
int32_t g_replay_next = 0;  // the snapshot Replay shows next
UINT g_replay_interval = 0;

int client_height() {
    RECT client = {0, 0, 0, 0};
    GetClientRect(view.window, &client);
    return client.bottom - client.top;
}

int client_width() {
    RECT client = {0, 0, 0, 0};
    GetClientRect(view.window, &client);
    return client.right - client.left;
}

// Whether the timeline's snapshots fit app's map, so that one can be shown on it.
bool showable() {
    return app.grid != nullptr && shell_timeline.count > 0 &&
           app.grid->width == shell_timeline.width && app.grid->height == shell_timeline.height;
}

// The live map becomes a snapshot before another is shown or the timeline is saved, so that
// the run can be found again where it stopped (its step is seldom on the schedule).
void keep_live() {
    if (shell_timeline.shown < 0 && showable()) timeline_record(&shell_timeline);
}

// The side windows after the map changed: at once after a single change (a key, a click),
// by the rule of training's batches while the bar is dragged or Replay runs, so that their
// measuring never makes showing a snapshot wait.
void side_windows_settled() {
    stats_window_after_command();
    lattice_window_after_command();
}

void show_now(int32_t index) {
    keep_live();
    if (index >= shell_timeline.count) return;
    // The run's history reads as the run up to the step shown, as the same series.
    history_back_to(shell_timeline.snapshots[index].step);
    timeline_show(&shell_timeline, index);
    // The explanation of a single step belongs to the map it was drawn over.
    step_overlay_clear();
    scene_render(nullptr);
    if (g_bar_held || g_replaying) {
        stats_window_after_batch();
        lattice_window_after_batch();
    } else {
        side_windows_settled();
    }
}

void show_at_x(int x) {
    const int64_t last = timeline_bar_last_step(&shell_timeline, app.steps);
    const int64_t step = timeline_bar_step_at(x, last, client_width());
    const int32_t index = timeline_nearest(&shell_timeline, step);
    if (index >= 0 && index != shell_timeline.shown) timeline_window_show(index);
}

void CALLBACK replay_timer_proc(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_replaying) return;
    if (app.training != 0 || !showable() || g_replay_next >= shell_timeline.count) {
        timeline_window_replay_stop();
        return;
    }
    show_now(g_replay_next++);
    if (g_replay_next >= shell_timeline.count) {
        timeline_window_replay_stop();
        side_windows_settled();
        return;
    }
    SetTimer(view.window, kReplayTimer, g_replay_interval, replay_timer_proc);
}

int write_timeline(FILE *stream, const void *context) {
    return timeline_write(static_cast<const Timeline *>(context), stream);
}

}  // namespace

void timeline_window_restart() {
    timeline_window_replay_stop();
    timeline_start(&shell_timeline);
    timeline_bar.timeline = &shell_timeline;
}

void timeline_window_follow() {
    timeline_bar.timeline = &shell_timeline;
    if (shell_timeline.count > 0 && !showable()) {
        timeline_window_replay_stop();
        timeline_clear(&shell_timeline);
    }
}

void timeline_window_parameters_changed() {
    // A shown snapshot takes them when training branches from it (timeline_branch).
    if (shell_timeline.shown < 0 && showable()) timeline_record(&shell_timeline);
}

bool timeline_window_show(int32_t index) {
    if (app.training != 0 || !showable() || index < 0 || index >= shell_timeline.count)
        return false;
    show_now(index);
    return true;
}

void timeline_window_toggle(HWND window) {
    timeline_bar.shown = !timeline_bar.shown;
    timeline_bar.timeline = &shell_timeline;
    CheckMenuItem(GetMenu(window), IDM_TIMELINE,
                  MF_BYCOMMAND | (timeline_bar.shown ? MF_CHECKED : MF_UNCHECKED));
    // The picture's size changes: as for a new window size, the explanation goes.
    step_overlay_clear();
    InvalidateRect(window, nullptr, FALSE);
}

bool timeline_bar_press(HWND window, int x, int y) {
    const int height = client_height();
    const int bar = timeline_bar_height(height);
    if (bar == 0 || y < height - bar) return false;
    if (app.training != 0) return true;  // the bar is no handle on a map that trains
    timeline_window_replay_stop();
    g_bar_held = true;
    SetCapture(window);
    show_at_x(x);
    return true;
}

bool timeline_bar_move(int x) {
    if (!g_bar_held) return false;
    show_at_x(x);
    return true;
}

bool timeline_bar_release() {
    if (!g_bar_held) return false;
    g_bar_held = false;
    if (GetCapture() == view.window) ReleaseCapture();
    side_windows_settled();
    return true;
}

bool timeline_window_key(WPARAM key) {
    if (!timeline_bar.shown || (key != VK_LEFT && key != VK_RIGHT)) return false;
    if (app.training != 0 || !showable()) return true;
    timeline_window_replay_stop();
    const int32_t current = timeline_current(&shell_timeline);
    int32_t index = current;
    if (key == VK_RIGHT) {
        index = current + 1;
    } else if (shell_timeline.shown >= 0 || shell_timeline.snapshots[current].step == app.steps) {
        // A live map past its last snapshot goes back to that one first.
        index = current - 1;
    }
    if (index >= 0 && index < shell_timeline.count) timeline_window_show(index);
    return true;
}

void timeline_window_replay(HWND window) {
    if (g_replaying) {
        timeline_window_replay_stop();
        return;
    }
    if (app.training != 0 || !showable() || shell_timeline.count < 2) return;
    g_replaying = true;
    g_replay_next = 0;
    g_replay_interval = training_interval_ms(app.params.delay);
    replay_timer_proc(window, WM_TIMER, kReplayTimer, 0);
}

void timeline_window_replay_stop() {
    if (!g_replaying) return;
    g_replaying = false;
    if (view.window) KillTimer(view.window, kReplayTimer);
}

bool timeline_window_replaying() { return g_replaying; }

void command_save_timeline() {
    if (shell_timeline.count == 0 || !showable()) {
        show_error(ErrNoMap);
        return;
    }
    char title[81];
    LoadStringA(shell_instance, IDS_SAVE_TIMELINE, title, sizeof title);
    const char *path = file_chooser_run(&g_timeline_chooser, title, false);
    if (path == nullptr) return;
    // The chooser's loop keeps training, so what is written is the timeline as it is now.
    keep_live();
    const ErrorCode saved = file_save(path, write_timeline, &shell_timeline);
    if (saved != ErrOk) show_error(saved, path);
}

int command_open_timeline() {
    char title[81];
    LoadStringA(shell_instance, IDS_OPEN_TIMELINE, title, sizeof title);
    const char *path = file_chooser_run(&g_timeline_chooser, title, true);
    if (path == nullptr) return -1;
    return timeline_window_open(path);
}

int timeline_window_open(const char *path) {
    FILE *stream = file_open_regular(path);
    if (stream == nullptr) {
        show_error(ErrFileOpen, path);
        return -1;
    }
    Timeline read = timeline_make(shell_timeline.bound);
    const ErrorCode code = timeline_read(&read, stream);
    file_calls().close(stream);
    if (code != ErrOk) {
        show_error(code, path);
        return -1;
    }
    const ErrorCode resumed = timeline_resume(&read);
    if (resumed != ErrOk) {
        timeline_clear(&read);
        show_error(resumed);
        return -1;
    }
    timeline_window_replay_stop();
    timeline_clear(&shell_timeline);
    shell_timeline = read;
    timeline_bar.timeline = &shell_timeline;
    // Another run: its history starts here, and a preset's count belongs to the one before.
    history_restart();
    history_update();
    training_stop_at(0);
    step_overlay_clear();
    scene_render(nullptr);
    return 0;
}

void timeline_window_release() {
    timeline_window_replay_stop();
    g_bar_held = false;
    timeline_clear(&shell_timeline);
    timeline_bar = TimelineBar{false, nullptr};
}
