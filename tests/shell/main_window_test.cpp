// The main window through its window procedure: training commands and the timer, the
// menu's two states, closing, error messages and mouse drags.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/errors.h"
#include "shell/training.h"
#include "tests/shell/shell_fixture.h"
#include "view/camera.h"

namespace {

// The menu in display order: "[popup]", "-" for a separator, "id text" for an item,
// with " grey" after a greyed one and " checked" after a checked one.
std::string menu_text() {
    // Flattens the menu to one line per entry, so a whole menu is compared as a single string and
    // a difference in order, text, id or state fails the test. GetMenu is asked anew at each call,
    // so the text shows the menu's present state.
    std::string text;
    for (const HeadlessMenuItem &item : headless_menu_items(GetMenu(view.window))) {
        if (item.popup)
            text += "[" + item.text + "]";
        else if (item.separator)
            text += "-";
        else
            text += std::to_string(item.id) + " " + item.text + (item.grayed ? " grey" : "") +
                    (item.checked ? " checked" : "");
        text += "\n";
    }
    return text;
}

// The menu while no training runs: it has Start Training (529), no Stop Training (530), and
// nothing greyed or checked. A new or renamed menu item has to be entered here and in
// kTrainingMenu.
const char kStoppedMenu[] =
    "[&File]\n512 &Load Map...\tCtrl+O\n515 Load &Points...\n513 &Save Map...\tCtrl+S\n514 &Export Picture...\n"
    "516 Save &Timeline...\n517 Open T&imeline...\n-\n"
    "527 &Quit\tCtrl+Q\n"
    "[&Actions]\n528 &Initialize\tCtrl+I\n529 &Start Training\tSpace\n531 Single Ste&p\tF8\n532 &Replay\n-\n"
    "542 Reset &View\tHome\n543 Re&draw\tF5\n"
    "[&Settings]\n544 &Grid/Shape...\n545 &Parameters...\n546 Random S&eed...\n"
    "[P&resets]\n580 &Quick demo: 10 x 10 square (5,000 steps)\n"
    "581 &Sphere 20 x 20 (30,000 steps)\n582 C&ube 20 x 20 (20,000 steps)\n"
    "583 &Cosine 30 x 30 (30,000 steps)\n584 &Large: 100 x 100 square (50,000 steps)\n"
    "585 &Hexagonal 20 x 20 square (20,000 steps)\n"
    "586 T&orus 30 x 30 in the cube (30,000 steps)\n"
    "-\n587 &Ring: 10 x 10 (20,000 steps)\n588 &Two clusters: 10 x 10 (20,000 steps)\n"
    "589 S&piral: 1 x 100 (50,000 steps)\n590 S&wiss roll: 30 x 10 (60,000 steps)\n"
    "591 &Iris: 12 x 6 (20,000 steps)\n"
        "[&View]\n560 &Statistics\n564 &Lattice\n-\n561 &Depth Shading\n562 Colour by S&tretch\n"
    "563 Show Sa&mples\n-\n565 T&hick Lines\n566 &Full Screen\tF11\n567 Fit &Whole Map\n568 T&imeline\n"
    "[&Help]\n753 &Quick Guide\tF1\n752 &About VANK...\n";

// The menu during training: item 530 takes the place of 529, so the two are never shown together.
// Loading, single step, replay, grid and shape, seed and the presets are greyed, while saving,
// Initialize, Parameters and the view items stay available.
const char kTrainingMenu[] =
    "[&File]\n512 &Load Map...\tCtrl+O grey\n515 Load &Points... grey\n513 &Save Map...\tCtrl+S\n514 &Export Picture...\n"
    "516 Save &Timeline...\n517 Open T&imeline... grey\n-\n"
    "527 &Quit\tCtrl+Q\n"
    "[&Actions]\n528 &Initialize\tCtrl+I\n530 S&top Training\tSpace\n"
    "531 Single Ste&p\tF8 grey\n532 &Replay grey\n-\n"
    "542 Reset &View\tHome\n543 Re&draw\tF5\n"
    "[&Settings]\n544 &Grid/Shape... grey\n545 &Parameters...\n546 Random S&eed... grey\n"
    "[P&resets]\n580 &Quick demo: 10 x 10 square (5,000 steps) grey\n"
    "581 &Sphere 20 x 20 (30,000 steps) grey\n582 C&ube 20 x 20 (20,000 steps) grey\n"
    "583 &Cosine 30 x 30 (30,000 steps) grey\n"
    "584 &Large: 100 x 100 square (50,000 steps) grey\n"
    "585 &Hexagonal 20 x 20 square (20,000 steps) grey\n"
    "586 T&orus 30 x 30 in the cube (30,000 steps) grey\n"
    "-\n587 &Ring: 10 x 10 (20,000 steps) grey\n588 &Two clusters: 10 x 10 (20,000 steps) grey\n"
    "589 S&piral: 1 x 100 (50,000 steps) grey\n590 S&wiss roll: 30 x 10 (60,000 steps) grey\n"
    "591 &Iris: 12 x 6 (20,000 steps) grey\n"
        "[&View]\n560 &Statistics\n564 &Lattice\n-\n561 &Depth Shading\n562 Colour by S&tretch\n"
    "563 Show Sa&mples\n-\n565 T&hick Lines\n566 &Full Screen\tF11\n567 Fit &Whole Map\n568 T&imeline\n"
    "[&Help]\n753 &Quick Guide\tF1\n752 &About VANK...\n";

// Copies the weights out row by row, three numbers to a node, so node (r, c) starts at 3 * (r *
// width + c). Being a copy, it keeps the old values while training changes the map. There must be
// a map when it is called.
std::vector<double> weights() {
    std::vector<double> all;
    const MapGrid *grid = app.grid;
    for (int r = 0; r < grid->height; ++r)
        for (int c = 0; c < grid->width; ++c) {
            all.push_back(grid->rows[r][c].x);
            all.push_back(grid->rows[r][c].y);
            all.push_back(grid->rows[r][c].z);
        }
    return all;
}

// Lets the fake clock run `ms` and handles what became due.
void run_for(uint32_t ms) {
    headless_advance_clock(ms);
    headless_pump();
}

// Stands in for the grid's allocator and fails every request, which brings out the out-of-memory
// paths.
void *no_memory(size_t) { return nullptr; }

}  // namespace

