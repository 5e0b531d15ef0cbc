// The grid's storage, random initialisation, Initialize, the schedules and the training
// batch.

#include <cfloat>
#include <climits>
#include <cmath>

#include "support.h"

namespace {

using GridTest = EngineTest;

// Most tests index rows[0][i] across the whole map, which works because the row pointers lead into
// one block without gaps. In this 7 x 3 map rows[2] must therefore be node 14 of that block.
TEST_F(GridTest, RowsAreConsecutiveRunsOfOneBlock) {
    MapGrid *grid = grid_create(7, 3);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->width, 7);
    EXPECT_EQ(grid->height, 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(grid->rows[r], grid->rows[0] + r * 7);
    grid_delete(grid);
    // Deleting a null grid must be accepted; the error paths of other tests rely on it.
    grid_delete(nullptr);
}

TEST_F(GridTest, RejectsSizesOutOfRangeWithoutAllocating) {
    // The large pairs aim at the node count. 65536 x 65536 is 2^32, which would wrap to 0 in 32
    // bits, and 46341 x 46341 is 2147488281, just past INT32_MAX. A check made on the wrapped
    // product would let the first one through.
    const struct {
        int32_t width, height;
    } cases[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {INT32_MIN, 1}, {65536, 65536}, {46341, 46341},
                 {INT32_MAX, 2}};
    for (const auto &c : cases) {
        // Arming with 0 restarts the call counter and lets allocations succeed, so a null result
        // here comes from the size check and not from a refused allocation.
        FailingAllocator::arm(0);
        EXPECT_EQ(grid_create(c.width, c.height), nullptr) << c.width << " x " << c.height;
        EXPECT_EQ(FailingAllocator::calls, 0) << c.width << " x " << c.height;
    }
}

TEST_F(GridTest, EitherFailedAllocationLeavesNothingAllocated) {
    // Failure 1 hits the header and failure 2 the node block. In the second case the header
    // already exists and has to be given back before null is returned.
    for (int fail_at : {1, 2}) {
        FailingAllocator::arm(fail_at);
        const long long before = heap_in_use();
        EXPECT_EQ(grid_create(10, 10), nullptr) << "allocation " << fail_at;
        EXPECT_EQ(heap_in_use(), before) << "allocation " << fail_at;
        // The counter equals fail_at only if creation gives up at the refused allocation, without
        // a retry or a further request.
        EXPECT_EQ(FailingAllocator::calls, fail_at);
    }
    FailingAllocator::arm(0);
    MapGrid *grid = grid_create(10, 10);
    EXPECT_NE(grid, nullptr);
    EXPECT_EQ(FailingAllocator::calls, 2);  // header with row table, node block
    grid_delete(grid);
}

TEST_F(GridTest, RandomizeDrawsXYZPerNodeFromTheLastRowAndColumn) {
    MapGrid *grid = grid_create(3, 2);
    // Eighteen different values, three for each of the 6 nodes, so a swapped axis or a different
    // visiting order shows up as a wrong weight.
    std::vector<double> script;
    for (int i = 0; i < 18; ++i) script.push_back(i / 32.0);
    Script::set(script);
    grid_randomize(grid, Script::next, 1.0, 2.0, 0.5);
    EXPECT_EQ(Script::calls, 18u);
    // k follows the script while the loops go backwards. The first node is rows[1][2]: its draws
    // 0, 1/32 and 2/32 give x = -1, y = 1/32 * 4 - 2 = -1.875 and z = 2/32 - 0.5 = -0.4375.
    int k = 0;
    for (int r = 1; r >= 0; --r)
        for (int c = 2; c >= 0; --c) {
            const MapNode &n = grid->rows[r][c];
            EXPECT_EQ(n.x, script[k] * (2 * 1.0) - 1.0) << r << "," << c;
            EXPECT_EQ(n.y, script[k + 1] * (2 * 2.0) - 2.0) << r << "," << c;
            EXPECT_EQ(n.z, script[k + 2] * (2 * 0.5) - 0.5) << r << "," << c;
            k += 3;
        }
    grid_delete(grid);
}

// The z draw is made even when its range is 0, so a given source yields the same x and y whether
// the map is flat or not. Skipping it would shift the numbers of each later node.
TEST_F(GridTest, RandomizeWithZeroZRangeStillDrawsThreeTimes) {
    MapGrid *grid = grid_create(2, 2);
    // Only two nodes are scripted. The first takes 0.25, 0.75 and 0.9, where 0.9 is used up for a
    // z of 0; the remaining draws get the script's default of 0.5.
    Script::set({0.25, 0.75, 0.9, 0.1, 0.2, 0.3});
    grid_randomize(grid, Script::next, 1.0, 1.0, 0.0);
    EXPECT_EQ(Script::calls, 12u);
    EXPECT_EQ(grid->rows[1][1].x, -0.5);
    EXPECT_EQ(grid->rows[1][1].y, 0.5);
    EXPECT_EQ(grid->rows[1][0].x, 0.1 * 2 - 1);  // the fourth draw starts the next node
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grid->rows[0][i].z, 0.0);
    grid_delete(grid);
}

