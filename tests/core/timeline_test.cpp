// The timeline: its schedule and thinning under the memory bound, showing a snapshot and
// branching from it (the continued run equals the original bit for bit), and the file.
#include "core/timeline.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/grid.h"
#include "support.h"

namespace {

class TimelineTest : public EngineTest {
protected:
    Timeline timeline = timeline_make();
    void TearDown() override {
        timeline_clear(&timeline);
        EngineTest::TearDown();
    }
};

std::vector<double> weights_of(const MapGrid *grid) {
    std::vector<double> w;
    const int64_t n = int64_t(grid->width) * grid->height;
    for (int64_t i = 0; i < n; ++i) {
        w.push_back(grid->rows[0][i].x);
        w.push_back(grid->rows[0][i].y);
        w.push_back(grid->rows[0][i].z);
    }
    return w;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// A seeded map of the given size, trained by the caller.
void start_map(int32_t width, int32_t height, int32_t batch) {
    app_reset();
    random_seed(12345);
    app.params.width = width;
    app.params.height = height;
    app.params.patterns_per_redraw = batch;
    app.params.radius = 5.0;
    ASSERT_EQ(map_initialize(), ErrOk);
    app.training = 1;
}

// Trains in batches up to `steps`, the last batch cut to land on it.
void train_to(int32_t steps, Timeline *timeline) {
    const int32_t batch = app.params.patterns_per_redraw;
    while (app.steps < steps) {
        if (steps - app.steps < batch) app.params.patterns_per_redraw = steps - app.steps;
        if (timeline) timeline_batch(timeline);
        else training_batch();
    }
    app.params.patterns_per_redraw = batch;
}

std::vector<int32_t> steps_of(const Timeline &t) {
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < t.count; ++i) steps.push_back(t.snapshots[i].step);
    return steps;
}

TEST_F(TimelineTest, ScheduleIsLogSpacedBelowTheSpacingThenEven) {
    std::vector<int32_t> due;
    for (int32_t s = 0; due.size() < 10; s = due.back()) due.push_back(timeline_due_after(&timeline, s));
    EXPECT_EQ(due, (std::vector<int32_t>{1, 2, 5, 10, 20, 50, 100, 200, 300, 400}));
    EXPECT_EQ(timeline_due_after(&timeline, INT32_MAX - 1), INT32_MAX);
}

TEST_F(TimelineTest, LargeMapsStartWithAWiderSpacing) {
    const struct {
        int32_t width, height, spacing;
    } cases[] = {{1, 1, 100}, {30, 30, 100}, {40, 30, 200}, {100, 100, 1000}, {1000, 1000, 100000},
                 {300, 200, 10000}};
    for (const auto &c : cases)
        EXPECT_EQ(timeline_first_spacing(c.width, c.height), c.spacing) << c.width << "x" << c.height;
}

// The test that matters for memory: the policy driven over ten million steps of a 100 x 100
// map (the weights are not trained: only the schedule and the thinning are under test).
TEST_F(TimelineTest, TenMillionStepsOfALargeMapStayUnderTheBoundKeepingFirstAndLatest) {
    app.grid = grid_filled(100, 100, 0.25, -0.5, 0.0);
    ASSERT_EQ(timeline_start(&timeline), ErrOk);
    int32_t records = 0;
    for (app.steps = timeline_due_after(&timeline, 0); app.steps <= 10000000;
         app.steps = timeline_due_after(&timeline, app.steps)) {
        app.grid->rows[0][0].x = app.steps;  // tells the snapshots apart
        ASSERT_EQ(timeline_record(&timeline), ErrOk);
        ++records;
        ASSERT_LE(timeline_bytes(&timeline), kTimelineDefaultBound) << "at step " << app.steps;
    }
    const int32_t most = int32_t(kTimelineDefaultBound / timeline_snapshot_bytes(100, 100));
    EXPECT_GT(records, most);  // it did thin
    EXPECT_GE(timeline.count, most / 2);
    EXPECT_LE(timeline.count, most);
    EXPECT_EQ(timeline.snapshots[0].step, 0);
    const TimelineSnapshot &latest = timeline.snapshots[timeline.count - 1];
    EXPECT_EQ(latest.step, 10000000 / timeline.spacing * timeline.spacing);
    EXPECT_EQ(latest.weights[0], double(latest.step));
    for (int32_t i = 1; i < timeline.count; ++i)
        ASSERT_LT(timeline.snapshots[i - 1].step, timeline.snapshots[i].step);
}

TEST_F(TimelineTest, BoundsOfFewSnapshotsKeepFirstAndLatest) {
    const struct {
        int32_t snapshots;  // the bound, in snapshots
        int32_t held;       // how many at most are held after 5000 steps
    } cases[] = {{1, 2}, {2, 2}, {3, 3}, {10, 10}};
    for (const auto &c : cases) {
        Timeline t = timeline_make(timeline_snapshot_bytes(3, 2) * size_t(c.snapshots));
        app_reset();
        app.grid = grid_filled(3, 2, 0, 0, 0);
        ASSERT_EQ(timeline_start(&t), ErrOk);
        int32_t latest = 0;
        for (app.steps = 1; app.steps <= 5000; ++app.steps)
            if (app.steps == timeline_due_after(&t, app.steps - 1)) {
                timeline_record(&t);
                latest = app.steps;
            }
        EXPECT_EQ(t.snapshots[0].step, 0) << c.snapshots;
        EXPECT_EQ(t.snapshots[t.count - 1].step, latest) << c.snapshots;
        EXPECT_LE(t.count, c.held) << c.snapshots;
        EXPECT_LE(timeline_bytes(&t), std::max<size_t>(t.bound, timeline_snapshot_bytes(3, 2) * 2));
        timeline_clear(&t);
    }
}

// Batches cut at the snapshots' steps leave the map as whole batches do, and continuing from
// a shown snapshot gives the original run's map bit for bit. The large map with long batches
// goes through the engine's cell index, which must notice the weights written back.
TEST_F(TimelineTest, BranchingFromASnapshotAndContinuingRepeatsTheRunBitForBit) {
    const struct {
        int32_t width, height, batch, steps, back_to;
    } cases[] = {{10, 10, 1, 700, 200}, {30, 30, 37, 3700, 500}, {30, 30, 1000, 5000, 1000}};
    for (const auto &c : cases) {
        start_map(c.width, c.height, c.batch);
        train_to(c.steps, nullptr);
        const std::vector<double> plain = weights_of(app.grid);
        const uint32_t plain_random = random_state();

        timeline_clear(&timeline);
        start_map(c.width, c.height, c.batch);
        ASSERT_EQ(timeline_start(&timeline), ErrOk);
        train_to(c.steps, &timeline);
        ASSERT_TRUE(same_bits(weights_of(app.grid), plain)) << c.width << " " << c.batch;

        const int32_t index = timeline_nearest(&timeline, c.back_to);
        ASSERT_EQ(timeline.snapshots[index].step, c.back_to);
        // The parameters come back from the snapshot, not from what the user set since.
        app.params.learning_rate = 0.01;
        timeline_show(&timeline, index);
        EXPECT_EQ(app.steps, c.back_to);
        EXPECT_EQ(app.params.learning_rate, 0.6);
        EXPECT_EQ(timeline_current(&timeline), index);
        train_to(c.steps, &timeline);
        EXPECT_TRUE(same_bits(weights_of(app.grid), plain)) << c.width << " " << c.batch;
        EXPECT_EQ(random_state(), plain_random);
        EXPECT_EQ(timeline.shown, -1);
        EXPECT_EQ(timeline.snapshots[timeline.count - 1].step, c.steps / 100 * 100);
    }
}

// On another lattice: showing a snapshot keeps the map's lattice in the settings, the
// continued run repeats the first, and resuming without a map makes one of that lattice.
TEST_F(TimelineTest, AHexagonalTorusKeepsItsLatticeThroughTheTimeline) {
    auto start = [&]() {
        app_reset();
        random_seed(777);
        app.params.width = 12;
        app.params.height = 8;
        app.params.lattice = LatticeHexagonal;
        app.params.edges = EdgesWrapped;
        app.params.patterns_per_redraw = 50;
        app.params.radius = 4.0;
        ASSERT_EQ(map_initialize(), ErrOk);
        app.training = 1;
    };
    start();
    train_to(2000, nullptr);
    const std::vector<double> plain = weights_of(app.grid);
    start();
    ASSERT_EQ(timeline_start(&timeline), ErrOk);
    train_to(2000, &timeline);
    app.params.lattice = LatticeRectangular;  // a setting changed since the snapshots
    timeline_show(&timeline, timeline_nearest(&timeline, 500));
    EXPECT_EQ(app.params.lattice, LatticeHexagonal);
    EXPECT_EQ(app.params.edges, EdgesWrapped);
    train_to(2000, &timeline);
    EXPECT_TRUE(same_bits(weights_of(app.grid), plain));

    app_set_grid(nullptr);
    ASSERT_EQ(timeline_resume(&timeline), ErrOk);
    ASSERT_NE(app.grid, nullptr);
    EXPECT_EQ(app.grid->lattice, LatticeHexagonal);
    EXPECT_EQ(app.grid->edges, EdgesWrapped);
    EXPECT_TRUE(same_bits(weights_of(app.grid), plain));
}

TEST_F(TimelineTest, ASingleStepFromASnapshotDropsTheLaterOnes) {
    start_map(5, 5, 10);
    ASSERT_EQ(timeline_start(&timeline), ErrOk);
    while (app.steps < 60) timeline_batch(&timeline);
    EXPECT_EQ(steps_of(timeline), (std::vector<int32_t>{0, 1, 2, 5, 10, 20, 50}));
    timeline_show(&timeline, timeline_nearest(&timeline, 4));  // 5 is nearer than 2
    EXPECT_EQ(app.steps, 5);
    app.training = 0;
    for (int i = 0; i < 5; ++i) {
        training_single_step(nullptr);
        timeline_stepped(&timeline);
    }
    EXPECT_EQ(steps_of(timeline), (std::vector<int32_t>{0, 1, 2, 5, 10}));
}

TEST_F(TimelineTest, ARecordAtOrBeforeTheLatestOrOfAnotherSizeStartsAgain) {
    start_map(4, 4, 5);
    ASSERT_EQ(timeline_start(&timeline), ErrOk);
    while (app.steps < 20) timeline_batch(&timeline);
    ASSERT_EQ(map_initialize(), ErrOk);  // the count goes back to 0
    timeline_record(&timeline);
    EXPECT_EQ(steps_of(timeline), (std::vector<int32_t>{0}));
    app_set_grid(grid_filled(2, 3, 0, 0, 0));
    app.steps = 7;
    timeline_record(&timeline);
    EXPECT_EQ(steps_of(timeline), (std::vector<int32_t>{7}));
    EXPECT_EQ(timeline.width, 2);
    EXPECT_EQ(timeline.height, 3);
}

// --- The file ---------------------------------------------------------------------------

std::string written(const Timeline &t) {
    FILE *f = std::tmpfile();
    EXPECT_EQ(timeline_write(&t, f), 0);
    std::string text = stream_contents(f);
    std::fclose(f);
    return text;
}

ErrorCode read_text(Timeline *t, const std::string &text) {
    FILE *f = stream_with(text);
    const ErrorCode code = timeline_read(t, f);
    std::fclose(f);
    return code;
}

TEST_F(TimelineTest, FileRoundTripsEverySnapshotExactlyAndResumes) {
    start_map(3, 2, 4);
    app.params.learning_rate_decay = -0.123456789;
    ASSERT_EQ(timeline_start(&timeline), ErrOk);
    while (app.steps < 24) timeline_batch(&timeline);
    const std::string text = written(timeline);
    EXPECT_EQ(text.substr(0, 49), "vank timeline 1\nsize 3 2\nspacing 100\nsnapshots 6\n");

    Timeline back = timeline_make();
    ASSERT_EQ(read_text(&back, text), ErrOk);
    ASSERT_EQ(back.count, timeline.count);
    for (int32_t i = 0; i < back.count; ++i) {
        const TimelineSnapshot &a = timeline.snapshots[i], &b = back.snapshots[i];
        EXPECT_EQ(a.step, b.step);
        EXPECT_EQ(a.random_state, b.random_state);
        EXPECT_EQ(a.params.learning_rate_decay, b.params.learning_rate_decay);
        EXPECT_EQ(a.params.radius, b.params.radius);
        EXPECT_EQ(a.params.patterns_per_redraw, b.params.patterns_per_redraw);
        EXPECT_EQ(std::memcmp(a.weights, b.weights, 3 * 6 * sizeof(double)), 0);
    }
    EXPECT_EQ(written(back), text);

    // Resuming from the file continues the run as if it had never stopped.
    const std::vector<double> here = weights_of(app.grid);
    const uint32_t random_here = random_state();
    app_reset();
    ASSERT_EQ(timeline_resume(&back), ErrOk);
    EXPECT_EQ(app.steps, 20);
    EXPECT_EQ(app.params.learning_rate_decay, -0.123456789);
    app.training = 1;
    app.params.patterns_per_redraw = 4;
    timeline_batch(&back);
    EXPECT_TRUE(same_bits(weights_of(app.grid), here));
    EXPECT_EQ(random_state(), random_here);
    timeline_clear(&back);
}

TEST_F(TimelineTest, DamagedFilesAreRefusedAndTheTimelineStays) {
    app.grid = grid_filled(1, 1, 0.5, 0, 0);
    ASSERT_EQ(timeline_start(&timeline), ErrOk);
    app.steps = 1;
    timeline_record(&timeline);
    const std::string good = written(timeline);
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    const std::string cases[] = {
        "",
        good.substr(0, good.size() - 1),         // no last line feed
        good.substr(0, good.size() - 4),         // no end
        good.substr(0, good.find("snapshot 1")),  // a snapshot missing
        good + "x",                              // more after the end
        replaced("timeline 1", "timeline 2"),
        replaced("size 1 1", "size 0 1"),
        replaced("size 1 1", "size 1001 1"),
        replaced("size 1 1", "size 1  1"),
        replaced("spacing 100", "spacing 0"),
        replaced("snapshots 2", "snapshots 3"),
        replaced("snapshots 2", "snapshots -2"),
        replaced("snapshots 2", "snapshots 99999999999999999999"),
        replaced("snapshot 1 ", "snapshot 0 "),  // steps not increasing
        replaced("3fe0000000000000", "3fe000000000000"),
        replaced("3fe0000000000000", "3fe000000000000g"),
        replaced("3fe0000000000000", "3FE0000000000000"),
        replaced("params 0", "params 9"),
        replaced("\nend", "\nfin"),
    };
    Timeline t = timeline_make();
    ASSERT_EQ(read_text(&t, good), ErrOk);
    ASSERT_EQ(read_text(&t, replaced("\n", "\r\n")), ErrOk);  // a file's line ends changed
    for (const std::string &text : cases) {
        EXPECT_EQ(read_text(&t, text), ErrFileRead) << text;
        EXPECT_EQ(t.count, 2);
    }
    timeline_clear(&t);
}

}  // namespace
