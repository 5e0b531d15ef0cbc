// Faces for a host without a font system (the browser): DejaVu Sans and DejaVu Sans Bold,
// read from the folder VANK_FONT_DIR (the web build embeds them as /fonts; the Linux
// reference of the page's tests reads Debian's), rendered by stb_truetype. Every face name is served by DejaVu Sans, the default face this layer falls
// back to elsewhere too; a weight of 600 or more takes the bold face. stb_truetype does not
// hint, so letters come out a little softer than FreeType's, with advances rounded from the
// design widths; the layout rules of text.cpp are the same.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/gdi/text_face.h"

#ifndef VANK_FONT_DIR
#define VANK_FONT_DIR "/fonts"
#endif

struct TextFace {
    const stbtt_fontinfo *info = nullptr;  // shared: a file is read once per run
    float scale_x = 1, scale_y = 1;
};

namespace {

struct LoadedFile {
    bool tried = false;
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info;
    bool ok = false;
};

const stbtt_fontinfo *load(LoadedFile *f, const char *path) {
    if (f->tried) return f->ok ? &f->info : nullptr;
    f->tried = true;
    FILE *file = std::fopen(path, "rb");
    if (!file) return nullptr;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        f->bytes.insert(f->bytes.end(), chunk, chunk + n);
    std::fclose(file);
    f->ok = !f->bytes.empty() && stbtt_InitFont(&f->info, f->bytes.data(),
                                                stbtt_GetFontOffsetForIndex(f->bytes.data(), 0));
    return f->ok ? &f->info : nullptr;
}

int u16(const stbtt_fontinfo *info, stbtt_uint32 table, int offset) {
    return ttUSHORT(info->data + table + offset);
}
int s16(const stbtt_fontinfo *info, stbtt_uint32 table, int offset) {
    return ttSHORT(info->data + table + offset);
}

}  // namespace

TextFace *text_face_open(const LOGFONTA &lf, int weight) {
    static LoadedFile regular, bold;
    (void)lf;
    const stbtt_fontinfo *info = weight >= FW_SEMIBOLD
                                     ? load(&bold, VANK_FONT_DIR "/DejaVuSans-Bold.ttf")
                                     : nullptr;
    if (!info) info = load(&regular, VANK_FONT_DIR "/DejaVuSans.ttf");
    if (!info) return nullptr;
    TextFace *face = new (std::nothrow) TextFace;
    if (face) face->info = info;
    return face;
}

void text_face_close(TextFace *face) { delete face; }

void text_face_metrics(const TextFace *face, TextFaceMetrics *m) {
    const stbtt_fontinfo *info = face->info;
    const stbtt_uint32 head = stbtt__find_table(info->data, info->fontstart, "head");
    const stbtt_uint32 hhea = stbtt__find_table(info->data, info->fontstart, "hhea");
    const stbtt_uint32 os2 = stbtt__find_table(info->data, info->fontstart, "OS/2");
    const stbtt_uint32 post = stbtt__find_table(info->data, info->fontstart, "post");
    const double units = head && u16(info, head, 18) > 0 ? u16(info, head, 18) : 2048;
    double ascent = 0, descent = 0, line = 0, max_advance = 0;
    if (hhea) {
        ascent = s16(info, hhea, 4);
        descent = -s16(info, hhea, 6);
        line = ascent + descent + s16(info, hhea, 8);
        max_advance = u16(info, hhea, 10);
    }
    double average = max_advance / 2.0;
    double strike_pos = units * 0.25, strike_size = units / 20.0;
    if (os2) {
        if (u16(info, os2, 74) + u16(info, os2, 76) > 0) {
            ascent = u16(info, os2, 74);
            descent = u16(info, os2, 76);
        }
        if (s16(info, os2, 2) > 0) average = s16(info, os2, 2);
        if (s16(info, os2, 26) > 0) {
            strike_pos = s16(info, os2, 28);
            strike_size = s16(info, os2, 26);
        }
    }
    if (ascent + descent <= 0) {
        ascent = units * 0.8;
        descent = units * 0.2;
    }
    m->units_per_em = units;
    m->win_ascent = ascent;
    m->win_descent = descent;
    m->average_width = average;
    m->max_advance = max_advance;
    m->line_height = line;
    m->strike_position = strike_pos;
    m->strike_size = strike_size;
    m->underline_position = post ? s16(info, post, 8) : -units / 10.0;
    m->underline_thickness = post ? s16(info, post, 10) : units / 20.0;
}

void text_face_set_size(TextFace *face, int em_x, int em_y) {
    face->scale_x = stbtt_ScaleForMappingEmToPixels(face->info, float(em_x));
    face->scale_y = stbtt_ScaleForMappingEmToPixels(face->info, float(em_y));
}

bool text_face_render(TextFace *face, uint32_t character, TextGlyphImage *g) {
    const stbtt_fontinfo *info = face->info;
    const int glyph = stbtt_FindGlyphIndex(info, int(character));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info, glyph, &advance, &bearing);
    g->advance = int(std::lround(advance * double(face->scale_x)));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info, glyph, face->scale_x, face->scale_y, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) return true;
    try {
        g->coverage.assign(size_t(x1 - x0) * size_t(y1 - y0), 0);
    } catch (const std::bad_alloc &) {
        g->coverage = std::vector<uint8_t>();
        return true;
    }
    stbtt_MakeGlyphBitmap(info, g->coverage.data(), x1 - x0, y1 - y0, x1 - x0, face->scale_x,
                          face->scale_y, glyph);
    g->width = x1 - x0;
    g->rows = y1 - y0;
    g->left = x0;
    g->top = -y0;
    return true;
}