TEST_F(GridTest, InitializeCreatesASettingsSizedGridAndRestartsTheCount) {
    app.params.width = 4;
    app.params.height = 6;
    app.params.shape = ShapeSphere;
    app.params.weight_range = 0.25;
    // A leftover count from earlier training; a fresh map has to start its schedules from step 0
    // again.
    app.steps = 99;
    ASSERT_EQ(map_initialize(), ErrOk);
    ASSERT_NE(app.grid, nullptr);
    EXPECT_EQ(app.grid->width, 4);
    EXPECT_EQ(app.grid->height, 6);
    EXPECT_EQ(app.steps, 0);
    // A single z might be 0 by chance, so the test asks for at least one other value among the 24
    // nodes. The sphere is a spatial shape, and its map must not start flat.
    bool some_z = false;
    for (int i = 0; i < 24; ++i) {
        const MapNode &n = app.grid->rows[0][i];
        EXPECT_GE(n.x, -0.25);
        // The upper bound is strict because the draws stay below 1: u * 0.5 - 0.25 reaches -0.25
        // but not 0.25.
        EXPECT_LT(n.x, 0.25);
        EXPECT_GE(n.z, -0.25);
        EXPECT_LT(n.z, 0.25);
        some_z |= n.z != 0;
    }
    EXPECT_TRUE(some_z);
}

TEST_F(GridTest, InitializeReusesALoadedGridOfAnotherSizeInPlace) {
    // Weights of 9 lie far outside the range checked at the end, so a node that initialisation
    // missed would be noticed.
    MapGrid *loaded = grid_filled(5, 5, 9, 9, 9);
    app_set_grid(loaded);
    app.steps = 1234;
    ASSERT_EQ(map_initialize(), ErrOk);  // settings say 10 x 10
    // The same pointer must come back: an existing map keeps its memory and its size, and the size
    // in the settings matters only when there is no map.
    EXPECT_EQ(app.grid, loaded);
    EXPECT_EQ(app.grid->width, 5);
    EXPECT_EQ(app.grid->height, 5);
    EXPECT_EQ(app.steps, 0);
    for (int i = 0; i < 25; ++i) EXPECT_LT(std::fabs(loaded->rows[0][i].x), 0.5);
}

TEST_F(GridTest, InitializeUsesTheEngineSourceInTheRandomizeOrder) {
    app.params.width = 1;
    app.params.height = 2;
    app.params.shape = ShapeCube;
    app.params.weight_range = 1;
    // The first three values belong to the upper row and the last three to the lower one. With a
    // range of 1 each becomes 2u - 1, for example 0.25 -> -0.5 and 0.875 -> 0.75.
    Script::set({0.0, 0.25, 0.5, 0.75, 0.125, 0.875});
    map_set_random(Script::next);
    ASSERT_EQ(map_initialize(), ErrOk);
    EXPECT_EQ(Script::calls, 6u);
    const MapNode &top = app.grid->rows[1][0];
    const MapNode &bottom = app.grid->rows[0][0];
    EXPECT_EQ(top.x, -1.0);
    EXPECT_EQ(top.y, -0.5);
    EXPECT_EQ(top.z, 0.0);
    EXPECT_EQ(bottom.x, 0.5);
    EXPECT_EQ(bottom.y, -0.75);
    EXPECT_EQ(bottom.z, 0.75);
}

