// The seam between the USER records (window.cpp, menu.cpp) and the backend that shows them.
// The records are the truth; a backend is told when something it shows has changed, and
// hands what the user did back as input messages. Exactly one backend is linked:
// backend_headless.cpp (no display, fake clock) or backend_fltk.cpp (a real window).
//
// No window procedure runs inside a backend's own event dispatch: input is queued, and a
// size change is applied once the backend's wait has returned, so the program only ever
// runs from GetMessageA/DispatchMessageA or from its own calls. The exception is a loop
// the toolkit runs itself (FLTK's open menu, a modal alert of its own), which applies size
// changes and dispatches paints and timers only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/user/resource_tables.h"
#include "platform/win32.h"

// --- Menus (menu.cpp) -----------------------------------------------------------------
struct MenuItemRecord {
    RcMenuItemKind kind = RcMenuCommand;
    UINT id = 0;                          // commands only
    std::string text;                     // with '&' mnemonics, as in the resource
    bool grayed = false;                  // MF_GRAYED or MF_DISABLED: cannot be chosen
    bool checked = false;                 // MF_CHECKED: shown with a check mark
    std::vector<MenuItemRecord> children;  // popups only
};

// A menu bar: its popups in display order, and the window showing it (none until
// attached). A backend rebuilds what it shows from here on backend_menu_changed.
struct MenuRecord {
    std::vector<MenuItemRecord> items;
    HWND window = nullptr;
};

// The menu built from resource `id` (rc_find_menu), or none when there is no such menu.
HMENU menu_create(unsigned id);
// Frees a menu made by menu_create; later calls with the handle fail.
void menu_free(HMENU menu);
void menu_attach(HMENU menu, HWND window);
// Whether the handle names a menu that menu_create made and menu_free has not freed.
bool menu_is_live(HMENU menu);
// The first item in display order whose command id is `id`, or none.
MenuItemRecord *menu_find_command(HMENU menu, UINT id);
// Frees every menu (headless_reset).
void menu_reset();

