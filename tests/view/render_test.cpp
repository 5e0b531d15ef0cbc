// scene_render into a headless window, checked pixel by pixel on the window's surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/grid.h"
#include "core/state.h"
#include "platform/headless/headless.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "view/camera.h"
#include "view/draw.h"
#include "view/picture.h"
#include "view/render.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kGrey = RGB(192, 192, 192);

LRESULT CALLBACK plain_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

// The main window's drawing resources as start-up makes them, around a headless window.
struct RenderFixture : ::testing::Test {
    HWND window = nullptr;

    void SetUp() override {
        headless_reset();
        app_reset();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = plain_window_proc;
        wc.lpszClassName = "VankRenderTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        window = CreateWindowExA(0, "VankRenderTest", "vank", WS_OVERLAPPEDWINDOW, 30, 30, 400,
                                 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        resize(319, 319);

        view = ViewState{};
        view.window = window;
        view.camera = camera_create();
        ASSERT_NE(view.camera, nullptr);
        camera_reset_view(view.camera);
        RenderState &r = view.render;
        r.window_dc = GetDC(window);
        ASSERT_NE(r.window_dc, nullptr);
        r.memory_dc = CreateCompatibleDC(r.window_dc);
        ASSERT_NE(r.memory_dc, nullptr);
        r.black_pen = (HPEN)GetStockObject(BLACK_PEN);
        r.grey_pen = CreatePen(PS_SOLID, 1, kGrey);
        r.white_brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    }

    void TearDown() override {
        // In the order the program's exit uses: DCs first, so nothing is still selected.
        RenderState &r = view.render;
        ReleaseDC(window, r.window_dc);
        DeleteDC(r.memory_dc);
        EXPECT_TRUE(r.bitmap == nullptr || DeleteObject(r.bitmap));
        EXPECT_TRUE(DeleteObject(r.grey_pen));
        camera_delete(view.camera);
        view = ViewState{};
        gdi_set_bitmap_limit(-1);
        app_reset();
        headless_reset();
    }

    void resize(int width, int height) {
        headless_set_client_size(window, width, height);
        headless_pump();
    }

    COLORREF at(int x, int y) const { return GetPixel(view.render.window_dc, x, y); }

    // A grid from a weight function, made the current map.
    void set_map(int width, int height, double (*weight)(int r, int c, int axis)) {
        MapGrid *grid = grid_create(width, height);
        ASSERT_NE(grid, nullptr);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                MapNode &n = grid->rows[r][c];
                n.x = weight(r, c, 0);
                n.y = weight(r, c, 1);
                n.z = weight(r, c, 2);
            }
        app_set_grid(grid);
    }

    // The bounding box of the black pixels on the window, and how many there are.
    struct Box {
        int left, top, right, bottom, count;
    };
    Box black_box() const {
        PixelBuffer *s = gdi_window_surface(window);
        Box b = {1 << 30, 1 << 30, -1, -1, 0};
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x)
                if (s->pixels[size_t(y) * s->width + x] == 0) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                    ++b.count;
                }
        return b;
    }
};

// The 2 x 2 map on the corners of the pattern square.
double corners(int r, int c, int axis) { return axis == 0 ? c * 2 - 1 : axis == 1 ? r * 2 - 1 : 0; }

TEST_F(RenderFixture, SquareOutlineIn319By319) {
    app.params.shape = ShapeSquare;
    scene_render(nullptr);
    const RenderState &r = view.render;
    EXPECT_EQ(r.cx, 160);
    EXPECT_EQ(r.cy, 160);
    EXPECT_EQ(r.xs, 319 * 0.476);
    EXPECT_EQ(r.ys, 319 * 0.476);
    EXPECT_EQ(r.bitmap_width, 320);
    EXPECT_EQ(r.bitmap_height, 320);
    EXPECT_NE(r.bitmap, nullptr);
    EXPECT_EQ(r.target, r.memory_dc);
    // The outline runs from (8, 311) to (311, 8), every edge pixel drawn, nothing else.
    for (int y = 0; y < 319; ++y)
        for (int x = 0; x < 319; ++x) {
            bool edge = ((x == 8 || x == 311) && y >= 8 && y <= 311) ||
                        ((y == 8 || y == 311) && x >= 8 && x <= 311);
            ASSERT_EQ(at(x, y), edge ? kGrey : kWhite) << x << "," << y;
        }
    EXPECT_EQ(at(319, 0), CLR_INVALID) << "the window shows 319 x 319";
}