TEST_F(ShellTest, StartsWithTheWindowTitleAndTheStoppedMenu) {
    EXPECT_EQ(headless_window_title(view.window), "vank");
    EXPECT_EQ(menu_text(), kStoppedMenu);
    // No map exists at the start; the tests of starting and initializing below rely on this.
    EXPECT_EQ(app.grid, nullptr);
    EXPECT_EQ(take_messages(), "");
}

TEST_F(ShellTest, StartTrainingWithNoMapMakesOneTrainsOneBatchAndArmsTheTimer) {
    // Width and height differ from each other, so swapping them would show.
    app.params.width = 7;
    app.params.height = 4;
    command(IDM_START_TRAINING);
    ASSERT_NE(app.grid, nullptr);
    EXPECT_EQ(app.grid->width, 7);
    EXPECT_EQ(app.grid->height, 4);
    EXPECT_EQ(app.training, 1);
    EXPECT_EQ(app.steps, 1);  // the first batch ran at once
    // The default delay of 0.05 s makes a timer of 50 ms. Training uses timer number 1 of the main
    // window.
    EXPECT_EQ(headless_timer_interval(view.window, 1), 50);
    EXPECT_EQ(headless_window_title(view.window), "vank          1");
    EXPECT_EQ(menu_text(), kTrainingMenu);

    // 49 ms and then 1 ms pin the tick to exactly 50 ms: nothing may run earlier, and one batch
    // must run then.
    run_for(49);
    EXPECT_EQ(app.steps, 1);
    run_for(1);
    EXPECT_EQ(app.steps, 2);
    EXPECT_EQ(headless_window_title(view.window), "vank          2");

    // The batch size and the delay are read afresh for every batch.
    app.params.patterns_per_redraw = 10;
    app.params.delay = 0.2;
    // The timer armed earlier still has its 50 ms, so one tick comes due. Its batch takes the new
    // size, 2 + 10 = 12 steps, and only then is the timer set to the new delay, 200 ms.
    run_for(50);
    EXPECT_EQ(app.steps, 12);
    EXPECT_EQ(headless_timer_interval(view.window, 1), 200);
}

TEST_F(ShellTest, StopKillsTheTimerAndALateTickDoesNothing) {
    command(IDM_START_TRAINING);
    run_for(50);
    ASSERT_EQ(app.steps, 2);
    command(IDM_STOP_TRAINING);
    EXPECT_EQ(app.training, 0);
    // An interval of -1 means that the window has no such timer.
    EXPECT_EQ(headless_timer_interval(view.window, 1), -1);
    EXPECT_EQ(menu_text(), kStoppedMenu);

    // A tick already on its way when Stop was chosen.
    training_timer_proc(view.window, WM_TIMER, 1, 0);
    run_for(1000);
    EXPECT_EQ(app.steps, 2);
    EXPECT_EQ(headless_timer_interval(view.window, 1), -1);
}

