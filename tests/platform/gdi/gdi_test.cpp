// The software GDI, checked pixel by pixel: small golden pictures for the rasteriser's
// rules, a comparison of clipped against unclipped lines, and the object and DC rules the
// renderer relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/win32.h"

namespace {

const COLORREF kGrey = RGB(192, 192, 192);

// A memory DC with its own bitmap; the bitmap starts black.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ original = nullptr;
    int width, height;

    Canvas(int w, int h) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        original = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, original);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void clear_white() {
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
};

// '.' white, '#' black, 'o' grey, '?' anything else; rows joined by '|'.
std::string picture_of(HDC dc, int width, int height) {
    std::string s;
    for (int y = 0; y < height; ++y) {
        if (y) s += '|';
        for (int x = 0; x < width; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            s += c == RGB(255, 255, 255) ? '.' : c == RGB(0, 0, 0) ? '#' : c == kGrey ? 'o' : '?';
        }
    }
    return s;
}

std::string rows(std::initializer_list<const char *> lines) {
    std::string s;
    for (const char *line : lines) {
        if (!s.empty()) s += '|';
        s += line;
    }
    return s;
}

void line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

struct PictureCase {
    const char *name;
    std::function<void(HDC)> draw;  // into an 8 x 5 white picture, black pen
    std::string expected;
};

TEST(GdiRaster, GoldenPictures) {
    const std::vector<PictureCase> cases = {
        {"horizontal, end pixel excluded", [](HDC dc) { line(dc, 1, 1, 5, 1); },
         rows({"........", ".####...", "........", "........", "........"})},
        {"horizontal leftward", [](HDC dc) { line(dc, 5, 2, 1, 2); },
         rows({"........", "........", "..####..", "........", "........"})},
        {"vertical", [](HDC dc) { line(dc, 2, 0, 2, 4); },
         rows({"..#.....", "..#.....", "..#.....", "..#.....", "........"})},
        {"diagonal", [](HDC dc) { line(dc, 0, 0, 4, 4); },
         rows({"#.......", ".#......", "..#.....", "...#....", "........"})},
        {"shallow, halves toward the start", [](HDC dc) { line(dc, 0, 0, 4, 2); },
         rows({"##......", "..##....", "........", "........", "........"})},
        {"steep", [](HDC dc) { line(dc, 1, 0, 3, 4); },
         rows({".#......", ".#......", "..#.....", "..#.....", "........"})},
        {"steep upward to the left", [](HDC dc) { line(dc, 6, 4, 4, 0); },
         rows({"........", ".....#..", ".....#..", "......#.", "......#."})},
        {"a single step draws one pixel", [](HDC dc) { line(dc, 3, 3, 4, 3); },
         rows({"........", "........", "........", "...#....", "........"})},
        {"zero length draws nothing", [](HDC dc) { line(dc, 3, 3, 3, 3); },
         rows({"........", "........", "........", "........", "........"})},
        {"the current point moves to the end",
         [](HDC dc) {
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 3, 0);
             LineTo(dc, 3, 3);
             LineTo(dc, 6, 3);
         },
         rows({"####....", "...#....", "...#....", "...###..", "........"})},
        {"clipped at the right edge", [](HDC dc) { line(dc, 5, 1, 12, 1); },
         rows({"........", ".....###", "........", "........", "........"})},
        {"clipped at the left edge", [](HDC dc) { line(dc, -3, 2, 3, 2); },
         rows({"........", "........", "###.....", "........", "........"})},
        {"clipped at the top and bottom", [](HDC dc) { line(dc, 6, -2, 6, 9); },
         rows({"......#.", "......#.", "......#.", "......#.", "......#."})},
        {"diagonal entering at the top left corner", [](HDC dc) { line(dc, -3, -3, 3, 3); },
         rows({"#.......", ".#......", "..#.....", "........", "........"})},
        {"diagonal leaving at the bottom", [](HDC dc) { line(dc, 4, 2, 9, 7); },
         rows({"........", "........", "....#...", ".....#..", "......#."})},
        {"a line from a billion pixels away",
         [](HDC dc) { line(dc, -1000000000, 2, 1000000000, 2); },
         rows({"........", "........", "########", "........", "........"})},
        {"a steep line between far points keeps its exact pixels",
         [](HDC dc) { line(dc, -1000000000, -2000000000, 1000000000, 2000000000); },
         rows({"#.......", "#.......", ".#......", ".#......", "..#....."})},
        {"a line passing outside draws nothing", [](HDC dc) { line(dc, -5, 3, 3, -5); },
         rows({"........", "........", "........", "........", "........"})},
    };
    for (const PictureCase &c : cases) {
        Canvas canvas(8, 5);
        canvas.clear_white();
        c.draw(canvas.dc);
        EXPECT_EQ(picture_of(canvas.dc, 8, 5), c.expected) << c.name;
    }
}

