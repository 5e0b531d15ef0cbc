// The net in colour (depth shading, colour by stretch) and the single step's explanation,
// drawn by scene_render into a headless window and read back pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/grid.h"
#include "core/state.h"
#include "platform/headless/headless.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "view/camera.h"
#include "view/draw.h"
#include "view/net_style.h"
#include "view/palette.h"
#include "view/render.h"
#include "view/step_overlay.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kGrey = RGB(192, 192, 192);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

LRESULT CALLBACK plain_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

// A source that returns the scripted values in order, then 0.5.
std::vector<double> script;
size_t script_at = 0;
double scripted() { return script_at < script.size() ? script[script_at++] : 0.5; }

// A 319 x 319 headless window with start-up's drawing resources and the reset view:
// W = H = 320, the centre at (160, 160), xs = ys = 319 * 0.476.
struct SceneTest : ::testing::Test {
    HWND window = nullptr;

    void SetUp() override {
        headless_reset();
        app_reset();
        net_style = NetStyle{false, false};
        WNDCLASSA wc = {};
        wc.lpfnWndProc = plain_window_proc;
        wc.lpszClassName = "VankSceneTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        window = CreateWindowExA(0, "VankSceneTest", "vank", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        headless_set_client_size(window, 319, 319);
        headless_pump();
        view = ViewState{};
        view.window = window;
        view.camera = camera_create();
        ASSERT_NE(view.camera, nullptr);
        camera_reset_view(view.camera);
        RenderState &r = view.render;
        r.window_dc = GetDC(window);
        r.memory_dc = CreateCompatibleDC(r.window_dc);
        r.black_pen = (HPEN)GetStockObject(BLACK_PEN);
        r.grey_pen = CreatePen(PS_SOLID, 1, kGrey);
        r.white_brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    }

    void TearDown() override {
        RenderState &r = view.render;
        ReleaseDC(window, r.window_dc);
        DeleteDC(r.memory_dc);
        DeleteObject(r.bitmap);
        DeleteObject(r.grey_pen);
        palette_release();
        step_overlay_release();
        camera_delete(view.camera);
        view = ViewState{};
        net_style = NetStyle{false, false};
        map_set_random(nullptr);
        app_reset();
        headless_reset();
    }

    COLORREF at(int x, int y) const { return GetPixel(view.render.window_dc, x, y); }

    // The box around the dark pixels (the caption's text, not the step's red) in the bottom
    // `rows` rows of a picture of width x height.
    struct CaptionBox {
        int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, count = 0;
    };
    CaptionBox caption_box(int width, int height, int rows) const {
        CaptionBox b;
        for (int y = height - rows; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (GetRValue(at(x, y)) < 128 && at(x, y) != kRed) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                    ++b.count;
                }
        return b;
    }

    // A map from a list of nodes, row 0 first, made the current map.
    static void set_map(int width, int height, const std::vector<std::vector<double>> &nodes) {
        MapGrid *grid = grid_create(width, height);
        ASSERT_NE(grid, nullptr);
        for (int k = 0; k < width * height; ++k)
            grid->rows[0][k] = MapNode{nodes[k][0], nodes[k][1], nodes[k][2], 0, 0, 0};
        app_set_grid(grid);
    }

    // The pixel of a point of pattern space: through the reset view for spatial shapes.
    static POINT pixel_of(double x, double y, double z) {
        const RenderState &r = view.render;
        if (!shape_is_spatial(app.params.shape))
            return POINT{LONG(x * r.xs + r.cx), LONG(r.cy - y * r.ys)};
        double sx = 0, sy = 0;
        EXPECT_NE(camera_project(view.camera, x, y, z, &sx, &sy), -1);
        return POINT{LONG(sx * r.xs + r.cx), LONG(r.cy - sy * r.xs)};
    }

    std::vector<uint32_t> pixels() const { return gdi_window_surface(window)->pixels; }
};

bool is_grey(COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); }

