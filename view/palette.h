// Pens and brushes by colour, made on first use and kept for the whole run, so that a
// redraw in many colours creates no GDI objects after its first time and never leaks them.
// Callers keep the number of distinct colours small (they quantise their colour ramps).
#pragma once

#include "platform/win32.h"

// A solid pen, one pixel wide, of `colour`. When it cannot be made (or the palette is
// full) the stock black pen, so the caller always has something to draw with.
HPEN palette_pen(COLORREF colour);

// A solid brush of `colour`; the stock white brush when it cannot be made.
HBRUSH palette_brush(COLORREF colour);

// Deletes every pen and brush the palette made. None of them may still be selected into a
// DC (scene_render puts the stock objects back after it used them). At exit, and in tests.
void palette_release();