TEST(GdiRaster, FillRectLeavesOutTheRightAndBottomEdges) {
    Canvas canvas(6, 4);  // black
    RECT r = {1, 1, 4, 3};
    EXPECT_NE(FillRect(canvas.dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH)), 0);
    EXPECT_EQ(picture_of(canvas.dc, 6, 4), rows({"######", "#...##", "#...##", "######"}));
}

TEST(GdiRaster, FillRectIsClipped) {
    Canvas canvas(4, 3);  // black
    RECT r = {-5, -5, 2, 100};
    EXPECT_NE(FillRect(canvas.dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH)), 0);
    EXPECT_EQ(picture_of(canvas.dc, 4, 3), rows({"..##", "..##", "..##"}));
    RECT empty = {3, 1, 1, 2};  // right before left fills nothing
    FillRect(canvas.dc, &empty, (HBRUSH)GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(picture_of(canvas.dc, 4, 3), rows({"..##", "..##", "..##"}));
}

TEST(GdiRaster, EllipseOutlineWithPenInteriorWithBrush) {
    Canvas canvas(8, 6);  // black background shows the extent
    HPEN grey = CreatePen(PS_SOLID, 1, kGrey);
    HGDIOBJ old = SelectObject(canvas.dc, grey);
    EXPECT_TRUE(Ellipse(canvas.dc, 0, 0, 7, 5));
    EXPECT_EQ(picture_of(canvas.dc, 8, 6),
              rows({"#ooooo##", "o.....o#", "o.....o#", "o.....o#", "#ooooo##", "########"}));
    SelectObject(canvas.dc, old);
    DeleteObject(grey);
}

// A solid brush fills the inside in its colour; the hollow stock brush leaves the inside
// (and a FillRect with it) as it was.
TEST(GdiRaster, SolidAndHollowBrushes) {
    const COLORREF red = RGB(255, 0, 0);
    Canvas canvas(8, 6);  // black
    HBRUSH brush = CreateSolidBrush(red);
    ASSERT_NE(brush, nullptr);
    HGDIOBJ white = SelectObject(canvas.dc, brush);
    EXPECT_EQ(white, GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(brush)) << "a selected brush stays";
    Ellipse(canvas.dc, 0, 0, 7, 5);
    EXPECT_EQ(GetPixel(canvas.dc, 3, 2), red);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 2), RGB(0, 0, 0)) << "the black pen's outline";

    RECT all = {0, 0, 8, 6};
    FillRect(canvas.dc, &all, brush);
    EXPECT_EQ(GetPixel(canvas.dc, 7, 5), red);
    HGDIOBJ hollow = GetStockObject(NULL_BRUSH);
    ASSERT_NE(hollow, nullptr);
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), hollow);
    EXPECT_NE(FillRect(canvas.dc, &all, (HBRUSH)hollow), 0);
    EXPECT_EQ(GetPixel(canvas.dc, 7, 5), red) << "the hollow brush paints nothing";
    EXPECT_EQ(SelectObject(canvas.dc, hollow), brush);
    Ellipse(canvas.dc, 0, 0, 7, 5);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 2), RGB(0, 0, 0)) << "the outline is drawn";
    EXPECT_EQ(GetPixel(canvas.dc, 3, 2), red) << "the inside is left alone";
    EXPECT_TRUE(DeleteObject(brush));
    SelectObject(canvas.dc, white);
}

