// Text in the software GDI: fonts, their metrics, and text drawn anti-aliased into a DC's
// picture.
//
// A font is a face of the font engine (text_face.h), found by its face name, weight and
// slant, at the pixel size the LOGFONTA asks for in Win32's terms: a negative height is the em
// (character) height, a positive one the cell height (ascent + descent, from the face's
// OS/2 Windows metrics, as Win32 measures a TrueType font), 0 the default size.
//
// Every character is placed at the whole-pixel advance of its glyph and nothing
// else: no kerning, no fractional positions. So a string's extent is the sum of its
// characters' advances, and GetTextExtentPoint32A and DT_CALCRECT measure exactly what
// TextOutA and DrawTextA draw.
//
// The "A" calls take bytes in Windows code page 1252, Win32's usual ANSI code page.
// Glyphs are rendered once per font and character, on first use, into 8-bit coverage maps
// that are blended onto the picture; each drawing is clipped to the picture (and DrawTextA
// to its rectangle, unless DT_NOCLIP).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi_text.h"
#include "platform/gdi/text_face.h"
#include "platform/internal.h"
#include "platform/win32.h"

namespace {

struct Glyph {
    bool loaded = false;
    int advance = 0;          // pixels from this character's pen position to the next one's
    int left = 0, top = 0;    // the coverage map's corner from the pen on the baseline (top: up)
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage;  // rows x width, 0 (none) .. 255 (full)
};

}  // namespace

struct FontRecord {
    TextFace *face = nullptr;  // none when no face could be loaded: then nothing is drawn
    int height = 0;          // tmHeight = ascent + descent
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;
    int external_leading = 0;
    int average_width = 0;
    int max_width = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    bool mono = false;  // NONANTIALIASED_QUALITY: coverage becomes all or nothing
    // Underline and strike-out bars: the first row below the baseline (negative: above)
    // and the thickness, in pixels.
    int underline_offset = 1, underline_size = 1;
    int strike_offset = 0, strike_size = 1;
    Glyph glyphs[256];
};

