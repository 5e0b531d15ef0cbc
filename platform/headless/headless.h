// Test-side controls of the headless backend: no display, a fake clock, and hooks that play
// the user for message boxes, dialogs and the file chooser. Only tests include this; the
// program itself sees nothing but platform/win32.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"

// Destroys every window, timer, queued message, recorded message box and installed hook,
// and sets the fake clock back to 0. Call between tests.
void headless_reset();

// --- Time and the message queue -------------------------------------------------------
// The layer's steady clock is fake here and starts at 0 ms. It moves when told to, and
// when GetMessageA or a modal loop has nothing to do but wait for a timer: then it jumps
// to that timer's deadline instead of sleeping.
void headless_advance_clock(uint32_t ms);
uint64_t headless_now_ms();

// Dispatches queued messages, pending paints and due timers, in the layer's order, until
// nothing waits (WM_QUIT is left for GetMessageA and ends the pumping). Returns the number
// of messages dispatched.
int headless_pump();

// Whether PostQuitMessage has been called since the last reset, and with which code.
bool headless_quit_posted(int *exit_code);

// Plays the user while GetMessageA (or a modal loop) would wait for events: post input,
// choose menu items, advance the clock. Return false when there is nothing more to do;
// then the fake clock jumps to the earliest timer, or, with no timer set, GetMessageA
// returns -1 instead of hanging. Without a handler the same happens at once.
typedef std::function<bool()> HeadlessIdleHandler;
void headless_set_idle_handler(HeadlessIdleHandler handler);

