// The Statistics window on the headless backend: opened and closed from the View menu and
// its close box with the menu's check mark following, the figures it shows against
// map_quality on the same map, the picture it draws, how often it updates, and that the
// map trains the same with it open or closed.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/quality.h"
#include "platform/internal.h"
#include "shell/stats_window.h"
#include "tests/shell/shell_fixture.h"
#include "view/stats_render.h"

namespace {

// Advances the fake clock in one jump and then lets the messages that came due be handled. Nothing
// happens between the two, so the length of the jump decides how finely time passes for the
// window: 1000 calls of 1 ms give it far more turns than one call of 1000 ms.
void run_for(uint32_t ms) {
    headless_advance_clock(ms);
    headless_pump();
}

// Renders a measured value as text with the given format, so that a test compares the very
// characters on the panel and not a rounded number. The result is cut at 63 characters.
std::string formatted(const char *format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The pixels of the window's surface inside `box` that have exactly `colour`.
int pixels_of(HWND window, const RECT &box, COLORREF colour) {
    HDC dc = GetDC(window);
    int n = 0;
    // The right and bottom edges are excluded, as usual for a RECT, so a box one pixel wide counts
    // a single column.
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) n += GetPixel(dc, x, y) == colour;
    ReleaseDC(window, dc);
    return n;
}

// Pixels darker than mid-grey: text.
int dark_pixels(HWND window, const RECT &box) {
    HDC dc = GetDC(window);
    int n = 0;
    // Darkness is judged by the red value alone, below 100, so a strong blue or green pixel counts
    // as dark too. Use it on boxes that hold plain text.
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) n += GetRValue(GetPixel(dc, x, y)) < 100;
    ReleaseDC(window, dc);
    return n;
}

// Copies the x, y and z of all nodes into one list, so that two maps can be compared with a single
// exact equality. The nodes are read as one block starting at rows[0]. A map must exist, since
// app.grid is not checked.
std::vector<double> weights() {
    std::vector<double> all;
    for (int i = 0; i < app.grid->width * app.grid->height; ++i) {
        const MapNode &n = app.grid->rows[0][i];
        all.insert(all.end(), {n.x, n.y, n.z});
    }
    return all;
}

}  // namespace

TEST_F(ShellTest, StatisticsOpensAndClosesFromTheMenuAndItsCloseBox) {
    EXPECT_FALSE(menu_item_checked(IDM_STATISTICS));
    ASSERT_TRUE(headless_choose_menu(view.window, IDM_STATISTICS));
    headless_pump();
    ASSERT_NE(stats.window, nullptr);
    EXPECT_EQ(headless_window_title(stats.window), "vank statistics");
    EXPECT_TRUE(menu_item_checked(IDM_STATISTICS));
    RECT client;
    GetClientRect(stats.window, &client);
    EXPECT_GT(client.right, 300);
    EXPECT_GT(client.bottom, 300);

    // The item again closes it.
    ASSERT_TRUE(headless_choose_menu(view.window, IDM_STATISTICS));
    headless_pump();
    EXPECT_EQ(stats.window, nullptr);
    EXPECT_FALSE(menu_item_checked(IDM_STATISTICS));

    // So does its close box; the main window stays.
    command(IDM_STATISTICS);
    // The handle is copied first, because stats.window becomes null once the window is closed.
    HWND window = stats.window;
    ASSERT_NE(window, nullptr);
    headless_close_window(window);
    headless_pump();
    EXPECT_EQ(stats.window, nullptr);
    EXPECT_FALSE(menu_item_checked(IDM_STATISTICS));
    EXPECT_TRUE(window_is_live(view.window));
    // Starts at -1, a value that cannot be mistaken for the exit code 0.
    int code = -1;
    EXPECT_FALSE(headless_quit_posted(&code)) << "closing it must not end the program";
    EXPECT_EQ(take_messages(), "");
}

