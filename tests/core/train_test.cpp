// One training step: the winner and its ties, the cut-off disc and both profiles, radii at
// the edges of the number range, and the fast winner search against the plain one.

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/cells.h"
#include "core/winner.h"
#include "reference.h"
#include "support.h"

namespace {

using TrainTest = EngineTest;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The batch's index over `nodes`, built as a batch builds it.
struct IndexFor {
    std::vector<double> storage;
    CellIndex cells;
    IndexFor(const std::vector<MapNode> &nodes, bool spatial)
        : storage(cells_bytes(static_cast<int32_t>(nodes.size())) / sizeof(double) + 1) {
        cells = cells_at(storage.data(), static_cast<int32_t>(nodes.size()));
        cells_build(&cells, nodes.data(), spatial);
    }
    int32_t copy_search(double px, double py, double pz) const {
        return winner_search_copy(cells.x, cells.y, cells.z, cells.count, px, py, pz);
    }
};

bool finite3(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Which nodes moved away from their start (1, 1, 1), as rows of '#' and '.', top row first.
std::string moved_map(const MapGrid *grid) {
    std::string map;
    for (int r = grid->height - 1; r >= 0; --r) {
        for (int c = 0; c < grid->width; ++c) {
            const MapNode &n = grid->rows[r][c];
            map += (n.x == 1 && n.y == 1 && n.z == 1) ? '.' : '#';
        }
        map += '\n';
    }
    return map;
}

TEST_F(TrainTest, EqualDistancesGoToTheHigherRowThenTheHigherColumn) {
    const struct {
        const char *what;
        int near[2][2];  // (row, column) of the two nodes at equal distance
        int winner[2];
    } cases[] = {
        {"higher row wins", {{1, 2}, {2, 0}}, {2, 0}},
        {"same row: higher column wins", {{1, 0}, {1, 3}}, {1, 3}},
        {"row decides before column", {{0, 3}, {3, 0}}, {3, 0}},
    };
    for (const auto &c : cases) {
        MapGrid *grid = grid_filled(4, 4, 1, 1, 1);
        for (const auto &rc : c.near) grid->rows[rc[0]][rc[1]] = MapNode{0, 0, 0.5, 0, 0, 0};
        // A pattern at the same distance from both; rate 1 moves the winner onto it.
        grid_train(grid, 0, 0, 0, 1.0, false, 0.5);
        const MapNode &w = grid->rows[c.winner[0]][c.winner[1]];
        EXPECT_EQ(w.z, 0.0) << c.what;
        int moved = 0;
        for (int i = 0; i < 16; ++i) moved += grid->rows[0][i].z == 0.0;
        EXPECT_EQ(moved, 1) << c.what;
        grid_delete(grid);
    }
}

TEST_F(TrainTest, AllEqualNodesGiveTheLastNodeAndNoFiniteDistanceGivesTheFirst) {
    MapGrid *grid = grid_filled(5, 3, 0.25, 0.25, 0.25);
    grid_train(grid, 0, 0, 0, 1.0, false, 0);
    EXPECT_EQ(grid->rows[2][4].x, 0.0);
    EXPECT_EQ(grid->rows[0][0].x, 0.25);
    grid_delete(grid);

    // Distances that overflow or are NaN never win; the search then settles on (0, 0).
    grid = grid_filled(5, 3, 1e200, 0, 0);
    grid->rows[1][1].x = kNaN;
    grid_train(grid, 0, 0, 0, 0.5, false, 0);
    EXPECT_EQ(grid->rows[0][0].x, 0.5e200);
    EXPECT_EQ(grid->rows[2][4].x, 1e200);
    grid_delete(grid);
}

TEST_F(TrainTest, RectangularRadiusBelowOneMovesOnlyTheWinnerByTheFullRate) {
    MapGrid *grid = grid_filled(5, 5, 1, 1, 1);
    grid->rows[2][2] = MapNode{0.5, 0.5, 0.5, 0, 0, 0};
    grid_train(grid, 0, 0, 0, 0.25, false, 0.9);
    EXPECT_EQ(grid->rows[2][2].x, 0.5 + 0.25 * (0 - 0.5));
    grid->rows[2][2] = MapNode{1, 1, 1, 0, 0, 0};
    EXPECT_EQ(moved_map(grid), ".....\n.....\n.....\n.....\n.....\n");
    grid_delete(grid);
}

TEST_F(TrainTest, GaussianRadiusPointFourMovesTheCrossOnly) {
    MapGrid *grid = grid_filled(5, 5, 1, 1, 1);
    grid->rows[2][2] = MapNode{0.5, 0.5, 0.5, 0, 0, 0};
    const double rate = 0.5;
    grid_train(grid, 0, 0, 0, rate, true, 0.4);
    EXPECT_EQ(grid->rows[2][2].y, 0.5 + rate * (0 - 0.5));
    const double edge = 1 + rate * std::exp(-1 / (2 * 0.4 * 0.4)) * (0 - 1);
    for (const auto &rc : {std::pair{1, 2}, std::pair{3, 2}, std::pair{2, 1}, std::pair{2, 3}})
        EXPECT_NEAR(grid->rows[rc.first][rc.second].x, edge, 1e-15);
    EXPECT_EQ(moved_map(grid), ".....\n..#..\n.###.\n..#..\n.....\n");
    grid_delete(grid);
}

TEST_F(TrainTest, CutOffIsADiscClippedToTheGrid) {
    const struct {
        const char *what;
        int width, height, row, col;
        bool gaussian;
        double radius;
        const char *moved;
    } cases[] = {
        {"corner winner, m = 3", 6, 5, 0, 0, false, 3.5,
         "......\n#.....\n###...\n###...\n####..\n"},
        {"Gaussian m = 3 (radius 1.1) at the top right", 6, 5, 4, 5, true, 1.1,
         "..####\n...###\n...###\n.....#\n......\n"},
        {"radius 1: edge neighbours", 3, 3, 1, 1, false, 1.0, ".#.\n###\n.#.\n"},
        {"grid smaller than the disc", 2, 2, 1, 0, false, 3.0, "##\n##\n"},
        {"one row", 7, 1, 0, 3, false, 2.0, ".#####.\n"},
    };
    for (const auto &c : cases) {
        MapGrid *grid = grid_filled(c.width, c.height, 1, 1, 1);
        grid->rows[c.row][c.col] = MapNode{0.5, 1, 1, 0, 0, 0};
        grid_train(grid, 0, 1, 1, 0.5, c.gaussian, c.radius);
        EXPECT_EQ(moved_map(grid), c.moved) << c.what;
        grid_delete(grid);
    }
}

// The reach is not clipped to the grid's size: on 10 x 10 a Gaussian radius of 10 gives
// m = 30, so the far corner (D = 162 < 900) is pulled too.
TEST_F(TrainTest, LargeRadiusReachesTheFarCorner) {
    MapGrid *grid = grid_filled(10, 10, 1, 1, 1);
    grid->rows[0][0] = MapNode{0.5, 1, 1, 0, 0, 0};
    grid_train(grid, 0, 1, 1, 0.5, true, 10);
    const double h = std::exp(-162.0 / (2 * (10.0 * 10.0)));
    EXPECT_EQ(grid->rows[9][9].x, 1 + (0.5 * h) * (0 - 1));
    grid_delete(grid);
}

TEST_F(TrainTest, RadiiBeyondTheIntegerRangeStayDefined) {
    for (bool gaussian : {false, true}) {
        for (double radius : {1e10, 1e300, DBL_MAX, kInf}) {
            MapGrid *grid = grid_filled(4, 3, 1, 1, 1);
            grid->rows[1][1] = MapNode{0.5, 1, 1, 0, 0, 0};
            grid_train(grid, 0, 1, 1, 0.5, gaussian, radius);
            // Every node is inside the disc; with a huge radius the profile is flat.
            EXPECT_EQ(moved_map(grid), "####\n####\n####\n") << radius << " " << gaussian;
            EXPECT_EQ(grid->rows[2][3].x, 0.5) << radius << " " << gaussian;
            grid_delete(grid);
        }
    }
}

TEST_F(TrainTest, ZeroOrUnderflowingGaussianRadiusMovesOnlyTheWinnerByTheRate) {
    for (double radius : {0.0, -0.0, 1e-170, 1e-300, 5e-324}) {
        MapGrid *grid = grid_filled(3, 3, 1, 1, 1);
        grid->rows[1][1] = MapNode{0.5, 0.5, 0.5, 0, 0, 0};
        grid_train(grid, 0, 0, 0, 0.75, true, radius);
        EXPECT_EQ(grid->rows[1][1].x, 0.5 + 0.75 * (0 - 0.5)) << radius;
        EXPECT_EQ(grid->rows[1][1].z, 0.5 + 0.75 * (0 - 0.5)) << radius;
        grid->rows[1][1] = MapNode{1, 1, 1, 0, 0, 0};
        EXPECT_EQ(moved_map(grid), "...\n...\n...\n") << radius;
        grid_delete(grid);
    }
}

TEST_F(TrainTest, NaNOrNegativeReachMovesOnlyTheWinner) {
    const struct {
        bool gaussian;
        double radius;
    } cases[] = {{false, kNaN}, {false, -3.0}, {false, -kInf}, {true, -2.0}, {true, -kInf}};
    for (const auto &c : cases) {
        MapGrid *grid = grid_filled(3, 3, 1, 1, 1);
        grid->rows[1][1] = MapNode{0.5, 0.5, 0.5, 0, 0, 0};
        grid_train(grid, 0, 0, 0, 0.5, c.gaussian, c.radius);
        EXPECT_NE(grid->rows[1][1].x, 0.5) << c.radius;
        grid->rows[1][1] = MapNode{1, 1, 1, 0, 0, 0};
        EXPECT_EQ(moved_map(grid), "...\n...\n...\n") << c.radius << " " << c.gaussian;
        grid_delete(grid);
    }
    // A NaN Gaussian radius makes the factor NaN; it stays confined to the winner.
    MapGrid *grid = grid_filled(3, 3, 1, 1, 1);
    grid->rows[1][1] = MapNode{0.5, 0.5, 0.5, 0, 0, 0};
    grid_train(grid, 0, 0, 0, 0.5, true, kNaN);
    grid->rows[1][1] = MapNode{1, 1, 1, 0, 0, 0};
    EXPECT_EQ(moved_map(grid), "...\n...\n...\n");
    grid_delete(grid);
}

// The fast winner search against the plain scan on data full of ties, NaNs and
// overflowing distances, for sizes around the vector width.
TEST_F(TrainTest, FastWinnerSearchAgreesWithThePlainScan) {
    random_seed(2024);
    const double levels[] = {-1, -0.5, 0, 0.5, 1, kNaN, 1e200};
    for (int32_t count : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 33, 100, 1001}) {
        std::vector<MapNode> nodes(count);
        for (int trial = 0; trial < 60; ++trial) {
            for (MapNode &n : nodes) {
                // Mostly few distinct values so that equal distances are common.
                const int spread = trial % 3 == 0 ? 7 : 5;
                n.x = levels[random_next() % spread];
                n.y = levels[random_next() % spread];
                n.z = trial % 2 ? levels[random_next() % 5] : random_uniform();
                n.sx = kNaN;  // renderer scratch must not take part
                n.sy = kNaN;
                n.code = -1;
            }
            // Now and then a NaN pattern component: no distance is below DBL_MAX then.
            const double px = levels[random_next() % 6], py = levels[random_next() % 5];
            const double pz = random_uniform() < 0.5 ? 0.0 : 0.5;
            const int32_t expected = winner_search_portable(nodes.data(), count, px, py, pz);
            // Consecutive calls read in both directions.
            EXPECT_EQ(winner_search(nodes.data(), count, px, py, pz), expected) << count;
            EXPECT_EQ(winner_search(nodes.data(), count, px, py, pz), expected) << count;
            // The batch's searches: a scan of its copy of the weights, and its cells (for the
            // finite patterns a batch gives them).
            IndexFor index(nodes, trial % 2 == 1);
            EXPECT_EQ(index.copy_search(px, py, pz), expected) << count;
            if (finite3(px, py, pz)) {
                EXPECT_EQ(cells_search(&index.cells, px, py, pz), expected) << count;
            }
            // A flat map's copy (every z and pz +0) is searched without its z.
            for (MapNode &n : nodes) n.z = 0;
            const int32_t flat = winner_search_portable(nodes.data(), count, px, py, 0.0);
            IndexFor plane(nodes, false);
            EXPECT_EQ(winner_search_copy(plane.cells.x, plane.cells.y, nullptr, count, px, py, 0.0),
                      flat)
                << count;
        }
    }
}

TEST_F(TrainTest, PlainScanPicksTheHighestIndexOfTheSmallestDistance) {
    const struct {
        std::vector<double> x;  // y = z = 0, pattern at the origin
        int32_t winner;
    } cases[] = {
        {{3, 1, 2, 1, 5}, 3},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 8},
        {{0, 1, 1, 1, 1, 1, 1, 1, 1}, 0},
        {{kNaN, kNaN, kNaN, kNaN, kNaN}, 0},
        {{kNaN, 1e300, 2, kNaN, 1e300, kInf}, 2},
        {{-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1}, 10},
    };
    for (const auto &c : cases) {
        std::vector<MapNode> nodes;
        for (double x : c.x) nodes.push_back(MapNode{x, 0, 0, 0, 0, 0});
        const int32_t count = static_cast<int32_t>(nodes.size());
        EXPECT_EQ(winner_search_portable(nodes.data(), count, 0, 0, 0), c.winner);
        IndexFor index(nodes, false);
        EXPECT_EQ(index.copy_search(0, 0, 0), c.winner);
        EXPECT_EQ(cells_search(&index.cells, 0, 0, 0), c.winner);
        EXPECT_EQ(winner_search(nodes.data(), count, 0, 0, 0), c.winner);
        EXPECT_EQ(winner_search(nodes.data(), count, 0, 0, 0), c.winner);
    }
}