// --- Colour by stretch and depth shading ------------------------------------------------

// A row of five nodes whose four lines are 0.1, 0.2, 0.2 and 0.4 long (the median 0.2),
// seen from above: the short line blue, the two of median length black, the long one red.
TEST_F(SceneTest, StretchColoursLinesByLengthAgainstTheMedian) {
    for (PatternShape shape : {ShapeCube, ShapeSquare}) {
        SCOPED_TRACE(shape);
        app.params.shape = shape;
        const double xs[5] = {-0.6, -0.5, -0.3, -0.1, 0.3};
        std::vector<std::vector<double>> nodes;
        for (double x : xs) nodes.push_back({x, 0, 0});
        set_map(5, 1, nodes);
        net_style.colour_by_stretch = true;
        scene_render(nullptr);
        const LONG y = pixel_of(0, 0, 0).y;
        const COLORREF expected[4] = {kBlue, kBlack, kBlack, kRed};
        for (int i = 0; i < 4; ++i) {
            const LONG from = pixel_of(xs[i], 0, 0).x, to = pixel_of(xs[i + 1], 0, 0).x;
            for (LONG x = from; x < to; ++x) ASSERT_EQ(at(x, y), expected[i]) << "line " << i << " at " << x;
        }
        EXPECT_EQ(at(pixel_of(xs[4], 0, 0).x, y), kWhite) << "the end pixel stays out";
        EXPECT_EQ(at(pixel_of(xs[0], 0, 0).x - 1, y), kWhite);
        app_set_grid(nullptr);
    }
}

// A 2 x 2 map seen from above: row 0 on the floor (far), row 1 raised to z = 1 (near).
const std::vector<std::vector<double>> kTwoLevels = {
    {-0.5, -0.5, 0}, {0.5, -0.5, 0}, {-0.5, 0.5, 1}, {0.5, 0.5, 1}};

TEST_F(SceneTest, DepthShadingGreysLinesFromLightFarToBlackNear) {
    app.params.shape = ShapeCube;
    set_map(2, 2, kTwoLevels);
    net_style.depth_shading = true;
    scene_render(nullptr);
    const POINT near_left = pixel_of(-0.5, 0.5, 1), near_right = pixel_of(0.5, 0.5, 1);
    const POINT far_left = pixel_of(-0.5, -0.5, 0), far_right = pixel_of(0.5, -0.5, 0);
    const COLORREF near_line = at((near_left.x + near_right.x) / 2, near_left.y);
    const COLORREF far_line = at((far_left.x + far_right.x) / 2, far_left.y);
    const COLORREF side = at((near_left.x + far_left.x) / 2, (near_left.y + far_left.y) / 2);
    EXPECT_EQ(near_line, kBlack);
    EXPECT_EQ(far_line, RGB(204, 204, 204)) << "the farthest grey still shows on white";
    EXPECT_TRUE(is_grey(side));
    EXPECT_GT(GetRValue(side), 60) << "between the two";
    EXPECT_LT(GetRValue(side), 160);

    // The same map flat: depth shading has nothing to shade, the net is black.
    app.params.shape = ShapeSquare;
    scene_render(nullptr);
    for (uint32_t p : pixels()) ASSERT_TRUE(p == 0xFFFFFFu || p == 0 || p == 0xC0C0C0u);
}

