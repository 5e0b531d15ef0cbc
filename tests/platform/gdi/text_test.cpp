// Text in the software GDI: metrics in Win32's terms, golden pictures of a few strings, and
// the rules that tie measuring to drawing (advances add up, DrawTextA places and clips what
// TextOutA draws, DT_CALCRECT bounds it). Most checks compare one drawing with another, so
// they hold whatever the exact glyphs look like; the golden pictures pin DejaVu Sans as
// Debian 12 ships it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

// A memory DC drawing into its own white bitmap.
struct Page {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ original = nullptr;
    int width, height;

    Page(int w, int h) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        original = SelectObject(dc, bitmap);
        RECT all = {0, 0, w, h};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    ~Page() {
        SelectObject(dc, original);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::vector<COLORREF> pixels() const {
        std::vector<COLORREF> all;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) all.push_back(GetPixel(dc, x, y));
        return all;
    }
    // The smallest rectangle (right and bottom excluded) holding every pixel that is not
    // white; all zero when there is none.
    RECT ink() const {
        RECT box = {width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (GetPixel(dc, x, y) != kWhite) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        if (box.right == 0) box = RECT{0, 0, 0, 0};
        return box;
    }
    // Darkness in four steps: '.' white, '-' light, '+' middle, '#' dark; rows joined by '|'.
    std::string art() const {
        std::string s;
        for (int y = 0; y < height; ++y) {
            if (y) s += '|';
            for (int x = 0; x < width; ++x) {
                int dark = 255 - GetRValue(GetPixel(dc, x, y));
                s += dark == 0 ? '.' : dark < 96 ? '-' : dark < 192 ? '+' : '#';
            }
        }
        return s;
    }
};

// A font selected into a DC for the life of the record.
struct Selected {
    HDC dc;
    HFONT font;
    HGDIOBJ previous;
    Selected(HDC d, HFONT f) : dc(d), font(f), previous(SelectObject(d, f)) {}
    ~Selected() {
        SelectObject(dc, previous);
        DeleteObject(font);
    }
};

HFONT font(int height, const char *face = "DejaVu Sans", int weight = FW_NORMAL) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face);
}

SIZE extent(HDC dc, const std::string &text) {
    SIZE size = {-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size));
    return size;
}

TEXTMETRICA metrics(HDC dc) {
    TEXTMETRICA tm = {};
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));
    return tm;
}

void text_out(HDC dc, int x, int y, const std::string &text) {
    EXPECT_TRUE(TextOutA(dc, x, y, text.c_str(), int(text.size())));
}

std::string rows(std::initializer_list<const char *> lines) {
    std::string s;
    for (const char *line : lines) {
        if (!s.empty()) s += '|';
        s += line;
    }
    return s;
}

}  // namespace

TEST(GdiText, GoldenPictures) {
    struct Case {
        const char *text;
        int height;
        std::string expected;  // drawn at (1, 1) into 20 x 15
    };
    const std::vector<Case> cases = {
        // Character height 11: the H stands on the baseline (row 1 + ascent 10 = 11), the
        // g hangs below it.
        {"Hig", -11,
         rows({"....................", "....................", "....................",
               "..#-...#-.#-........", "..#-...#-...........", "..#-...#-.#-.-##+#..",
               "..######-.#--#--+#..", "..#-...#-.#--+..-#..", "..#-...#-.#--+..-#..",
               "..#-...#-.#--#--+#..", "..#-...#-.#-.-##+#..", "...............-++..",
               ".............+##+-..", "....................", "...................."})},
        // Cell height 16 (positive): ascent 13, so the letters stand on row 14; V follows
        // A at A's own advance, without kerning.
        {"AV", 16,
         rows({"....................", "....................", "....................",
               "....................", "....-##....++.....-#", "....+##-...-#-....+#",
               "...-#-++...-#+...-#+", "...-#--#-...+#-..-#-", "...#+.-#-...-#-..++.",
               "..-#-..++....#+.-#-.", "..+######-...-#-+#-.", ".-#-....#+...-#+#+..",
               ".-#-....+#-...+##-..", ".++.....-#-...-##...", "...................."})},
    };
    for (const Case &c : cases) {
        Page page(20, 15);
        Selected f(page.dc, font(c.height));
        SetBkMode(page.dc, TRANSPARENT);
        text_out(page.dc, 1, 1, c.text);
        EXPECT_EQ(page.art(), c.expected) << c.text;
    }
}