TEST(GdiRaster, EllipseIsClippedAndSymmetric) {
    // The same circle drawn whole into a large picture and partly outside a small one.
    Canvas whole(40, 40), part(12, 9);
    HPEN grey = CreatePen(PS_SOLID, 1, kGrey);
    SelectObject(whole.dc, grey);
    SelectObject(part.dc, grey);
    Ellipse(whole.dc, 10, 10, 31, 31);
    Ellipse(part.dc, -4, -6, 17, 15);  // the whole one moved by (-14, -16)
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(GetPixel(part.dc, x, y), GetPixel(whole.dc, x + 14, y + 16)) << x << "," << y;
    for (int y = 10; y < 31; ++y)
        for (int x = 10; x < 31; ++x) {
            ASSERT_EQ(GetPixel(whole.dc, x, y), GetPixel(whole.dc, 40 - x, y)) << x << "," << y;
            ASSERT_EQ(GetPixel(whole.dc, x, y), GetPixel(whole.dc, y, x)) << x << "," << y;
        }
    // Nothing outside the rectangle, its right and bottom edges excluded.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(GetPixel(whole.dc, 31, i), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(whole.dc, i, 31), RGB(0, 0, 0));
    }
    EXPECT_EQ(GetPixel(whole.dc, 10, 20), kGrey) << "the pen's outline on the left";
    EXPECT_EQ(GetPixel(whole.dc, 20, 10), kGrey) << "and at the top";
    EXPECT_EQ(GetPixel(whole.dc, 20, 20), RGB(255, 255, 255)) << "the brush inside";
    EXPECT_EQ(GetPixel(whole.dc, 10, 10), RGB(0, 0, 0)) << "the corner stays outside";
    SelectObject(whole.dc, GetStockObject(BLACK_PEN));
    SelectObject(part.dc, GetStockObject(BLACK_PEN));
    DeleteObject(grey);
}

// Every line, clipped to a small picture, sets exactly the pixels the same line sets in a
// picture large enough to hold it whole.
TEST(GdiRaster, ClippedLinesMatchUnclippedOnes) {
    const int kOffset = 40;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> coordinate(-40, 50);
    for (int n = 0; n < 3000; ++n) {
        int x0 = coordinate(random), y0 = coordinate(random);
        int x1 = coordinate(random), y1 = coordinate(random);
        Canvas small(9, 7), large(100, 100);
        line(small.dc, x0, y0, x1, y1);
        line(large.dc, x0 + kOffset, y0 + kOffset, x1 + kOffset, y1 + kOffset);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(GetPixel(small.dc, x, y), GetPixel(large.dc, x + kOffset, y + kOffset))
                    << "line (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") at " << x
                    << "," << y;
    }
}

