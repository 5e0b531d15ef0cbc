// Shared between this layer's own files; the program never includes it. Each file owns
// the records of its Win32 area; this header holds what more than one of them touches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

// A 32-bit picture, rows top to bottom, each pixel 0x00RRGGBB.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

inline uint32_t pixel_from_colorref(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF colorref_from_pixel(uint32_t p) {
    return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
}

enum WindowKind { WindowTopLevel, WindowDialog };

struct DialogRecord;  // dialog.cpp's

// A window's standard vertical scroll bar (scroll.cpp). Win32 starts a bar at 0 .. 100.
// The user's drag of the thumb shows in it only as the program takes each WM_VSCROLL, so
// that GetScrollInfo's nTrackPos during SB_THUMBTRACK is that message's position, as on
// Win32, whose bar sends its messages while the drag goes on.
struct ScrollBarRecord {
    bool present = false;  // the window was made with WS_VSCROLL
    int min = 0, max = 100;
    int page = 0;
    int pos = 0;
    int track_pos = 0;     // the thumb while the user drags it, else pos
    bool tracking = false;
};

// One window or dialog. window.cpp creates and frees them; a field is written by the file
// that owns its Win32 area, and read by anyone.
struct WindowRecord {
    WindowKind kind = WindowTopLevel;
    WNDPROC proc = nullptr;       // top-level windows: the class's window procedure
    // Dialogs: the window they are modal to. Top-level windows: the owner given as the
    // parent to CreateWindowExA, whose DestroyWindow destroys them first.
    HWND owner = nullptr;
    std::string title;
    int client_width = 0;         // the client area the window currently has
    int client_height = 0;
    DWORD style = 0;              // top-level windows: as made, or as SetWindowLongA set it
    // Top-level windows: the frame's top-left corner on the screen, as the program placed
    // it (GetWindowRect asks the backend where the user has moved it since).
    int x = 0, y = 0;
    // The smallest client area the user may size it to, from the program's answer to
    // WM_GETMINMAXINFO when the window was made (top-level windows).
    int min_client_width = 0;
    int min_client_height = 0;
    HMENU menu = nullptr;
    bool visible = false;
    bool destroyed = false;       // DestroyWindow ran; the record stays until the layer drops it
    void *backend = nullptr;      // the backend's own object for this window (an FLTK window)
    DialogRecord *dialog = nullptr;  // dialogs only; owned by dialog.cpp
    // Modal dialogs open over this window (dialog.cpp counts them). While it is non-zero
    // the window is disabled as Win32's owner of a modal dialog is: window_input drops the
    // user's input to it (clicks, keys, menu choices, the close button); posted messages,
    // paints and timers still arrive.
    int modal_dialogs = 0;
    ScrollBarRecord vscroll;      // at the right of the client area when present
};

// gdi.cpp owns every window's surface: the picture the window shows. It is made on first
// use at the window's client size and remade when that size changes.
PixelBuffer *gdi_window_surface(HWND window);
void gdi_window_surface_release(HWND window);
// Moves on every drawing call into one of the window's DCs (0 before the first), so the
// layer can tell a surface that changed since it was last shown.
uint64_t gdi_window_surface_version(HWND window);
// Refuses CreateCompatibleBitmap for pictures of more than `max_pixels` pixels, so tests
// can fail a bitmap without exhausting memory; a negative value restores the default limit.
void gdi_set_bitmap_limit(int64_t max_pixels);

// --- scroll.cpp, for window.cpp -------------------------------------------------------
// A WM_VSCROLL that window_scroll_input queued is being taken: the thumb's drag (its whole
// position `track_pos`) and the drag's end reach the bar's record now.
void scroll_input_taken(HWND window, int code, int track_pos);
// window.cpp: queues the user's WM_VSCROLL, to be handed to scroll_input_taken when taken.
void window_scroll_queue(HWND window, WPARAM wparam, int track_pos);

// --- window.cpp: records and the queue, for the layer's other files -------------------
// A record for a window that window.cpp does not make itself (dialogs). The caller fills
// proc with a window procedure (for a dialog, one that forwards to its dialog procedure),
// so the queue, DispatchMessageA and SendMessageA treat it like any other window, and
// makes its backend object itself. Returns none when out of memory.
HWND window_record_create(WindowKind kind, HWND owner);
// Ends a record made by window_record_create without sending anything: drops its queued
// messages, timers and pending paint and releases its surface. The caller has already
// freed its backend object. The record stays, marked destroyed, so a stale handle fails
// safely instead of touching freed memory.
void window_record_destroy(HWND window);
// Whether the handle names a record of this layer that is not destroyed.
bool window_is_live(HWND window);
// One turn of a modal loop, without waiting: takes the next message in the layer's order
// (posted and input messages, then WM_QUIT, then paints, then due timers). False when
// nothing waits. A modal loop that takes WM_QUIT ends and posts it again with
// PostQuitMessage, as Win32's do.
bool window_peek_message(MSG *msg);
// Waits for the backend's events, at most until the earliest timer is due. Returns false
// when nothing can ever arrive (headless, with no timer and no idle handler); a loop must
// then stop instead of spinning.
bool window_wait_event();

// backend_headless_dialog.cpp: forgets the test's dialog handler and file chooser, so
// headless_reset can leave nothing installed.
void headless_dialog_reset();
