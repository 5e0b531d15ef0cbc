// The timeline in the window: the bar and its check item, showing snapshots by the mouse
// and the keys, branching from one (the run continues bit for bit), Replay at the delay,
// and Save/Open Timeline through the chooser.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/mapfile.h"
#include "core/timeline.h"
#include "shell/command_line.h"
#include "shell/stats_window.h"
#include "shell/timeline_window.h"
#include "shell/training.h"
#include "shell_fixture.h"
#include "view/timeline_bar.h"

namespace fs = std::filesystem;

namespace {

// The client area the tests measure in: x runs from 0 to 299 along the bar, and the bar takes the
// lowest kTimelineBarHeight rows of the 260.
constexpr int kWidth = 300, kHeight = 260;

// Copies the weights of the map now in app.grid, which is the snapshot shown when one is chosen.
// Being a copy, it can be kept and compared exactly after the map has moved to another step.
std::vector<double> weights() {
    std::vector<double> all;
    const int n = app.grid->width * app.grid->height;
    for (int i = 0; i < n; ++i) {
        all.push_back(app.grid->rows[0][i].x);
        all.push_back(app.grid->rows[0][i].y);
        all.push_back(app.grid->rows[0][i].z);
    }
    return all;
}

class TimelineShellTest : public ShellTest {
protected:
    void SetUp() override {
        // The base class comes first, since the calls below need view.window.
        ShellTest::SetUp();
        headless_set_client_size(view.window, kWidth, kHeight);
        headless_pump();
    }
    void TearDown() override {
        // The chooser a test installs refers to that test's local variables, and the stopping step
        // set by train_to would carry over into the next test, so both are cleared before the base
        // class tears down.
        headless_set_file_chooser(nullptr);
        training_stop_at(0);
        ShellTest::TearDown();
    }

    // A seeded 10 x 10 map trained one step a batch up to `steps`, then stopped.
    static void train_to(int32_t steps) {
        // Seeds and initializes only when there is no map. A second call therefore goes on from
        // the map as it stands, which is how a test continues from a branch.
        if (!app.grid) {
            random_seed(99);
            app.params.delay = 0.001;
            command(IDM_INITIALIZE);
        }
        // Set before training starts, so that the run cannot pass the step wanted.
        training_stop_at(steps);
        command(IDM_START_TRAINING);
        // The limit of 100000 turns ends the loop with a failed check instead of a hang if
        // training never stops.
        for (int i = 0; i < 100000 && app.training; ++i) {
            headless_advance_clock(1);
            headless_pump();
        }
        // A failed ASSERT leaves this function only; the calling test goes on.
        ASSERT_EQ(app.steps, steps);
    }