// Lines between points up to two billion pixels away that pass through a small picture:
// each step i of such a line puts its pixel at major coordinate start + i and minor
// coordinate start + i*m/n rounded, halves toward the start; the picture must hold
// exactly the steps that fall inside it.
TEST(GdiRaster, FarLinesSetExactlyTheirStepsInside) {
    const int kWidth = 9, kHeight = 7;
    std::mt19937 random(777);
    std::uniform_int_distribution<int64_t> far(-2000000000, 2000000000);
    std::uniform_int_distribution<int> centre(-3, 11);
    int crossing = 0;  // lines with a pixel inside: the case must not pass by drawing nothing
    for (int n = 0; n < 2000; ++n) {
        int64_t cx = centre(random), cy = centre(random);
        int64_t ax = far(random), ay = far(random) / (1 + n % 7);
        int64_t bx = 2 * cx - ax, by = 2 * cy - ay;  // through (cx, cy)
        if (n % 3 == 0) std::swap(ax, ay), std::swap(bx, by);
        int x0 = int(ax), y0 = int(ay), x1 = int(bx), y1 = int(by);
        Canvas canvas(kWidth, kHeight);
        canvas.clear_white();
        line(canvas.dc, x0, y0, x1, y1);

        std::vector<bool> want(kWidth * kHeight, false);
        __int128 dx = __int128(x1) - x0, dy = __int128(y1) - y0;
        bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
        __int128 du = x_major ? dx : dy, dv = x_major ? dy : dx;
        __int128 steps = du < 0 ? -du : du, minor = dv < 0 ? -dv : dv;
        int su = du < 0 ? -1 : 1, sv = dv < 0 ? -1 : 1;
        __int128 u0 = x_major ? x0 : y0, v0 = x_major ? y0 : x0;
        for (int u = 0; u < (x_major ? kWidth : kHeight); ++u) {
            __int128 i = (u - u0) * su;
            if (i < 0 || i >= steps) continue;
            __int128 v = v0 + sv * ((2 * i * minor + steps - 1) / (2 * steps));
            int x = x_major ? u : int(v), y = x_major ? int(v) : u;
            if (v >= 0 && x < kWidth && y < kHeight) want[size_t(y * kWidth + x)] = true;
        }
        crossing += std::count(want.begin(), want.end(), true) > 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(GetPixel(canvas.dc, x, y) == RGB(0, 0, 0), bool(want[size_t(y * kWidth + x)]))
                    << "line (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") at " << x
                    << "," << y;
    }
    EXPECT_GT(crossing, 1000);
}

// The pixels of one line by the textbook loop, step by step with an error term, kept to
// the picture: step i sets major start + i and minor start + i*m/n rounded, halves toward
// the start; the end point is left out. Lines too long to walk (ends far out) take the same
// rule in closed form, for the steps whose major coordinate lies inside.
std::vector<bool> reference_line(int width, int height, int x0, int y0, int x1, int y1) {
    std::vector<bool> set(size_t(width) * height, false);
    int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    bool x_major = std::llabs(dx) >= std::llabs(dy);
    int64_t n = x_major ? std::llabs(dx) : std::llabs(dy);
    int64_t m = x_major ? std::llabs(dy) : std::llabs(dx);
    int64_t su = (x_major ? dx : dy) < 0 ? -1 : 1, sv = (x_major ? dy : dx) < 0 ? -1 : 1;
    int64_t u0 = x_major ? x0 : y0, v0 = x_major ? y0 : x0;
    auto put = [&](int64_t u, int64_t v) {
        int64_t x = x_major ? u : v, y = x_major ? v : u;
        if (x >= 0 && x < width && y >= 0 && y < height) set[size_t(y * width + x)] = true;
    };
    if (n <= 1000000) {
        int64_t v = v0, rest = n - 1;  // 2*i*m + n - 1 - 2*n*q(i)
        for (int64_t i = 0; i < n; ++i) {
            put(u0 + su * i, v);
            rest += 2 * m;
            if (rest >= 2 * n) rest -= 2 * n, v += sv;
        }
    } else {
        for (int64_t u = 0; u < (x_major ? width : height); ++u) {
            __int128 i = (u - u0) * su;
            if (i < 0 || i >= n) continue;
            put(u, v0 + sv * int64_t((2 * i * m + n - 1) / (2 * __int128(n))));
        }
    }
    return set;
}