namespace {

// The default GUI font's size: 8 points at 96 dots per inch, Win32's "MS Shell Dlg" size.
constexpr LONG kDefaultHeight = -11;
// Larger ems are drawn at this size: a glyph map grows with the square of the size, and a
// height from a bad LOGFONTA must not take the machine's memory.
constexpr int kMaxEm = 1024;

// Windows-1252's characters 0x80..0x9F; the other bytes are the Unicode characters of the
// same number. Undefined positions map to themselves (control characters).
const uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t unicode_of(unsigned char c) {
    return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c;
}

int round_to_int(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Sizes the face and derives the Win32 metrics. The vertical metrics come from the OS/2
// table's Windows ascent and descent, which is what Win32 itself reads.
void font_set_size(FontRecord *font, const LOGFONTA &lf) {
    TextFaceMetrics m;
    text_face_metrics(font->face, &m);
    const double units = m.units_per_em, win_ascent = m.win_ascent, win_descent = m.win_descent;
    const double average = m.average_width;

    // int64: the magnitude of LONG's lowest value does not fit in a LONG.
    int64_t height = lf.lfHeight == 0 ? kDefaultHeight : lf.lfHeight;
    double em = height < 0 ? double(-height) : double(height) * units / (win_ascent + win_descent);
    int em_px = std::min(std::max(round_to_int(std::min(em, double(kMaxEm))), 1), kMaxEm);
    // lfWidth asks for an average character width; the glyphs are stretched to give it.
    int em_x = em_px;
    if (lf.lfWidth > 0 && average > 0) {
        double wanted = double(lf.lfWidth) * units / average;
        em_x = std::min(std::max(round_to_int(std::min(wanted, double(kMaxEm))), 1), kMaxEm);
    }
    text_face_set_size(font->face, em_x, em_px);

    const double scale = em_px / units, scale_x = em_x / units;
    font->ascent = round_to_int(win_ascent * scale);
    font->descent = round_to_int(win_descent * scale);
    font->height = font->ascent + font->descent;
    font->internal_leading = std::max(0, font->height - em_px);
    const double line = m.line_height * scale;  // the hhea line spacing
    font->external_leading = std::max(0, round_to_int(line) - font->height);
    font->average_width = std::max(1, round_to_int(average * scale_x));
    font->max_width = std::max(1, round_to_int(m.max_advance * scale_x));
    font->underline_size = std::max(1, round_to_int(m.underline_thickness * scale));
    font->underline_offset =
        std::max(1, round_to_int(-m.underline_position * scale) - font->underline_size / 2);
    font->strike_size = std::max(1, round_to_int(m.strike_size * scale));
    font->strike_offset = -round_to_int(m.strike_position * scale);
}

// A font with no face: the metrics of its size, and no glyphs.
void font_set_size_without_face(FontRecord *font, const LOGFONTA &lf) {
    int64_t height = lf.lfHeight == 0 ? kDefaultHeight : lf.lfHeight;
    int px = int(std::min<int64_t>(height < 0 ? -height : height, kMaxEm));
    font->height = std::max(px, 1);
    font->ascent = (font->height * 4 + 2) / 5;
    font->descent = font->height - font->ascent;
    font->average_width = std::max(1, font->height / 2);
    font->max_width = font->height;
}

FontRecord *font_create(const LOGFONTA &lf) {
    FontRecord *font = new (std::nothrow) FontRecord;
    if (!font) return nullptr;
    font->weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
    font->italic = lf.lfItalic != 0;
    font->underline = lf.lfUnderline != 0;
    font->strike_out = lf.lfStrikeOut != 0;
    font->mono = lf.lfQuality == NONANTIALIASED_QUALITY;
    // Escapement and orientation (rotated text) are not supported: text runs left to right.
    font->face = text_face_open(lf, font->weight);
    if (font->face)
        font_set_size(font, lf);
    else
        font_set_size_without_face(font, lf);
    return font;
}

const Glyph &glyph_of(FontRecord *font, unsigned char c) {
    Glyph &g = font->glyphs[c];
    if (g.loaded) return g;
    g.loaded = true;
    if (!font->face) return g;
    TextGlyphImage image;
    if (!text_face_render(font->face, unicode_of(c), &image)) return g;
    g.advance = image.advance;
    if (image.coverage.empty()) return g;
    if (font->mono)
        for (uint8_t &v : image.coverage) v = v >= 128 ? 255 : 0;
    g.coverage = std::move(image.coverage);
    g.width = image.width;
    g.rows = image.rows;
    g.left = image.left;
    g.top = image.top;
    return g;
}

// --- Drawing ----------------------------------------------------------------------------

// A half-open rectangle in picture coordinates; 64 bits, so pen positions far off the
// picture never overflow.
struct Clip {
    int64_t left, top, right, bottom;
};

Clip picture_clip(const PixelBuffer *picture) {
    return Clip{0, 0, picture->width, picture->height};
}

Clip clip_intersect(Clip a, const Clip &b) {
    a.left = std::max(a.left, b.left);
    a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right);
    a.bottom = std::min(a.bottom, b.bottom);
    return a;
}

inline uint32_t blend(uint32_t under, uint32_t colour, unsigned alpha) {
    if (alpha == 255) return colour;
    const unsigned rest = 255 - alpha;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned u = (under >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
        out |= ((c * alpha + u * rest + 127) / 255) << shift;
    }
    return out;
}

void fill(PixelBuffer *picture, const Clip &clip, Clip box, uint32_t colour) {
    box = clip_intersect(box, clip);
    for (int64_t y = box.top; y < box.bottom; ++y) {
        uint32_t *row = picture->pixels.data() + y * picture->width;
        std::fill(row + box.left, row + std::max(box.left, box.right), colour);
    }
}

void draw_glyph(PixelBuffer *picture, const Clip &clip, int64_t pen_x, int64_t baseline,
                const Glyph &g, uint32_t colour) {
    if (g.coverage.empty()) return;
    const int64_t x0 = pen_x + g.left, y0 = baseline - g.top;
    const int64_t first_x = std::max(x0, clip.left), last_x = std::min(x0 + g.width, clip.right);
    const int64_t first_y = std::max(y0, clip.top), last_y = std::min(y0 + g.rows, clip.bottom);
    for (int64_t y = first_y; y < last_y; ++y) {
        const uint8_t *in = g.coverage.data() + (y - y0) * g.width - x0;
        uint32_t *row = picture->pixels.data() + y * picture->width;
        for (int64_t x = first_x; x < last_x; ++x)
            if (in[x]) row[x] = blend(row[x], colour, in[x]);
    }
}

// One character of a line as DrawTextA lays it out.
struct Cell {
    unsigned char c;
    bool underline;  // the '&' prefix marked it
};

// How far the character at pen position `x` (from the line's start) moves the pen.
int64_t cell_advance(FontRecord *font, const Cell &cell, int64_t x, bool expand_tabs) {
    if (cell.c == '\t' && expand_tabs) {
        const int64_t stop = 8 * int64_t(font->average_width);
        return (x / stop + 1) * stop - x;
    }
    return glyph_of(font, cell.c).advance;
}

int64_t line_width(FontRecord *font, const std::vector<Cell> &line, bool expand_tabs) {
    int64_t x = 0;
    for (const Cell &cell : line) x += cell_advance(font, cell, x, expand_tabs);
    return x;
}

// Draws a line of characters with its top-left corner at (x, y), as TextOutA does.
void draw_line(const GdiTextState &s, const Clip &clip, int64_t x, int64_t y,
               const std::vector<Cell> &line, bool expand_tabs) {
    FontRecord *font = s.font;
    PixelBuffer *picture = s.picture;
    if (!picture || clip.left >= clip.right || clip.top >= clip.bottom) return;
    if (s.opaque)
        fill(picture, clip, Clip{x, y, x + line_width(font, line, expand_tabs), y + font->height},
             s.background);
    if (y >= clip.bottom || y + font->height <= clip.top) return;
    const int64_t baseline = y + font->ascent;
    int64_t pen = 0;
    for (const Cell &cell : line) {
        // Advances never go backwards, so nothing after this point can reach the clip.
        if (x + pen >= clip.right + font->max_width) break;
        const int64_t advance = cell_advance(font, cell, pen, expand_tabs);
        if (!(cell.c == '\t' && expand_tabs))
            draw_glyph(picture, clip, x + pen, baseline, glyph_of(font, cell.c), s.text);
        if (cell.underline || font->underline) {
            const int64_t top = baseline + font->underline_offset;
            fill(picture, clip, Clip{x + pen, top, x + pen + advance, top + font->underline_size},
                 s.text);
        }
        if (font->strike_out) {
            const int64_t top = baseline + font->strike_offset;
            fill(picture, clip, Clip{x + pen, top, x + pen + advance, top + font->strike_size},
                 s.text);
        }
        pen += advance;
    }
}

std::vector<Cell> plain_cells(const char *text, size_t count) {
    std::vector<Cell> cells(count);
    for (size_t i = 0; i < count; ++i) cells[i] = Cell{static_cast<unsigned char>(text[i]), false};
    return cells;
}

// '&' marks the next character as the mnemonic (underlined); "&&" is a plain '&'.
std::vector<Cell> prefixed_cells(const char *text, size_t count) {
    std::vector<Cell> cells;
    cells.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '&') {
            if (i + 1 == count) break;  // a lone '&' at the end shows nothing
            ++i;
            c = static_cast<unsigned char>(text[i]);
            cells.push_back(Cell{c, c != '&'});
            continue;
        }
        cells.push_back(Cell{c, false});
    }
    return cells;
}