// Both on: stretch picks the hue, depth the lightness. In kTwoLevels the rows are 1 long
// and the sides 1.41 (the median), so the rows are a half-strength blue.
TEST_F(SceneTest, BothStylesTogetherLightenTheHueWithDistance) {
    app.params.shape = ShapeCube;
    set_map(2, 2, kTwoLevels);
    net_style = NetStyle{true, true};
    scene_render(nullptr);
    const POINT near_left = pixel_of(-0.5, 0.5, 1), near_right = pixel_of(0.5, 0.5, 1);
    const POINT far_left = pixel_of(-0.5, -0.5, 0), far_right = pixel_of(0.5, -0.5, 0);
    const COLORREF near_line = at((near_left.x + near_right.x) / 2, near_left.y);
    const COLORREF far_line = at((far_left.x + far_right.x) / 2, far_left.y);
    const COLORREF side = at((near_left.x + far_left.x) / 2, (near_left.y + far_left.y) / 2);
    EXPECT_EQ(GetRValue(near_line), 0);
    EXPECT_EQ(GetGValue(near_line), 0);
    EXPECT_GT(GetBValue(near_line), 100) << "blue, at full strength near";
    EXPECT_LT(GetBValue(near_line), 160) << "half way to full blue";
    EXPECT_EQ(GetRValue(far_line), GetGValue(far_line));
    EXPECT_GT(GetRValue(far_line), 180) << "light far";
    EXPECT_GT(GetBValue(far_line), GetRValue(far_line)) << "still blue";
    EXPECT_TRUE(is_grey(side)) << "the median's black, lightened";
    EXPECT_GT(GetRValue(side), 60);
}

// A near line stored first and a far one stored last, crossing at the picture's centre:
// drawn in storage order the far one would cover the crossing.
TEST_F(SceneTest, NearLinesAreDrawnOverFarOnes) {
    app.params.shape = ShapeCube;
    set_map(4, 1, {{0, -0.4, 1}, {0, 0.4, 1}, {-0.4, 0, 0}, {0.4, 0, 0}});
    net_style.depth_shading = true;
    scene_render(nullptr);
    const POINT centre = pixel_of(0, 0, 0);
    ASSERT_EQ(pixel_of(0, 0, 1).x, centre.x);
    EXPECT_EQ(at(centre.x, centre.y), kBlack) << "the near line at the crossing";
    EXPECT_EQ(at(centre.x, centre.y - 3), kBlack);
    EXPECT_EQ(at(centre.x - 3, centre.y), RGB(204, 204, 204)) << "the far line beside it";
    EXPECT_EQ(at(centre.x + 3, centre.y), RGB(204, 204, 204));
}

