// Map quality: QE and TE against a plain computation of their definitions on small maps
// full of ties, the two maps whose answers are known (nodes on the samples: 0 and 0; a map
// folded over itself: TE 1), and that measuring leaves training exactly as it was.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/quality.h"
#include "core/winner.h"
#include "support.h"

namespace {

using QualityTest = EngineTest;

struct Ranked {
    double d;
    int32_t index;
};

// QE and TE straight from their definitions: every node's distance, sorted by the winner
// search's rule (smaller distance, then higher index), the first two taken.
MapQuality plain_quality(const MapGrid *grid, PatternShape shape, int32_t count) {
    std::vector<double> samples(size_t(3) * count);
    quality_samples(shape, count, samples.data());
    double sum = 0;
    int32_t errors = 0;
    const int32_t n = grid->width * grid->height;
    for (int32_t s = 0; s < count; ++s) {
        const double *p = &samples[size_t(3) * s];
        std::vector<Ranked> ranked;
        for (int32_t i = 0; i < n; ++i) {
            const MapNode &node = grid->rows[0][i];
            const double dx = node.x - p[0], dy = node.y - p[1], dz = node.z - p[2];
            const double d = (dx * dx + dy * dy) + dz * dz;
            if (d < std::numeric_limits<double>::max()) ranked.push_back({d, i});
        }
        std::sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
            return a.d < b.d || (a.d == b.d && a.index > b.index);
        });
        sum += std::sqrt(ranked[0].d);
        if (ranked.size() > 1) {
            const int32_t a = ranked[0].index, b = ranked[1].index;
            const bool neighbours = std::abs(a / grid->width - b / grid->width) <= 1 &&
                                    std::abs(a % grid->width - b % grid->width) <= 1;
            errors += neighbours ? 0 : 1;
        }
    }
    return MapQuality{sum / count, double(errors) / count, count};
}

MapNode node_at(double x, double y, double z) { return MapNode{x, y, z, 0, 0, 0}; }

// Weights on a coarse lattice, so that many samples have several nodes at exactly the same
// distance; `nan_every` > 0 puts NaN weights into every so many nodes.
MapGrid *lattice_grid(int32_t width, int32_t height, uint32_t seed, int nan_every) {
    MapGrid *grid = grid_create(width, height);
    uint32_t state = seed;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % 5) - 2;  // -2..2
    };
    for (int32_t i = 0; i < width * height; ++i) {
        MapNode &node = grid->rows[0][i];
        node.x = next() * 0.5;
        node.y = next() * 0.5;
        node.z = next() * 0.25;
        if (nan_every > 0 && i % nan_every == nan_every - 1)
            node.y = std::numeric_limits<double>::quiet_NaN();
    }
    return grid;
}

}  // namespace

TEST_F(QualityTest, AgreesWithThePlainDefinitionOnMapsFullOfTies) {
    const struct {
        int32_t width, height;
        PatternShape shape;
        int nan_every;
    } cases[] = {
        {1, 1, ShapeSquare, 0},   {5, 1, ShapeCircle, 0},   {1, 6, ShapeSphere, 0},
        {3, 3, ShapeTriangle, 0}, {7, 5, ShapeCube, 0},     {17, 19, ShapeParabola, 0},
        {40, 40, ShapeCosine, 0}, {33, 31, ShapeCubic, 7},  {16, 16, ShapeSquare, 3},
    };
    for (const auto &c : cases) {
        const uint32_t seed = uint32_t(c.width * 131 + c.height);
        MapGrid *grid = lattice_grid(c.width, c.height, seed, c.nan_every);
        MapQuality measured = {-1, -1, -1};
        ASSERT_EQ(map_quality(grid, c.shape, 400, &measured), ErrOk);
        const MapQuality plain = plain_quality(grid, c.shape, 400);
        EXPECT_EQ(measured.quantization_error, plain.quantization_error)
            << c.width << " x " << c.height;
        EXPECT_EQ(measured.topographic_error, plain.topographic_error)
            << c.width << " x " << c.height;
        EXPECT_EQ(measured.samples, 400);
        grid_delete(grid);
    }
}