// The batch's cells against the plain scan on maps of the kinds a batch meets, while nodes
// move between cells as the update moves them and while the weights change behind the
// index's back (then the batch's check at its start puts it right), with patterns inside
// the map, on ties and far outside.
TEST_F(TrainTest, CellSearchAgreesWithThePlainScanWhileNodesMove) {
    auto u = [] { return random_uniform(); };
    const struct {
        const char *what;
        bool spatial;
        int32_t count;
        MapNode (*node)(int32_t i);
    } cases[] = {
        {"fresh flat map", false, 3000,
         [](int32_t) { return MapNode{random_uniform() - 0.5, random_uniform() - 0.5, 0, 0, 0, 0}; }},
        {"fresh spatial map", true, 3000,
         [](int32_t) {
             return MapNode{random_uniform() - 0.5, random_uniform() - 0.5, random_uniform() - 0.5,
                            0, 0, 0};
         }},
        {"sphere surface", true, 2000,
         [](int32_t) {
             const double a = 6.283185307179586 * random_uniform(), b = 2 * random_uniform() - 1;
             const double r = std::sqrt(1 - b * b);
             return MapNode{r * std::cos(a), r * std::sin(a), b, 0, 0, 0};
         }},
        {"few distinct points: ties everywhere", false, 2500,
         [](int32_t) {
             return MapNode{(random_next() % 33 - 16) / 16.0, (random_next() % 33 - 16) / 16.0, 0, 0,
                            0, 0};
         }},
        {"drawn into one point", false, 1000, [](int32_t) { return MapNode{0.25, -0.25, 0, 0, 0, 0}; }},
        {"outliers and weights that are not finite", false, 2000,
         [](int32_t i) {
             if (i % 97 == 0) return MapNode{i % 2 ? 1e6 : -1e6, 3, 0, 0, 0, 0};
             if (i % 89 == 0) return MapNode{kNaN, 0, 0, 0, 0, 0};
             if (i % 83 == 0) return MapNode{0, kInf, 0, 0, 0, 0};
             return MapNode{2 * random_uniform() - 1, 2 * random_uniform() - 1, 0, 0, 0, 0};
         }},
    };
    for (const auto &c : cases) {
        random_seed(7);
        std::vector<MapNode> nodes(c.count);
        for (int32_t i = 0; i < c.count; ++i) nodes[i] = c.node(i);
        IndexFor index(nodes, c.spatial);
        for (int round = 0; round < 5; ++round) {
            for (int trial = 0; trial < 300; ++trial) {
                double p[3];
                for (double &v : p) {
                    const int kind = random_next() % 5;
                    v = kind == 0 ? (random_next() % 2 ? 50 : -50) * u()
                        : kind == 1 ? (random_next() % 33 - 16) / 16.0
                                    : 2 * u() - 1;
                }
                if (!c.spatial) p[2] = 0;
                EXPECT_EQ(cells_search(&index.cells, p[0], p[1], p[2]),
                          winner_search_portable(nodes.data(), c.count, p[0], p[1], p[2]))
                    << c.what << ", round " << round;
            }
            if (round == 4) break;
            // Rounds 0 and 2: training moves nodes toward a point (in round 2 some past it,
            // out of the lattice's box) and the cells follow. Rounds 1 and 3: the weights
            // change without the index knowing, a few within the lattice (the check at a
            // batch's start moves them to their cells), or nearly all and far (it builds the
            // cells anew).
            const bool behind = round % 2 == 1;
            const bool far = round >= 2;
            const int32_t moves = round == 3 ? c.count : c.count / 20;
            for (int32_t m = 0; m < moves; ++m) {
                const int32_t i = random_next() % c.count;
                MapNode &n = nodes[i];
                const double k = (far ? 1.5 : 1) * u(), to = 2 * u() - 1;
                n.x = n.x + k * (to - n.x);
                n.y = n.y + k * (to - n.y);
                if (c.spatial) n.z = n.z + k * (to - n.z);
                if (m % 151 == 0) n.y = m % 2 ? kNaN : -kInf;
                if (m % 157 == 0) n.y = 0.5;  // finite again
                if (behind) continue;
                index.cells.x[i] = n.x;
                index.cells.y[i] = n.y;
                index.cells.z[i] = n.z;
                cells_moved(&index.cells, i, i);
            }
            if (behind) {
                index.cells.stale = true;
                cells_sync(&index.cells, nodes.data(), c.spatial);
            }
            if (!index.cells.built) cells_build(&index.cells, nodes.data(), c.spatial);
        }
    }
}