// Random lines of every kind against the reference: inside the picture, crossing its
// edges, from far away, and around the length where the pixel loop changes method (2^15
// steps), both through a small picture and whole in pictures wide or tall enough.
TEST(GdiRaster, RandomLinesMatchTheReference) {
    struct Shape {
        int width, height, lines;
    } shapes[] = {{37, 23, 4000}, {40000, 3, 60}, {3, 40000, 60}};
    std::mt19937 random(4242);
    for (const Shape &shape : shapes) {
        const int w = shape.width, h = shape.height;
        auto coordinate = [&](int extent) -> int {
            switch (random() % 5) {
            case 0:  // anywhere inside
                return int(random() % unsigned(extent));
            case 1:  // near the picture, inside or out
                return int(random() % unsigned(extent + 80)) - 40;
            case 2:  // far out
                return int(int64_t(random() % 4000000001u) - 2000000000);
            case 3:  // just past an edge
                return random() % 2 ? -1 - int(random() % 3) : extent + int(random() % 3);
            default:  // lengths around 2^15 from the left or top edge
                return random() % 2 ? int(random() % 3) : 32766 + int(random() % 4);
            }
        };
        // Through a point of the picture from up to 17,000 pixels away both ways: long and
        // steep lines that only clipping keeps small.
        std::uniform_int_distribution<int> reach(-17000, 17000);
        Canvas canvas(w, h);
        for (int k = 0; k < shape.lines; ++k) {
            int x0 = coordinate(w), y0 = coordinate(h), x1 = coordinate(w), y1 = coordinate(h);
            if (k % 3 == 0) {
                int cx = int(random() % unsigned(w)), cy = int(random() % unsigned(h));
                int ox = reach(random), oy = reach(random);
                x0 = cx - ox, y0 = cy - oy, x1 = cx + ox + int(random() % 3), y1 = cy + oy;
            }
            canvas.clear_white();
            line(canvas.dc, x0, y0, x1, y1);
            std::vector<bool> want = reference_line(w, h, x0, y0, x1, y1);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(GetPixel(canvas.dc, x, y) == RGB(0, 0, 0), bool(want[size_t(y) * w + x]))
                        << w << " x " << h << ": line (" << x0 << "," << y0 << ")-(" << x1 << ","
                        << y1 << ") at " << x << "," << y;
        }
    }
}

// Short lines, where the pixel loop works four steps at a time and ends on the last four:
// every direction and length up to 21 steps from one point, whole and cut by the picture's
// edges, and lengths around 1024 steps, where the loop changes method, whole and cut.
TEST(GdiRaster, ShortLinesInEveryDirectionMatchTheReference) {
    struct Shape {
        int width, height, x0, y0, reach, from, to;  // ends x0 + dx, y0 + dy, |d| in [from, to]
    } shapes[] = {{48, 48, 24, 24, 21, 0, 21},   {48, 48, 3, 45, 21, 0, 21},
                  {1100, 7, 2, 3, 1026, 1020, 1026}, {7, 1100, 3, 1097, 1026, 1020, 1026},
                  {1000, 7, 2, 3, 1026, 1020, 1026}};
    for (const Shape &shape : shapes) {
        Canvas canvas(shape.width, shape.height);
        for (int dx = -shape.reach; dx <= shape.reach; ++dx)
            for (int dy = -shape.reach; dy <= shape.reach; ++dy) {
                const int n = std::max(std::abs(dx), std::abs(dy));
                if (n < shape.from || n > shape.to) continue;
                if (shape.from > 0 && std::min(std::abs(dx), std::abs(dy)) > 9) continue;
                const int x0 = shape.x0, y0 = shape.y0, x1 = x0 + dx, y1 = y0 + dy;
                canvas.clear_white();
                line(canvas.dc, x0, y0, x1, y1);
                std::vector<bool> want = reference_line(shape.width, shape.height, x0, y0, x1, y1);
                for (int y = 0; y < shape.height; ++y)
                    for (int x = 0; x < shape.width; ++x)
                        ASSERT_EQ(GetPixel(canvas.dc, x, y) == RGB(0, 0, 0),
                                  bool(want[size_t(y) * shape.width + x]))
                            << "line (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") at "
                            << x << "," << y;
            }
    }
}