TEST_F(ShellTest, StartAfterStopContinuesTheWeightsAndTheCount) {
    command(IDM_START_TRAINING);
    run_for(50);
    command(IDM_STOP_TRAINING);
    // Only the pointer is kept here: finding the same one after the restart shows that the map was
    // not replaced. The weights need a real copy, as they change in place.
    const MapGrid *grid = app.grid;
    std::vector<double> before = weights();
    int32_t steps = app.steps;

    command(IDM_START_TRAINING);
    // Not initialised again, which would have set the count back to 0 before the batch.
    EXPECT_EQ(app.grid, grid);
    // Start runs one batch at once, so the count goes from 2 to 3; a fresh map would have given 1.
    EXPECT_EQ(app.steps, steps + 1);
    EXPECT_NE(weights(), before);
}

TEST_F(ShellTest, InitializeWhileTrainingRestartsTheCountAndTrainingGoesOn) {
    command(IDM_START_TRAINING);
    run_for(50);
    run_for(50);
    // One step from the batch that Start runs at once and two from the ticks.
    ASSERT_EQ(app.steps, 3);
    command(IDM_INITIALIZE);
    EXPECT_EQ(app.steps, 0);
    EXPECT_EQ(app.training, 1);
    EXPECT_EQ(headless_window_title(view.window), "vank          0");
    // The timer must have survived Initialize, or this run would leave the count at 0.
    run_for(50);
    EXPECT_EQ(app.steps, 1);
    EXPECT_EQ(headless_timer_interval(view.window, 1), 50);
}

TEST_F(ShellTest, InitializeWithoutMemoryTellsTheUser) {
    // The failing allocator goes in before the command, so the very first map cannot be made.
    grid_set_allocator(no_memory);
    command(IDM_INITIALIZE);
    EXPECT_EQ(take_messages(), "vank|not enough memory\n");
    EXPECT_EQ(app.grid, nullptr);
}

TEST_F(ShellTest, StartTrainingWithoutMemoryLeavesTheStopItemUntilChosen) {
    grid_set_allocator(no_memory);
    command(IDM_START_TRAINING);
    EXPECT_EQ(take_messages(), "vank|not enough memory\n");
    EXPECT_EQ(app.grid, nullptr);
    // Here the menu and the state part ways: training is off and no timer runs, yet the menu is
    // the one for training. The menu alone therefore does not tell whether training is on.
    EXPECT_EQ(app.training, 0);
    EXPECT_EQ(headless_timer_interval(view.window, 1), -1);
    EXPECT_EQ(menu_text(), kTrainingMenu);

    grid_set_allocator(nullptr);
    // Chosen through the menu, not sent as a bare command, to show that the user can reach the
    // Stop item in this state and get the usual menu back.
    ASSERT_TRUE(headless_choose_menu(view.window, IDM_STOP_TRAINING));
    headless_pump();
    EXPECT_EQ(menu_text(), kStoppedMenu);
}

TEST_F(ShellTest, GreyedItemsCannotBeChosenWhileTraining) {
    command(IDM_START_TRAINING);
    EXPECT_FALSE(headless_choose_menu(view.window, IDM_LOAD_MAP));
    EXPECT_FALSE(headless_choose_menu(view.window, IDM_GRID_SHAPE));
    // Start Training is refused for another reason than the two above: it is not greyed but absent
    // from this menu.
    EXPECT_FALSE(headless_choose_menu(view.window, IDM_START_TRAINING));
    EXPECT_TRUE(headless_choose_menu(view.window, IDM_REDRAW));
}

TEST_F(ShellTest, ClosingTheWindowEndsTheLoopAlsoWhileTraining) {
    command(IDM_START_TRAINING);
    headless_close_window(view.window);
    EXPECT_EQ(main_window_run(), 0);
    // The step is the one Start ran at once. The timer was still armed when the window closed, and
    // it must not train another batch.
    EXPECT_EQ(app.steps, 1);  // no batch ran after the close
}

TEST_F(ShellTest, QuitEndsTheLoopWithExitCodeZero) {
    command(IDM_START_TRAINING);
    ASSERT_TRUE(headless_choose_menu(view.window, IDM_QUIT));
    EXPECT_EQ(main_window_run(), 0);
}