bool same_weights(const MapGrid *a, const MapGrid *b) {
    const int32_t count = a->width * a->height;
    for (int32_t i = 0; i < count; ++i) {
        const MapNode &p = a->rows[0][i];
        const MapNode &q = b->rows[0][i];
        if (std::memcmp(&p.x, &q.x, sizeof(double)) || std::memcmp(&p.y, &q.y, sizeof(double)) ||
            std::memcmp(&p.z, &q.z, sizeof(double)))
            return false;
    }
    return true;
}

// The engine's batch against the plain reference step: 10,000 steps from the same seed must
// leave the same weights bit for bit, at the start-up parameters and with a large radius.
TEST_F(TrainTest, EngineMatchesThePlainReferenceBitForBit) {
    const struct {
        PatternShape shape;
        int32_t neighborhood;
        double radius;
        bool damaged;  // NaN and huge weights, and a run of equal nodes, before training
    } cases[] = {{ShapeSquare, NeighborhoodGaussian, 2.5, false},
                 {ShapeSquare, NeighborhoodGaussian, 10, false},
                 {ShapeSphere, NeighborhoodRectangular, 4, false},
                 {ShapeCosine, NeighborhoodGaussian, 0.3, false},
                 {ShapeCube, NeighborhoodRectangular, 0.5, true},
                 {ShapeTriangle, NeighborhoodGaussian, 1.5, true}};
    for (const auto &c : cases) {
        auto start = [&]() {
            app_reset();
            app.params.width = 23;
            app.params.height = 17;
            app.params.shape = c.shape;
            app.params.neighborhood = c.neighborhood;
            app.params.radius = c.radius;
            app.params.patterns_per_redraw = 1000;
            random_seed(31337);
            ASSERT_EQ(map_initialize(), ErrOk);
            app.training = 1;
            if (c.damaged) {
                MapNode *nodes = app.grid->rows[0];
                nodes[5].x = kNaN;
                nodes[100].y = kNaN;
                nodes[101].z = 1e200;
                for (int i = 200; i < 260; ++i) nodes[i] = MapNode{0.125, 0.125, 0, 0, 0, 0};
            }
        };
        start();
        for (int i = 0; i < 10; ++i) training_batch();
        MapGrid *engine = app.grid;
        app.grid = nullptr;
        start();
        reference_batch(10000);
        EXPECT_EQ(app.steps, 10000);
        EXPECT_TRUE(same_weights(engine, app.grid))
            << c.shape << " radius " << c.radius << (c.damaged ? " damaged" : "");
        grid_delete(engine);
    }
}

