// The off-screen picture a side window paints through: a memory DC with a bitmap of the
// client size, made on the first paint and again when the size changes. The window's record
// holds it in the fields memory_dc, bitmap, original_bitmap, bitmap_width and bitmap_height,
// which the tests read too.
#pragma once

#include "platform/win32.h"

// Frees the picture; the fields are then none and 0. Accepts a record without one.
template <typename Window>
void offscreen_release(Window *w) {
    if (w->memory_dc) {
        if (w->original_bitmap) SelectObject(w->memory_dc, w->original_bitmap);
        DeleteDC(w->memory_dc);
    }
    if (w->bitmap) DeleteObject(w->bitmap);
    w->memory_dc = nullptr;
    w->bitmap = nullptr;
    w->original_bitmap = nullptr;
    w->bitmap_width = w->bitmap_height = 0;
}

// A picture of width x height compatible with window_dc, kept when it has that size already.
// False, with none kept, when it cannot be had: then the caller draws straight into the
// window.
template <typename Window>
bool offscreen_ensure(Window *w, HDC window_dc, int width, int height) {
    if (w->bitmap && w->bitmap_width == width && w->bitmap_height == height) return true;
    offscreen_release(w);
    w->memory_dc = CreateCompatibleDC(window_dc);
    if (!w->memory_dc) return false;
    w->bitmap = CreateCompatibleBitmap(window_dc, width, height);
    if (!w->bitmap) {
        offscreen_release(w);
        return false;
    }
    w->original_bitmap = SelectObject(w->memory_dc, w->bitmap);
    w->bitmap_width = width;
    w->bitmap_height = height;
    return true;
}