TEST_F(ShellTest, TheLoopRunsTrainingUntilTheUserQuits) {
    int idle_calls = 0;
    // The loop calls this when it has nothing left to do. Returning true says that new work was
    // made, and false lets the clock move on. The first call starts training, which makes step 1;
    // four ticks then bring the count to 5, and the next call quits.
    headless_set_idle_handler([&] {
        ++idle_calls;
        if (idle_calls == 1) return headless_choose_menu(view.window, IDM_START_TRAINING);
        if (app.steps >= 5) return headless_choose_menu(view.window, IDM_QUIT);
        return false;  // let the clock jump to the next tick
    });
    EXPECT_EQ(main_window_run(), 0);
    EXPECT_EQ(app.steps, 5);
}

TEST_F(ShellTest, RedrawAndResetViewQueueAPaintWithoutErasing) {
    // The checks below mean something only if no paint is waiting beforehand; the pump further
    // down clears the first one for the same reason.
    ASSERT_FALSE(headless_paint_pending(view.window));
    command(IDM_REDRAW);
    EXPECT_TRUE(headless_paint_pending(view.window));
    headless_pump();
    // Moves the camera off its starting place, so that the height of 5.0 expected below has to
    // come from the reset.
    camera_move(view.camera, 0, 1, 0);
    command(IDM_RESET_VIEW);
    EXPECT_TRUE(headless_paint_pending(view.window));
    EXPECT_DOUBLE_EQ(view.camera->view.position[2], 5.0);
}

TEST(ShowError, FormatsTheMessageOfEachCode) {
    struct Case {
        int code;
        const char *path;
        const char *text;
    };
    // The path with %s in it must appear unchanged, so a path may not be used as a format string.
    // The last three codes lie outside the known ones, just past either end and far off, and must
    // fall back to the general text.
    const Case cases[] = {
        {ErrOk, nullptr, "no error"},
        {ErrNoMemory, nullptr, "not enough memory"},
        {ErrFileOpen, "/maps/a.som", "cannot open file\n/maps/a.som"},
        {ErrFileRead, "b%s.som", "read error on file\nb%s.som"},
        {ErrFileWrite, "c.som", "write error on file\nc.som"},
        {ErrInit, nullptr, "initialization failed"},
        {ErrNoMap, nullptr, "no self-organizing map created yet"},
        {ErrUnknown, nullptr, "unknown error"},
        {ErrFileKept, "d.som", "write error on file\nd.som\n(its previous contents were put back)"},
        {1, nullptr, "unknown error"},
        {kErrLowest - 1, nullptr, "unknown error"},
        {-1000, nullptr, "unknown error"},
    };
    // This test does not use the fixture, so it clears the backend's state itself, before and
    // after, to keep message boxes from passing between tests.
    headless_reset();
    for (const Case &c : cases) {
        headless_clear_message_boxes();
        show_error(c.code, c.path);
        ASSERT_EQ(headless_message_boxes().size(), 1u);
        const HeadlessMessageBox &box = headless_message_boxes()[0];
        EXPECT_EQ(box.text, c.text) << "code " << c.code;
        EXPECT_EQ(box.caption, "vank");
        EXPECT_EQ(box.type & MB_ICONERROR, (UINT)MB_ICONERROR);
    }
    headless_reset();
}

TEST(TrainingInterval, KeepsTheDelayWithinOneMillisecondAndTenSeconds) {
    struct Case {
        double delay;
        UINT ms;
    };
    // Fractions of a millisecond are dropped, not rounded: 0.0019 s gives 1 ms. NAN, the
    // infinities and 1e300 need the limits applied before the conversion to UINT, because
    // converting a double that the type cannot hold is undefined in C++.
    const Case cases[] = {
        {0.05, 50},   {0.001, 1},     {0.0015, 1},   {0.0019, 1},
        {10, 10000},  {0.0, 1},       {-2, 1},       {11, 10000},
        {1e300, 10000}, {NAN, 1},     {INFINITY, 10000}, {-INFINITY, 1},
    };
    for (const Case &c : cases) EXPECT_EQ(training_interval_ms(c.delay), c.ms) << c.delay;
}

// --- Mouse ----------------------------------------------------------------------------