TEST_F(RenderFixture, TriangleAndCircleOutlines) {
    struct Probe {
        int x, y;
    };
    struct Case {
        PatternShape shape;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {ShapeTriangle,
         {{8, 311}, {200, 311}, {311, 311}, {160, 8}, {84, 159}, {235, 159}}},
        {ShapeCircle, {{8, 159}, {310, 159}, {159, 8}, {159, 310}}},
    };
    for (const Case &c : cases) {
        app.params.shape = c.shape;
        scene_render(nullptr);
        for (const Probe &p : c.probes) EXPECT_EQ(at(p.x, p.y), kGrey) << c.shape << ": " << p.x << "," << p.y;
        EXPECT_EQ(at(160, 200), kWhite) << "the inside stays white";
        EXPECT_EQ(at(8, 8), kWhite) << "the square's corner is not part of it";
        EXPECT_EQ(at(311, 159), kWhite) << "the ellipse leaves out the right edge";
    }
    app.params.shape = ShapeCube;
    scene_render(nullptr);
    EXPECT_EQ(black_box().count, 0);
    EXPECT_EQ(at(8, 311), kWhite) << "spatial shapes have no outline";
}

TEST_F(RenderFixture, FlatMapIsStretchedToAWideWindow) {
    resize(639, 319);
    app.params.shape = ShapeSquare;
    set_map(2, 2, corners);
    scene_render(nullptr);
    // xs = 639 * 0.476 and ys = 319 * 0.476: the corners land on the outline's corners.
    Box b = black_box();
    EXPECT_EQ(b.left, 15);
    EXPECT_EQ(b.right, 624);
    EXPECT_EQ(b.top, 8);
    EXPECT_EQ(b.bottom, 311);
    EXPECT_EQ(at(320, 311), kBlack) << "the bottom row line";
    EXPECT_EQ(at(15, 160), kBlack) << "the left column line";
}

TEST_F(RenderFixture, SpatialMapKeepsItsProportions) {
    resize(639, 319);
    app.params.shape = ShapeCube;
    set_map(2, 2, corners);
    scene_render(nullptr);
    // Through the reset view the corners lie at +-focal/5 on both axes; with equal scales
    // the square stays square and runs off the top and bottom of the wide window.
    const double f = view.camera->view.focal / 5, xs = view.render.xs;
    int left = int(-f * xs + 320), right = int(f * xs + 320);
    Box b = black_box();
    EXPECT_EQ(b.left, left);
    EXPECT_EQ(b.right, right);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.bottom, 318);
    EXPECT_GT(right - left, 319) << "wider than the window is high";
    for (int y = 0; y < 319; ++y) ASSERT_EQ(at(left, y), kBlack) << y;
}

double row_with_hidden_node(int, int c, int axis) {
    const double p[4][3] = {{-0.8, 0.5, 0}, {-0.4, 0.5, 0}, {0, 0, 6}, {0.8, -0.5, 0}};
    return p[c][axis];
}

TEST_F(RenderFixture, LinesBreakBehindTheCameraWithNothingFromStalePositions) {
    app.params.shape = ShapeCube;
    set_map(4, 1, row_with_hidden_node);
    MapNode *nodes = app.grid->rows[0];
    nodes[2].sx = nodes[2].sy = 0;  // a stale position in the middle of the picture
    scene_render(nullptr);
    EXPECT_EQ(nodes[2].code, -1);
    // Only the segment between the first two nodes is drawn.
    const double f = view.camera->view.focal / 5, xs = view.render.xs;
    int x0 = int(-0.8 * f * xs + 160), x1 = int(-0.4 * f * xs + 160);
    int y = int(160 - 0.5 * f * xs);
    Box b = black_box();
    EXPECT_EQ(b.count, x1 - x0);
    EXPECT_EQ(b.left, x0);
    EXPECT_EQ(b.right, x1 - 1);
    EXPECT_EQ(b.top, y);
    EXPECT_EQ(b.bottom, y);
}

