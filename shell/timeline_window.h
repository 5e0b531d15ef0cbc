// The timeline in the window: the run's snapshots (core/timeline.h), the bar under the map
// (view/timeline_bar.h) with its mouse and keys, Replay, and File > Save Timeline... and
// Open Timeline.... Showing a snapshot makes the window's map, count and parameters the
// snapshot's; training or a single step from it branches the run.
#pragma once

#include <cstdint>

#include "core/timeline.h"
#include "platform/win32.h"

// The run's timeline; it records while the window trains.
extern Timeline shell_timeline;

// The id of Replay's timer on the main window.
constexpr UINT_PTR kReplayTimer = 2;

// A new timeline starting from app's map as it is now (Initialize, Load Map). With no
// memory for it the timeline stays empty and training goes on without one.
void timeline_window_restart();

// After any command: a map that is gone or of another size than the timeline's ends it.
void timeline_window_follow();

// The Parameters dialog changed the settings: the map training goes on from keeps them.
void timeline_window_parameters_changed();

// Shows snapshot `index` while training is stopped: the net, the title's count, the
// Statistics and lattice windows and the parameters follow at once (the live map is kept
// as a snapshot first). False, showing nothing, while training or for no such snapshot.
bool timeline_window_show(int32_t index);

// View > Timeline: shows or hides the bar; the item's check mark follows.
void timeline_window_toggle(HWND window);

// A left press at (x, y) of the client area: true when it fell on the shown bar, which
// then takes it (and the drags that follow, while training is stopped).
bool timeline_bar_press(HWND window, int x, int y);
// A move of the mouse while the bar holds it: true when it did.
bool timeline_bar_move(int x);
// The button went up, or the capture went elsewhere: true when the bar held the mouse.
bool timeline_bar_release();

// Left and Right while the bar is shown and training is stopped: the previous and the next
// snapshot. True when the key was the bar's.
bool timeline_window_key(WPARAM key);

// Actions > Replay: shows the snapshots from the first on, one per delay of the parameters
// in force when it starts, as training redraws. Choosing it again stops it; so do training,
// a single step, Initialize, Load Map, Open Timeline and the bar. Only while training is
// stopped and the timeline holds two snapshots or more.
void timeline_window_replay(HWND window);
void timeline_window_replay_stop();
bool timeline_window_replaying();

// File > Save Timeline...: chooses a file and writes the timeline through file_save, with
// the message and path of a failure; with no timeline says there is no map.
void command_save_timeline();

// File > Open Timeline...: chooses a file and opens it (timeline_window_open). Returns 0
// on success, -1 otherwise.
int command_open_timeline();

// Reads the timeline file at `path` and continues it: the map of its latest snapshot, with
// its count, generator and parameters. A file that cannot be opened or read is told with
// its path, and map, count and timeline stay as they were. Returns 0 or -1.
int timeline_window_open(const char *path);

// Frees the timeline and stops Replay (exit, tests).
void timeline_window_release();