TEST_F(GridTest, FlatShapesInitialiseAndTrainWithZeroZ) {
    for (PatternShape shape : {ShapeSquare, ShapeTriangle, ShapeCircle}) {
        // Each shape starts from a clean engine; otherwise the grid of the previous shape would be
        // reused.
        app_reset();
        app.params.shape = shape;
        app.params.patterns_per_redraw = 300;
        ASSERT_EQ(map_initialize(), ErrOk);
        app.training = 1;
        ASSERT_TRUE(training_batch());
        EXPECT_EQ(app.steps, 300);
        // Both the initial z and the pattern's z are 0, so each update adds rate * (0 - 0) and the
        // comparison can be exact.
        for (int i = 0; i < 100; ++i) ASSERT_EQ(app.grid->rows[0][i].z, 0.0) << shape;
    }
}

TEST_F(GridTest, InitializeWithoutMemoryKeepsGridAndCount) {
    for (int fail_at : {1, 2}) {
        // The count may be cleared only once a grid is available. A failed call that had already
        // reset it would leave 0 here instead of 42.
        app.steps = 42;
        FailingAllocator::arm(fail_at);
        const long long before = heap_in_use();
        EXPECT_EQ(map_initialize(), ErrNoMemory);
        EXPECT_EQ(heap_in_use(), before);
        EXPECT_EQ(app.grid, nullptr);
        EXPECT_EQ(app.steps, 42);
    }
}

// learning_rate and neighborhood_radius share one rule; each case runs through both.
TEST_F(GridTest, SchedulesFollowFactorOrPowerLaw) {
    const double sqrt2 = std::sqrt(2.0), sqrt3 = std::sqrt(3.0);
    // The decay selects the rule. Between 0 and 1 it is a factor applied t times, so 0.8 with 0.5
    // is already 0.4 at t = 1. Below 0 it is an exponent of t, so t = 1 gives the initial value
    // unchanged. Exactly 0 or 1 keeps the value constant.
    const struct {
        double initial, decay;
        double expected[3];  // t = 1, 2, 3
        double tolerance;    // relative
    } cases[] = {
        {0.8, 0.5, {0.4, 0.2, 0.1}, 0},
        {0.8, -0.5, {0.8, 0.8 / sqrt2, 0.8 / sqrt3}, 4 * DBL_EPSILON},
        {0.8, 0.0, {0.8, 0.8, 0.8}, 0},
        {0.8, 1.0, {0.8, 0.8, 0.8}, 0},
        {0.6, -0.1, {0.6, 0.6 * std::pow(2.0, -0.1), 0.6 * std::pow(3.0, -0.1)}, 4 * DBL_EPSILON},
        {2.5, -1.0, {2.5, 1.25, 2.5 / 3}, 4 * DBL_EPSILON},
        // The lowest exponent the settings take (what -infinity becomes): the initial value,
        // then 0 as the power underflows.
        {0.8, -DBL_MAX, {0.8, 0, 0}, 0},
    };
    for (const auto &c : cases) {
        app.params.learning_rate = c.initial;
        app.params.learning_rate_decay = c.decay;
        app.params.radius = c.initial;
        app.params.radius_decay = c.decay;
        for (int t = 1; t <= 3; ++t) {
            const double e = c.expected[t - 1];
            // The tolerance scales with the expected value. Where that value or the tolerance is
            // 0, the result must match exactly.
            EXPECT_NEAR(learning_rate(t), e, e * c.tolerance) << c.decay << " t=" << t;
            EXPECT_NEAR(neighborhood_radius(t), e, e * c.tolerance) << c.decay << " t=" << t;
        }
    }
}

TEST_F(GridTest, SchedulesStayFiniteAtTheLastStep) {
    EXPECT_GT(learning_rate(INT32_MAX), 0.0);
    EXPECT_TRUE(std::isfinite(neighborhood_radius(INT32_MAX)));
    EXPECT_LT(neighborhood_radius(INT32_MAX), 2.5);
}

TEST_F(GridTest, BatchDoesNothingWithoutTrainingOrGrid) {
    EXPECT_FALSE(training_batch());  // neither
    app.training = 1;
    EXPECT_FALSE(training_batch());  // no grid
    app.training = 0;
    ASSERT_EQ(map_initialize(), ErrOk);
    // A copy, not a reference, so that a change to the node would be visible below.
    const MapNode before = app.grid->rows[3][3];
    EXPECT_FALSE(training_batch());  // not training
    EXPECT_EQ(app.steps, 0);
    EXPECT_EQ(app.grid->rows[3][3].x, before.x);
}