TEST(GdiText, HeightsHaveWin32sMeaning) {
    // Negative: the character (em) height, which is the cell minus the internal leading.
    for (int h : {-8, -11, -12, -16, -25, -40}) {
        Page page(4, 4);
        Selected f(page.dc, font(h));
        TEXTMETRICA tm = metrics(page.dc);
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h) << h;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << h;
        EXPECT_EQ(extent(page.dc, "x").cy, tm.tmHeight) << h;
    }
    // Positive: the cell height, to the pixel the em rounds to.
    for (int h : {8, 12, 13, 16, 20, 33}) {
        Page page(4, 4);
        Selected f(page.dc, font(h));
        EXPECT_NEAR(metrics(page.dc).tmHeight, h, 1) << h;
    }
    // 0: the default size, which is the stock GUI font's.
    Page page(4, 4);
    TEXTMETRICA stock = metrics(page.dc);
    Selected f(page.dc, font(0));
    TEXTMETRICA zero = metrics(page.dc);
    EXPECT_EQ(zero.tmHeight, stock.tmHeight);
    EXPECT_EQ(zero.tmAscent, stock.tmAscent);
    EXPECT_GT(zero.tmHeight, 8);
}

TEST(GdiText, AStringsExtentIsTheSumOfItsCharactersAdvances) {
    Page page(4, 4);
    Selected f(page.dc, font(-13));
    for (const std::string text : {"AV", "To", "Wave", "1,000 steps", "r = 0.25", "iiiiWWWW"}) {
        LONG sum = 0;
        for (char c : text) sum += extent(page.dc, std::string(1, c)).cx;
        EXPECT_EQ(extent(page.dc, text).cx, sum) << text;
    }
    SIZE empty = extent(page.dc, "");
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, metrics(page.dc).tmHeight);
}

TEST(GdiText, EachCharacterIsDrawnAtItsAdvance) {
    // A string draws exactly as its characters drawn one by one at the advances measured.
    for (const std::string text : {"AV", "Hello", "QE 0.0123", "fly"}) {
        Page whole(90, 20), pieces(90, 20);
        Selected a(whole.dc, font(-14)), b(pieces.dc, font(-14));
        SetBkMode(whole.dc, TRANSPARENT);
        SetBkMode(pieces.dc, TRANSPARENT);
        text_out(whole.dc, 3, 2, text);
        int x = 3;
        for (char c : text) {
            text_out(pieces.dc, x, 2, std::string(1, c));
            x += extent(pieces.dc, std::string(1, c)).cx;
        }
        EXPECT_EQ(whole.pixels(), pieces.pixels()) << text;
        RECT ink = whole.ink();
        EXPECT_LE(ink.right, 3 + extent(whole.dc, text).cx + 1) << text;
    }
}

TEST(GdiText, TheBaselineLiesAscentBelowTheTop) {
    Page page(40, 40);
    Selected f(page.dc, font(-20));
    const TEXTMETRICA tm = metrics(page.dc);
    text_out(page.dc, 5, 7, "H");
    RECT h = page.ink();
    EXPECT_EQ(h.bottom, 7 + tm.tmAscent);  // the last row of ink is the one above the baseline
    EXPECT_GE(h.top, 7 + tm.tmInternalLeading - 1);
    Page below(40, 40);
    Selected g(below.dc, font(-20));
    text_out(below.dc, 5, 7, "g");
    EXPECT_GT(below.ink().bottom, 7 + tm.tmAscent);
    EXPECT_LE(below.ink().bottom, 7 + tm.tmHeight);
}

TEST(GdiText, ClippingAtThePictureEdgesCutsTheSamePicture) {
    // Text half outside a small picture shows exactly the part a large picture shows there.
    struct Case {
        int x, y;
    };
    const std::vector<Case> cases = {{-7, 3}, {12, 3}, {2, -6}, {2, 9}, {-30, -30}, {25, 20}};
    for (const Case &c : cases) {
        Page small(24, 16), large(24 + 80, 16 + 80);
        Selected a(small.dc, font(-15)), b(large.dc, font(-15));
        SetTextColor(small.dc, RGB(200, 0, 0));
        SetTextColor(large.dc, RGB(200, 0, 0));
        text_out(small.dc, c.x, c.y, "Wg");
        text_out(large.dc, c.x + 40, c.y + 40, "Wg");
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(GetPixel(small.dc, x, y), GetPixel(large.dc, x + 40, y + 40))
                    << c.x << "," << c.y << " at " << x << "," << y;
    }
}

