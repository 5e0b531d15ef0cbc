// Faces from FreeType, found through fontconfig by face name, weight and slant. A face that
// is not installed falls back to the default face of its family (DejaVu Sans, Serif or Sans
// Mono), so every host shows the same letters; only when even that is missing does
// fontconfig's own choice of a sans-serif face serve. Glyphs are FreeType's hinted ones.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/gdi/text_face.h"

struct TextFace {
    FT_Face face = nullptr;
};

namespace {

FT_Library freetype() {
    static FT_Library library = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return library;
}

bool same_text_ignoring_case(const char *a, const char *b) {
    return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8 *>(a),
                              reinterpret_cast<const FcChar8 *>(b)) == 0;
}

// fontconfig's names for kinds of faces rather than faces; any match of theirs is right.
bool is_generic_family(const char *family) {
    static const char *const generic[] = {"sans-serif", "sans", "serif", "monospace",
                                          "mono", "system-ui"};
    for (const char *g : generic)
        if (same_text_ignoring_case(family, g)) return true;
    return false;
}

// The file and face index fontconfig matches to the family, weight and slant. With
// `exact`, a match whose family names do not include `family` counts as none (fontconfig
// always offers something, which for a missing face is whatever it likes best).
bool find_face_file(const char *family, int weight, bool italic, bool exact, std::string *file,
                    int *index) {
    FcPattern *pattern = FcPatternCreate();
    if (!pattern) return false;
    bool found = false;
    FcResult result = FcResultNoMatch;
    FcPattern *match = nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        match = FcFontMatch(nullptr, pattern, &result);
    }
    if (match) {
        bool family_ok = !exact || is_generic_family(family);
        FcChar8 *name = nullptr;
        for (int i = 0;
             !family_ok && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            family_ok = same_text_ignoring_case(reinterpret_cast<const char *>(name), family);
        FcChar8 *path = nullptr;
        int face_index = 0;
        if (family_ok && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            if (FcPatternGetInteger(match, FC_INDEX, 0, &face_index) != FcResultMatch)
                face_index = 0;
            *file = reinterpret_cast<const char *>(path);
            *index = face_index;
            found = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

FT_Face open_face(const char *family, int weight, bool italic, bool exact) {
    FT_Library library = freetype();
    std::string file;
    int index = 0;
    if (!library || !find_face_file(family, weight, italic, exact, &file, &index)) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

}  // namespace

TextFace *text_face_open(const LOGFONTA &lf, int weight) {
    char name[LF_FACESIZE + 1];
    std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
    name[LF_FACESIZE] = '\0';  // a name that fills the field has no terminator of its own
    const bool italic = lf.lfItalic != 0;
    FT_Face face = nullptr;
    if (name[0]) face = open_face(name, weight, italic, true);
    if (!face) {
        const int family = lf.lfPitchAndFamily & 0xF0;
        const bool fixed = (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH;
        const char *fallback = family == FF_ROMAN                  ? "DejaVu Serif"
                               : family == FF_MODERN || fixed ? "DejaVu Sans Mono"
                                                              : "DejaVu Sans";
        face = open_face(fallback, weight, italic, true);
    }
    if (!face) face = open_face("sans-serif", weight, italic, false);
    if (!face) return nullptr;
    TextFace *t = new (std::nothrow) TextFace;
    if (!t) {
        FT_Done_Face(face);
        return nullptr;
    }
    t->face = face;
    return t;
}

void text_face_close(TextFace *face) {
    if (!face) return;
    FT_Done_Face(face->face);
    delete face;
}

void text_face_metrics(const TextFace *t, TextFaceMetrics *m) {
    FT_Face face = t->face;
    const double units = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    double win_ascent = face->ascender, win_descent = -face->descender;
    double average = face->max_advance_width / 2.0;
    double strike_pos = units * 0.25, strike_size = units / 20.0;
    const TT_OS2 *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            win_ascent = os2->usWinAscent;
            win_descent = os2->usWinDescent;
        }
        if (os2->xAvgCharWidth > 0) average = os2->xAvgCharWidth;
        if (os2->yStrikeoutSize > 0) {
            strike_pos = os2->yStrikeoutPosition;
            strike_size = os2->yStrikeoutSize;
        }
    }
    if (win_ascent + win_descent <= 0) {
        win_ascent = units * 0.8;
        win_descent = units * 0.2;
    }
    m->units_per_em = units;
    m->win_ascent = win_ascent;
    m->win_descent = win_descent;
    m->average_width = average;
    m->max_advance = face->max_advance_width;
    m->line_height = face->height;
    m->strike_position = strike_pos;
    m->strike_size = strike_size;
    m->underline_position = face->underline_position;
    m->underline_thickness = face->underline_thickness;
}

void text_face_set_size(TextFace *t, int em_x, int em_y) {
    FT_Set_Char_Size(t->face, FT_F26Dot6(em_x) * 64, FT_F26Dot6(em_y) * 64, 72, 72);
}

bool text_face_render(TextFace *t, uint32_t character, TextGlyphImage *g) {
    FT_Face face = t->face;
    if (FT_Load_Char(face, character, FT_LOAD_DEFAULT | FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    g->advance = int((slot->advance.x + 32) >> 6);
    const FT_Bitmap &bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
        return true;
    // std::vector reports exhausted memory only by throwing; a glyph that cannot be kept
    // is drawn as blank, with its advance.
    try {
        g->coverage.resize(size_t(bitmap.width) * bitmap.rows);
    } catch (const std::bad_alloc &) {
        g->coverage = std::vector<uint8_t>();
        return true;
    }
    for (unsigned r = 0; r < bitmap.rows; ++r)
        std::memcpy(g->coverage.data() + size_t(r) * bitmap.width,
                    bitmap.buffer + ptrdiff_t(r) * bitmap.pitch, bitmap.width);
    g->width = int(bitmap.width);
    g->rows = int(bitmap.rows);
    g->left = slot->bitmap_left;
    g->top = slot->bitmap_top;
    return true;
}

// In sanitizer builds: fontconfig keeps its caches until exit by design (FLTK's own text
// drawing uses it too); that is not a leak of this program's.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char *__lsan_default_options() { return "print_suppressions=0"; }