TEST_F(GridTest, BatchRunsNStepsAndCountsThem) {
    ASSERT_EQ(map_initialize(), ErrOk);
    app.training = 1;
    app.params.patterns_per_redraw = 7;
    EXPECT_TRUE(training_batch());
    EXPECT_TRUE(training_batch());
    EXPECT_EQ(app.steps, 14);
}

// A source that changes the settings while the batch is running: when the second step
// asks for its pattern, the batch length and the learning rate change. The length was
// read once and stays; the rate is read afresh and applies from that step on.
double source_changing_settings() {
    // The draw comes first, so the counter below already includes it. A square pattern takes two
    // draws, which makes call 3 the first draw of step 2.
    const double v = Script::next();
    if (Script::calls == 3) {
        app.params.patterns_per_redraw = 50;
        app.params.learning_rate = 0.25;
    }
    return v;
}

TEST_F(GridTest, BatchReadsItsLengthOnceAndTheOtherSettingsEveryStep) {
    // With a single node the winner is known in advance, and each step moves it by the full rate
    // towards the pattern.
    app_set_grid(grid_filled(1, 1, 1, 1, 1));
    app.training = 1;
    app.params.patterns_per_redraw = 3;
    app.params.learning_rate = 0.5;
    app.params.learning_rate_decay = 0;  // constant rate
    app.params.neighborhood = NeighborhoodRectangular;
    Script::set({});  // every draw 0.5: the square's pattern is the origin
    map_set_random(source_changing_settings);
    ASSERT_TRUE(training_batch());
    EXPECT_EQ(app.steps, 3);
    // Three steps of two draws each. Had the new length of 50 been picked up, the count would be
    // far higher.
    EXPECT_EQ(Script::calls, 6u);
    // 1 -> 0.5 (rate 0.5) -> 0.375 -> 0.28125 (rate 0.25)
    EXPECT_EQ(app.grid->rows[0][0].x, 0.28125);
    EXPECT_EQ(app.grid->rows[0][0].z, 0.28125);
}

TEST_F(GridTest, StepCountStopsAtTheLargestCount) {
    ASSERT_EQ(map_initialize(), ErrOk);
    app.training = 1;
    app.params.patterns_per_redraw = 5;
    // Two steps short of the limit with a batch of 5: adding without a check would overflow a
    // signed integer. The batch still reports success and goes on training at the largest count.
    app.steps = INT32_MAX - 2;
    EXPECT_TRUE(training_batch());
    EXPECT_EQ(app.steps, INT32_MAX);
    EXPECT_TRUE(training_batch());
    EXPECT_EQ(app.steps, INT32_MAX);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(std::isfinite(app.grid->rows[0][i].x));
}

// A radius decaying by a factor of 0.3 per step underflows: after about 311 steps its
// square is 0 and a Gaussian step would divide 0 by 0 for the winner.
TEST_F(GridTest, AnUnderflowingRadiusStillMovesTheWinner) {
    app_set_grid(grid_filled(3, 3, 1, 1, 1));
    // The only node nearer to the origin than the rest: squared distance 0.75 against 3. That
    // makes it the winner, at index 2 * 3 + 0 = 6.
    app.grid->rows[2][0] = MapNode{0.5, 0.5, 0.5, 0, 0, 0};
    app.training = 1;
    app.params.radius_decay = 0.3;
    app.params.learning_rate_decay = 0;
    app.params.shape = ShapeCube;
    // The next step is number 400. The factor 0.3^400 is about 1e-209, still a valid double, but
    // its square is far below the smallest one and becomes 0.
    app.steps = 399;
    ASSERT_EQ(neighborhood_radius(400) * neighborhood_radius(400), 0.0);
    Script::set({});  // pattern at the origin
    map_set_random(Script::next);
    ASSERT_TRUE(training_batch());
    // Written as the update itself, w + rate * (p - w), to round the same way; the result is about
    // 0.2. The rate stays at its initial 0.6 because its decay is 0.
    const double moved = 0.5 + 0.6 * (0 - 0.5);
    EXPECT_EQ(app.grid->rows[2][0].x, moved);
    EXPECT_EQ(app.grid->rows[2][0].z, moved);
    for (int i = 0; i < 9; ++i) {
        if (i == 6) continue;
        EXPECT_EQ(app.grid->rows[0][i].y, 1.0) << i;
    }
}

}  // namespace