// Lines longer than 2^15 steps with both ends inside a picture that wide, which take the
// general loop.
TEST(GdiRaster, LongLinesInsideAWidePictureMatchTheReference) {
    const int w = 70000, h = 3;
    Canvas canvas(w, h);
    const int lines[][4] = {{0, 0, 69999, 2}, {69999, 0, 0, 2}, {5, 1, 69000, 0}, {3, 2, 65539, 0}};
    for (const auto &l : lines) {
        canvas.clear_white();
        line(canvas.dc, l[0], l[1], l[2], l[3]);
        std::vector<bool> want = reference_line(w, h, l[0], l[1], l[2], l[3]);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(GetPixel(canvas.dc, x, y) == RGB(0, 0, 0), bool(want[size_t(y) * w + x]))
                    << "line (" << l[0] << "," << l[1] << ")-(" << l[2] << "," << l[3] << ") at "
                    << x << "," << y;
    }
}

// PolylineTo draws what a LineTo to each of its points draws, clipped lines included, and
// leaves the current point at its last point.
TEST(GdiRaster, PolylineToIsALineToPerPoint) {
    std::mt19937 random(31);
    std::uniform_int_distribution<int> coordinate(-30, 60);
    for (int n = 0; n < 300; ++n) {
        std::vector<POINT> points(1 + random() % 12);
        for (POINT &p : points) p = POINT{coordinate(random), coordinate(random)};
        if (n % 10 == 0) points[0].x = -2000000000;  // one far end
        Canvas by_polyline(31, 29), by_lines(31, 29);
        by_polyline.clear_white();
        by_lines.clear_white();
        MoveToEx(by_polyline.dc, 7, 5, nullptr);
        MoveToEx(by_lines.dc, 7, 5, nullptr);
        ASSERT_TRUE(PolylineTo(by_polyline.dc, points.data(), DWORD(points.size())));
        for (const POINT &p : points) LineTo(by_lines.dc, p.x, p.y);
        ASSERT_EQ(picture_of(by_polyline.dc, 31, 29), picture_of(by_lines.dc, 31, 29)) << n;
        POINT at = {0, 0};
        MoveToEx(by_polyline.dc, 0, 0, &at);
        EXPECT_EQ(at.x, points.back().x);
        EXPECT_EQ(at.y, points.back().y);
    }
    Canvas canvas(4, 4);
    EXPECT_TRUE(PolylineTo(canvas.dc, nullptr, 0)) << "no points draws nothing";
    EXPECT_FALSE(PolylineTo(canvas.dc, nullptr, 3));
    EXPECT_FALSE(PolylineTo(nullptr, nullptr, 0));
}

TEST(GdiRaster, BitBltCopiesTheOverlapOnly) {
    Canvas source(3, 3);
    source.clear_white();
    line(source.dc, 0, 0, 3, 3);  // black diagonal
    Canvas dest(8, 5);
    dest.clear_white();
    EXPECT_TRUE(BitBlt(dest.dc, 6, 3, 3, 3, source.dc, 0, 0, SRCCOPY));    // cut at right, bottom
    EXPECT_TRUE(BitBlt(dest.dc, -1, -1, 3, 3, source.dc, 0, 0, SRCCOPY));  // cut at left, top
    EXPECT_TRUE(BitBlt(dest.dc, 3, 0, 3, 3, source.dc, 1, -1, SRCCOPY));   // source cut
    EXPECT_EQ(picture_of(dest.dc, 8, 5),
              rows({"#.......", ".#......", "...#....", "......#.", ".......#"}));
    EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 3, 3, source.dc, 0, 0, 0x00EE0086 /* SRCPAINT */));
}

