// The lattices: their distances against the nodes' positions, which sizes can have which
// lattice, and training on every lattice against the plain reference step, tiny tori
// included.

#include <cmath>
#include <cstring>
#include <vector>

#include "core/lattice.h"
#include "reference.h"
#include "support.h"

namespace {

using LatticeTest = EngineTest;

// One combination of lattice and edges, with the name that a failed check prints. The distance
// test and the reference training both run through all four in kKinds, so a map size used there
// must either suit every one or be skipped through lattice_valid.
struct Kind {
    int32_t lattice, edges;
    const char *name;
};
const Kind kKinds[] = {{LatticeRectangular, EdgesOpen, "rectangular open"},
                       {LatticeRectangular, EdgesWrapped, "rectangular torus"},
                       {LatticeHexagonal, EdgesOpen, "hexagonal open"},
                       {LatticeHexagonal, EdgesWrapped, "hexagonal torus"}};

// The squared distance of two nodes' positions on the plane, computed in doubles.
double position_distance(int32_t lattice, int64_t r, int64_t c, int64_t r0, int64_t c0) {
    // On the hexagonal lattice odd rows sit half a column to the right and rows are sqrt(3)/2
    // apart, which puts all six neighbours at distance 1. From (0, 0) to (1, 0) that is 0.5^2 +
    // 0.75 = 1.
    const bool hex = lattice == LatticeHexagonal;
    const double h = std::sqrt(3.0) / 2;
    // The row can be negative here, for a copy below the grid. r & 1 still tells odd from even
    // then, where r % 2 would give -1 for an odd row.
    const double x = (c + (hex && (r & 1) ? 0.5 : 0.0)) - (c0 + (hex && (r0 & 1) ? 0.5 : 0.0));
    const double y = hex ? (r - r0) * h : double(r - r0);
    return x * x + y * y;
}

TEST_F(LatticeTest, DistancesAreThoseOfTheNodesPositions) {
    for (const Kind &k : kKinds) {
        // Eight rows, an even number, so the hexagonal torus can exist too. Shifting a node by 8
        // rows keeps its parity, and with it the half column.
        const Lattice l{9, 8, k.lattice, k.edges};
        for (int64_t r0 = 0; r0 < 8; ++r0)
            for (int64_t c0 = 0; c0 < 9; ++c0)
                for (int64_t r = 0; r < 8; ++r)
                    for (int64_t c = 0; c < 9; ++c) {
                        // The key counts in the lattice's own unit; multiplied by lattice_unit it
                        // is a squared distance on the plane, like the value it is held against.
                        const double d = double(lattice_key(l, r, c, r0, c0)) * lattice_unit(k.lattice);
                        // On a torus: the nearest copy of (r, c) shifted by whole sides.
                        double nearest = HUGE_VAL;
                        // One copy to each side is enough, as both nodes lie within the same 9 x 8
                        // block: rows 0 and 7 are 7 apart directly and 1 apart after one shift. An
                        // open grid has just the node itself.
                        const int copies = k.edges == EdgesWrapped ? 1 : 0;
                        for (int i = -copies; i <= copies; ++i)
                            for (int j = -copies; j <= copies; ++j)
                                nearest = std::fmin(nearest, position_distance(k.lattice, r + 8 * i,
                                                                               c + 9 * j, r0, c0));
                        // A tolerance is needed because sqrt(3)/2 is rounded in a double, so its
                        // square is not exactly 3/4.
                        ASSERT_NEAR(d, nearest, 1e-12) << k.name << " (" << r << ", " << c
                                                       << ") from (" << r0 << ", " << c0 << ")";
                    }
    }
}

// Neighbours as the topographic error counts them, around a node inside the grid and one
// in its corner, as pictures of the grid (top row first, 'o' the node itself).
TEST_F(LatticeTest, NeighboursAreTheLatticesNearestNodes) {
    const struct {
        const char *what;
        int32_t lattice, edges, width, height, row, col;
        const char *picture;
    } cases[] = {
        {"rectangular: 8 around", LatticeRectangular, EdgesOpen, 5, 4, 1, 2,
         ".....\n.###.\n.#o#.\n.###.\n"},
        {"hexagonal, odd row: columns c and c + 1 above and below", LatticeHexagonal,
         EdgesOpen, 5, 4, 1, 2, ".....\n..##.\n.#o#.\n..##.\n"},
        {"hexagonal, even row: columns c - 1 and c above and below", LatticeHexagonal,
         EdgesOpen, 5, 4, 2, 2, ".##..\n.#o#.\n.##..\n.....\n"},
        {"rectangular corner, open", LatticeRectangular, EdgesOpen, 4, 4, 0, 0,
         "....\n....\n##..\no#..\n"},
        {"rectangular corner, torus: round both ways", LatticeRectangular, EdgesWrapped, 4, 4,
         0, 0, "##.#\n....\n##.#\no#.#\n"},
        {"hexagonal corner, torus", LatticeHexagonal, EdgesWrapped, 4, 4, 0, 0,
         "#..#\n....\n#..#\no#.#\n"},
        {"a 5 x 1 torus: a ring", LatticeRectangular, EdgesWrapped, 5, 1, 0, 0, "o#..#\n"},
        {"a 1 x 5 torus: a ring", LatticeRectangular, EdgesWrapped, 1, 5, 0, 0,
         "#\n.\n.\n#\no\n"},
        {"a 2 x 2 hexagonal torus: every other node", LatticeHexagonal, EdgesWrapped, 2, 2, 0,
         0, "##\no#\n"},
    };
    for (const auto &c : cases) {
        const Lattice l{c.width, c.height, c.lattice, c.edges};
        std::string text;
        // The rows go from the highest down, so row 0 is the last line of a picture. The 'o' is
        // chosen before lattice_adjacent is asked, so a node's answer about itself does not show.
        for (int r = c.height - 1; r >= 0; --r) {
            for (int col = 0; col < c.width; ++col)
                text += r == c.row && col == c.col ? 'o'
                        : lattice_adjacent(l, r, col, c.row, c.col) ? '#'
                                                                     : '.';
            text += '\n';
        }
        EXPECT_EQ(text, c.picture) << c.what;
    }
}

TEST_F(LatticeTest, AHexagonalTorusNeedsAnEvenHeight) {
    // With 5 rows, going up from row 4 leads round to row 0. Both are even, so neither is shifted
    // by half a column and the hexagonal pattern would not close. The values 2 and -1 name no
    // lattice or edges and are refused at any size.
    const struct {
        int32_t lattice, edges, width, height;
        bool valid;
    } cases[] = {
        {LatticeHexagonal, EdgesWrapped, 3, 4, true},  {LatticeHexagonal, EdgesWrapped, 4, 5, false},
        {LatticeHexagonal, EdgesWrapped, 5, 1, false}, {LatticeHexagonal, EdgesOpen, 4, 5, true},
        {LatticeRectangular, EdgesWrapped, 4, 5, true}, {2, EdgesOpen, 4, 4, false},
        {LatticeRectangular, 2, 4, 4, false},          {-1, EdgesOpen, 4, 4, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(lattice_valid(c.lattice, c.edges, c.width, c.height), c.valid)
            << c.lattice << " " << c.edges << " " << c.width << " x " << c.height;
        MapGrid *grid = grid_create(c.width, c.height);
        // A refused lattice must leave the grid as grid_create made it, rectangular and open.
        EXPECT_EQ(grid_set_lattice(grid, c.lattice, c.edges), c.valid);
        EXPECT_EQ(grid->lattice, c.valid ? c.lattice : LatticeRectangular);
        EXPECT_EQ(grid->edges, c.valid ? c.edges : EdgesOpen);
        grid_delete(grid);
    }
    app.params.lattice = LatticeHexagonal;
    app.params.edges = EdgesWrapped;
    app.params.width = 4;
    app.params.height = 5;
    // map_initialize keeps the same rule for the parameters: 5 rows give an error and no grid, and
    // changing the height alone to 6 makes it succeed.
    EXPECT_EQ(map_initialize(), ErrInit);
    EXPECT_EQ(app.grid, nullptr);
    app.params.height = 6;
    ASSERT_EQ(map_initialize(), ErrOk);
    EXPECT_EQ(app.grid->lattice, LatticeHexagonal);
    EXPECT_EQ(app.grid->edges, EdgesWrapped);
}

// Compares x, y and z by their bytes, since == would take 0.0 and -0.0 as equal and a NaN as
// different from itself. The other fields of a node are not compared. The size comes from a, so b
// must have at least as many nodes, and rows[0] is walked as one block holding all rows.
bool same_weights(const MapGrid *a, const MapGrid *b) {
    const size_t n = size_t(a->width) * size_t(a->height);
    for (size_t i = 0; i < n; ++i) {
        const MapNode &p = a->rows[0][i], &q = b->rows[0][i];
        if (std::memcmp(&p.x, &q.x, sizeof p.x) != 0 || std::memcmp(&p.y, &q.y, sizeof p.y) != 0 ||
            std::memcmp(&p.z, &q.z, sizeof p.z) != 0)
            return false;
    }
    return true;
}

// The engine's batches against the plain reference step on every lattice, bit for bit:
// tiny tori whose reach goes round them (each node must move once, by its short way), a
// grid full of equal nodes (ties), and maps large enough for the batch's cells.
TEST_F(LatticeTest, EveryLatticeTrainsAsThePlainReferenceStep) {
    const struct {
        int32_t width, height;
        PatternShape shape;
        int32_t neighborhood;
        double radius;
        int32_t steps;
        bool ties;  // every node starts at the same point
    } cases[] = {
        {1, 5, ShapeSquare, NeighborhoodGaussian, 2.5, 200, false},
        {5, 1, ShapeCircle, NeighborhoodRectangular, 1.5, 200, false},
        {1, 4, ShapeSquare, NeighborhoodGaussian, 0.5, 200, false},
        {2, 2, ShapeSphere, NeighborhoodGaussian, 40, 200, false},
        {2, 2, ShapeSquare, NeighborhoodRectangular, 1, 200, true},
        {5, 2, ShapeTriangle, NeighborhoodGaussian, 1.2, 300, false},
        {7, 6, ShapeCube, NeighborhoodRectangular, 2.7, 300, true},
        {9, 8, ShapeSquare, NeighborhoodGaussian, 0.4, 300, false},
        {23, 16, ShapeParabola, NeighborhoodGaussian, 1.5, 2000, false},
        {30, 30, ShapeSquare, NeighborhoodGaussian, 12, 1000, false},
        {20, 18, ShapeCosine, NeighborhoodRectangular, 3.3, 2000, true},
    };
    for (const Kind &k : kKinds) {
        for (const auto &c : cases) {
            // Of these sizes 1 x 5 and 5 x 1 have an odd height, so they are left out for the
            // hexagonal torus and run on the other three kinds.
            if (!lattice_valid(k.lattice, k.edges, c.width, c.height)) continue;
            // Runs once before the engine and once before the reference, so both begin with the
            // same parameters, seed and starting map. An ASSERT that fails in here leaves the
            // lambda, not the test.
            auto start = [&]() {
                app_reset();
                app.params.width = c.width;
                app.params.height = c.height;
                app.params.lattice = k.lattice;
                app.params.edges = k.edges;
                app.params.shape = c.shape;
                app.params.neighborhood = c.neighborhood;
                app.params.radius = c.radius;
                // The engine takes its steps in four batches, so each step count in the table must
                // be divisible by 4: 300 steps are four batches of 75, against 300 in one go for
                // the reference.
                app.params.patterns_per_redraw = c.steps / 4;
                random_seed(uint32_t(c.width * 7919 + c.height));
                ASSERT_EQ(map_initialize(), ErrOk);
                // With all nodes at one point, each is equally far from the first pattern, so the
                // engine must choose among equals just as the reference does. The nodes are set
                // after map_initialize, so both runs have used up the same random numbers by then.
                if (c.ties)
                    for (int32_t i = 0; i < c.width * c.height; ++i)
                        app.grid->rows[0][i] = MapNode{0.25, -0.125, 0, 0, 0, 0};
                app.training = 1;
            };
            start();
            for (int i = 0; i < 4; ++i) training_batch();
            // The trained grid is taken out of app before start() runs again, so that app_reset
            // there cannot reach it. From here the test owns it and deletes it after the
            // comparison.
            MapGrid *engine = app.grid;
            app.grid = nullptr;
            start();
            reference_batch(c.steps);
            EXPECT_TRUE(same_weights(engine, app.grid))
                << k.name << " " << c.width << " x " << c.height << " radius " << c.radius;
            grid_delete(engine);
        }
    }
}

// A reported single step: the nodes it pulls, each once, rows and then columns
// ascending by index, exactly those the reference moves.
TEST_F(LatticeTest, AReportedStepOnATorusNamesEachNodeOnce) {
    // On the ring of 5 a radius of 1.5 takes the winner and one node to each side: columns 0, 1
    // and, round the edge, 4. The hexagonal disc has rows of 3, 4, 5, 4 and 3 nodes; its farthest
    // ones, such as (4, 1) from (2, 2), have a squared distance of 1 + 3 = 4.
    const struct {
        const char *what;
        int32_t lattice, edges, width, height, row, col;  // the winner
        int32_t neighborhood;
        double radius;
        const char *moved;
    } cases[] = {
        {"a reach round a 2 x 2 torus", LatticeRectangular, EdgesWrapped, 2, 2, 0, 1,
         NeighborhoodGaussian, 40, "##\n##\n"},
        {"a reach round a 2 x 2 hexagonal torus", LatticeHexagonal, EdgesWrapped, 2, 2, 1, 0,
         NeighborhoodGaussian, 40, "##\n##\n"},
        {"a ring of 5: both ways round from the first", LatticeRectangular, EdgesWrapped, 5, 1,
         0, 0, NeighborhoodRectangular, 1.5, "##..#\n"},
        {"a column of 5: both ways round from the top", LatticeRectangular, EdgesWrapped, 1, 5,
         4, 0, NeighborhoodRectangular, 1.5, "#\n#\n.\n.\n#\n"},
        {"a hexagonal torus corner", LatticeHexagonal, EdgesWrapped, 4, 4, 0, 0,
         NeighborhoodRectangular, 1.9, "#..#\n....\n#..#\n##.#\n"},
        {"a hexagonal disc of 2 reaches two rows up and down", LatticeHexagonal, EdgesOpen, 5,
         6, 2, 2, NeighborhoodRectangular, 2.5, ".....\n.###.\n####.\n#####\n####.\n.###.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        app_reset();
        // A rate of 0.5 that does not decay, and a radius that does not either, let the reference
        // step below be given the same two numbers directly.
        app.params.learning_rate = 0.5;
        app.params.learning_rate_decay = 1;
        app.params.radius = c.radius;
        app.params.radius_decay = 1;
        app.params.neighborhood = c.neighborhood;
        MapGrid *grid = grid_filled(c.width, c.height, 1, 1, 0.5);
        ASSERT_TRUE(grid_set_lattice(grid, c.lattice, c.edges));
        // This node must win: its squared distance from the origin is 0.01, against 1 + 1 + 0.25 =
        // 2.25 for the others. It is not at the origin itself, so the step moves it too and its
        // own place in the picture is a '#'.
        grid->rows[c.row][c.col] = MapNode{0.1, 0, 0, 0, 0, 0};
        app_set_grid(grid);
        MapGrid *reference = grid_create(c.width, c.height);
        // The copy is made before the step, so both grids start from the same nodes.
        std::memcpy(reference->rows[0], grid->rows[0],
                    sizeof(MapNode) * size_t(c.width) * size_t(c.height));
        ASSERT_TRUE(grid_set_lattice(reference, grid->lattice, grid->edges));

        map_set_random(Script::next);
        Script::set({0.5, 0.5});  // the origin
        // One place more than there are nodes, so that a node reported twice still fits in the
        // list and can be counted.
        std::vector<MovedNode> moved(size_t(c.width * c.height) + 1);
        StepReport report{};
        report.moved = moved.data();
        report.capacity = int32_t(moved.size());
        ASSERT_TRUE(training_single_step(&report));
        EXPECT_EQ(report.winner_row, c.row);
        EXPECT_EQ(report.winner_col, c.col);
        reference_train(reference, 0, 0, 0, 0.5, c.neighborhood != 0, c.radius);
        EXPECT_TRUE(same_weights(grid, reference));

        std::vector<int> times(size_t(c.width * c.height));
        for (int32_t i = 0; i < report.moved_count; ++i) {
            const MovedNode &m = moved[size_t(i)];
            ++times[size_t(m.row * c.width + m.col)];
            if (i > 0) {
                const MovedNode &p = moved[size_t(i - 1)];
                EXPECT_TRUE(p.row < m.row || (p.row == m.row && p.col < m.col)) << "order";
            }
        }
        std::string text;
        for (int r = c.height - 1; r >= 0; --r) {
            for (int col = 0; col < c.width; ++col) {
                const int n = times[size_t(r * c.width + col)];
                // Any count above one prints as '2', which no expected picture contains, so a node
                // named twice fails the comparison.
                text += n == 0 ? '.' : n == 1 ? '#' : '2';
            }
            text += '\n';
        }
        EXPECT_EQ(text, c.moved);
        // Only the reference is deleted here; the other grid was handed to app by app_set_grid.
        grid_delete(reference);
    }
}

}  // namespace