    // Halfway up the bar, away from its edges.
    static int bar_y() { return kHeight - kTimelineBarHeight / 2; }
    // Sends the button press without a release. The drag stays active until the caller sends
    // WM_LBUTTONUP.
    static void press_bar(int x) {
        headless_mouse(view.window, WM_LBUTTONDOWN, MK_LBUTTON, x, bar_y());
        headless_pump();
    }
    static std::string title() { return headless_window_title(view.window); }
};

COLORREF pixel(int x, int y) {
    HDC dc = GetDC(view.window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(view.window, dc);
    return c;
}

TEST_F(TimelineShellTest, TheBarIsOffAtStartUpAndTakesTheBottomOfTheWindowWhenShown) {
    EXPECT_FALSE(menu_item_checked(IDM_TIMELINE));
    // Read while the bar is hidden, to compare with the same row once the bar has been shown and
    // hidden again.
    const COLORREF before = pixel(kWidth / 2, kHeight - 3);
    EXPECT_EQ(before, RGB(255, 255, 255));
    command(IDM_TIMELINE);
    headless_pump();
    EXPECT_TRUE(menu_item_checked(IDM_TIMELINE));
    EXPECT_EQ(pixel(2, kHeight - 3), RGB(232, 232, 232));
    // Two rows above the bar's height: the map's background must still be there.
    EXPECT_EQ(pixel(2, kHeight - kTimelineBarHeight - 2), RGB(255, 255, 255));
    command(IDM_TIMELINE);
    headless_pump();
    EXPECT_FALSE(menu_item_checked(IDM_TIMELINE));
    EXPECT_EQ(pixel(2, kHeight - 3), before);
}

TEST_F(TimelineShellTest, TheBarAndTheKeysShowSnapshotsAndTheMapFollows) {
    train_to(300);
    const std::vector<double> at_300 = weights();
    command(IDM_TIMELINE);
    command(IDM_STATISTICS);
    headless_pump();
    // Left end: the first snapshot, at once (one redraw).
    press_bar(0);
    EXPECT_EQ(app.steps, 0);
    EXPECT_EQ(title(), "vank          0");
    // The new step was already painted in the same pump, with no second redraw waiting.
    EXPECT_FALSE(headless_paint_pending(view.window));
    // Dragging to the right end: the latest.
    headless_mouse(view.window, WM_MOUSEMOVE, MK_LBUTTON, kWidth - 1, bar_y());
    headless_pump();
    EXPECT_EQ(app.steps, 300);
    EXPECT_EQ(weights(), at_300);
    headless_mouse(view.window, WM_MOUSEMOVE, MK_LBUTTON, kWidth / 2, bar_y());
    headless_pump();
    // The step at the middle depends on how the bar spaces its snapshots, so the test asks only
    // that it lies strictly between the early steps and the last one.
    const int32_t middle = app.steps;
    EXPECT_GT(middle, 5);
    EXPECT_LT(middle, 300);
    headless_mouse(view.window, WM_LBUTTONUP, 0, kWidth / 2, bar_y());
    headless_pump();
    // Released, the Statistics window shows the step shown and the run's history up to it.
    EXPECT_EQ(stats.panel.steps, middle);
    EXPECT_EQ(stats.panel.value[0], std::to_string(middle));
    ASSERT_GT(stats.panel.history_count, 0);
    EXPECT_EQ(stats.panel.history[stats.panel.history_count - 1].step, middle);
    // After the release the mouse moves the view again, not the timeline.
    headless_mouse(view.window, WM_MOUSEMOVE, 0, 0, bar_y());
    headless_pump();
    EXPECT_EQ(app.steps, middle);

    // Starting from step 0, Left has nowhere to go and stays. Right then moves by snapshot and not
    // by step, 1, 2, 5, and Left returns from 5 to 2.
    const struct {
        int key;
        int32_t steps;
    } keys[] = {{VK_LEFT, 0}, {VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 5}, {VK_LEFT, 2}};
    press_bar(0);
    headless_mouse(view.window, WM_LBUTTONUP, 0, 0, bar_y());
    for (const auto &k : keys) {
        headless_key(view.window, k.key);
        headless_pump();
        EXPECT_EQ(app.steps, k.steps) << k.key;
    }
    // Hidden, the bar takes neither keys nor clicks.
    command(IDM_TIMELINE);
    headless_key(view.window, VK_RIGHT);
    // The same press on a visible bar would jump to the last snapshot, step 300.
    press_bar(kWidth - 1);
    EXPECT_EQ(app.steps, 2);
}

TEST_F(TimelineShellTest, TrainingFromAShownSnapshotBranchesAndRepeatsTheRun) {
    train_to(400);
    // The weights of the unbroken run to 400, which the branched run has to reproduce.
    const std::vector<double> original = weights();
    command(IDM_TIMELINE);
    // The function gives an index into the snapshots, not a step, so the step reached is checked
    // after showing it.
    const int32_t index = timeline_nearest(&shell_timeline, 100);
    ASSERT_TRUE(timeline_window_show(index));
    ASSERT_EQ(app.steps, 100);
    // The bar is no handle while training runs.
    command(IDM_START_TRAINING);
    // At the left end this press would show step 0 if the bar still reacted.
    press_bar(0);
    EXPECT_GE(app.steps, 100);
    command(IDM_STOP_TRAINING);
    EXPECT_EQ(shell_timeline.snapshots[shell_timeline.count - 1].step <= app.steps, true);
    // Training on from step 100 drops the snapshots that lay ahead of it. Had those up to 400 been
    // kept, some would be later than the current step.
    for (int32_t i = 0; i < shell_timeline.count; ++i)
        EXPECT_LE(shell_timeline.snapshots[i].step, app.steps);

    // A single step from a shown snapshot branches too, then training goes on to 400.
    ASSERT_TRUE(timeline_window_show(timeline_nearest(&shell_timeline, 100)));
    command(IDM_SINGLE_STEP);
    EXPECT_EQ(app.steps, 101);
    // Snapshots after 100 are gone, and 101 is not one of the steps that get their own, so 100 is
    // the last.
    EXPECT_EQ(shell_timeline.snapshots[shell_timeline.count - 1].step, 100);
    train_to(400);
    // Exact equality holds only if showing a snapshot brings back the random state along with the
    // weights; otherwise the patterns drawn after step 100 would differ.
    EXPECT_EQ(weights(), original);
}

TEST_F(TimelineShellTest, ReplayShowsTheSnapshotsInOrderAtTheDelay) {
    train_to(20);
    app.params.delay = 0.05;
    command(IDM_REPLAY);
    // Replay shows the first snapshot at once, before the timer has fired.
    std::vector<int32_t> shown = {app.steps};
    EXPECT_EQ(headless_timer_interval(view.window, kReplayTimer), 50);
    // Five timer ticks take the replay through the remaining snapshots. At 49 ms the old one must
    // still be there, and the 50th millisecond brings the next.
    for (int i = 0; i < 5; ++i) {
        headless_advance_clock(49);
        headless_pump();
        EXPECT_EQ(app.steps, shown.back());
        headless_advance_clock(1);
        headless_pump();
        shown.push_back(app.steps);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 5, 10, 20}));
    // Having reached the last snapshot, the replay ends without a command.
    EXPECT_FALSE(timeline_window_replaying());

