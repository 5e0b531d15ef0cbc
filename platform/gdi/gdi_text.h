// The seam between gdi.cpp, which owns the GDI object and DC records, and text.cpp, which
// owns fonts (FreeType faces found through fontconfig) and draws text. Only these two
// files include it.
#pragma once

#include "platform/internal.h"
#include "platform/win32.h"

struct FontRecord;  // text.cpp's

// --- text.cpp, for gdi.cpp --------------------------------------------------------------
// Frees a font made by text_font_create. Accepts none.
void text_font_free(FontRecord *font);
// The font behind the stock DEFAULT_GUI_FONT, made on first use and kept for the whole
// run; none only when even that could not be had (out of memory).
FontRecord *text_font_default();

// --- gdi.cpp, for text.cpp --------------------------------------------------------------
// A new GDI object for `font`, which it then owns (DeleteObject frees both). Returns none,
// having freed the font, when out of memory.
HGDIOBJ gdi_font_object(FontRecord *font);

// What a DC holds for drawing text.
struct GdiTextState {
    PixelBuffer *picture;  // none when the DC has nothing to draw on (its window is gone)
    FontRecord *font;      // the selected font; the default font for the stock one
    uint32_t text;         // 0x00RRGGBB
    uint32_t background;
    bool opaque;           // OPAQUE: the text's cell is filled with `background` first
};
// False for a handle that is not a live DC.
bool gdi_text_state(HDC dc, GdiTextState *state);