TEST_F(RenderFixture, FarAwayPointsStillGiveLinesInTheirDirection) {
    struct Case {
        double x, y;          // of the second node; the first is at the origin
        int probe_x, probe_y; // a pixel on the line from the centre toward it
        int off_x, off_y;     // a pixel where a line clamped per axis would run
    };
    const std::vector<Case> cases = {
        {1e12, 0, 318, 160, 318, 159},
        {1e12, 2e12, 230, 20, 300, 20},    // 140 up, 70 right: slope kept
        {-1e13, 5e12, 20, 90, 20, 20},     // 140 left, 70 up
        {1.7e306, 0, 318, 160, 160, 159},  // sx * xs overflows to infinity
    };
    app.params.shape = ShapeCube;
    for (const Case &c : cases) {
        static Case current;
        current = c;
        set_map(2, 1, [](int, int col, int axis) {
            return col == 0 ? 0.0 : axis == 0 ? current.x : axis == 1 ? current.y : 0.0;
        });
        scene_render(nullptr);
        EXPECT_EQ(at(c.probe_x, c.probe_y), kBlack) << c.x << "," << c.y;
        EXPECT_EQ(at(c.off_x, c.off_y), kWhite) << c.x << "," << c.y;
        EXPECT_EQ(at(160, 160), kBlack) << "the line starts at the centre";
    }
}

TEST_F(RenderFixture, TitleShowsTheCountOnlyWhenItChanged) {
    scene_render(nullptr);
    EXPECT_EQ(headless_window_title(window), "vank") << "count 0 keeps the plain name";
    app.steps = 5;
    scene_render(nullptr);
    EXPECT_EQ(headless_window_title(window), "vank          5");
    SetWindowTextA(window, "changed elsewhere");
    scene_render(nullptr);
    EXPECT_EQ(headless_window_title(window), "changed elsewhere") << "same count: untouched";
    app.steps = 2147483647;
    scene_render(nullptr);
    EXPECT_EQ(headless_window_title(window), "vank 2147483647");
    app.steps = 0;
    scene_render(nullptr);
    EXPECT_EQ(headless_window_title(window), "vank          0");
}