// --- window.cpp, for the backends ------------------------------------------------------
// The user did something: the message joins the queue behind what waits; a mouse move
// replaces a mouse move for the same window still waiting at the queue's end. Dropped for
// a window disabled by a modal dialog or message box (WindowRecord::modal_dialogs).
void window_input(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// A mouse message at client point (x, y), which may lie outside the client area while a
// button is held: such a one reaches the window only if it has the mouse capture when the
// program takes the message (SetCapture), as on Win32; inside points are window_input's.
void window_pointer_input(HWND window, UINT message, WPARAM keys, int x, int y);
// A key went down or up while the window had the keyboard. The layer makes it WM_KEYDOWN
// / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP with Alt held, and queues it like other input;
// `modifiers` are the KeyModifier keys held, `character` what the key types on the user's
// keyboard (TranslateMessage's WM_CHAR), 0 for none or a key going up.
enum KeyModifier { KeyShift = 1, KeyControl = 2, KeyAlt = 4 };
void window_key_input(HWND window, bool down, UINT virtual_key, unsigned modifiers,
                      unsigned character);
// The user resized the client area: the record takes the size, WM_SIZE is sent and the
// window invalidated. Nothing happens when the size is unchanged.
void window_client_resized(HWND window, int width, int height);
// window_peek_message, with the choice to leave WM_QUIT pending (headless_pump).
bool window_take_message(MSG *msg, bool take_quit);
// Only what runs in the background: a pending paint, else a due timer. For a backend's own
// nested loop (an open menu), where input belongs to that loop.
bool window_take_background(MSG *msg);
// Microseconds until the earliest timer is due (0 when one is), -1 with no timer set.
int64_t window_next_timer_us();
bool window_paint_pending(HWND window);
// The interval of the window's timer `id` in ms, or -1 when it is not set.
int window_timer_interval(HWND window, UINT_PTR id);
// Whether PostQuitMessage ran since the last window_reset, and its code.
bool window_quit_ever(int *exit_code);
// Drops every window record, class, timer and queued message without sending anything.
void window_reset();
// The handle main() gives WinMain.
HINSTANCE window_instance();
// main(): the backend is started when the program first registers a window class, so a
// program that ends before showing anything (its --help, a bad option) needs no display.
// `program` (argv[0]) names it in the one line printed on stderr when the backend cannot
// start; RegisterClassA then fails, as it would on a desktop without a window station.
void window_start_backend_on_demand(const char *program);
// Frame insets of AdjustWindowRect on this host, in pixels. The FLTK backend gives a window
// exactly its client size and shows the menu bar above it, `menu_bar_height` high.
constexpr int window_frame_width = 4;
constexpr int window_caption_height = 22;
constexpr int window_menu_bar_height = 25;
// The width of a window's vertical scroll bar, which stands right of the client area.
constexpr int window_scroll_bar_width = 16;
// The user worked the window's vertical scroll bar: WM_VSCROLL with `code` (an SB_ value)
// joins the queue as input. For SB_THUMBTRACK and SB_THUMBPOSITION `track_pos` is where the
// thumb is (GetScrollInfo's nTrackPos, and the message's high word); SB_ENDSCROLL ends the
// drag. Nothing happens for a window without the bar or while the bar is disabled.
void window_scroll_input(HWND window, int code, int track_pos);
// Whether the bar can be worked: present, and its page does not cover its whole range.
bool window_scroll_enabled(HWND window);

// --- the backend, for window.cpp and menu.cpp ------------------------------------------
// The layer's steady clock in microseconds (headless: the fake clock).
uint64_t backend_now_us();
// Takes the events that have arrived, without waiting; input becomes queued messages.
void backend_poll();
// Waits for events, at most `timeout_us` (-1: until one arrives). Returns false when
// nothing can ever arrive (headless: no timeout, and no idle handler that did something).
bool backend_wait(int64_t timeout_us);
// A top-level window record is complete (title, client size, menu attached): make what
// shows it, hidden, with its top-left corner at (x, y). False when that fails.
bool backend_window_create(HWND window, int x, int y);
void backend_window_destroy(HWND window);
// The program placed the window (SetWindowPos): its record's x, y, style and client size
// are the new ones. A top-level window without a frame covering the whole screen is shown
// full screen; the client size the record holds then is already the screen's less the menu.
void backend_window_placed(HWND window);
// The screen's size in pixels (headless: 1024 x 768).
void backend_screen_size(int *width, int *height);
// The record's visible flag, title or attached menu changed.
void backend_window_shown(HWND window);
void backend_window_title_changed(HWND window);
void backend_menu_changed(HWND window);
// The window's scroll bar record changed (range, page, position or tracking).
void backend_scroll_bar_changed(HWND window);
// The program drew into the window's surface; show it when next idle. Called for every
// window whose surface changed (gdi_window_surface_version), after each message and before
// each wait, whichever window the message was for: the program also draws straight into a
// window DC outside of paints, from a command that a key in another window sent.
void backend_window_present(HWND window);
// Where the window's frame is on the screen now: where it was placed, or where the user
// moved it (FLTK: the window manager's frame around it, where there is one).
void backend_window_position(HWND window, int *x, int *y);
// The screen `index` (0 the first): its area and work area. False for no such screen.
bool backend_screen(int index, RECT *area, RECT *work);
// The screen holding the point, else the nearest one.
int backend_screen_at(int x, int y);
// A modal message box (headless: recorded, answered by the test). Returns the button
// pressed: IDOK, or IDYES / IDNO for MB_YESNO.
int backend_message_box(HWND owner, const char *text, const char *caption, UINT type);
// main(): whether the backend can show windows here; when not, *error is the one line to
// print. `program` is argv[0].
bool backend_start(const char *program, std::string *error);