TEST_F(QualityTest, AgreesWithThePlainDefinitionOnOddlySpreadMaps) {
    const struct {
        const char *what;
        PatternShape shape;
        void (*shape_map)(MapGrid *);
    } cases[] = {
        {"every node on one point", ShapeCube,
         [](MapGrid *g) {
             for (int32_t i = 0; i < g->width * g->height; ++i)
                 g->rows[0][i] = node_at(0.1, 0.2, 0.3);
         }},
        {"a small patch far inside the region", ShapeSquare,
         [](MapGrid *g) {
             for (int32_t i = 0; i < g->width * g->height; ++i) {
                 g->rows[0][i].x *= 0.01;
                 g->rows[0][i].y *= 0.01;
             }
         }},
        {"one node a million away", ShapeSphere,
         [](MapGrid *g) { g->rows[3][4] = node_at(1e6, -1e6, 1e6); }},
        {"infinite and huge weights", ShapeCubic,
         [](MapGrid *g) {
             const double inf = std::numeric_limits<double>::infinity();
             g->rows[0][0] = node_at(inf, 0, 0);
             g->rows[1][1] = node_at(0, -inf, 0);
             g->rows[2][2] = node_at(1e200, 1e200, 0);
             g->rows[5][5] = node_at(-1e300, 0, 1e300);
         }},
        {"a flat map in space", ShapeCosine,
         [](MapGrid *g) {
             for (int32_t i = 0; i < g->width * g->height; ++i) g->rows[0][i].z = 0;
         }},
    };
    for (const auto &c : cases) {
        MapGrid *grid = lattice_grid(23, 21, 77, 0);
        c.shape_map(grid);
        MapQuality measured = {-1, -1, -1};
        ASSERT_EQ(map_quality(grid, c.shape, 300, &measured), ErrOk) << c.what;
        const MapQuality plain = plain_quality(grid, c.shape, 300);
        EXPECT_EQ(measured.quantization_error, plain.quantization_error) << c.what;
        EXPECT_EQ(measured.topographic_error, plain.topographic_error) << c.what;
        grid_delete(grid);
    }
}

TEST_F(QualityTest, AnEqualSecondBestInAnotherPartOfSpaceStillWinsByItsIndex) {
    // Around the first sample p: W just beside it (best), X and Y both at distance 1/128
    // (second best, a tie), in different parts of space; Y has the highest index, so it
    // is the second best and, being no neighbour of W, makes a topographic error. The
    // other nodes sit on one point far away.
    std::vector<double> samples(3);
    quality_samples(ShapeSquare, 1, samples.data());
    const double px = samples[0], py = samples[1], delta = 1.0 / 128;
    ASSERT_EQ((px + delta) - px, delta);  // the offsets are exact, so the tie is exact
    ASSERT_EQ((py + delta) - py, delta);
    MapGrid *grid = grid_create(40, 40);
    for (int32_t i = 0; i < 1600; ++i) grid->rows[0][i] = node_at(px + 0.08, py + 0.08, 0);
    grid->rows[0][0] = node_at(px + delta / 2, py, 0);    // W
    grid->rows[0][1] = node_at(px, py + delta, 0);        // X, W's neighbour
    grid->rows[39][39] = node_at(px + delta, py, 0);      // Y
    int32_t best = -1, second = -1;
    quality_best_two(grid, px, py, 0, &best, &second);
    ASSERT_EQ(best, 0);
    ASSERT_EQ(second, 1599);
    MapQuality measured, one;
    ASSERT_EQ(map_quality(grid, ShapeSquare, 1, &one), ErrOk);
    EXPECT_EQ(one.topographic_error, 1.0);
    ASSERT_EQ(map_quality(grid, ShapeSquare, 200, &measured), ErrOk);
    EXPECT_EQ(measured.topographic_error, plain_quality(grid, ShapeSquare, 200).topographic_error);
    grid_delete(grid);
}

TEST_F(QualityTest, TheBestNodeIsTheTrainingsWinner) {
    MapGrid *grid = lattice_grid(12, 9, 5, 0);
    std::vector<double> samples(3 * 200);
    quality_samples(ShapeCube, 200, samples.data());
    for (int s = 0; s < 200; ++s) {
        const double *p = &samples[size_t(3) * s];
        int32_t best = -1, second = -1;
        quality_best_two(grid, p[0], p[1], p[2], &best, &second);
        EXPECT_EQ(best, winner_search(grid->rows[0], 12 * 9, p[0], p[1], p[2])) << s;
        EXPECT_NE(second, best);
        EXPECT_GE(second, 0);
    }
    grid_delete(grid);
}

TEST_F(QualityTest, NodesOnTheSamplesInOrderGiveNoError) {
    // Column i holds sample i twice: in row 0 exactly, in row 1 a hair above it. The best
    // node of every sample is its own (distance 0), the second-best the one just above.
    const int32_t n = kQualitySamples;
    std::vector<double> samples(size_t(3) * n);
    quality_samples(ShapeSquare, n, samples.data());
    MapGrid *grid = grid_create(n, 2);
    for (int32_t i = 0; i < n; ++i) {
        grid->rows[0][i] = MapNode{samples[3 * i], samples[3 * i + 1], 0, 0, 0, 0};
        grid->rows[1][i] = MapNode{samples[3 * i], samples[3 * i + 1], 1e-9, 0, 0, 0};
    }
    MapQuality q;
    ASSERT_EQ(map_quality(grid, ShapeSquare, n, &q), ErrOk);
    EXPECT_EQ(q.quantization_error, 0.0);
    EXPECT_EQ(q.topographic_error, 0.0);
    grid_delete(grid);
}