TEST_F(ShellTest, StatisticsShowsTheFiguresOfTheMapAndWhatMapQualityMeasures) {
    app.params.learning_rate_decay = 0.5;  // rate 0.6 / 2^t, radius 2.5 / 2^t
    app.params.radius_decay = 0.5;
    app.params.neighborhood = NeighborhoodRectangular;
    app.params.width = 12;
    app.params.height = 7;
    app.params.shape = ShapeCircle;
    command(IDM_STATISTICS);
    // A reference, not a copy: the expectations further down see what later commands write into
    // the panel.
    const StatsPanel &panel = stats.panel;
    EXPECT_STREQ(panel.value[0], "0");
    EXPECT_STREQ(panel.value[4], "none");  // no map yet
    EXPECT_STREQ(panel.value[6], "-");

    command(IDM_START_TRAINING);
    run_for(50);
    command(IDM_STOP_TRAINING);
    // The expected figures depend on exactly two steps having run, so a different count ends the
    // test here instead of failing row by row.
    ASSERT_EQ(app.steps, 2);
    const std::vector<std::string> labels = {"step", "learning rate", "radius", "neighbourhood",
                                             "map",  "region",        "QE",     "TE"};
    for (int row = 0; row < kStatsRows; ++row) EXPECT_EQ(panel.label[row], labels[row]);
    EXPECT_STREQ(panel.value[0], "2");
    EXPECT_STREQ(panel.value[1], "0.075");   // of the next step, t = 3: 0.6 / 8
    EXPECT_STREQ(panel.value[2], "0.3125");  // 2.5 / 8
    EXPECT_STREQ(panel.value[3], "rectangular");
    EXPECT_STREQ(panel.value[4], "12 x 7");
    EXPECT_STREQ(panel.value[5], "circle");
    MapQuality q;
    // Measured again on the stopped map with the shape and sample count the window uses. The
    // history is compared with it for exact equality below, so map_quality must give the same
    // result each time for the same map.
    ASSERT_EQ(map_quality(app.grid, ShapeCircle, kQualitySamples, &q), ErrOk);
    EXPECT_EQ(panel.value[6], formatted("%.4f", q.quantization_error));
    EXPECT_EQ(panel.value[7], formatted("%.3f", q.topographic_error));
    ASSERT_GT(run_history.count, 0);
    const HistoryPoint &last = run_history.points[run_history.count - 1];
    EXPECT_EQ(last.step, 2);
    EXPECT_EQ(last.qe, q.quantization_error);
    EXPECT_EQ(last.te, q.topographic_error);
}