TEST(GdiRaster, BitBltWithinOnePictureReadsBeforeWriting) {
    Canvas canvas(4, 4);
    canvas.clear_white();
    line(canvas.dc, 0, 0, 0, 4);  // black left column
    line(canvas.dc, 0, 0, 4, 0);  // black top row
    EXPECT_TRUE(BitBlt(canvas.dc, 1, 1, 3, 3, canvas.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(picture_of(canvas.dc, 4, 4), rows({"####", "####", "##..", "##.."}));
}

TEST(GdiObjects, BitmapSizesThatCannotBeMade) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 5), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 5, -1), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 100000, 100000), nullptr);  // 40 GB
    EXPECT_EQ(CreateCompatibleBitmap(dc, 2147483647, 2147483647), nullptr);
    gdi_set_bitmap_limit(100);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 11, 10), nullptr);
    HBITMAP fits = CreateCompatibleBitmap(dc, 10, 10);
    EXPECT_NE(fits, nullptr);
    gdi_set_bitmap_limit(-1);
    EXPECT_TRUE(DeleteObject(fits));
    DeleteDC(dc);
}

TEST(GdiObjects, SelectionDeletionAndStockObjects) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(a);
    HBITMAP bitmap = CreateCompatibleBitmap(a, 4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, kGrey);
    HGDIOBJ black = GetStockObject(BLACK_PEN);
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    ASSERT_NE(black, nullptr);
    ASSERT_NE(white, nullptr);

    EXPECT_EQ(SelectObject(a, pen), black) << "a new DC has the black pen";
    EXPECT_EQ(SelectObject(a, black), pen);
    EXPECT_EQ(SelectObject(a, white), white) << "and the white brush";
    HGDIOBJ original = SelectObject(a, bitmap);
    EXPECT_NE(original, nullptr);
    EXPECT_EQ(SelectObject(b, bitmap), nullptr) << "a bitmap is in one DC at a time";
    EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap stays";
    EXPECT_EQ(SelectObject(a, original), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap)) << "a deleted handle is no longer valid";
    EXPECT_EQ(SelectObject(a, bitmap), nullptr);

    EXPECT_TRUE(DeleteObject(black)) << "stock objects may be deleted";
    EXPECT_EQ(GetStockObject(BLACK_PEN), black) << "and are never freed";
    EXPECT_EQ(SelectObject(b, black), black);
    EXPECT_TRUE(DeleteObject(pen));

    // A fresh memory DC draws into its 1 x 1 default bitmap: clipped, never out of bounds.
    line(b, -10, 0, 10, 0);
    EXPECT_EQ(GetPixel(b, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(b, 1, 0), CLR_INVALID);
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_FALSE(DeleteDC(a));
    EXPECT_FALSE(LineTo(a, 1, 1)) << "a deleted DC fails";
    EXPECT_EQ(GetPixel(a, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetStockObject(12345), nullptr);
}

TEST(GdiObjects, GetPixelOutsideIsInvalid) {
    Canvas canvas(3, 2);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 1), RGB(0, 0, 0));
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {3, 0}, {0, 2}})
        EXPECT_EQ(GetPixel(canvas.dc, x, y), CLR_INVALID) << x << "," << y;
}