// Colour changes nothing about where the net is drawn: on maps with nodes behind the eye,
// far outside the window and not numbers at all, the pixels each style colours are exactly
// the plain net's black ones.
TEST_F(SceneTest, StyledNetCoversThePlainNetsPixelsExactly) {
    struct Case {
        const char *name;
        PatternShape shape;
        double spread;
        int32_t lattice = LatticeRectangular;
    };
    const Case cases[] = {
        {"a crumpled sphere map, some nodes behind the eye", ShapeSphere, 8},
        {"a crumpled cube map in front of the eye", ShapeCube, 1},
        {"a flat map reaching past the window", ShapeSquare, 1.5},
        {"a hexagonal sphere map, its zigzags too", ShapeSphere, 8, LatticeHexagonal},
        {"a flat hexagonal map", ShapeSquare, 1.5, LatticeHexagonal},
    };
    const NetStyle styles[] = {{true, false}, {false, true}, {true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        app.params.shape = c.shape;
        random_seed(5);
        MapGrid *grid = grid_create(19, 13);
        for (int k = 0; k < 19 * 13 * 3; ++k) {
            double v = (random_uniform() * 2 - 1) * c.spread;
            if (k % 97 == 5) v = 1e12;
            if (k % 151 == 11) v = std::nan("");
            (&grid->rows[0][k / 3].x)[k % 3] = v;
        }
        ASSERT_TRUE(grid_set_lattice(grid, c.lattice, EdgesOpen));
        app_set_grid(grid);
        net_style = NetStyle{false, false};
        scene_render(nullptr);
        const std::vector<uint32_t> plain = pixels();
        for (const NetStyle &style : styles) {
            net_style = style;
            scene_render(nullptr);
            const std::vector<uint32_t> styled = pixels();
            int drawn = 0;
            for (size_t i = 0; i < plain.size(); ++i) {
                const bool line = styled[i] != 0xFFFFFFu && styled[i] != 0xC0C0C0u;
                drawn += line;
                ASSERT_EQ(line, plain[i] == 0) << "style " << style.depth_shading
                                               << style.colour_by_stretch << " pixel " << i;
            }
            EXPECT_GT(drawn, 500);
            // The redraw hands the DC back with the stock pen, so the palette can go.
            EXPECT_EQ(SelectObject(view.render.memory_dc, GetStockObject(BLACK_PEN)),
                      GetStockObject(BLACK_PEN));
        }
    }
}

TEST_F(SceneTest, PaletteMakesEachColourOnce) {
    HPEN pen = palette_pen(RGB(1, 2, 3));
    ASSERT_NE(pen, nullptr);
    EXPECT_NE(pen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(palette_pen(RGB(1, 2, 3)), pen);
    EXPECT_NE(palette_pen(RGB(3, 2, 1)), pen);
    HBRUSH brush = palette_brush(RGB(1, 2, 3));
    EXPECT_EQ(palette_brush(RGB(1, 2, 3)), brush);
    palette_release();
    EXPECT_FALSE(DeleteObject(pen)) << "released: the handle is gone";
    EXPECT_FALSE(DeleteObject(brush));
}

// --- The single step's explanation --------------------------------------------------------

// A 3 x 3 flat map on an even grid, nodes at -0.5, 0, 0.5; one step toward the scripted
// pattern (0.2, 0.1), whose winner is the middle node (1, 1), rate 0.5.
void step_on_grid(int32_t neighborhood, double radius) {
    app.params.shape = ShapeSquare;
    app.params.learning_rate = 0.5;
    app.params.learning_rate_decay = 1;
    app.params.neighborhood = neighborhood;
    app.params.radius = radius;
    app.params.radius_decay = 1;
    std::vector<std::vector<double>> nodes;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) nodes.push_back({-0.5 + 0.5 * c, -0.5 + 0.5 * r, 0});
    SceneTest::set_map(3, 3, nodes);
    script = {0.6, 0.55};  // 2u - 1 = 0.2, 2v - 1 = 0.1
    script_at = 0;
    map_set_random(scripted);
    ASSERT_TRUE(training_single_step(step_overlay_prepare(app.grid)));
    step_overlay_show();
}

TEST_F(SceneTest, StepShowsThePatternTheWinnerAndWhereTheNodesWent) {
    step_on_grid(NeighborhoodGaussian, 0.4);
    ASSERT_EQ(step_overlay.report.moved_count, 5);
    scene_render(nullptr);

    const POINT p = pixel_of(0.2, 0.1, 0);
    for (POINT d : {POINT{0, 0}, POINT{3, 0}, POINT{-3, 0}, POINT{0, 3}, POINT{2, -2}})
        EXPECT_EQ(at(p.x + d.x, p.y + d.y), kRed) << "the pattern's disc at " << d.x << "," << d.y;
    EXPECT_EQ(at(p.x + 5, p.y), kWhite) << "a small disc";

    // The winner went half way to the pattern: ringed where it is now, a strong dot there,
    // and a line in the same colour from where it was.
    const COLORREF strong = step_overlay_pull_colour(0.5, 0.5);
    const POINT before = pixel_of(0, 0, 0), after = pixel_of(0.1, 0.05, 0);
    EXPECT_EQ(at(after.x, after.y), strong);
    for (POINT d : {POINT{6, 0}, POINT{-7, 0}, POINT{0, 7}, POINT{0, -6}})
        EXPECT_EQ(at(after.x + d.x, after.y + d.y), kRed) << "the ring at " << d.x << "," << d.y;
    EXPECT_EQ(at(after.x + 3, after.y + 3), kWhite) << "the ring is hollow";
    EXPECT_EQ(at(before.x, before.y), strong) << "where the winner was";
    EXPECT_EQ(at((before.x + after.x) / 2, (before.y + after.y) / 2), strong);

    // Its four neighbours were pulled by exp(-1 / 0.32) of that: pale dots where they are.
    const COLORREF pale = step_overlay_pull_colour(0.5 * std::exp(-1 / 0.32), 0.5);
    EXPECT_NE(pale, strong);
    EXPECT_GT(GetRValue(pale), GetRValue(strong));
    for (int k : {1, 3, 5, 7}) {
        const MapNode &n = app.grid->rows[0][k];
        const POINT q = pixel_of(n.x, n.y, 0);
        EXPECT_EQ(at(q.x, q.y), pale) << "node " << k;
        EXPECT_EQ(at(q.x + 2, q.y), pale) << "node " << k;
    }
    const POINT corner = pixel_of(-0.5, -0.5, 0);
    EXPECT_EQ(at(corner.x + 4, corner.y), kBlack) << "an unmoved node's line stays black";
    EXPECT_EQ(at(corner.x, corner.y), kBlack);
}

TEST_F(SceneTest, PullColoursRunFromPaleToTheWinnersStrongGreen) {
    EXPECT_EQ(step_overlay_pull_colour(0.5, 0.5), RGB(0, 128, 0));
    EXPECT_EQ(step_overlay_pull_colour(0, 0.5), RGB(160, 210, 160));
    EXPECT_EQ(step_overlay_pull_colour(std::nan(""), 0.5), RGB(160, 210, 160));
    EXPECT_EQ(step_overlay_pull_colour(3, 2), RGB(0, 128, 0)) << "a rate above 1";
    COLORREF previous = step_overlay_pull_colour(0, 1);
    for (double f = 0.1; f <= 1; f += 0.1) {
        const COLORREF c = step_overlay_pull_colour(f, 1);
        EXPECT_LE(GetGValue(c), GetGValue(previous)) << f;
        EXPECT_LE(GetRValue(c), GetRValue(previous)) << f;
        previous = c;
    }
}

// The line of text at the bottom: dark pixels of the caption from the left margin on, on a
// second line when the window is too narrow for one in the GUI font, never past the right
// edge.
TEST_F(SceneTest, StepCaptionIsWrittenAtTheBottomAndFitsTheWindow) {
    using Box = CaptionBox;
    // Dark pixels in the bottom 24 rows, below the map.
    auto caption_box = [&](int width, int height) {
        return SceneTest::caption_box(width, height, 24);
    };
    step_on_grid(NeighborhoodGaussian, 0.4);
    const struct {
        int width, height;
    } sizes[] = {{639, 319}, {319, 319}, {200, 150}};
    int wide_height = 0;
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.width);
        headless_set_client_size(window, size.width, size.height);
        headless_pump();
        scene_render(nullptr);
        const Box b = caption_box(size.width, size.height);
        EXPECT_GT(b.count, 100) << "text is drawn";
        EXPECT_GE(b.left, 4);
        EXPECT_LE(b.left, 6);
        EXPECT_LT(b.right, size.width - 2) << "the whole line fits";
        EXPECT_GT(b.right, size.width / 2) << "and takes the room it needs";
        EXPECT_LE(b.bottom, size.height - 4);
        if (size.width == 639) wide_height = b.bottom - b.top;
        if (size.width == 200) {
            EXPECT_GT(b.bottom - b.top, wide_height) << "a second line";
        }
    }
    step_overlay_clear();
    scene_render(nullptr);
    EXPECT_EQ(caption_box(200, 150).count, 0) << "no explanation, no caption";
}

