// The explained single step: the same step as a batch's, and a report that says exactly
// what it did, checked against the plain reference step.

#include <cstring>
#include <string>
#include <vector>

#include "reference.h"
#include "support.h"

namespace {

using StepTest = EngineTest;

// Flattens the map to three doubles per node, row by row. It reads through rows[0] past the end of
// the first row, which relies on the nodes lying in one block: with width 5, row 1 column 2 is
// node 7, and its weights are elements 21 to 23. The other members of MapNode are left out of the
// comparison.
std::vector<double> weights_of(const MapGrid *grid) {
    std::vector<double> all;
    const int32_t count = grid->width * grid->height;
    for (int32_t i = 0; i < count; ++i) {
        const MapNode &n = grid->rows[0][i];
        all.insert(all.end(), {n.x, n.y, n.z});
    }
    return all;
}

// The capacity counts entries, not bytes. The report only points at the buffer, so the caller must
// keep it alive while the report is in use.
StepReport report_into(MovedNode *moved, size_t capacity) {
    StepReport report{};
    report.moved = moved;
    report.capacity = int32_t(capacity);
    return report;
}

// Stricter than ==, as 0.0 and -0.0 count as different.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The sizes are compared first, since memcmp would otherwise read past the shorter vector.
bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// A batch of n and n single steps from the same start leave the same map, bit for bit.
// The larger maps with n >= 8 take the batch's searches (its copy of the weights, and its
// cells where the radius is small); the single step always scans every node.
TEST_F(StepTest, SingleStepsLeaveTheMapOfOneBatch) {
    const struct {
        PatternShape shape;
        int32_t width, height;
        int32_t neighborhood;
        double radius;
        int32_t n;
    } cases[] = {
        {ShapeSquare, 1, 1, NeighborhoodGaussian, 2.5, 5},
        {ShapeTriangle, 7, 1, NeighborhoodRectangular, 2, 9},
        {ShapeCircle, 5, 3, NeighborhoodGaussian, 0.4, 3},
        {ShapeSphere, 23, 17, NeighborhoodGaussian, 2.5, 40},
        {ShapeCube, 16, 16, NeighborhoodRectangular, 4, 25},
        {ShapeCosine, 100, 100, NeighborhoodGaussian, 10, 30},
        {ShapeParabola, 100, 100, NeighborhoodRectangular, 1.5, 30},
    };
    for (const auto &c : cases) {
        // Gives both runs the same beginning. The seed is set after the reset and before
        // map_initialize, so drawing starts from the same point each time. The lambda must return
        // void because ASSERT_EQ leaves it with a bare return.
        auto start = [&]() {
            app_reset();
            app.params.shape = c.shape;
            app.params.width = c.width;
            app.params.height = c.height;
            app.params.neighborhood = c.neighborhood;
            app.params.radius = c.radius;
            app.params.patterns_per_redraw = c.n;
            random_seed(4711);
            ASSERT_EQ(map_initialize(), ErrOk);
        };
        start();
        app.training = 1;
        ASSERT_TRUE(training_batch());
        // Copied out now, because the next start() resets the state and frees this grid.
        const std::vector<double> batch = weights_of(app.grid);

        start();
        // One entry per node is enough for a step that moves the whole map; the steps reuse the
        // buffer.
        std::vector<MovedNode> moved(size_t(c.width) * size_t(c.height));
        for (int32_t i = 0; i < c.n; ++i) {
            StepReport report = report_into(moved.data(), moved.size());
            ASSERT_TRUE(training_single_step(&report));
            EXPECT_EQ(report.step, i + 1);
        }
        EXPECT_EQ(app.steps, c.n);
        EXPECT_EQ(app.training, 0) << "a single step does not start training";
        EXPECT_TRUE(same_bits(weights_of(app.grid), batch))
            << c.width << " x " << c.height << " shape " << c.shape << " radius " << c.radius;
    }
}

// Which nodes a step moved, as rows of '#' and '.', top row first.
std::string picture(const MapGrid *grid, const std::vector<bool> &moved) {
    // Rows are taken from the highest down, so row 0 is the bottom line. In a 4 x 4 grid, row 2
    // column 0 is element 8 and appears at the start of the second line.
    std::string text;
    for (int r = grid->height - 1; r >= 0; --r) {
        for (int c = 0; c < grid->width; ++c) text += moved[size_t(r * grid->width + c)] ? '#' : '.';
        text += '\n';
    }
    return text;
}

// The copy has its own nodes and belongs to the caller, who frees it with grid_delete.
MapGrid *grid_copy(const MapGrid *grid) {
    MapGrid *copy = grid_create(grid->width, grid->height);
    std::memcpy(copy->rows[0], grid->rows[0],
                sizeof(MapNode) * size_t(grid->width) * size_t(grid->height));
    return copy;
}

// The pattern is always the origin (square, both draws 0.5). No node starts on it, so each
// node the step pulls changes.
TEST_F(StepTest, ReportTellsWhatTheReferenceStepDoes) {
    struct Near {
        int row, col;
        double x, y;
    };
    const struct {
        const char *what;
        int32_t width, height;
        std::vector<Near> near;  // nodes placed close to the pattern; the rest lie far off
        int32_t neighborhood;
        double radius;
        // The ties are exact, not a matter of rounding: 0.25 squared is 0.0625 in a double for
        // both nodes of the first case. There row 2 column 0 beats row 1 column 2, so the row
        // decides before the column does.
        int winner_row, winner_col;
        // Whole grid steps the update reaches from the winner. The rectangular cases give the
        // radius rounded down (1.5 gives 1), the Gaussian ones three times the radius rounded down
        // (0.7 gives 2, 2.5 gives 7). The disc uses this whole number: in the first case the
        // diagonal neighbours, at squared distance 2, stay put although 1.5 squared is 2.25.
        int64_t cutoff;
        const char *moved;
    } cases[] = {
        {"equal distances: the higher row wins", 4, 4, {{1, 2, 0.25, 0}, {2, 0, 0, 0.25}},
         NeighborhoodRectangular, 1.5, 2, 0, 1, "#...\n##..\n#...\n....\n"},
        {"equal distances in one row: the higher column wins", 5, 3,
         {{1, 0, -0.5, 0}, {1, 4, 0, 0.5}}, NeighborhoodGaussian, 0.4, 1, 4, 1,
         "....#\n...##\n....#\n"},
        {"a corner winner: the disc is clipped to the grid", 5, 4, {{0, 0, 0.1, 0}},
         NeighborhoodGaussian, 0.7, 0, 0, 2, ".....\n#....\n##...\n###..\n"},
        {"a winner on the top edge, every node of a wide disc", 3, 3, {{2, 1, 0.1, 0.1}},
         NeighborhoodGaussian, 100, 2, 1, 300, "###\n###\n###\n"},
        {"rectangular radius below one: the winner alone", 3, 3, {{1, 1, 0.2, 0}},
         NeighborhoodRectangular, 0.9, 1, 1, 0, "...\n.#.\n...\n"},
        {"a map of one node", 1, 1, {}, NeighborhoodGaussian, 2.5, 0, 0, 7, "#\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        app_reset();
        app.params.shape = ShapeSquare;
        app.params.learning_rate = 0.5;
        app.params.learning_rate_decay = 1;  // constant: 0.5 * 1^t
        app.params.radius = c.radius;
        app.params.radius_decay = 1;
        app.params.neighborhood = c.neighborhood;
        MapGrid *grid = grid_create(c.width, c.height);
        // The nearest of these background nodes has squared distance 1 + 1 + 0.25 = 2.25 from the
        // origin, while the placed ones have at most 0.25, so a placed node wins wherever there is
        // one.
        for (int r = 0; r < c.height; ++r)
            for (int col = 0; col < c.width; ++col)
                grid->rows[r][col] = MapNode{1 + 0.125 * r, 1 + 0.25 * col, 0.5, 0, 0, 0};
        for (const Near &n : c.near) grid->rows[n.row][n.col] = MapNode{n.x, n.y, 0, 0, 0, 0};
        app_set_grid(grid);
        // A count other than zero shows that the step continues from app.steps; the decays of 1
        // keep rate and radius unchanged even at step 42.
        app.steps = 41;
        // Taken before the step, so that the reference starts from the same weights.
        MapGrid *reference = grid_copy(grid);
        const std::vector<double> before = weights_of(grid);

        map_set_random(Script::next);
        Script::set({0.5, 0.5});
        // The spare entry leaves room for a node reported twice even when the whole map moves, so
        // the check below can name the mistake.
        std::vector<MovedNode> moved(size_t(c.width * c.height) + 1);
        StepReport report = report_into(moved.data(), moved.size());
        ASSERT_TRUE(training_single_step(&report));

        EXPECT_EQ(report.step, 42);
        EXPECT_EQ(app.steps, 42);
        EXPECT_EQ(report.px, 0.0);
        EXPECT_EQ(report.py, 0.0);
        EXPECT_EQ(report.pz, 0.0);
        EXPECT_EQ(report.rate, 0.5);
        EXPECT_EQ(report.radius, c.radius);
        EXPECT_EQ(report.cutoff, c.cutoff);

        // The reference picks its winner before it trains, as training changes the weights.
        // Starting at -1 keeps a search that sets nothing from matching a real node.
        int32_t row = -1, col = -1;
        reference_winner(reference, 0, 0, 0, &row, &col);
        reference_train(reference, 0, 0, 0, 0.5, c.neighborhood != 0, c.radius);
        EXPECT_EQ(report.winner_row, row);
        EXPECT_EQ(report.winner_col, col);
        EXPECT_EQ(report.winner_row, c.winner_row);
        EXPECT_EQ(report.winner_col, c.winner_col);
        const std::vector<double> after = weights_of(reference);
        EXPECT_TRUE(same_bits(weights_of(grid), after));

        // The nodes the reference moved, each reported once, in update order, with its
        // weights before the step and the factor that took it to where the reference put it.
        std::vector<bool> changed(size_t(c.width * c.height)), reported(changed.size());
        // Three weights per node, so element 13 belongs to node 4; a change on one axis is enough.
        for (size_t k = 0; k < before.size(); ++k)
            if (!same_bits(before[k], after[k])) changed[k / 3] = true;
        // The count may exceed the capacity, and the loop would then read past the buffer, so this
        // check has to stop the test.
        ASSERT_LE(report.moved_count, report.capacity);
        for (int32_t i = 0; i < report.moved_count; ++i) {
            const MovedNode &m = moved[size_t(i)];
            const size_t k = size_t(m.row * c.width + m.col);
            // Checked before k is used as an index. A negative position becomes a huge size_t and
            // is caught here too.
            ASSERT_LT(k, changed.size());
            EXPECT_FALSE(reported[k]) << "reported twice";
            reported[k] = true;
            if (i > 0) {
                const MovedNode &p = moved[size_t(i - 1)];
                EXPECT_TRUE(p.row < m.row || (p.row == m.row && p.col < m.col)) << "order";
            }
            const double was[3] = {m.x, m.y, m.z};
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_TRUE(same_bits(was[axis], before[k * 3 + size_t(axis)]));
                // The pattern is 0 on each axis, so a factor of 0.5 takes 0.25 to 0.125. The
                // expression must keep this form, since an equivalent one could round differently
                // and the comparison is by bits.
                EXPECT_TRUE(same_bits(was[axis] + m.factor * (0 - was[axis]),
                                      after[k * 3 + size_t(axis)]));
            }
        }
        // The same picture is required of the report and of the weights, so a node moved but not
        // reported fails, as does one reported but not moved.
        EXPECT_EQ(picture(grid, reported), c.moved);
        EXPECT_EQ(picture(grid, changed), c.moved);
        // Only the copy is freed here; the other grid belongs to the state.
        grid_delete(reference);
    }
}

TEST_F(StepTest, ABufferTooSmallKeepsTheCountAndWritesNoFurther) {
    app.params.width = 5;
    app.params.height = 5;
    app.params.radius = 100;  // every node moves
    ASSERT_EQ(map_initialize(), ErrOk);
    // A row of -7 cannot come from a real node, so it marks an entry as untouched.
    MovedNode sentinel = {-7, -7, -7, -7, -7, -7};
    std::vector<MovedNode> moved(4, sentinel);
    // Four entries exist but only three are offered. The fourth is a guard inside the vector's own
    // memory, where a write too far can be seen.
    StepReport report = report_into(moved.data(), 3);
    ASSERT_TRUE(training_single_step(&report));
    // The count is that of the nodes moved, not of the entries stored, so a caller sees from
    // moved_count > capacity that the list is cut short. The entries kept are the first in update
    // order: row 0, columns 0 to 2.
    EXPECT_EQ(report.moved_count, 25);
    EXPECT_EQ(moved[0].row, 0);
    EXPECT_EQ(moved[2].col, 2);
    EXPECT_EQ(moved[3].row, -7) << "nothing past the capacity";

    // A null buffer with capacity 0 is allowed for callers who want only the figures. The step is
    // still carried out and counted, hence step 2.
    StepReport none = report_into(nullptr, 0);
    ASSERT_TRUE(training_single_step(&none));
    EXPECT_EQ(none.moved_count, 25);
    EXPECT_EQ(none.step, 2);
}

// The refusal must come before the step is counted, and no map may be created on the way.
TEST_F(StepTest, WithoutAMapNothingHappens) {
    StepReport report = report_into(nullptr, 0);
    EXPECT_FALSE(training_single_step(&report));
    EXPECT_EQ(app.steps, 0);
    EXPECT_EQ(app.grid, nullptr);
}

}  // namespace
