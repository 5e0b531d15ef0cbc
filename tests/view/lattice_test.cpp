// The lattice picture and the samples layer: each lattice view's cells on a small map with
// known weights, the U-matrix and hit counts against a plain computation, the cells a click
// finds, the labels of a point file's nodes and dots, and the samples, thick lines and
// fitted pictures of the scene against the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/points.h"
#include "core/quality.h"
#include "core/state.h"
#include "grid_fixture.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "view/camera.h"
#include "view/lattice.h"
#include "view/picture.h"
#include "view/samples.h"
#include "view/scene.h"

namespace {

constexpr uint32_t kBlackPixel = 0;

uint32_t pixel_of(COLORREF c) {
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

uint32_t at(const ScenePicture &p, int x, int y) { return p.pixels[size_t(y) * p.width + x]; }

// The colour in the middle of node (r, c)'s cell.
uint32_t cell_colour(const ScenePicture &p, const MapGrid &g, int32_t r, int32_t c) {
    const LatticeLayout l = lattice_layout(p.width, p.height, g.width, g.height);
    const RECT cell = lattice_cell(l, r, c);
    return at(p, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
}

// The layout the picture of the scene is drawn in (its text may take a second line).
LatticeLayout scene_layout(const LatticeScene &scene, int w, int h) {
    HDC dc = CreateCompatibleDC(nullptr);
    const LatticeLayout l = lattice_scene_layout(dc, w, h, scene);
    DeleteDC(dc);
    return l;
}

struct LatticeTest : ::testing::Test {
    void SetUp() override { headless_reset(); }
    void TearDown() override {
        samples_release();
        headless_reset();
        app_reset();
    }
};

// Four nodes in a row: x 0.3, 1.3, 1.8, 3.8 (links of 1, 0.5 and 2), y -0.7, z 0. The
// U-matrix is 1, 0.75, 1.25, 2; x over [-3.8, 3.8]; hits from hand-made winners.
TEST_F(LatticeTest, EachViewColoursTheCellsOfAKnownMap) {
    const double xs[4] = {0.3, 1.3, 1.8, 3.8};
    TestGrid grid(4, 1, [&](int, int c, MapNode &n) {
        n.x = xs[c];
        n.y = -0.7;
    });
    const int32_t winners[] = {0, 2, 2, 3, 2, 99, -1};  // 99 and -1 are no nodes: ignored
    struct Case {
        int32_t view;
        COLORREF cells[4];
    } cases[] = {
        // (v - 0.75) / 1.25 of 24 grey levels: 0.2 -> 4, 0 -> 0, 0.4 -> 9, 1 -> the last.
        {LatticeUMatrix, {lattice_grey(4), lattice_grey(0), lattice_grey(9), lattice_grey(23)}},
        // 1, 0, 3 and 1 hits: none is white, the most is the darkest.
        {LatticeHits,
         {lattice_hits_colour(1), lattice_hits_colour(0), lattice_hits_colour(16),
          lattice_hits_colour(1)}},
        // x / 3.8 of 16 levels, rounded: 1.26, 5.47, 7.58, 16.
        {LatticeX, {lattice_diverging(1), lattice_diverging(5), lattice_diverging(8),
                    lattice_diverging(16)}},
        // Every y is -0.7, the largest size: the full blue.
        {LatticeY, {lattice_diverging(-16), lattice_diverging(-16), lattice_diverging(-16),
                    lattice_diverging(-16)}},
        // Every z is 0: white.
        {LatticeZ, {lattice_diverging(0), lattice_diverging(0), lattice_diverging(0),
                    lattice_diverging(0)}},
        // Over the square's box (about [-1, 1] in x and y, z flat): x 0.3 is level 5 of 8,
        // beyond 1 the last; y -0.7 level 1; the flat z the middle, level 4.
        {LatticeColour, {RGB(182, 36, 146), RGB(255, 36, 146), RGB(255, 36, 146),
                         RGB(255, 36, 146)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(lattice_view_key(c.view));
        const LatticeScene scene{&grid.grid, ShapeSquare, c.view, winners, 7, -1, nullptr};
        ScenePicture picture;
        ASSERT_EQ(lattice_picture(scene, 200, 150, nullptr, &picture), ErrOk);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(cell_colour(picture, grid.grid, 0, k), pixel_of(c.cells[k])) << "cell " << k;
    }
}

TEST_F(LatticeTest, UMatrixAndHitsAgreeWithAPlainComputation) {
    // A bent 5 x 4 map with one node of NaN weights, which has no distances.
    TestGrid grid(5, 4, [](int r, int c, MapNode &n) {
        n.x = c * 0.4 - 0.8 + 0.05 * r * r;
        n.y = r * 0.5 - 0.75;
        n.z = 0.1 * std::sin(double(r + 2 * c));
    });
    grid.at(2, 3).x = NAN;
    std::vector<double> u(20);
    lattice_umatrix(&grid.grid, u.data());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            double sum = 0;
            int n = 0;
            for (int q = 0; q < 20; ++q) {
                const int qr = q / 5, qc = q % 5;
                if (std::abs(qr - r) + std::abs(qc - c) != 1) continue;
                const MapNode &a = grid.at(r, c), &b = grid.at(qr, qc);
                const double d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                                           (a.z - b.z) * (a.z - b.z));
                if (std::isnan(d)) continue;
                sum += d;
                ++n;
            }
            if (n == 0)
                EXPECT_TRUE(std::isnan(u[r * 5 + c]));
            else
                EXPECT_NEAR(u[r * 5 + c], sum / n, 1e-12) << r << ", " << c;
        }
    EXPECT_TRUE(std::isnan(u[2 * 5 + 3]));

    grid.at(2, 3).x = 0;
    std::vector<int32_t> winners(kQualitySamples);
    MapQuality q;
    ASSERT_EQ(map_quality_winners(&grid.grid, ShapeSquare, kQualitySamples, &q, winners.data()),
              ErrOk);
    std::vector<int32_t> hits(20), plain(20, 0);
    lattice_hits(&grid.grid, winners.data(), kQualitySamples, hits.data());
    std::vector<double> xyz(3 * kQualitySamples);
    quality_samples(ShapeSquare, kQualitySamples, xyz.data());
    for (int i = 0; i < kQualitySamples; ++i) {
        int32_t best, second;
        quality_best_two(&grid.grid, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], &best, &second);
        ++plain[best];
    }
    EXPECT_EQ(hits, plain);
    int sum = 0;
    for (int h : hits) sum += h;
    EXPECT_EQ(sum, kQualitySamples);
}

TEST_F(LatticeTest, EveryPixelOfACellFindsItsNodeAndNothingElseDoes) {
    for (const auto &size : {std::pair<int, int>{400, 460}, {123, 97}, {1000, 300}}) {
        for (const auto &map : {std::pair<int, int>{7, 3}, {1, 1}, {100, 100}}) {
            const LatticeLayout l = lattice_layout(size.first, size.second, map.first, map.second);
            for (int y = 0; y < size.second; y += 3)
                for (int x = 0; x < size.first; x += 3) {
                    const int32_t node = lattice_node_at(l, x, y);
                    if (node < 0) continue;
                    const RECT r = lattice_cell(l, node / map.first, node % map.first);
                    ASSERT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                        << x << ", " << y << " found node " << node;
                }
            // Each cell's corners belong to it; the picture's corner to none.
            for (int32_t k = 0; k < map.first * map.second; k += 7) {
                const RECT r = lattice_cell(l, k / map.first, k % map.first);
                if (r.right <= r.left) continue;
                EXPECT_EQ(lattice_node_at(l, r.left, r.top), k);
                EXPECT_EQ(lattice_node_at(l, r.right - 1, r.bottom - 1), k);
            }
            EXPECT_EQ(lattice_node_at(l, 0, 0), -1);
        }
    }
}

// Hexagonal cells tile the cells' area: every pixel belongs to at most one cell's spans,
// lattice_node_at finds exactly that cell, the hexagons of a row touch without a gap, and
// an odd row stands half a cell to the right of an even one.
TEST_F(LatticeTest, HexagonalCellsTileWithoutGapsOrOverlaps) {
    for (const auto &size : {std::pair<int, int>{400, 460}, {123, 97}}) {
        for (const auto &map : {std::pair<int, int>{7, 4}, {1, 1}, {20, 20}}) {
            const LatticeLayout l =
                lattice_layout(size.first, size.second, map.first, map.second, true);
            std::vector<int32_t> owner(size_t(size.first) * size_t(size.second), -1);
            for (int32_t r = 0; r < map.second; ++r)
                for (int32_t c = 0; c < map.first; ++c) {
                    const RECT box = lattice_cell(l, r, c);
                    for (int y = box.top; y < box.bottom; ++y) {
                        int left = 0, right = 0;
                        if (!lattice_cell_span(l, r, c, y, &left, &right)) continue;
                        for (int x = left; x < right; ++x) {
                            ASSERT_TRUE(x >= 0 && x < size.first && y >= 0 && y < size.second);
                            int32_t &o = owner[size_t(y) * size_t(size.first) + size_t(x)];
                            ASSERT_EQ(o, -1) << "pixel " << x << ", " << y << " twice";
                            o = r * map.first + c;
                        }
                    }
                }
            for (int y = 0; y < size.second; ++y)
                for (int x = 0; x < size.first; ++x)
                    ASSERT_EQ(lattice_node_at(l, x, y),
                              owner[size_t(y) * size_t(size.first) + size_t(x)])
                        << x << ", " << y;
            // Cells of a few pixels may miss a pixel row; larger ones meet along it.
            if (map.first < 2 || map.second < 2 || l.cell < 8) continue;
            // Along the middle of row 1, the cells of columns 0 and 1 meet.
            const RECT a = lattice_cell(l, 1, 0), e = lattice_cell(l, 0, 0);
            const int y = (a.top + a.bottom) / 2;
            int l0, r0, l1, r1;
            ASSERT_TRUE(lattice_cell_span(l, 1, 0, y, &l0, &r0));
            ASSERT_TRUE(lattice_cell_span(l, 1, 1, y, &l1, &r1));
            EXPECT_EQ(r0, l1);
            EXPECT_NEAR((a.left + a.right) / 2.0 - (e.left + e.right) / 2.0, l.cell / 2, 1.0);
        }
    }
}

TEST_F(LatticeTest, TheMarkedNodeIsOutlinedAndNamed) {
    TestGrid grid(3, 3, [](int r, int c, MapNode &n) {
        n.x = c;
        n.y = r;
    });
    LatticeScene scene{&grid.grid, ShapeSquare, LatticeX, nullptr, 0, -1, nullptr};
    ScenePicture plain, marked;
    ASSERT_EQ(lattice_picture(scene, 200, 200, nullptr, &plain), ErrOk);
    scene.marked = 5;  // row 1, column 2
    ASSERT_EQ(lattice_picture(scene, 200, 200, nullptr, &marked), ErrOk);
    const LatticeLayout l = scene_layout(scene, 200, 200);
    const RECT cell = lattice_cell(l, 1, 2);
    EXPECT_EQ(at(marked, cell.left, (cell.top + cell.bottom) / 2), pixel_of(kLatticeMarkColour));
    EXPECT_EQ(at(marked, cell.left - 1, cell.top - 1), pixel_of(kLatticeMarkColour));
    EXPECT_EQ(at(plain, cell.left, (cell.top + cell.bottom) / 2),
              at(plain, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    // Text changed under the cells, nothing else but the outline.
    int changed_text = 0;
    for (int y = l.text_y; y < 200; ++y)
        for (int x = 0; x < 200; ++x) changed_text += at(plain, x, y) != at(marked, x, y);
    EXPECT_GT(changed_text, 20);
}

TEST_F(LatticeTest, WithoutAMapOnlyTheTextIsDrawn) {
    const LatticeScene scene{nullptr, ShapeSquare, LatticeUMatrix, nullptr, 0, -1, nullptr};
    ScenePicture picture;
    ASSERT_EQ(lattice_picture(scene, 120, 100, nullptr, &picture), ErrOk);
    const LatticeLayout l = lattice_layout(120, 100, 1, 1);
    int dark = 0, above = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x) {
            dark += at(picture, x, y) == kBlackPixel;
            above += y < l.text_y && at(picture, x, y) != 0xffffff;
        }
    EXPECT_GT(dark, 10);
    EXPECT_EQ(above, 0) << "no cells and no bar";
}

// The scene's new layers against the plain picture of the same map.
struct LayerTest : LatticeTest {
    ScenePicture draw(const Scene &scene, int w, int h) {
        ScenePicture p;
        EXPECT_EQ(scene_picture(scene, w, h, nullptr, &p), ErrOk);
        return p;
    }
};

TEST_F(LayerTest, SamplesLieUnderTheNetAndCoverNoneOfItsPixels) {
    TestGrid grid(6, 6, [](int r, int c, MapNode &n) {
        n.x = c * 0.3 - 0.75;
        n.y = r * 0.3 - 0.75;
    });
    ViewCamera *camera = camera_create();
    ASSERT_NE(camera, nullptr);
    std::unique_ptr<ViewCamera, void (*)(ViewCamera *)> owned(camera, camera_delete);
    camera_reset_view(camera);
    for (int32_t shape : {int32_t(ShapeSquare), int32_t(ShapeCircle), int32_t(ShapeCube)}) {
        for (bool depth : {false, true}) {
            SCOPED_TRACE(shape);
            Scene scene{shape, &grid.grid, camera, NetStyle{depth, false}};
            const ScenePicture plain = draw(scene, 300, 300);
            scene.samples = true;
            const ScenePicture with = draw(scene, 300, 300);
            int samples = 0;
            for (int i = 0; i < 300 * 300; ++i) {
                if (plain.pixels[i] != 0xffffff) {
                    ASSERT_EQ(with.pixels[i], plain.pixels[i]) << "pixel " << i;
                }
                samples += with.pixels[i] != plain.pixels[i];
            }
            // Dots of 2 x 2 pixels; some overlap and some lie under the net.
            EXPECT_GT(samples, kSampleLayerCount);
            EXPECT_LT(samples, 4 * kSampleLayerCount);
        }
    }
}

TEST_F(LayerTest, SamplesShowBeforeAnyMapExists) {
    const ScenePicture plain = draw(Scene{ShapeTriangle, nullptr, nullptr}, 200, 200);
    Scene scene{ShapeTriangle, nullptr, nullptr};
    scene.samples = true;
    const ScenePicture with = draw(scene, 200, 200);
    int dots = 0;
    for (int i = 0; i < 200 * 200; ++i) dots += with.pixels[i] == pixel_of(samples_colour(0));
    EXPECT_GT(dots, 1000);
    // Inside the triangle only: the top corners stay white.
    EXPECT_EQ(at(with, 20, 20), at(plain, 20, 20));
    EXPECT_EQ(at(with, 180, 20), at(plain, 180, 20));
}

TEST_F(LayerTest, ThickLinesCoverTheThinNetAndAreWiderStillOnAWideWindow) {
    TestGrid grid(4, 4, [](int r, int c, MapNode &n) {
        n.x = c * 0.5 - 0.75 + 0.1 * r;
        n.y = r * 0.5 - 0.75;
    });
    for (NetStyle style : {NetStyle{false, false}, NetStyle{false, true}}) {
        for (int w : {400, 1700}) {
            SCOPED_TRACE(w);
            Scene scene{ShapeSquare, &grid.grid, nullptr, style};
            const ScenePicture thin = draw(scene, w, 300);
            scene.thick = true;
            const ScenePicture thick = draw(scene, w, 300);
            int thin_net = 0, thick_net = 0;
            for (int i = 0; i < w * 300; ++i) {
                const bool net_thin = thin.pixels[i] != 0xffffff && thin.pixels[i] != 0xc0c0c0;
                const bool net_thick = thick.pixels[i] != 0xffffff && thick.pixels[i] != 0xc0c0c0;
                if (net_thin) {
                    ASSERT_TRUE(net_thick) << "pixel " << i;
                }
                thin_net += net_thin;
                thick_net += net_thick;
            }
            const int times = w > 1600 ? 3 : 2;
            EXPECT_GT(thick_net, thin_net * times * 8 / 10);
            EXPECT_LT(thick_net, thin_net * times * 12 / 10);
        }
    }
}

TEST_F(LayerTest, AFittedSpatialMapShowsWholeInAWideWindow) {
    // A net across the pattern square, seen from straight above: unfitted in a 16:9 window
    // it runs past the top and bottom; fitted it lies inside, centred.
    TestGrid grid(5, 5, [](int r, int c, MapNode &n) {
        n.x = c * 0.5 - 1;
        n.y = r * 0.5 - 1;
    });
    ViewCamera *camera = camera_create();
    ASSERT_NE(camera, nullptr);
    camera_reset_view(camera);
    Scene scene{ShapeCube, &grid.grid, camera};
    auto rows_with_net = [](const ScenePicture &p, int *top, int *bottom) {
        *top = p.height;
        *bottom = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (at(p, x, y) == kBlackPixel) {
                    *top = std::min(*top, y);
                    *bottom = std::max(*bottom, y);
                }
    };
    int top, bottom;
    rows_with_net(draw(scene, 640, 360), &top, &bottom);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 359);
    scene.fit = true;
    const ScenePicture fitted = draw(scene, 640, 360);
    rows_with_net(fitted, &top, &bottom);
    EXPECT_GT(top, 10);
    EXPECT_LT(bottom, 350);
    EXPECT_NEAR(top + bottom, 360, 3) << "centred";
    camera_delete(camera);
    // A flat map is stretched to the window as before: fitting leaves it alone.
    Scene flat{ShapeSquare, &grid.grid, nullptr};
    const ScenePicture before = draw(flat, 640, 360);
    flat.fit = true;
    EXPECT_TRUE(std::equal(before.pixels.get(), before.pixels.get() + 640 * 360,
                           draw(flat, 640, 360).pixels.get()));
}



// A labelled point file as the region.
PointSet *labelled_points(const char *text) {
    PointReader *reader = point_reader_create();
    point_reader_feed(reader, text, std::strlen(text));
    PointError error;
    return point_reader_finish(reader, &error);
}

TEST_F(LatticeTest, LabelsTakeTheMostOfEachNodesWinsTheFirstAmongEqualOnesAndNoneForNoWins) {
    TestGrid grid(4, 1, [](int, int c, MapNode &n) { n.x = c; });
    const struct {
        std::vector<int32_t> winners, labels;
        std::vector<int32_t> expected;
    } cases[] = {
        {{0, 0, 0, 1, 1, 3}, {2, 1, 2, 0, 0, 1}, {2, 0, -1, 1}},
        {{1, 1, 2, 2}, {1, 0, 0, 1}, {-1, 0, 0, -1}},  // one each: the first label
        {{0, 9, -1, 2}, {1, 1, 1, 7}, {1, -1, -1, -1}},  // no node, or a label out of range
    };
    for (const auto &c : cases) {
        std::vector<int32_t> counts(4 * 3), out(4);
        lattice_labels(&grid.grid, c.winners.data(), c.labels.data(), int32_t(c.winners.size()), 3,
                       counts.data(), out.data());
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(LatticeTest, TheLabelsViewColoursEachNodeByItsLabelWithALegend) {
    // Six points: three "a" at x 0 and three "b" at x 3; samples i are the points i.
    app_set_points(labelled_points("0 0 a\n0 1 a\n0 2 a\n3 0 b\n3 1 b\n3 2 b\n"));
    ASSERT_NE(app.points, nullptr);
    TestGrid grid(3, 1, [](int, int c, MapNode &n) { n.x = c; });
    const int32_t winners[] = {0, 0, 0, 2, 2, 0};  // node 1 wins none
    const LatticeScene scene{&grid.grid, ShapePoints, LatticeLabels, winners, 6, -1, nullptr};
    ScenePicture picture;
    ASSERT_EQ(lattice_picture(scene, 200, 150, nullptr, &picture), ErrOk);
    EXPECT_EQ(cell_colour(picture, grid.grid, 0, 0), pixel_of(samples_label_colour(0)));
    EXPECT_EQ(cell_colour(picture, grid.grid, 0, 1), 0xffffffu);
    EXPECT_EQ(cell_colour(picture, grid.grid, 0, 2), pixel_of(samples_label_colour(1)));
    // The legend: a swatch of each label under the cells.
    const LatticeLayout l = scene_layout(scene, 200, 150);
    int swatches[2] = {0, 0};
    for (int y = l.bar.top - 2; y < l.text_y; ++y)
        for (int x = 0; x < 200; ++x)
            for (int k = 0; k < 2; ++k) swatches[k] += at(picture, x, y) == pixel_of(samples_label_colour(k));
    EXPECT_GT(swatches[0], 50);
    EXPECT_GT(swatches[1], 50);

    // Without labels, or on another region, nothing is claimed.
    app_set_points(labelled_points("0 0\n3 0\n"));
    for (int32_t shape : {int32_t(ShapePoints), int32_t(ShapeSquare)}) {
        const LatticeScene plain{&grid.grid, shape, LatticeLabels, winners, 2, -1, nullptr};
        ASSERT_EQ(lattice_picture(plain, 200, 150, nullptr, &picture), ErrOk);
        EXPECT_NE(cell_colour(picture, grid.grid, 0, 0), pixel_of(samples_label_colour(0)));
        EXPECT_NE(cell_colour(picture, grid.grid, 0, 0), 0xffffffu);
    }
}

TEST_F(LayerTest, SamplesOfALabelledFileAreItsPointsInTheirLabelsColours) {
    app_set_points(labelled_points("-1 -1 a\n-1 1 a\n1 -1 b\n1 1 b\n"));
    Scene scene{ShapePoints, nullptr, nullptr};
    scene.samples = true;
    const ScenePicture with = draw(scene, 200, 200);
    int dots[2] = {0, 0}, other = 0;
    for (int i = 0; i < 200 * 200; ++i) {
        if (with.pixels[i] == 0xffffff) continue;
        if (with.pixels[i] == pixel_of(samples_label_colour(0))) ++dots[0];
        else if (with.pixels[i] == pixel_of(samples_label_colour(1))) ++dots[1];
        else ++other;
    }
    // Two dots of 2 x 2 pixels a label, at the corners of the box; nothing else.
    EXPECT_EQ(dots[0], 8);
    EXPECT_EQ(dots[1], 8);
    EXPECT_EQ(other, 0);

    // Another file, even at the same address, is another layer.
    app_set_points(labelled_points("0 0 c\n1 1 c\n2 2 c\n"));
    const ScenePicture again = draw(scene, 200, 200);
    int first = 0;
    for (int i = 0; i < 200 * 200; ++i) first += again.pixels[i] == pixel_of(samples_label_colour(0));
    EXPECT_EQ(first, 12);
}

// A text too wide for the picture goes on onto a second line, inside the margins, with
// every pixel of it that a wide picture shows; a text that fits keeps the one line.
TEST_F(LatticeTest, TextTooWideWrapsOntoASecondLineAndLosesNothing) {
    TestGrid grid(3, 2, [](int r, int c, MapNode &n) {
        n.x = c;
        n.y = r;
    });
    struct Case {
        int32_t view, width, marked;
        bool wraps;
    } cases[] = {
        {LatticeUMatrix, 150, -1, true}, {LatticeColour, 200, -1, true},
        {LatticeLabels, 200, -1, true},  {LatticeX, 140, -1, true},
        {LatticeX, 180, 4, true},        {LatticeX, 400, -1, false},
    };
    const int height = 240;
    auto dark = [](const ScenePicture &p, int x0, int x1, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += at(p, x, y) == kBlackPixel;
        return count;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << lattice_view_key(c.view) << " at " << c.width);
        const LatticeScene scene{&grid.grid, ShapeSquare, c.view, nullptr, 0, c.marked, nullptr};
        ScenePicture narrow, wide;
        ASSERT_EQ(lattice_picture(scene, c.width, height, nullptr, &narrow), ErrOk);
        ASSERT_EQ(lattice_picture(scene, 1000, height, nullptr, &wide), ErrOk);
        const LatticeLayout l = scene_layout(scene, c.width, height);
        const LatticeLayout one = lattice_layout(c.width, height, 3, 2);
        const LatticeLayout w = scene_layout(scene, 1000, height);
        EXPECT_EQ(w.text_y, lattice_layout(1000, height, 3, 2).text_y);
        if (!c.wraps) {
            EXPECT_EQ(l.text_y, one.text_y);
            continue;
        }
        ASSERT_EQ(l.text_y, one.text_y - 16) << "a second line is reserved";
        const int second = l.text_y + 16;
        EXPECT_GT(dark(narrow, 0, c.width, l.text_y, second), 5);
        EXPECT_GT(dark(narrow, 0, c.width, second, height), 5);
        EXPECT_EQ(dark(narrow, c.width - 6, c.width, l.text_y, height), 0) << "the right margin";
        EXPECT_EQ(dark(narrow, 0, c.width, l.text_y, height),
                  dark(wide, 0, 1000, w.text_y, height));
        // The cells stay above the bar, the bar above the text.
        const RECT last = lattice_cell(l, 1, 2);
        EXPECT_LE(last.bottom, l.bar.top);
        EXPECT_LT(l.scale_y + 12, l.text_y + 1);
    }
}

}  // namespace