TEST_F(ShellTest, StatisticsDrawsItsFiguresBothCurvesAndTheCurrentStep) {
    app.params.patterns_per_redraw = 100;
    command(IDM_STATISTICS);
    command(IDM_START_TRAINING);
    for (int i = 0; i < 30; ++i) run_for(110);  // an update after every batch
    command(IDM_STOP_TRAINING);
    // Lets a pending paint finish before the pixels are counted.
    headless_pump();
    ASSERT_GT(run_history.count, 20);
    RECT client;
    GetClientRect(stats.window, &client);
    HDC dc = GetDC(stats.window);
    // The window's own font has to be selected before the metrics are read. Otherwise tmHeight
    // would belong to another font and the boxes computed from it would miss what was drawn.
    SelectObject(dc, stats.resources.font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    ReleaseDC(stats.window, dc);
    const StatsLayout l = stats_layout(client.right, client.bottom, tm.tmHeight + 2);
    EXPECT_GT(dark_pixels(stats.window, l.figures), 200) << "the figures are written";
    EXPECT_GT(pixels_of(stats.window, l.quality_plot, kStatsQeColour), 20);
    EXPECT_GT(pixels_of(stats.window, l.quality_plot, kStatsTeColour), 20);
    EXPECT_GT(pixels_of(stats.window, l.schedule_plot, kStatsRateColour), 20);
    EXPECT_GT(pixels_of(stats.window, l.schedule_plot, kStatsRadiusColour), 20);
    // The current step is marked with a line across the schedule plot.
    const double end = stats_step_axis_end(10.0 * app.steps);
    const int x = stats_step_x(l.schedule_plot, end, app.steps);
    // A column one pixel wide at the marker's place. More than half of its height must have the
    // marker's colour, which leaves room for pixels that something else covers.
    RECT column = {x, l.schedule_plot.top, x + 1, l.schedule_plot.bottom};
    EXPECT_GT(pixels_of(stats.window, column, kStatsMarkerColour),
              (l.schedule_plot.bottom - l.schedule_plot.top) / 2);
}

TEST_F(ShellTest, StatisticsUpdatesAtMostTenTimesASecondWhileTraining) {
    app.params.delay = 0.001;
    command(IDM_STATISTICS);
    command(IDM_START_TRAINING);
    // Taken after the window opened and training began, so that updates caused by those two
    // commands are not counted.
    const int32_t before = stats.updates;
    // A thousand turns of 1 ms make one second. With 100 ms between updates that gives about ten,
    // and the bounds allow one either way.
    for (int i = 0; i < 1000; ++i) run_for(1);
    const int32_t updates = stats.updates - before;
    // Shows that training really ran during that second; the upper bound on updates would mean
    // little if it had stood still.
    EXPECT_GT(app.steps, 400);
    EXPECT_GE(updates, 9);
    EXPECT_LE(updates, 11);
}

TEST_F(ShellTest, StatisticsStartsANewSeriesOnInitializeAndLoadsTheParameters) {
    command(IDM_STATISTICS);
    command(IDM_START_TRAINING);
    for (int i = 0; i < 10; ++i) run_for(110);
    ASSERT_GT(run_history.count, 5);
    command(IDM_INITIALIZE);  // while training
    EXPECT_EQ(run_history.count, 1);
    EXPECT_EQ(run_history.points[0].step, 0);
    run_for(110);
    EXPECT_GE(run_history.count, 2);
    EXPECT_EQ(run_history.points[0].step, 0);
    command(IDM_STOP_TRAINING);

    // A change of parameters shows at once, in the figures and the schedule plot.
    app.params.radius = 7.0;
    app.params.radius_decay = 0.0;
    command(IDM_REDRAW);
    EXPECT_STREQ(stats.panel.value[2], "7");
}

TEST_F(ShellTest, AMapTrainsTheSameWithTheStatisticsWindowOpenOrClosed) {
    app.params.patterns_per_redraw = 50;
    std::vector<double> runs[2];
    int32_t steps[2];
    // The first pass runs with the window closed, the second with it open.
    for (int open = 0; open < 2; ++open) {
        if (open) command(IDM_STATISTICS);
        // Seeded after the window has opened and before Initialize, so both passes start from the
        // same random state. From there on, a measurement that drew from this generator or touched
        // the map would make the weights differ.
        random_seed(1234);
        command(IDM_INITIALIZE);
        command(IDM_START_TRAINING);
        for (int i = 0; i < 40; ++i) run_for(60);
        command(IDM_STOP_TRAINING);
        runs[open] = weights();
        steps[open] = app.steps;
    }
    EXPECT_EQ(steps[0], steps[1]);
    // At least one batch of 50 in each of the 40 turns, 2000 steps in all.
    EXPECT_GE(steps[0], 50 * 40);
    EXPECT_GT(run_history.count, 10) << "the open window measured";
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(ShellTest, QuitWithTheStatisticsWindowOpenEndsWithCodeZero) {
    command(IDM_STATISTICS);
    command(IDM_START_TRAINING);
    // Kept for the check after Quit, when stats.window is already null.
    HWND window = stats.window;
    command(IDM_QUIT);
    EXPECT_EQ(stats.window, nullptr);
    EXPECT_FALSE(window_is_live(window));
    int code = -1;
    EXPECT_TRUE(headless_quit_posted(&code));
    EXPECT_EQ(code, 0);
}

TEST(StatsSchedule, MeasuresOnlyWhenItTakesAtMostATenthOfTheTimeSince) {
    struct Case {
        double measure_seconds, since_end, expected_due;
    };
    const Case cases[] = {
        {0.001, 0.011, true}, {0.001, 0.009, false}, {0.005, 0.1, true},
        {0.02, 0.1, false},   {0.02, 0.21, true},    {0.0, 0.0, true},
    };
    for (const Case &c : cases) {
        StatsSchedule s;
        stats_note_measure(&s, 100.0, 100.0 + c.measure_seconds);
        EXPECT_EQ(stats_measure_due(s, 100.0 + c.measure_seconds + c.since_end), c.expected_due)
            << c.measure_seconds << " " << c.since_end;
    }
    // A schedule with nothing noted yet is due for both, even at time 0, so a window just opened
    // need not wait for its first figures.
    StatsSchedule fresh;
    EXPECT_TRUE(stats_measure_due(fresh, 0));
    EXPECT_TRUE(stats_update_due(fresh, 0));
    stats_note_update(&fresh, 5.0);
    // Updates are 0.1 s apart. The times lie just beside 5.1, so rounding at the boundary cannot
    // decide the result.
    EXPECT_FALSE(stats_update_due(fresh, 5.09));
    EXPECT_TRUE(stats_update_due(fresh, 5.11));
}

// The history belongs to the run: measured from Initialize at log-spaced steps while the
// window is closed, shown whole when it opens, and still whole after it has been closed and
// opened again. Initialize starts a new one.
TEST_F(ShellTest, StatisticsShowsTheWholeRunWhenOpenedLateOrAgain) {
    // One step per batch lets training pause at every step count, so none of the log-spaced steps
    // falls inside a batch.
    app.params.patterns_per_redraw = 1;
    app.params.delay = 0.001;
    command(IDM_INITIALIZE);
    command(IDM_START_TRAINING);
    while (app.steps < 60) run_for(1);
    command(IDM_STOP_TRAINING);
    ASSERT_EQ(stats.window, nullptr);
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < run_history.count; ++i) steps.push_back(run_history.points[i].step);
    // The next step in the 1, 2, 5 pattern would be 100, so nothing follows 50 in a run stopped at
    // about 60.
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 2, 5, 10, 20, 50})) << "the log-spaced steps";

    for (int opening = 0; opening < 2; ++opening) {
        command(IDM_STATISTICS);
        ASSERT_NE(stats.window, nullptr);
        // The seven points of the run and the one measured on opening make eight.
        ASSERT_GE(stats.panel.history_count, 8);
        EXPECT_EQ(stats.panel.history[0].step, 0) << "from the start of the run";
        EXPECT_EQ(stats.panel.history[stats.panel.history_count - 1].step, 60)
            << "and the window's own measurement as it opens";
        // Closes the window again, so that the second pass tests reopening.
        command(IDM_STATISTICS);
    }

    command(IDM_INITIALIZE);
    EXPECT_EQ(run_history.count, 1);
    EXPECT_EQ(run_history.points[0].step, 0);
}