// --- Windows --------------------------------------------------------------------------
// Resizes the client area as a user would: the surface follows, WM_SIZE is sent and the
// window invalidated.
void headless_set_client_size(HWND window, int width, int height);
std::string headless_window_title(HWND window);
// Whether a paint is pending.
bool headless_paint_pending(HWND window);
// The one screen (MonitorFromWindow, GetMonitorInfoA, GetSystemMetrics): its area and its
// work area, the part without the desktop's panels. headless_reset sets both to
// kHeadlessScreenWidth x kHeadlessScreenHeight at (0, 0).
constexpr int kHeadlessScreenWidth = 1024;
constexpr int kHeadlessScreenHeight = 768;
void headless_set_screen(const RECT &area, const RECT &work);
// The user drags the window's frame so that its top-left corner is at (x, y).
void headless_move_window(HWND window, int x, int y);
// Whether a display would show the window's surface as it is now: the layer has told the
// backend to show everything drawn into the window so far. False while some drawing waits
// to be shown (a display would show an older picture), and for a window that is gone.
bool headless_screen_current(HWND window);
// The interval of the window's timer `id` in ms, or -1 when it is not set.
int headless_timer_interval(HWND window, UINT_PTR id);
// Input as the backend delivers it: queued behind what waits, a mouse move replacing a
// mouse move still queued for the window (as Win32 coalesces them). Input to a window that
// a modal dialog disables is dropped, here and in headless_close_window.
void headless_input(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The pointer as the user moves it, at client point (x, y): a mouse message queued as
// input, which from outside the client area (a drag that left the window) reaches the
// window only if it has the mouse capture when the program takes the message.
void headless_mouse(HWND window, UINT message, WPARAM keys, int x, int y);
// The user presses the frame's close button: WM_CLOSE is queued as input.
void headless_close_window(HWND window);
// The user presses and releases `virtual_key` with `modifiers` held, on a US keyboard:
// WM_KEYDOWN and WM_KEYUP are queued as input (WM_SYSKEYDOWN / WM_SYSKEYUP with Alt), and
// TranslateMessage makes the key down into the character it types (letters, digits,
// space, Return, Esc, Tab, Backspace; Ctrl with a letter types its control character).
enum HeadlessModifier { HeadlessKeyShift = 1, HeadlessKeyControl = 2, HeadlessKeyAlt = 4 };
void headless_key(HWND window, int virtual_key, unsigned modifiers = 0);

// --- Menus ----------------------------------------------------------------------------
struct HeadlessMenuItem {
    UINT id;            // 0 for separators and popups
    std::string text;   // as in the resource, with '&'
    bool grayed;
    bool checked;       // CheckMenuItem's mark
    bool separator;
    bool popup;
    int depth;          // 0 for the menu bar's popups, 1 for their items
};
// The menu as a flat list in display order.
std::vector<HeadlessMenuItem> headless_menu_items(HMENU menu);
// The user chooses the command `id` from the window's menu: WM_COMMAND(id) is queued as
// input. False, with nothing queued, when the menu has no such item or it is greyed, or
// a modal dialog disables the window.
bool headless_choose_menu(HWND window, UINT id);

// --- Scroll bars ----------------------------------------------------------------------
// A window's vertical scroll bar as the user would see it; present is false for a window
// made without WS_VSCROLL.
struct HeadlessScrollBar {
    bool present = false;
    bool enabled = false;  // the page does not cover the whole range
    int min = 0, max = 0, page = 0, pos = 0, track_pos = 0;
    bool tracking = false;  // the thumb is being dragged
};
HeadlessScrollBar headless_scroll_bar(HWND window);
// The user works the bar: an arrow (SB_LINEUP, SB_LINEDOWN), the trough (SB_PAGEUP,
// SB_PAGEDOWN), the thumb dragged to `track_pos` (SB_THUMBTRACK, then SB_THUMBPOSITION where
// it is let go), and SB_ENDSCROLL when the button comes up. WM_VSCROLL is queued as input;
// nothing happens while the bar is disabled.
void headless_scroll(HWND window, int code, int track_pos = 0);

// --- Message boxes --------------------------------------------------------------------
struct HeadlessMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
// Every MessageBoxA since the last reset, in order.
const std::vector<HeadlessMessageBox> &headless_message_boxes();
void headless_clear_message_boxes();
// Plays the user for the boxes from now on: returns the button pressed (IDOK, IDYES, IDNO).
// Without one, or after setting none, each box is answered at once with its first button:
// OK, or Yes.
typedef std::function<int(const HeadlessMessageBox &box)> HeadlessMessageBoxAnswer;
void headless_set_message_box_answer(HeadlessMessageBoxAnswer answer);

// --- Dialogs --------------------------------------------------------------------------
// DialogBoxParamA builds the dialog from its template, sends WM_INITDIALOG, then calls the
// handler with the dialog and the template's id. The handler plays the user through the
// Win32 control calls and the functions below. When the handler returns and the dialog has
// not ended, DialogBoxParamA sends it WM_CLOSE and returns what the
// procedure did with that. With no handler installed the dialog is closed the same way.
typedef std::function<void(HWND dialog, int template_id)> HeadlessDialogHandler;
void headless_set_dialog_handler(HeadlessDialogHandler handler);
// A click on the button `id`.
void headless_dialog_click(HWND dialog, int id);
// A key as a user presses it in the dialog: VK_RETURN presses the default button (a
// focused button takes it itself), VK_ESCAPE sends IDCANCEL, VK_TAB moves the focus to the
// next tab stop, and 'A'..'Z' / '0'..'9' are Alt+that key: the '&' mnemonic of a label
// focuses the tab stop after it, a button's clicks the button.
void headless_dialog_key(HWND dialog, int virtual_key);
// Typing into an edit control replaces its text; an ES_NUMBER field drops non-digits.
void headless_dialog_type(HWND dialog, int id, const char *text);
// The entries of a combo box, and whether the dialog has ended (and its result).
std::vector<std::string> headless_combo_items(HWND dialog, int id);
// Only meaningful while the handler runs: a handle that is no longer an open dialog counts
// as ended, with *result untouched.
bool headless_dialog_ended(HWND dialog, INT_PTR *result);
// The dialog as it would be on screen: its caption, client size and base units in pixels,
// and each control in template order (which is the Tab order), positions in pixels from
// the client origin. Empty for a handle that is not an open dialog.
struct HeadlessControl {
    int id;
    std::string class_name;   // "STATIC", "EDIT", "COMBOBOX" or "BUTTON"
    std::string text;         // edits: the content; lists: the selected entry
    int x, y, cx, cy;
    bool tab_stop;
    bool focused;
    bool is_default;
    bool is_bitmap;           // an SS_BITMAP static whose picture was found
};
struct HeadlessDialogInfo {
    std::string caption;
    int width = 0, height = 0;
    int base_x = 0, base_y = 0;
    std::vector<HeadlessControl> controls;
};
HeadlessDialogInfo headless_dialog_info(HWND dialog);

// --- File chooser ---------------------------------------------------------------------
// GetOpenFileNameA and GetSaveFileNameA call the chooser with their settings; the chooser returns the name the
// user typed or picked (then the layer applies the default extension and the must-exist
// flags as the real chooser would), or nothing to cancel. With none installed it cancels.
typedef std::function<std::optional<std::string>(const OPENFILENAMEA *settings)>
    HeadlessFileChooser;
void headless_set_file_chooser(HeadlessFileChooser chooser);
// While the chooser runs: whether it is GetSaveFileNameA's (its button reads "Save")
// rather than GetOpenFileNameA's.
bool headless_chooser_saves();
