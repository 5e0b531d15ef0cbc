// The seam between text.cpp, which lays text out and draws it, and the font engine that
// finds faces and renders glyphs: FreeType with fontconfig on a desktop (text_face_ft.cpp),
// stb_truetype with the DejaVu faces built in where there is no font system (the browser,
// text_face_stb.cpp). Exactly one engine is linked. Only text.cpp includes this header.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32.h"

struct TextFace;  // the engine's

// A face's design metrics in its own font units, as Win32 reads a TrueType font: the
// vertical extent from the OS/2 table's Windows ascent and descent where it has them, the
// average width from its xAvgCharWidth, the strike-out bar from its yStrikeout fields; each
// falls back to the face's other tables when absent, so every field is positive but the
// underline's position (negative: below the baseline).
struct TextFaceMetrics {
    double units_per_em = 2048;
    double win_ascent = 0, win_descent = 0;
    double average_width = 0;
    double max_advance = 0;
    double line_height = 0;  // the hhea line spacing
    double strike_position = 0, strike_size = 0;
    double underline_position = 0, underline_thickness = 0;
};

// One character rendered at the face's current size.
struct TextGlyphImage {
    int advance = 0;          // whole pixels from this pen position to the next one's
    int left = 0, top = 0;    // the coverage map's corner from the pen on the baseline (top: up)
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage;  // rows x width, 0 (none) .. 255 (full); empty for none
};

// The installed face for a LOGFONTA at `weight`: the one it names, else the default face of
// its family (DejaVu Sans, Serif or Sans Mono), else any sans-serif face. None when there is
// none at all; text.cpp then draws nothing but keeps the metrics of the size.
TextFace *text_face_open(const LOGFONTA &lf, int weight);
void text_face_close(TextFace *face);  // accepts none
void text_face_metrics(const TextFace *face, TextFaceMetrics *metrics);
// Sets the size glyphs are rendered at: an em of `em_y` pixels, stretched to `em_x` wide.
void text_face_set_size(TextFace *face, int em_x, int em_y);
// Renders the Unicode character. False when the face cannot (the glyph is then blank with
// no advance); a character without ink comes back with its advance and no coverage.
bool text_face_render(TextFace *face, uint32_t character, TextGlyphImage *glyph);