// Greedy word wrap at blanks: a line ends before the word that would cross `width`; the
// blanks at a break belong to neither line. A word wider than `width` gets a line of its own
// and sticks out, as in Win32.
void wrap_into(FontRecord *font, const std::vector<Cell> &paragraph, int64_t width,
               bool expand_tabs, std::vector<std::vector<Cell>> *lines) {
    std::vector<Cell> line;
    int64_t line_end = 0;  // the pen position after the line so far
    size_t i = 0;
    const size_t n = paragraph.size();
    while (i < n) {
        size_t word_end = i;
        while (word_end < n && paragraph[word_end].c != ' ') ++word_end;
        int64_t with_word = line_end;
        for (size_t k = i; k < word_end; ++k)
            with_word += cell_advance(font, paragraph[k], with_word, expand_tabs);
        if (!line.empty() && with_word > width) {
            while (!line.empty() && line.back().c == ' ') line.pop_back();
            lines->push_back(std::move(line));
            line.clear();
            line_end = 0;
            for (size_t k = i; k < word_end; ++k)
                line_end += cell_advance(font, paragraph[k], line_end, expand_tabs);
        } else {
            line_end = with_word;
        }
        line.insert(line.end(), paragraph.begin() + long(i), paragraph.begin() + long(word_end));
        for (i = word_end; i < n && paragraph[i].c == ' '; ++i) {
            line_end += cell_advance(font, paragraph[i], line_end, expand_tabs);
            line.push_back(paragraph[i]);
        }
    }
    lines->push_back(std::move(line));
}