namespace {

// One drag, from (100, 120) by (dx, dy), and what it may change. The keys hold only the modifiers,
// since the button is known from the message. A roll is the case that separates the two flags:
// right and up change while forward stays.
struct DragCase {
    const char *name;
    UINT down;
    WPARAM keys;
    int dx, dy;
    bool frame_changes;     // right, forward or up differ from the reset view
    bool forward_changes;
    double eye_height;      // NAN: not checked
};

// Compares exactly, with no tolerance: an axis that a drag should not affect must be left alone,
// not computed again to nearly the same value.
bool same(const double *a, const double *b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

}  // namespace

TEST_F(ShellTest, MouseDragsChangeTheCameraByButtonAndShift) {
    const DragCase cases[] = {
        {"left turns and tilts", WM_LBUTTONDOWN, 0, 30, 0, true, true, NAN},
        {"shift-left only tilts", WM_LBUTTONDOWN, MK_SHIFT, 30, 0, false, false, 5.0},
        {"shift-left tilts", WM_LBUTTONDOWN, MK_SHIFT, 0, 30, true, true, NAN},
        {"right moves along the view", WM_RBUTTONDOWN, 0, 0, 50, false, false, 4.0},
        {"right ignores sideways", WM_RBUTTONDOWN, 0, 30, 0, false, false, 5.0},
        {"shift-right turns", WM_RBUTTONDOWN, MK_SHIFT, 30, 0, true, true, NAN},
        {"shift-right ignores up and down", WM_RBUTTONDOWN, MK_SHIFT, 0, 30, false, false, 5.0},
        {"middle rolls", WM_MBUTTONDOWN, 0, 30, 0, true, false, 5.0},
    };
    // All three releases are sent after each drag, whichever button began it. The left one comes
    // first, so it is expected to end a right or middle drag too.
    const UINT ups[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    for (const DragCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the reset view, so drags do not add up. The copy taken next is
        // needed because the camera's own view changes in place.
        camera_reset_view(view.camera);
        CameraView reset = view.camera->view;
        headless_pump();
        // SendMessageA goes straight to the window procedure, so the drag has been handled and the
        // paint is still waiting when the checks run.
        SendMessageA(view.window, c.down, c.keys, MAKELPARAM(100, 120));
        SendMessageA(view.window, WM_MOUSEMOVE, c.keys, MAKELPARAM(100 + c.dx, 120 + c.dy));
        EXPECT_TRUE(headless_paint_pending(view.window));
        const CameraView &now = view.camera->view;
        bool frame = !same(now.right, reset.right) || !same(now.forward, reset.forward) ||
                     !same(now.up, reset.up);
        EXPECT_EQ(frame, c.frame_changes);
        EXPECT_EQ(!same(now.forward, reset.forward), c.forward_changes);
        if (!std::isnan(c.eye_height)) {
            // The eye starts at height 5, and a right drag of 50 pixels takes it to 4, or 0.02 a
            // pixel. The small tolerance allows for rounding in that arithmetic.
            EXPECT_NEAR(now.position[2], c.eye_height, 1e-12);
        }
        for (UINT up : ups) {
            SendMessageA(view.window, up, 0, MAKELPARAM(0, 0));
            EXPECT_EQ(view.drag.mode, DragNone);
        }
    }
}

TEST_F(ShellTest, MovesWithoutADragLeaveTheCameraAndTheWindowAlone) {
    // A copy, not a reference, or the comparisons below would set the camera against itself.
    CameraView before = view.camera->view;
    SendMessageA(view.window, WM_MOUSEMOVE, 0, MAKELPARAM(200, 10));
    EXPECT_FALSE(headless_paint_pending(view.window));
    EXPECT_TRUE(same(view.camera->view.position, before.position));
    EXPECT_TRUE(same(view.camera->view.right, before.right));

    // After a release the drag is over, even if the pointer moves on.
    SendMessageA(view.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    // Released where it was pressed, so the drag itself moves nothing and a change seen afterwards
    // could come only from the later move.
    SendMessageA(view.window, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    SendMessageA(view.window, WM_MOUSEMOVE, 0, MAKELPARAM(200, 10));
    EXPECT_FALSE(headless_paint_pending(view.window));
    EXPECT_TRUE(same(view.camera->view.right, before.right));
}

TEST_F(ShellTest, ADragThroughTheQueueIsMeasuredFromWhereTheButtonWentDown) {
    // The position's halves are unsigned: a move from y 32760 to 32810 is 50 pixels down,
    // not a jump to a negative coordinate.
    headless_input(view.window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 32760));
    // The two moves make 20 + 30 = 50 pixels, which lowers the eye from 5 to 4. Read as a signed
    // 16-bit number, 32810 would be -32726, and the second move would look like a jump of 65,506
    // pixels upwards.
    headless_input(view.window, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(5, 32780));
    headless_input(view.window, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(5, 32810));
    headless_pump();
    EXPECT_NEAR(view.camera->view.position[2], 4.0, 1e-12);
    EXPECT_FALSE(headless_paint_pending(view.window));  // repainted by the pump
}
