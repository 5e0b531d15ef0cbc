// The run's history: the log-spaced steps it measures at, what starts a new series, how a
// full history thins out, and that measuring leaves training alone.

#include <vector>

#include "core/history.h"
#include "support.h"

namespace {

// Runs the real training loop on a small 6 x 5 map and checks which steps the global run_history
// ends up holding. SetUp resets the engine and the history, seeds the random numbers, builds the
// map and then restarts the history, so a test begins with the new map and no earlier points.
// train() alternates training_batch and history_update, and steps() reduces the recorded points to
// their step numbers for comparison. The state lives in the globals app and run_history, so a test
// that needs several runs calls SetUp again itself.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_reset();
        history_reset();
        app.params.width = 6;
        app.params.height = 5;
        random_seed(77);
        ASSERT_EQ(map_initialize(), ErrOk);
        history_restart();
    }
    void TearDown() override {
        history_reset();
        app_reset();
    }

    static std::vector<int32_t> steps() {
        std::vector<int32_t> all;
        for (int32_t i = 0; i < run_history.count; ++i) all.push_back(run_history.points[i].step);
        return all;
    }

    // Trains batches of `batch` steps up to `until`, looking after each, as the window's
    // timer does.
    static void train(int32_t batch, int32_t until) {
        app.params.patterns_per_redraw = batch;
        app.training = 1;
        // The target is looked at between batches only, so the last batch can end past it when the
        // distance is not a multiple of the batch.
        while (app.steps < until) {
            training_batch();
            history_update();
        }
    }
};

}  // namespace

TEST(HistorySteps, FollowOneTwoFiveInEveryDecade) {
    // After 2000000000 the series would go on to 5000000000, which an int32_t cannot hold, so the
    // result stops at INT32_MAX, and INT32_MAX gives itself.
    const struct {
        int32_t step, next;
    } cases[] = {{0, 1},     {1, 2},          {2, 5},           {4, 5},
                 {5, 10},    {10, 20},        {19, 20},         {20, 50},
                 {99, 100},  {100000, 200000}, {1000000000, 2000000000},
                 {2000000000, INT32_MAX},     {INT32_MAX, INT32_MAX}};
    for (const auto &c : cases) EXPECT_EQ(history_next_log_step(c.step), c.next) << c.step;
}

TEST_F(HistoryTest, MeasuresAtStepZeroThenAtTheFirstLookPastEachLogStep) {
    EXPECT_TRUE(history_update());
    EXPECT_FALSE(history_update()) << "once per step";
    train(1, 60);
    EXPECT_EQ(steps(), (std::vector<int32_t>{0, 1, 2, 5, 10, 20, 50}));
    train(30, 510);  // batches end at 90, 120, ..., 510
    // After 50 the next mark is 100, first passed by the batch ending at 120; 200 is then passed
    // at 210 and 500 at 510.
    EXPECT_EQ(steps(), (std::vector<int32_t>{0, 1, 2, 5, 10, 20, 50, 120, 210, 510}));

    MapQuality q;
    ASSERT_EQ(map_quality(app.grid, app.params.shape, kQualitySamples, &q), ErrOk);
    EXPECT_EQ(run_history.points[run_history.count - 1].qe, q.quantization_error);
    EXPECT_EQ(run_history.points[run_history.count - 1].te, q.topographic_error);
}

TEST_F(HistoryTest, ABatchOfAThousandFromTheStartMeasuresOnce) {
    history_update();
    train(1000, 3000);
    // The first look after step 0 comes at 1000, so the marks from 1 to 500 give one point between
    // them. The mark after 2000 is 5000, beyond the end of this run.
    EXPECT_EQ(steps(), (std::vector<int32_t>{0, 1000, 2000}));
}

TEST_F(HistoryTest, ANewMapRegionOrEarlierCountStartsANewSeries) {
    struct Case {
        const char *what;
        void (*change)();
    };
    const Case cases[] = {
        {"Initialize", [] { map_initialize(); }},
        {"another region", [] { app.params.shape = ShapeCircle; }},
        {"another map", [] { app_set_grid(grid_create(3, 3)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        history_update();
        train(1, 12);
        // The points at 0, 1, 2, 5 and 10.
        ASSERT_EQ(run_history.count, 5);
        c.change();
        history_update();
        EXPECT_EQ(run_history.count, 1);
        // The new series need not begin at 0: assigning another shape does not touch the step
        // count of 12.
        EXPECT_EQ(run_history.points[0].step, app.steps);
    }
}

// Going back to an earlier step of the run (a snapshot shown) keeps the series up to it and
// measures again from there.
TEST_F(HistoryTest, GoingBackKeepsTheSeriesUpToTheStepAndMeasuresOnFromThere) {
    history_update();
    train(1, 60);
    history_back_to(10);
    app.steps = 10;
    EXPECT_FALSE(history_update()) << "step 10 is measured already";
    EXPECT_EQ(steps(), (std::vector<int32_t>{0, 1, 2, 5, 10}));
    history_back_to(7);
    app.steps = 7;
    EXPECT_TRUE(history_update());
    // Step 7 is no mark of the series, yet it is measured as soon as the run stands there, and the
    // point at 10 is gone.
    EXPECT_EQ(steps(), (std::vector<int32_t>{0, 1, 2, 5, 7}));
    train(1, 25);
    EXPECT_EQ(steps(), (std::vector<int32_t>{0, 1, 2, 5, 7, 10, 20}));
}

TEST_F(HistoryTest, AFullHistoryKeepsItsFirstPointAndThinsTheOlderHalf) {
    for (int32_t i = 0; i < kHistoryCapacity; ++i) {
        app.steps = i;
        history_add(HistoryPoint{i, 1.0, 0.5});
    }
    ASSERT_EQ(run_history.count, kHistoryCapacity);
    app.steps = kHistoryCapacity;
    history_add(HistoryPoint{kHistoryCapacity, 1.0, 0.5});
    // The older half loses every second point and the newer half stays. A capacity of 8 would
    // leave 2 + 4 and the added point, 7 in all.
    EXPECT_EQ(run_history.count, kHistoryCapacity / 2 + kHistoryCapacity / 4 + 1);
    EXPECT_EQ(run_history.points[0].step, 0);
    EXPECT_EQ(run_history.points[1].step, 2);
    EXPECT_EQ(run_history.points[run_history.count - 1].step, kHistoryCapacity);
    for (int32_t i = 1; i < run_history.count; ++i)
        EXPECT_LT(run_history.points[i - 1].step, run_history.points[i].step);
}

TEST_F(HistoryTest, MeasuringLeavesTheTrainingAsItIs) {
    std::vector<MapNode> runs[2];
    // Both runs start from the same seed, as SetUp sets it again. If measuring drew from the same
    // random numbers or moved a node, the second run would part from the first.
    for (int measuring = 0; measuring < 2; ++measuring) {
        SetUp();
        app.params.patterns_per_redraw = 1;
        app.training = 1;
        for (int i = 0; i < 200; ++i) {
            training_batch();
            if (measuring) history_update();
        }
        runs[measuring].assign(app.grid->rows[0], app.grid->rows[0] + 30);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[0][i].x, runs[1][i].x);
        EXPECT_EQ(runs[0][i].z, runs[1][i].z);
    }
}