// The longest caption a step can have shows whole at every size the window can take, the
// start-up size among them: nothing is cut at the right edge, and as much text is drawn
// as in a wide window.
TEST_F(SceneTest, TheLongestStepCaptionShowsWholeAtEverySize) {
    step_on_grid(NeighborhoodGaussian, 0.4);
    app.steps = step_overlay.report.step = 2147483000;
    step_overlay.report.rate = 0.000123;
    step_overlay.report.radius = 12.3;
    step_overlay.report.moved_count = 10000;
    const struct {
        int width, height;
    } sizes[] = {{900, 319}, {319, 319}, {250, 200}, {200, 150}};
    int whole = 0;
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.width);
        headless_set_client_size(window, size.width, size.height);
        headless_pump();
        app.steps = step_overlay.report.step;  // a new size drops no explanation here
        step_overlay_show();
        scene_render(nullptr);
        const CaptionBox b = caption_box(size.width, size.height, 40);
        EXPECT_GE(b.left, 4);
        EXPECT_LT(b.right, size.width - 2) << "nothing cut at the right edge";
        if (size.width == 900) whole = b.count;
        EXPECT_GT(b.count, whole * 6 / 10) << "the whole text, in a font still read";
    }
}

// Spatial: the same explanation through the camera, also after the view has turned.
TEST_F(SceneTest, StepIsExplainedThroughTheCamera) {
    app.params.shape = ShapeCube;
    app.params.width = app.params.height = 6;
    random_seed(3);
    ASSERT_EQ(map_initialize(), ErrOk);
    ASSERT_TRUE(training_single_step(step_overlay_prepare(app.grid)));
    step_overlay_show();
    for (int turn = 0; turn < 2; ++turn) {
        scene_render(nullptr);
        const StepReport &r = step_overlay.report;
        const POINT p = pixel_of(r.px, r.py, r.pz);
        EXPECT_EQ(at(p.x, p.y), kRed);
        EXPECT_EQ(at(p.x + 2, p.y - 1), kRed);
        camera_turn(view.camera, 0.3, 3);
        camera_tilt(view.camera, 0.2, 3);
    }
}

