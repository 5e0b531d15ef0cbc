// The web backend's two halves: the C++ files of this folder, and web_page.js, which owns
// the page (panels, canvases, menus, dialogs, the file picker). The C++ side calls the page
// through the functions below (EM_JS in web_calls.cpp); the page never calls into the
// program: what the user does waits in the page's queue as events, which the backend takes
// in backend_poll, so the program runs only from its own loops, as on the other backends.
// Strings cross as UTF-8; the program's own texts are Windows-1252 (web_utf8_of).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

// The kinds of event in the page's queue, and what their fields a..d hold. web_page.js
// keeps the same numbers.
enum WebEventKind {
    WebEventNone = 0,
    WebEventMouse = 1,         // window, message, keys, x, y
    WebEventKey = 2,           // window, down, virtual key, modifiers (KeyModifier), character
    WebEventCommand = 3,       // window, menu item id
    WebEventClose = 4,         // window
    WebEventWheel = 5,         // window, keys, notches (away from the user positive), x, y
    WebEventResize = 6,        // window, client width, client height
    WebEventScroll = 7,        // window, SB_ code, track position
    WebEventDialogClick = 8,   // dialog, control index
    WebEventDialogEdit = 9,    // dialog, control index; the text
    WebEventDialogSelect = 10, // dialog, control index, selection
    WebEventDialogFocus = 11,  // dialog, control index (-1 for none)
    WebEventDialogKey = 12,    // dialog, VK_RETURN or VK_ESCAPE
    WebEventDialogLetter = 13, // dialog, letter, with Alt held
    WebEventDialogClose = 14,  // dialog
    WebEventBoxDone = 15,      // message box serial
    WebEventChooserDone = 16,  // chooser serial, chosen; the name
};

struct WebEvent {
    int kind = WebEventNone;
    uintptr_t window = 0;
    int a = 0, b = 0, c = 0, d = 0;
    std::string text;  // UTF-8
};

// The next event of the page's queue; false when it is empty.
bool web_take_event(WebEvent *event);
// Waits until an event arrives or `timeout_ms` passed (-1: no time limit). Suspends the
// program (Asyncify), so the browser runs meanwhile.
void web_wait(double timeout_ms);
double web_now_ms();

// A Windows-1252 text as UTF-8, and back (characters outside it become '?').
std::string web_utf8_of(const std::string &text);
std::string web_cp1252_of(const std::string &utf8);
// A JSON string literal of a UTF-8 text.
std::string web_json_string(const std::string &utf8);

// --- the page's side, called from C++ ---------------------------------------------------
void web_page_window_create(HWND window, const std::string &json);
void web_page_window_destroy(HWND window);
void web_page_window_show(HWND window, bool visible);
void web_page_window_title(HWND window, const std::string &utf8);
void web_page_window_menu(HWND window, const std::string &json);
void web_page_window_size(HWND window, int width, int height);
// Moves the window's panel to the page position x, y, or makes it cover the page ("full").
void web_page_window_place(HWND window, const std::string &json);
// The page's viewport in CSS pixels: the screen a window may fill.
void web_page_screen_size(int *width, int *height);
void web_page_window_scroll(HWND window, const std::string &json);
void web_page_window_pixels(HWND window, const uint8_t *rgba, int width, int height);
void web_page_box_open(int serial, HWND owner, const std::string &json);
void web_page_box_close(int serial);
void web_page_dialog_open(HWND dialog, HWND owner, const std::string &json);
void web_page_dialog_bitmap(HWND dialog, int index, const uint8_t *rgba, int width, int height);
void web_page_dialog_control(HWND dialog, int index, const std::string &json);
void web_page_dialog_focus(HWND dialog, int index);
void web_page_dialog_close(HWND dialog);
void web_page_chooser_open(int serial, HWND owner, const std::string &json);
void web_page_chooser_close(int serial);
void web_page_download(const std::string &name, const uint8_t *bytes, size_t size);