TEST(GdiText, DrawTextPlacesTheLineAsTextOutDoes) {
    const std::string text = "Radius 2.5";
    struct Case {
        UINT format;
        const char *name;
    };
    const std::vector<Case> cases = {
        {DT_LEFT | DT_TOP | DT_SINGLELINE, "left top"},
        {DT_CENTER | DT_SINGLELINE, "centre"},
        {DT_RIGHT | DT_SINGLELINE, "right"},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, "centre middle"},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, "right bottom"},
        {DT_LEFT, "left, not single line"},
    };
    for (const Case &c : cases) {
        Page drawn(120, 40), reference(120, 40);
        Selected a(drawn.dc, font(-12)), b(reference.dc, font(-12));
        RECT box = {10, 5, 110, 35};
        const SIZE size = extent(reference.dc, text);
        int x = box.left, y = box.top;
        if (c.format & DT_CENTER) x = (box.left + box.right - size.cx) / 2;
        if (c.format & DT_RIGHT) x = box.right - size.cx;
        if (c.format & DT_VCENTER) y = (box.top + box.bottom - size.cy) / 2;
        if (c.format & DT_BOTTOM) y = box.bottom - size.cy;
        int height = DrawTextA(drawn.dc, text.c_str(), -1, &box, c.format);
        text_out(reference.dc, x, y, text);
        EXPECT_EQ(drawn.pixels(), reference.pixels()) << c.name;
        // The height, or with DT_VCENTER and DT_BOTTOM the offset of the text's bottom.
        EXPECT_EQ(height, (c.format & (DT_VCENTER | DT_BOTTOM)) ? y + size.cy - box.top : size.cy)
            << c.name;
    }
}

TEST(GdiText, CalcRectBoundsWhatIsDrawn) {
    struct Case {
        const char *text;
        UINT format;
        int lines;
    };
    const std::vector<Case> cases = {
        {"QE 0.0123", DT_SINGLELINE, 1},
        {"learning rate\nradius\nsteps", DT_LEFT, 3},
        {"one\r\ntwo", DT_LEFT, 2},
        {"the map unfolds over the region as it learns", DT_WORDBREAK, 0},
        {"&Statistics", DT_SINGLELINE, 1},
        {"", DT_SINGLELINE, 1},
    };
    for (const Case &c : cases) {
        Page page(200, 120);
        Selected f(page.dc, font(-12));
        const LONG line = metrics(page.dc).tmHeight;
        RECT calc = {20, 10, 120, 10};
        int height = DrawTextA(page.dc, c.text, -1, &calc, c.format | DT_CALCRECT);
        EXPECT_EQ(page.ink().right, 0) << c.text << ": DT_CALCRECT draws nothing";
        EXPECT_EQ(calc.left, 20);
        EXPECT_EQ(calc.top, 10);
        EXPECT_EQ(calc.bottom - calc.top, height) << c.text;
        if (c.lines) {
            EXPECT_EQ(height, c.lines * line) << c.text;
        }
        if (c.format & DT_WORDBREAK) {
            EXPECT_GT(height, line) << "wrapped into more than one line";
            EXPECT_LE(calc.right, 120) << "no line wider than the rectangle";
        }
        // Drawn into the rectangle it measured, without clipping, the ink stays inside.
        RECT box = calc;
        DrawTextA(page.dc, c.text, -1, &box, c.format | DT_NOCLIP);
        RECT ink = page.ink();
        if (ink.right > 0) {
            EXPECT_GE(ink.left, calc.left - 1) << c.text;
            EXPECT_LE(ink.right, calc.right + 1) << c.text;
            EXPECT_GE(ink.top, calc.top) << c.text;
            EXPECT_LE(ink.bottom, calc.bottom) << c.text;
        }
    }
}

TEST(GdiText, DrawTextClipsToItsRectangleUnlessNoClip) {
    Page clipped(100, 30), free(100, 30);
    Selected a(clipped.dc, font(-16)), b(free.dc, font(-16));
    RECT box = {10, 5, 40, 20};  // narrower and lower than the text
    RECT box2 = box;
    DrawTextA(clipped.dc, "Wide text", -1, &box, DT_SINGLELINE);
    DrawTextA(free.dc, "Wide text", -1, &box2, DT_SINGLELINE | DT_NOCLIP);
    RECT ink = clipped.ink();
    EXPECT_GE(ink.left, box.left);
    EXPECT_LE(ink.right, box.right);
    EXPECT_LE(ink.bottom, box.bottom);
    EXPECT_GT(free.ink().right, box.right);
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            ASSERT_EQ(GetPixel(clipped.dc, x, y), GetPixel(free.dc, x, y));
}

