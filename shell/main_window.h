// The main window: start-up, the message loop and the release of resources at exit, the
// window procedure with its command and mouse tables, and the menu's training state.
// The window's view state (handle, camera, drawing resources, drag) is `view`
// (view/render.h); the program's settings and map are `app` (core/state.h).
#pragma once

#include "platform/win32.h"

// The instance handle WinMain was given; dialogs and strings are loaded from it.
extern HINSTANCE shell_instance;

// The window class of the main window.
constexpr const char *kMainWindowClass = "VankClass";

// WinMain's start-up, everything before the message loop: registers the class (unless
// `previous` is given), seeds the random generator from the time, creates the camera with
// the reset view, the pens and the window (client area 319 x 319 at (30, 30)), gets the
// window DC and a memory DC (each failure shows "initialization failed" and start-up goes
// on without it), loads the menu's keys, and shows the window with `show`.
// Returns 0 when the window is up. Returns a non-zero exit code, with everything made so
// far released, when the class cannot be registered, the camera cannot be made (after
// showing "not enough memory") or the window cannot be created.
int main_window_start(HINSTANCE instance, HINSTANCE previous, int show);

// The message loop. Returns the exit code: the quit code of WM_QUIT, or 1 when
// GetMessageA fails.
int main_window_run();

// One message of the loop: a key of the menu's accelerator table becomes its command
// (TranslateAcceleratorA); anything else is translated and dispatched.
void main_window_handle_message(MSG *message);

// Releases what main_window_start made (DCs, off-screen bitmap, grey pen, camera) and the
// map. Safe to call after a failed start.
void main_window_finish();

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Switches the menu between its two states: `stopped` = 0 when training starts (Load Map
// and Grid/Shape... greyed, the training item becomes "S&top Training" with id 530), 1 when
// it stops (both enabled again, "&Start Training" with id 529).
void menu_set_training_state(int stopped);