TEST_F(RenderFixture, BitmapIsRemadeWhenTheSizeChanges) {
    scene_render(nullptr);
    HBITMAP first = view.render.bitmap;
    ASSERT_NE(first, nullptr);
    scene_render(nullptr);
    EXPECT_EQ(view.render.bitmap, first) << "same size: kept";

    resize(100, 50);
    scene_render(nullptr);
    const RenderState &r = view.render;
    EXPECT_EQ(r.bitmap_width, 101);
    EXPECT_EQ(r.bitmap_height, 51);
    ASSERT_NE(r.bitmap, nullptr);
    EXPECT_NE(GetPixel(r.memory_dc, 100, 50), CLR_INVALID);
    EXPECT_EQ(GetPixel(r.memory_dc, 101, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(r.memory_dc, 0, 51), CLR_INVALID);
    // The outline at the new size: L = 50.5 - 47.6, B = 25.5 + 23.8.
    EXPECT_EQ(at(2, 49), kGrey);
    EXPECT_EQ(at(98, 1), kGrey);
    EXPECT_EQ(at(50, 25), kWhite);
}

TEST_F(RenderFixture, WithoutABitmapItDrawsStraightIntoTheWindow) {
    set_map(2, 2, [](int r, int c, int axis) { return corners(r, c, axis) * 0.5; });
    // Paint to a separate DC so that a final copy would show.
    HDC paint = CreateCompatibleDC(nullptr);
    HBITMAP paint_bitmap = CreateCompatibleBitmap(paint, 400, 400);  // black
    HGDIOBJ paint_original = SelectObject(paint, paint_bitmap);

    gdi_set_bitmap_limit(1000);  // no picture of 320 x 320 can be made
    scene_render(paint);
    const RenderState &r = view.render;
    EXPECT_EQ(r.bitmap, nullptr);
    EXPECT_EQ(r.target, r.window_dc);
    EXPECT_EQ(r.bitmap_width, 320);
    EXPECT_EQ(r.bitmap_height, 320);
    EXPECT_EQ(at(8, 311), kGrey) << "the picture, on the window";
    Box direct = black_box();
    EXPECT_EQ(GetPixel(paint, 8, 311), kBlack) << "no final copy";
    EXPECT_EQ(GetPixel(paint, 100, 100), kBlack);

    gdi_set_bitmap_limit(-1);
    RECT all = {0, 0, 319, 319};
    FillRect(r.window_dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    scene_render(nullptr);
    EXPECT_NE(r.bitmap, nullptr) << "the next redraw tries again";
    EXPECT_EQ(r.target, r.memory_dc);
    Box buffered = black_box();
    EXPECT_EQ(direct.count, buffered.count) << "the same picture either way";
    EXPECT_EQ(direct.left, buffered.left);
    EXPECT_EQ(direct.bottom, buffered.bottom);

    scene_render(paint);
    EXPECT_EQ(GetPixel(paint, 8, 311), kGrey) << "copied to the paint DC";
    EXPECT_EQ(GetPixel(paint, 319, 0), kBlack) << "W - 1 columns only";

    // A bitmap that cannot be had at a new size: the old one goes, the window is drawn.
    gdi_set_bitmap_limit(1000);
    resize(200, 200);
    scene_render(nullptr);
    EXPECT_EQ(r.bitmap, nullptr);
    EXPECT_EQ(r.target, r.window_dc);
    EXPECT_EQ(r.bitmap_width, 201);
    EXPECT_EQ(at(5, 195), kGrey);

    SelectObject(paint, paint_original);
    DeleteObject(paint_bitmap);
    DeleteDC(paint);
}

TEST_F(RenderFixture, HugeClientAreaFallsBackWithoutCrashing) {
    resize(100000, 100000);
    scene_render(nullptr);
    EXPECT_EQ(view.render.bitmap, nullptr);
    EXPECT_EQ(view.render.target, view.render.window_dc);
    resize(50, 40);
    scene_render(nullptr);
    EXPECT_NE(view.render.bitmap, nullptr);
    EXPECT_EQ(at(1, 39), kGrey);
}

TEST_F(RenderFixture, ZeroSizedClientArea) {
    set_map(2, 2, corners);
    resize(0, 0);
    scene_render(nullptr);
    EXPECT_EQ(view.render.xs, 0);
    EXPECT_EQ(view.render.bitmap_width, 1);
    app.params.shape = ShapeSphere;
    scene_render(nullptr);
}

// scene_render draws the map without going through plot_point; its lines must be exactly
// those of grid_draw with plot_point, for maps with hidden nodes, positions that are not
// numbers and points far outside the window. The outline is left out of the comparison:
// only black pixels are compared.
TEST_F(RenderFixture, MapLinesAreThoseOfGridDrawWithPlotPoint) {
    struct Case {
        const char *name;
        PatternShape shape;
        double spread;  // weights uniform in [-spread, spread]
        int32_t lattice = LatticeRectangular;
    };
    const Case cases[] = {
        {"a crumpled sphere map, some nodes behind the eye", ShapeSphere, 8},
        {"a crumpled cube map in front of the eye", ShapeCube, 1},
        {"a flat map reaching past the window", ShapeSquare, 1.5},
        {"a hexagonal sphere map, some nodes behind the eye", ShapeSphere, 8, LatticeHexagonal},
        {"a flat hexagonal map reaching past the window", ShapeSquare, 1.5, LatticeHexagonal},
    };
    for (const Case &c : cases) {
        app.params.shape = c.shape;
        random_seed(99);
        static double spread;
        spread = c.spread;
        set_map(23, 17, [](int r, int col, int axis) {
            int k = (r * 23 + col) * 3 + axis;
            if (k % 97 == 5) return 1e12;                        // far out
            if (k % 89 == 7) return -3e15;
            if (k % 151 == 11) return std::nan("");              // not a position
            if (k % 173 == 13) return HUGE_VAL;
            return (random_uniform() * 2 - 1) * spread;
        });
        ASSERT_TRUE(grid_set_lattice(app.grid, c.lattice, EdgesOpen));
        scene_render(nullptr);
        PixelBuffer *s = gdi_window_surface(window);
        std::vector<uint32_t> rendered = s->pixels;

        RenderState &r = view.render;
        RECT all = {0, 0, r.bitmap_width - 1, r.bitmap_height - 1};
        FillRect(r.memory_dc, &all, r.white_brush);
        SelectObject(r.memory_dc, r.black_pen);
        grid_draw(app.grid, shape_is_spatial(c.shape) ? view.camera : nullptr, plot_point);
        BitBlt(r.window_dc, 0, 0, r.bitmap_width - 1, r.bitmap_height - 1, r.memory_dc, 0, 0,
               SRCCOPY);
        int black = 0;
        for (size_t i = 0; i < rendered.size(); ++i) {
            black += rendered[i] == 0;
            ASSERT_EQ(rendered[i] == 0, s->pixels[i] == 0)
                << c.name << ": pixel " << i % size_t(s->width) << "," << i / size_t(s->width);
        }
        EXPECT_GT(black, 1000) << c.name;
    }
}

// A trained sphere map through a slightly turned view, written as a picture for a person to
// look at (view_sphere.ppm in the build folder).
TEST_F(RenderFixture, TrainedSphereMapPicture) {
    resize(399, 399);
    app.params.shape = ShapeSphere;
    app.params.width = 20;
    app.params.height = 20;
    app.params.patterns_per_redraw = 1000;
    random_seed(7);
    ASSERT_EQ(map_initialize(), ErrOk);
    app.training = 1;
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(training_batch());
    camera_tilt(view.camera, 0.5, 3);
    camera_turn(view.camera, 0.4, 3);
    scene_render(nullptr);

    Box b = black_box();
    EXPECT_GT(b.count, 3000);
    EXPECT_GT(b.left, 0);
    EXPECT_LT(b.right, 398);
    EXPECT_EQ(headless_window_title(window), "vank       8000");

    PixelBuffer *s = gdi_window_surface(window);
    std::string path = std::string(VANK_PICTURE_DIR) + "/view_sphere.ppm";
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "P6\n%d %d\n255\n", s->width, s->height);
    for (uint32_t p : s->pixels) {
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    EXPECT_EQ(std::fclose(file), 0);
}

// A picture of the scene is the window's picture at the same client size, pixel for pixel:
// flat and spatial, square and wide, after a turn of the camera, and while the redraw
// itself has no off-screen bitmap.
TEST_F(RenderFixture, ScenePictureIsWhatTheWindowShows) {
    struct Case {
        PatternShape shape;
        int width, height;
        double tilt, turn;
        bool without_bitmap;
    };
    const std::vector<Case> cases = {
        {ShapeSquare, 319, 319, 0, 0, false},   {ShapeTriangle, 257, 140, 0, 0, false},
        {ShapeCircle, 90, 211, 0, 0, false},    {ShapeSphere, 319, 319, 0, 0, false},
        {ShapeCosine, 401, 233, 0.7, -0.4, false}, {ShapeSquare, 120, 80, 0, 0, true},
    };
    app.params.width = 12;
    app.params.height = 9;
    for (const Case &c : cases) {
        app.params.shape = c.shape;
        random_seed(11);
        app_set_grid(nullptr);
        ASSERT_EQ(map_initialize(), ErrOk);
        camera_reset_view(view.camera);
        camera_tilt(view.camera, c.tilt, 3);
        camera_turn(view.camera, c.turn, 3);
        resize(c.width, c.height);
        gdi_set_bitmap_limit(c.without_bitmap ? 0 : -1);
        scene_render(nullptr);
        gdi_set_bitmap_limit(-1);

        ScenePicture picture;
        ASSERT_EQ(scene_picture(scene_of_window(), c.width, c.height, view.render.window_dc,
                                &picture),
                  ErrOk);
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        const PixelBuffer *s = gdi_window_surface(window);
        ASSERT_EQ(s->width, c.width);
        int black = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint32_t p = picture.pixels[size_t(y) * c.width + x];
                ASSERT_EQ(p, s->pixels[size_t(y) * c.width + x])
                    << "shape " << c.shape << " " << c.width << "x" << c.height << " at " << x
                    << "," << y;
                black += p == 0;
            }
        EXPECT_GT(black, 50) << "shape " << c.shape << ": the net is in the picture";
    }
}

TEST_F(RenderFixture, ScenePictureOfAnImpossibleSizeIsRefused) {
    ScenePicture picture;
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 10}, {10, -1}, {kPictureMaxSide + 1, 5}}) {
        EXPECT_EQ(scene_picture(scene_of_window(), w, h, nullptr, &picture), ErrNoMemory)
            << w << "x" << h;
        EXPECT_EQ(picture.pixels, nullptr);
    }
    gdi_set_bitmap_limit(100);  // the bitmap of 11 x 11 pixels cannot be had
    EXPECT_EQ(scene_picture(scene_of_window(), 10, 10, nullptr, &picture), ErrNoMemory);
    EXPECT_EQ(picture.width, 0);
    gdi_set_bitmap_limit(-1);
    EXPECT_EQ(scene_picture(scene_of_window(), 10, 10, nullptr, &picture), ErrOk);
}

}  // namespace