TEST(GdiText, PrefixesUnderlineTheMnemonic) {
    Page prefixed(80, 24), plain(80, 24), literal(80, 24);
    Selected a(prefixed.dc, font(-13)), b(plain.dc, font(-13)), c(literal.dc, font(-13));
    RECT r1 = {2, 2, 80, 24}, r2 = r1, r3 = r1;
    DrawTextA(prefixed.dc, "&File", -1, &r1, DT_SINGLELINE);
    DrawTextA(plain.dc, "File", -1, &r2, DT_SINGLELINE);
    DrawTextA(literal.dc, "&File", -1, &r3, DT_SINGLELINE | DT_NOPREFIX);
    // The same letters, plus a line under the F only.
    const int f_width = extent(plain.dc, "F").cx;
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
            if (GetPixel(prefixed.dc, x, y) != GetPixel(plain.dc, x, y)) {
                ++differing;
                EXPECT_LT(x, 2 + f_width) << "changed pixel outside the mnemonic at " << x;
                EXPECT_GE(y, 2 + metrics(plain.dc).tmAscent) << "changed pixel above the baseline";
            }
    EXPECT_GT(differing, 0);
    EXPECT_GT(literal.ink().right, plain.ink().right);  // '&' drawn as itself

    RECT calc1 = {0, 0, 0, 0}, calc2 = calc1;
    DrawTextA(prefixed.dc, "R&&D", -1, &calc1, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc1.right, extent(plain.dc, "R&D").cx);
    DrawTextA(prefixed.dc, "end&", -1, &calc2, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc2.right, extent(plain.dc, "end").cx);
}

TEST(GdiText, BackgroundModesAndColours) {
    Page opaque(60, 24), transparent(60, 24);
    // A grey ground, so that both the background colour and "untouched" show.
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    for (Page *p : {&opaque, &transparent}) {
        HGDIOBJ old = SelectObject(p->dc, grey);
        for (int y = 0; y < 24; ++y) {
            MoveToEx(p->dc, 0, y, nullptr);
            LineTo(p->dc, 60, y);
        }
        SelectObject(p->dc, old);
    }
    DeleteObject(grey);
    Selected a(opaque.dc, font(-12)), b(transparent.dc, font(-12));
    EXPECT_EQ(SetBkMode(opaque.dc, OPAQUE), OPAQUE);  // the default
    EXPECT_EQ(SetBkColor(opaque.dc, RGB(0, 0, 255)), kWhite);
    EXPECT_EQ(SetTextColor(opaque.dc, RGB(255, 255, 0)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkMode(transparent.dc, TRANSPARENT), OPAQUE);
    SetTextColor(transparent.dc, RGB(255, 255, 0));
    EXPECT_EQ(SetBkMode(transparent.dc, 7), 0);  // not a mode
    text_out(opaque.dc, 4, 3, "Te");
    text_out(transparent.dc, 4, 3, "Te");
    const SIZE size = extent(opaque.dc, "Te");
    bool yellow = false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool cell = x >= 4 && x < 4 + size.cx && y >= 3 && y < 3 + size.cy;
            const COLORREF o = GetPixel(opaque.dc, x, y), t = GetPixel(transparent.dc, x, y);
            if (!cell) {
                // Outside the cell only a glyph's overhang, drawn as in the other mode.
                ASSERT_EQ(o, t) << x << "," << y;
                continue;
            }
            // Inside the cell every pixel is the background, the text colour or a blend of
            // the two (no red-green difference, as both have R = G).
            ASSERT_EQ(GetRValue(o), GetGValue(o));
            ASSERT_EQ(GetBValue(o), 255 - GetRValue(o)) << x << "," << y;
            yellow = yellow || o == RGB(255, 255, 0);
            ASSERT_EQ(GetRValue(t), GetGValue(t));
        }
    EXPECT_TRUE(yellow);
    EXPECT_EQ(GetPixel(opaque.dc, 59, 23), RGB(128, 128, 128));
}