// Weights a test writes between batches; both sides of the comparison get the same, from
// a source of their own that each side starts afresh.
uint32_t edit_state = 1;

double edit_source() {
    edit_state = edit_state * 1103515245u + 12345u;
    return ((edit_state >> 8) & 0xFFFF) / 65536.0;
}

void edit_few(MapGrid *grid, int batch) {
    MapNode *nodes = grid->rows[0];
    nodes[17 + batch].x = 0.75;
    nodes[300 * batch].y = -0.5;
    nodes[1000].y = kNaN;
    nodes[2000].z = kInf;
    nodes[3000 + batch] = nodes[5000 - batch];
    grid_weights_changed(grid);
}

void edit_far(MapGrid *grid, int batch) {
    edit_few(grid, batch);
    grid->rows[0][2000 + batch].x = 40;  // the lattice no longer suits the map
    grid_weights_changed(grid);
}

void edit_randomize(MapGrid *grid, int) { grid_randomize(grid, edit_source, 0.5, 0.5, 0); }

void edit_gather(MapGrid *grid, int) {
    for (int32_t i = 0; i < grid->width * grid->height; ++i)
        grid->rows[0][i] = MapNode{0.125, 0.125, 0, 0, 0, 0};
    grid_weights_changed(grid);
}

// A larger map and small radii, where a batch searches through its cells: the engine
// against the plain reference step while the cells are built, given up and built again,
// and while the weights change between batches, written by the test.
TEST_F(TrainTest, EngineMatchesTheReferenceWhileItsIndexComesAndGoes) {
    const struct {
        const char *what;
        PatternShape shape;
        int32_t neighborhood;
        double radius, radius_decay;
        bool short_batches;  // every other batch only 5 steps, too short for the cells
        void (*between)(MapGrid *grid, int batch);
    } cases[] = {
        {"fresh square", ShapeSquare, NeighborhoodGaussian, 0.9, -0.1, false, nullptr},
        {"fresh sphere", ShapeSphere, NeighborhoodGaussian, 0.9, -0.1, false, nullptr},
        {"rectangular cube", ShapeCube, NeighborhoodRectangular, 2.5, -0.1, false, nullptr},
        {"radius from 20 to below 1: cells from mid-batch on", ShapeSquare, NeighborhoodGaussian,
         20, -0.5, false, nullptr},
        {"short batches in between", ShapeTriangle, NeighborhoodGaussian, 0.9, -0.1, true,
         nullptr},
        {"a few weights written between batches", ShapeSquare, NeighborhoodGaussian, 0.9, -0.1,
         false, edit_few},
        {"a weight put far outside between batches", ShapeSquare, NeighborhoodGaussian, 0.9,
         -0.1, false, edit_far},
        {"weights drawn anew between batches", ShapeCircle, NeighborhoodGaussian, 0.9, -0.1, true,
         edit_randomize},
        {"all nodes put on one point between batches", ShapeSquare, NeighborhoodRectangular, 1.5,
         -0.1, false, edit_gather},
    };
    constexpr int kBatches = 3;
    for (const auto &c : cases) {
        auto start = [&]() {
            app_reset();
            app.params.width = 100;
            app.params.height = 60;
            app.params.shape = c.shape;
            app.params.neighborhood = c.neighborhood;
            app.params.radius = c.radius;
            app.params.radius_decay = c.radius_decay;
            random_seed(4242);
            edit_state = 1;
            ASSERT_EQ(map_initialize(), ErrOk);
            app.training = 1;
        };
        auto length = [&](int batch) { return c.short_batches && batch % 2 ? 5 : 1000; };
        start();
        for (int b = 0; b < kBatches; ++b) {
            app.params.patterns_per_redraw = length(b);
            training_batch();
            if (c.between) c.between(app.grid, b);
        }
        MapGrid *engine = app.grid;
        app.grid = nullptr;
        start();
        for (int b = 0; b < kBatches; ++b) {
            reference_batch(length(b));
            if (c.between) c.between(app.grid, b);
        }
        EXPECT_TRUE(same_weights(engine, app.grid)) << c.what;
        grid_delete(engine);
    }
}

#ifndef NDEBUG
// Weights written without grid_weights_changed stop the next batch (in the tests' builds)
// instead of leaving it to train on a copy that no longer matches the nodes; with the call
// the batch takes them up.
TEST_F(TrainTest, BatchStopsOnWeightsWrittenWithoutSayingSo) {
    app.params.width = 40;
    app.params.height = 40;
    app.params.patterns_per_redraw = 100;
    random_seed(5);
    ASSERT_EQ(map_initialize(), ErrOk);
    app.training = 1;
    training_batch();
    app.grid->rows[3][5].x = 0.25;
    EXPECT_DEATH(training_batch(), "node 125's weights were written without grid_weights_changed");
    grid_weights_changed(app.grid);
    EXPECT_TRUE(training_batch());
}
#endif

}  // namespace