TEST_F(QualityTest, AMapFoldedOverItselfHasATopographicErrorOfOne) {
    // A 4 x 4 lattice over the square in columns 0..3, and the same lattice again in
    // columns 4..7: every sample's two nearest nodes are a node and its twin, four columns
    // apart.
    MapGrid *grid = grid_create(8, 4);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 8; ++c)
            grid->rows[r][c] = MapNode{-0.75 + 0.5 * (c % 4), -0.75 + 0.5 * r, 0, 0, 0, 0};
    MapQuality q;
    ASSERT_EQ(map_quality(grid, ShapeSquare, kQualitySamples, &q), ErrOk);
    EXPECT_EQ(q.topographic_error, 1.0);
    EXPECT_GT(q.quantization_error, 0.0);
    EXPECT_LT(q.quantization_error, 0.25 * std::sqrt(2.0));
    grid_delete(grid);
}

TEST_F(QualityTest, MeasuringLeavesTheGridAndTheTrainingsGeneratorAlone) {
    app.params.width = 20;
    app.params.height = 20;
    app.params.shape = ShapeCosine;
    app.params.patterns_per_redraw = 300;
    app.training = 1;
    ASSERT_EQ(map_initialize(), ErrOk);
    training_batch();
    const size_t bytes = sizeof(MapNode) * 400;
    std::vector<unsigned char> before(bytes);
    std::memcpy(before.data(), app.grid->rows[0], bytes);

    random_seed(99);
    const int first = random_next();
    random_seed(99);
    MapQuality a, b;
    ASSERT_EQ(map_quality(app.grid, ShapeCosine, kQualitySamples, &a), ErrOk);
    EXPECT_EQ(random_next(), first) << "measuring drew from the program's generator";
    EXPECT_EQ(std::memcmp(before.data(), app.grid->rows[0], bytes), 0);

    // The same map measures the same every time: the samples come from a fixed seed.
    ASSERT_EQ(map_quality(app.grid, ShapeCosine, kQualitySamples, &b), ErrOk);
    EXPECT_EQ(a.quantization_error, b.quantization_error);
    EXPECT_EQ(a.topographic_error, b.topographic_error);
}

TEST_F(QualityTest, TrainingLowersTheQuantizationError) {
    app.params.width = 10;
    app.params.height = 10;
    app.params.patterns_per_redraw = 1000;
    app.training = 1;
    ASSERT_EQ(map_initialize(), ErrOk);
    MapQuality fresh, trained;
    ASSERT_EQ(map_quality(app.grid, ShapeSquare, kQualitySamples, &fresh), ErrOk);
    for (int i = 0; i < 20; ++i) training_batch();
    ASSERT_EQ(map_quality(app.grid, ShapeSquare, kQualitySamples, &trained), ErrOk);
    EXPECT_LT(trained.quantization_error, fresh.quantization_error / 2);
    EXPECT_LT(trained.topographic_error, fresh.topographic_error);
}

TEST_F(QualityTest, SamplesLieInTheirRegionAndRepeat) {
    std::vector<double> a(3 * 500), b(3 * 500);
    for (int32_t shape = 0; shape < kShapeCount; ++shape) {
        quality_samples(PatternShape(shape), 500, a.data());
        quality_samples(PatternShape(shape), 500, b.data());
        EXPECT_EQ(a, b) << shape;
        if (shape_is_spatial(shape)) continue;
        for (int i = 0; i < 500; ++i) {
            EXPECT_LE(std::fabs(a[3 * i]), 1.0) << shape;
            EXPECT_LE(std::fabs(a[3 * i + 1]), 1.0) << shape;
            EXPECT_EQ(a[3 * i + 2], 0.0) << shape;
            if (shape == ShapeCircle) {
                EXPECT_LE(a[3 * i] * a[3 * i] + a[3 * i + 1] * a[3 * i + 1], 1.0);
            }
        }
    }
    // Fewer samples are the first ones of more.
    std::vector<double> few(3 * 10);
    quality_samples(ShapeCircle, 10, few.data());
    quality_samples(ShapeCircle, 500, a.data());
    EXPECT_TRUE(std::equal(few.begin(), few.end(), a.begin()));
}