TEST(GdiText, BoldIsHeavierAndAMissingFaceFallsBackToTheDefault) {
    auto darkness = [](const char *face, int weight) {
        Page page(80, 24);
        Selected f(page.dc, font(-14, face, weight));
        text_out(page.dc, 2, 2, "Bold text");
        long sum = 0;
        for (COLORREF c : page.pixels()) sum += 255 - GetRValue(c);
        return sum;
    };
    EXPECT_GT(darkness("DejaVu Sans", FW_BOLD), darkness("DejaVu Sans", FW_NORMAL) * 11 / 10);

    for (const char *missing : {"No Such Face", "", "Arial-ish 12345"}) {
        Page fallback(80, 24), dejavu(80, 24);
        Selected a(fallback.dc, font(-14, missing)), b(dejavu.dc, font(-14));
        text_out(fallback.dc, 2, 2, "Fallback");
        text_out(dejavu.dc, 2, 2, "Fallback");
        EXPECT_EQ(fallback.pixels(), dejavu.pixels()) << missing;
    }
}

TEST(GdiText, EmptyLongAndBadInputsNeitherCrashNorLeak) {
    Page page(64, 32);
    HDC dc = page.dc;
    // Empty strings draw nothing.
    EXPECT_TRUE(TextOutA(dc, 0, 0, "", 0));
    EXPECT_TRUE(TextOutA(dc, 0, 0, nullptr, 0));
    RECT box = {0, 0, 64, 32};
    EXPECT_GT(DrawTextA(dc, "", -1, &box, DT_SINGLELINE), 0);
    EXPECT_EQ(page.ink().right, 0);

    // Very long strings: measured exactly, drawn only where they show.
    const std::string longest(200000, 'x');
    const LONG x_width = extent(dc, "x").cx;
    EXPECT_EQ(extent(dc, longest).cx, LONG(longest.size()) * x_width);
    EXPECT_TRUE(TextOutA(dc, -1000, 0, longest.c_str(), int(longest.size())));
    RECT wide = {0, 0, 64, 32};
    EXPECT_GT(DrawTextA(dc, longest.c_str(), -1, &wide, DT_SINGLELINE | DT_CALCRECT), 0);
    EXPECT_EQ(wide.right, LONG(longest.size()) * x_width);
    std::string words;
    for (int i = 0; i < 20000; ++i) words += "word ";
    RECT column = {0, 0, 64, 32};
    EXPECT_GT(DrawTextA(dc, words.c_str(), -1, &column, DT_WORDBREAK), 0);

    // Refused: negative counts, missing pointers, stale handles.
    SIZE size;
    EXPECT_FALSE(TextOutA(dc, 0, 0, "abc", -1));
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "abc", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "abc", 3, nullptr));
    EXPECT_EQ(DrawTextA(dc, "abc", -2, &box, 0), 0);
    EXPECT_EQ(DrawTextA(dc, "abc", 3, nullptr, 0), 0);
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    HDC gone = CreateCompatibleDC(nullptr);
    DeleteDC(gone);
    EXPECT_FALSE(TextOutA(gone, 0, 0, "abc", 3));
    EXPECT_EQ(SetTextColor(gone, 0), CLR_INVALID);

    // Heights of every kind, a face name that fills its field, and many fonts made and freed.
    for (int h : {0, 1, -1, 2, 100, -100, 5000, -5000, INT_MAX, INT_MIN}) {
        HFONT f = font(h);
        ASSERT_NE(f, nullptr) << h;
        HGDIOBJ old = SelectObject(dc, f);
        EXPECT_GT(metrics(dc).tmHeight, 0) << h;
        EXPECT_TRUE(TextOutA(dc, 0, 0, "Ag", 2)) << h;
        EXPECT_FALSE(DeleteObject(f)) << "selected fonts cannot be deleted";
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(f));
    }
    LOGFONTA lf = {};
    lf.lfHeight = -12;
    std::memset(lf.lfFaceName, 'Z', sizeof lf.lfFaceName);  // no terminator
    HFONT unterminated = CreateFontIndirectA(&lf);
    ASSERT_NE(unterminated, nullptr);
    EXPECT_TRUE(DeleteObject(unterminated));
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(DeleteObject(font(-10 - i % 7)));
    // The stock font survives DeleteObject.
    HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    EXPECT_TRUE(DeleteObject(stock));
    SelectObject(dc, stock);
    EXPECT_GT(extent(dc, "still there").cx, 0);
}