LONG clamp_long(int64_t v) {
    return LONG(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

}  // namespace

// --- gdi_text.h ------------------------------------------------------------------------

void text_font_free(FontRecord *font) {
    if (!font) return;
    text_face_close(font->face);
    delete font;
}

FontRecord *text_font_default() {
    static FontRecord *font = nullptr;
    if (!font) {
        LOGFONTA lf = {};
        lf.lfWeight = FW_NORMAL;
        font = font_create(lf);
    }
    return font;
}

// --- Win32 ------------------------------------------------------------------------------

HFONT WINAPI CreateFontIndirectA(const LOGFONTA *lf) {
    if (!lf) return nullptr;
    FontRecord *font = font_create(*lf);
    if (!font) return nullptr;
    return gdi_font_object(font);
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strike_out, DWORD char_set,
                         DWORD out_precision, DWORD clip_precision, DWORD quality,
                         DWORD pitch_and_family, LPCSTR face_name) {
    LOGFONTA lf = {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strike_out);
    lf.lfCharSet = BYTE(char_set);
    lf.lfOutPrecision = BYTE(out_precision);
    lf.lfClipPrecision = BYTE(clip_precision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitch_and_family);
    if (face_name) {
        // As Win32: a longer name is cut to the field, keeping its terminator.
        size_t n = strnlen(face_name, LF_FACESIZE - 1);
        std::memcpy(lf.lfFaceName, face_name, n);
    }
    return CreateFontIndirectA(&lf);
}

BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) {
    GdiTextState s;
    if (!metrics || !gdi_text_state(dc, &s) || !s.font) return FALSE;
    const FontRecord &f = *s.font;
    std::memset(metrics, 0, sizeof *metrics);
    metrics->tmHeight = f.height;
    metrics->tmAscent = f.ascent;
    metrics->tmDescent = f.descent;
    metrics->tmInternalLeading = f.internal_leading;
    metrics->tmExternalLeading = f.external_leading;
    metrics->tmAveCharWidth = f.average_width;
    metrics->tmMaxCharWidth = f.max_width;
    metrics->tmWeight = f.weight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = f.italic ? 1 : 0;
    metrics->tmUnderlined = f.underline ? 1 : 0;
    metrics->tmStruckOut = f.strike_out ? 1 : 0;
    // Win32's odd convention: this bit set means a variable-pitch font.
    metrics->tmPitchAndFamily = VARIABLE_PITCH;
    metrics->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
    GdiTextState s;
    if (!size || count < 0 || (count > 0 && !text) || !gdi_text_state(dc, &s) || !s.font)
        return FALSE;
    int64_t width = 0;
    for (int i = 0; i < count; ++i)
        width += glyph_of(s.font, static_cast<unsigned char>(text[i])).advance;
    size->cx = clamp_long(width);
    size->cy = s.font->height;
    return TRUE;
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
    GdiTextState s;
    if (count < 0 || (count > 0 && !text) || !gdi_text_state(dc, &s) || !s.font) return FALSE;
    if (count == 0 || !s.picture) return TRUE;
    draw_line(s, picture_clip(s.picture), x, y, plain_cells(text, size_t(count)), false);
    return TRUE;
}

int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    GdiTextState s;
    if (!rect || count < -1 || (count != 0 && !text) || !gdi_text_state(dc, &s) || !s.font)
        return 0;
    const size_t n = count == -1 ? std::strlen(text) : size_t(count);
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool tabs = (format & DT_EXPANDTABS) != 0;
    FontRecord *font = s.font;

    // Lay the text out: paragraphs at line breaks (unless single line), '&' prefixes, then
    // word wrap within the rectangle's width.
    std::vector<std::vector<Cell>> lines;
    size_t start = 0;
    while (true) {
        size_t end = start;
        if (!single)
            while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
        else
            end = n;
        std::vector<Cell> paragraph = (format & DT_NOPREFIX)
                                          ? plain_cells(text + start, end - start)
                                          : prefixed_cells(text + start, end - start);
        if ((format & DT_WORDBREAK) && !single)
            wrap_into(font, paragraph, int64_t(rect->right) - rect->left, tabs, &lines);
        else
            lines.push_back(paragraph);
        if (end >= n) break;
        // "\r\n" is one break.
        start = end + (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n' ? 2 : 1);
        if (start >= n) break;
    }

    int64_t widest = 0;
    std::vector<int64_t> widths(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        widths[i] = line_width(font, lines[i], tabs);
        widest = std::max(widest, widths[i]);
    }
    const int64_t line_height = font->height;
    const int64_t total = line_height * int64_t(lines.size());

    if (format & DT_CALCRECT) {
        rect->right = clamp_long(int64_t(rect->left) + widest);
        rect->bottom = clamp_long(int64_t(rect->top) + total);
        return int(std::min<int64_t>(total, INT32_MAX));
    }

    int64_t y = rect->top;
    if (single && (format & DT_VCENTER))
        y = (int64_t(rect->top) + rect->bottom - line_height) / 2;
    else if (single && (format & DT_BOTTOM))
        y = int64_t(rect->bottom) - line_height;
    if (s.picture) {
        Clip clip = picture_clip(s.picture);
        if (!(format & DT_NOCLIP))
            clip = clip_intersect(clip, Clip{rect->left, rect->top, rect->right, rect->bottom});
        for (size_t i = 0; i < lines.size(); ++i) {
            int64_t x = rect->left;
            if (format & DT_CENTER)
                x = (int64_t(rect->left) + rect->right - widths[i]) / 2;
            else if (format & DT_RIGHT)
                x = int64_t(rect->right) - widths[i];
            draw_line(s, clip, x, y + line_height * int64_t(i), lines[i], tabs);
        }
    }
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return clamp_long(y + line_height - rect->top);
    return int(std::min<int64_t>(total, INT32_MAX));
}