    // Chosen again while it runs, it stops.
    command(IDM_REPLAY);
    EXPECT_TRUE(timeline_window_replaying());
    command(IDM_REPLAY);
    EXPECT_FALSE(timeline_window_replaying());
    // An interval of -1 means that the timer is no longer set.
    EXPECT_EQ(headless_timer_interval(view.window, kReplayTimer), -1);
}

TEST_F(TimelineShellTest, ATimelineSavedAndOpenedContinuesWhereItStopped) {
    const fs::path dir = fs::temp_directory_path() / "vank-shell-timeline-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string answer;
    // The chooser holds answer by reference, so assigning a new path before a command decides what
    // the next file dialog returns.
    headless_set_file_chooser([&](const OPENFILENAMEA *) { return std::optional<std::string>(answer); });

    train_to(150);
    const std::vector<double> at_150 = weights();
    // The generator's state belongs to the run too: without it, training after opening the file
    // would draw other patterns.
    const uint32_t random_at_150 = random_state();
    // Given without an extension; the check below expects .vtl to be added.
    answer = (dir / "run").string();
    command(IDM_SAVE_TIMELINE);
    EXPECT_EQ(take_messages(), "");
    ASSERT_TRUE(fs::exists(dir / "run.vtl"));

    // Replaces the map and changes a parameter, so that the checks after opening can pass only if
    // the file restored them.
    command(IDM_INITIALIZE);
    app.params.learning_rate = 0.2;
    answer = (dir / "run.vtl").string();
    command(IDM_OPEN_TIMELINE);
    EXPECT_EQ(take_messages(), "");
    EXPECT_EQ(app.steps, 150);
    EXPECT_EQ(title(), "vank        150");
    EXPECT_EQ(weights(), at_150);
    EXPECT_EQ(random_state(), random_at_150);
    EXPECT_EQ(app.params.learning_rate, 0.6);

    // A damaged file is refused and what the window shows stays.
    std::ofstream(dir / "bad.vtl") << "vank timeline 1\nsize 10 10\n";
    // The file holds a valid-looking start but ends after the size, so reading fails partway. The
    // run on show must be untouched by then.
    answer = (dir / "bad.vtl").string();
    command(IDM_OPEN_TIMELINE);
    EXPECT_EQ(take_messages(), "vank|read error on file\n" + answer + "\n");
    EXPECT_EQ(app.steps, 150);
    EXPECT_EQ(weights(), at_150);

    // Save Map saves the snapshot shown, not the map that was live.
    ASSERT_TRUE(timeline_window_show(timeline_nearest(&shell_timeline, 20)));
    const std::vector<double> at_20 = weights();
    answer = (dir / "at20.som").string();
    command(IDM_SAVE_MAP);
    EXPECT_EQ(take_messages(), "");
    FILE *map = std::fopen(answer.c_str(), "r");
    ASSERT_NE(map, nullptr);
    PatternShape shape = ShapeCube;
    MapGrid *saved = map_file_read(map, &shape);
    std::fclose(map);
    ASSERT_NE(saved, nullptr);
    // The map goes through a text file, so a node is compared within 1e-6 instead of exactly.
    EXPECT_NEAR(saved->rows[3][4].x, app.grid->rows[3][4].x, 1e-6);
    // Makes sure the two steps can be told apart; with equal weights, saving the wrong map would
    // go unnoticed.
    EXPECT_NE(at_20, at_150);
    // The grid read from the file belongs to the test, which has to free it.
    grid_delete(saved);

    // With no map there is no timeline to save.
    app_set_grid(nullptr);
    command(IDM_REDRAW);
    command(IDM_SAVE_TIMELINE);
    EXPECT_EQ(take_messages(), "vank|no self-organizing map created yet\n");
    fs::remove_all(dir);
}