// The explanation belongs to one step of one map: a map that moved on without the shell
// clearing it is drawn plain.
TEST_F(SceneTest, AStaleExplanationIsNotDrawn) {
    step_on_grid(NeighborhoodRectangular, 1);
    scene_render(nullptr);
    const POINT p = pixel_of(0.2, 0.1, 0);
    ASSERT_EQ(at(p.x, p.y), kRed);
    ++app.steps;
    scene_render(nullptr);
    EXPECT_EQ(at(p.x, p.y), kWhite);
    --app.steps;
    step_overlay_clear();
    scene_render(nullptr);
    EXPECT_EQ(at(p.x, p.y), kWhite);
    step_overlay_show();
    app_set_grid(nullptr);
    scene_render(nullptr);
    EXPECT_EQ(at(p.x, p.y), kWhite);
}

TEST(StepCaption, OneLineWithTwoDigitsForRateAndRadius) {
    struct Case {
        int32_t step;
        double rate, radius;
        int32_t row, col, moved;
        const char *text;
    };
    const Case cases[] = {
        {1234, 0.3127, 1.8, 4, 7, 13, "step 1234: rate 0.31, radius 1.8, winner (4, 7), 13 nodes moved"},
        {1, 0.6, 2.5, 0, 0, 1, "step 1: rate 0.6, radius 2.5, winner (0, 0), 1 node moved"},
        {2147483647, 10, 100, 99, 98, 10000,
         "step 2147483647: rate 10, radius 100, winner (99, 98), 10000 nodes moved"},
        {7, 1e-12, 0.01234, 3, 2, 1, "step 7: rate 1e-12, radius 0.012, winner (3, 2), 1 node moved"},
        {8, 0.999, 9.96, 0, 1, 0, "step 8: rate 1, radius 10, winner (0, 1), 0 nodes moved"},
    };
    for (const Case &c : cases) {
        StepReport r{};
        r.step = c.step;
        r.rate = c.rate;
        r.radius = c.radius;
        r.winner_row = c.row;
        r.winner_col = c.col;
        r.moved_count = c.moved;
        char text[128];
        step_overlay_caption(r, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