// GetDIBits reads a bitmap as Win32 lays out a 32-bit DIB: top-down for a negative height,
// bottom-up (scan line 0 at the bottom) for a positive one, and never while the bitmap is
// selected into a DC.
TEST(GdiObjects, GetDIBitsReadsTheBitmapInEitherRowOrder) {
    Canvas canvas(2, 3);
    canvas.clear_white();
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(canvas.dc, red);
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 1, 0);  // top left pixel
    MoveToEx(canvas.dc, 1, 2, nullptr);
    LineTo(canvas.dc, 2, 2);  // bottom right pixel
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);

    auto read = [&](LONG height, UINT start, UINT lines, std::vector<uint32_t> *out) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 2;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        out->assign(6, 0xdeadbeef);
        return GetDIBits(canvas.dc, canvas.bitmap, start, lines, out->data(), &info,
                         DIB_RGB_COLORS);
    };
    std::vector<uint32_t> got;
    const uint32_t R = 0x00ff0000, W = 0x00ffffff, X = 0xdeadbeef;
    EXPECT_EQ(read(-3, 0, 3, &got), 0) << "refused while the bitmap is selected";

    SelectObject(canvas.dc, canvas.original);
    struct Case {
        LONG height;
        UINT start, lines;
        int copied;
        std::vector<uint32_t> rows;
    };
    for (const Case &c : std::vector<Case>{
             {-3, 0, 3, 3, {R, W, W, W, W, R}},
             {3, 0, 3, 3, {W, R, W, W, R, W}},
             {-3, 1, 9, 2, {W, W, W, R, X, X}},
             {3, 2, 1, 1, {R, W, X, X, X, X}},
             {-2, 0, 3, 0, {X, X, X, X, X, X}},  // not the bitmap's height
             {-3, 3, 1, 0, {X, X, X, X, X, X}},  // past the last row
         }) {
        EXPECT_EQ(read(c.height, c.start, c.lines, &got), c.copied)
            << "height " << c.height << " start " << c.start;
        EXPECT_EQ(got, c.rows) << "height " << c.height << " start " << c.start;
    }

    BITMAPINFO asked = {};
    asked.bmiHeader.biSize = sizeof asked.bmiHeader;
    EXPECT_NE(GetDIBits(canvas.dc, canvas.bitmap, 0, 0, nullptr, &asked, DIB_RGB_COLORS), 0);
    EXPECT_EQ(asked.bmiHeader.biWidth, 2);
    EXPECT_EQ(asked.bmiHeader.biHeight, 3);
    EXPECT_EQ(asked.bmiHeader.biBitCount, 32);
    SelectObject(canvas.dc, canvas.bitmap);  // as the canvas expects to find it
}

TEST(GdiWindow, WindowDcDrawsIntoTheSurfaceThatFollowsTheClientSize) {
    WindowRecord window;
    window.client_width = 4;
    window.client_height = 3;
    HDC dc = GetDC(&window);
    ASSERT_NE(dc, nullptr);
    PixelBuffer *surface = gdi_window_surface(&window);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width, 4);
    EXPECT_EQ(surface->height, 3);
    line(dc, 0, 1, 4, 1);
    EXPECT_EQ(picture_of(dc, 4, 3), rows({"....", "####", "...."}));
    EXPECT_EQ(surface->pixels[4], 0u);

    // A new size: the shared part keeps its pixels, the rest is white.
    window.client_width = 6;
    window.client_height = 2;
    EXPECT_EQ(picture_of(dc, 6, 2), rows({"......", "####.."}));
    surface = gdi_window_surface(&window);
    EXPECT_EQ(surface->width, 6);
    EXPECT_EQ(surface->height, 2);
    EXPECT_EQ(surface->pixels.size(), 12u);

    // Copying a memory picture to the window.
    Canvas canvas(2, 2);
    EXPECT_TRUE(BitBlt(dc, 4, 0, 2, 2, canvas.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(picture_of(dc, 6, 2), rows({"....##", "######"}));

    // The window's surface goes: the DC draws nothing and can still be released.
    gdi_window_surface_release(&window);
    EXPECT_TRUE(LineTo(dc, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(&window, dc), 1);
    EXPECT_EQ(ReleaseDC(&window, dc), 0);

    window.destroyed = true;
    EXPECT_EQ(GetDC(&window), nullptr);
    EXPECT_EQ(GetDC(nullptr), nullptr);
    gdi_window_surface_release(&window);
}

TEST(GdiWindow, ZeroSizedClientAreaHasAnEmptySurface) {
    WindowRecord window;
    HDC dc = GetDC(&window);
    ASSERT_NE(dc, nullptr);
    RECT all = {0, 0, 10, 10};
    EXPECT_NE(FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH)), 0);
    line(dc, -5, -5, 5, 5);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(gdi_window_surface(&window)->pixels.size(), 0u);
    ReleaseDC(&window, dc);
    gdi_window_surface_release(&window);
}

}  // namespace