// vank --timeline FILE: the window opens with the file's run; a file it cannot read is told
// and the window starts without it.
TEST(TimelineCommandLine, TheWindowOpensTheTimelineItIsGiven) {
    // Both spellings are covered, with a space and with an equals sign, along with a quoted name
    // that contains a blank. A missing name and an empty one give the same message.
    const struct {
        const char *line;
        CommandLineAction action;
        std::string timeline, message;
    } cases[] = {
        {"--timeline run.vtl", CommandRun, "run.vtl", ""},
        {"--timeline=\"a b.vtl\" --seed 3", CommandRun, "a b.vtl", ""},
        {"--timeline", CommandBad, "",
         "vank: --timeline needs a file name (vank --help lists the options)"},
        {"--timeline=", CommandBad, "",
         "vank: --timeline needs a file name (vank --help lists the options)"},
    };
    for (const auto &c : cases) {
        const CommandLine parsed = command_line_parse(c.line);
        EXPECT_EQ(parsed.action, c.action) << c.line;
        EXPECT_EQ(parsed.timeline, c.timeline) << c.line;
        EXPECT_EQ(parsed.message, c.message) << c.line;
    }

    const fs::path path = fs::temp_directory_path() / "vank-command-line-timeline.vtl";
    app_reset();
    random_seed(5);
    ASSERT_EQ(map_initialize(), ErrOk);
    // Sets up by hand, with no window, a run of one batch of 40 steps, so that the file on disk
    // has known contents.
    app.training = 1;
    app.params.patterns_per_redraw = 40;
    Timeline timeline = timeline_make();
    timeline_start(&timeline);
    timeline_batch(&timeline);
    timeline_record(&timeline);
    FILE *out = std::fopen(path.string().c_str(), "w");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(timeline_write(&timeline, out), 0);
    std::fclose(out);
    // The file now holds the run, and the timeline made here is released before the program reads
    // its own.
    timeline_clear(&timeline);

    // The second pass overwrites the same file with a different first line, which must be refused.
    // The order matters, as the readable file does not survive it.
    for (const bool readable : {true, false}) {
        if (!readable) std::ofstream(path) << "vank timeline 2\n";
        headless_reset();
        app_reset();
        // A result of -1 lets the program go on to open its window. The file itself is read later,
        // in main_window_start, which is why the error shows up as a message box.
        ASSERT_EQ(command_line_start(("--timeline " + path.string()).c_str()), -1);
        ASSERT_EQ(main_window_start(nullptr, nullptr, SW_SHOW), 0);
        headless_pump();
        std::string boxes;
        for (const HeadlessMessageBox &box : headless_message_boxes()) boxes += box.text;
        if (readable) {
            EXPECT_EQ(boxes, "");
            EXPECT_EQ(app.steps, 40);
            EXPECT_EQ(headless_window_title(view.window), "vank         40");
            EXPECT_EQ(shell_timeline.count, 7);  // 0, 1, 2, 5, 10, 20 and 40
        } else {
            EXPECT_EQ(boxes, "read error on file\n" + path.string());
            EXPECT_EQ(app.grid, nullptr);
        }
        main_window_finish();
    }
    // An empty command line clears the file name remembered from the loop, so that later tests do
    // not open it.
    command_line_start("");
    headless_reset();
    app_reset();
    fs::remove(path);
}

}  // namespace
