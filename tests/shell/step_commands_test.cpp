// Single Step and the View items through the window procedure: what a step trains, when
// its explanation is on the picture, the menu's state and the check marks.

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "platform/internal.h"
#include "shell/training.h"
#include "tests/shell/shell_fixture.h"
#include "view/net_style.h"
#include "view/step_overlay.h"

namespace {

// Pixels of the pattern's red on the window.
int red_pixels() {
    // Reads the surface's pixels directly. They hold red in the high byte, unlike a COLORREF,
    // where red is the low byte. Only pure red counts, so a blended edge pixel is left out.
    const PixelBuffer *s = gdi_window_surface(view.window);
    int n = 0;
    for (uint32_t p : s->pixels) n += p == 0xFF0000u;
    return n;
}

// The pointer leads into a static list that the next call replaces, so use it at once and do not
// keep it across calls. Each call reads the menu afresh, and an absent item gives null.
const HeadlessMenuItem *menu_item(UINT id) {
    static std::vector<HeadlessMenuItem> items;
    items = headless_menu_items(GetMenu(view.window));
    for (const HeadlessMenuItem &item : items)
        if (item.id == id) return &item;
    return nullptr;
}

class StepCommandsTest : public ShellTest {};

TEST_F(StepCommandsTest, SingleStepWithNoMapMakesOneAndTrainsOneStepShown) {
    app.params.width = 7;
    app.params.height = 4;
    // The command is sent, not posted, and nothing is pumped afterwards: the map, the title and
    // the red pixels checked below must all be in place when it returns.
    command(IDM_SINGLE_STEP);
    ASSERT_NE(app.grid, nullptr);
    EXPECT_EQ(app.grid->width, 7);
    EXPECT_EQ(app.grid->height, 4);
    EXPECT_EQ(app.steps, 1);
    EXPECT_EQ(app.training, 0);
    EXPECT_EQ(headless_timer_interval(view.window, kTrainingTimer), -1) << "no timer";
    EXPECT_EQ(headless_window_title(view.window), "vank          1");
    EXPECT_TRUE(step_overlay_current(app.grid));
    EXPECT_GT(red_pixels(), 20);

    command(IDM_SINGLE_STEP);
    command(IDM_SINGLE_STEP);
    EXPECT_EQ(app.steps, 3);
    // The explanation has to belong to the latest step, not to the first one shown.
    EXPECT_EQ(step_overlay.report.step, 3);
    EXPECT_EQ(headless_window_title(view.window), "vank          3");
    EXPECT_EQ(take_messages(), "");
}

TEST_F(StepCommandsTest, SingleStepWithoutMemoryTellsTheUserAndTrainsNothing) {
    // Every allocation of a map fails from here on; the fixture's TearDown puts the normal
    // allocator back.
    grid_set_allocator([](size_t) -> void * { return nullptr; });
    command(IDM_SINGLE_STEP);
    EXPECT_EQ(take_messages(), "vank|not enough memory\n");
    EXPECT_EQ(app.grid, nullptr);
    EXPECT_EQ(app.steps, 0);
    // The title carries no count, just as before any training.
    EXPECT_EQ(headless_window_title(view.window), "vank");
}

TEST_F(StepCommandsTest, SingleStepIsGreyedAndIgnoredWhileTraining) {
    command(IDM_START_TRAINING);
    ASSERT_EQ(app.steps, 1);
    ASSERT_NE(menu_item(IDM_SINGLE_STEP), nullptr);
    EXPECT_TRUE(menu_item(IDM_SINGLE_STEP)->grayed);
    // The menu refuses a greyed item, so this sends no command. The next line goes round the menu
    // and shows that the window procedure refuses it as well.
    EXPECT_FALSE(headless_choose_menu(view.window, IDM_SINGLE_STEP));
    command(IDM_SINGLE_STEP);  // as a key could still send it
    EXPECT_EQ(app.steps, 1);
    EXPECT_FALSE(step_overlay_current(app.grid));

    command(IDM_STOP_TRAINING);
    EXPECT_FALSE(menu_item(IDM_SINGLE_STEP)->grayed);
    command(IDM_SINGLE_STEP);
    // One step came from Start Training and one from this command, so the count goes on from the
    // stopped run instead of starting again.
    EXPECT_EQ(app.steps, 2) << "continues the stopped training's map and count";
}

// What ends an explanation and what keeps it. Each case starts right after a single step
// on a 6 x 6 map.
TEST_F(StepCommandsTest, TheExplanationStaysUntilTheMapMovesOn) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vank_step_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string map = std::string(pattern) + "/map.som";
    // One path serves both Save Map and Load Map. The lambda refers to the local string, so it is
    // removed again before the test ends.
    headless_set_file_chooser([&](const OPENFILENAMEA *) { return map; });

    const struct {
        const char *what;
        std::function<void()> act;
        bool kept;
    } cases[] = {
        {"Redraw", [] { command(IDM_REDRAW); }, true},
        {"Reset View", [] { command(IDM_RESET_VIEW); }, true},
        {"a resized window", [] { headless_set_client_size(view.window, 250, 200); }, false},
        {"a size message that repeats the size",
         [] {
             RECT client;
             // The message repeats the present client size, so it tells a handler that compares
             // sizes from one that reacts to every WM_SIZE.
             GetClientRect(view.window, &client);
             SendMessageA(view.window, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
         },
         true},
        {"Save Map", [] { command(IDM_SAVE_MAP); }, true},
        {"a drag of the view",
         [] {
             SendMessageA(view.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
             SendMessageA(view.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 110));
             SendMessageA(view.window, WM_LBUTTONUP, 0, MAKELPARAM(120, 110));
         },
         true},
        {"Depth Shading", [] { command(IDM_DEPTH_SHADING); }, true},
        {"the next batch",
         [] {
             // Start Training trains a batch before it returns, so even with an immediate stop the
             // map has moved past the explained step.
             command(IDM_START_TRAINING);
             command(IDM_STOP_TRAINING);
         },
         false},
        {"Initialize", [] { command(IDM_INITIALIZE); }, false},
        {"Load Map", [] { command(IDM_LOAD_MAP); }, false},
        {"a new size in Grid/Shape...",
         [] {
             // Installed before the command, since the dialog is filled in and closed while the
             // command is still running.
             headless_set_dialog_handler([](HWND dialog, int) {
                 headless_dialog_type(dialog, IDC_WIDTH, "5");
                 headless_dialog_click(dialog, IDOK);
             });
             command(IDM_GRID_SHAPE);
             headless_set_dialog_handler(nullptr);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Without a map the next single step makes a new one from the parameters, so a size left
        // by an earlier case cannot carry over.
        app_set_grid(nullptr);
        app.params.width = app.params.height = 6;
        // Undoes the resize case. It has to come before the step, because a real change of size
        // ends the explanation.
        headless_set_client_size(view.window, 319, 319);
        command(IDM_SINGLE_STEP);
        // Only the first round writes the file, which then exists by the time the Load Map case
        // needs it. Saving does not end the explanation, as its own case checks.
        if (!std::ifstream(map).good()) command(IDM_SAVE_MAP);
        headless_pump();
        ASSERT_TRUE(step_overlay_current(app.grid));
        ASSERT_GT(red_pixels(), 0);

        c.act();
        headless_pump();  // the paint a command asked for
        // The state and the picture are checked separately: the overlay might be dropped while its
        // red stays on the window, or the other way round.
        EXPECT_EQ(step_overlay_current(app.grid), c.kept);
        EXPECT_EQ(red_pixels() > 0, c.kept);
        // The style outlives a case, so shading is switched off again to start each case alike.
        if (net_style.depth_shading) command(IDM_DEPTH_SHADING);
    }
    headless_set_file_chooser(nullptr);
    // The file goes first, because a directory can be removed only when it is empty.
    std::remove(map.c_str());
    std::remove(pattern);
}

TEST_F(StepCommandsTest, ViewItemsAreCheckItemsOffAtStartUp) {
    for (UINT id : {IDM_DEPTH_SHADING, IDM_COLOR_BY_STRETCH}) {
        ASSERT_NE(menu_item(id), nullptr) << id;
        EXPECT_FALSE(menu_item(id)->checked) << id;
    }
    EXPECT_FALSE(net_style.depth_shading);
    EXPECT_FALSE(net_style.colour_by_stretch);

    ASSERT_TRUE(headless_choose_menu(view.window, IDM_DEPTH_SHADING));
    // A choice from the menu is handled by the pump, whereas command() acts at once and may leave
    // only a paint pending, as checked further down.
    headless_pump();
    EXPECT_TRUE(menu_item(IDM_DEPTH_SHADING)->checked);
    EXPECT_FALSE(menu_item(IDM_COLOR_BY_STRETCH)->checked);
    EXPECT_TRUE(net_style.depth_shading);

    command(IDM_COLOR_BY_STRETCH);
    EXPECT_TRUE(headless_paint_pending(view.window));
    EXPECT_TRUE(net_style.colour_by_stretch);
    EXPECT_TRUE(menu_item(IDM_COLOR_BY_STRETCH)->checked);
    // The second use of the item switches it off again; the other item keeps its state throughout.
    command(IDM_DEPTH_SHADING);
    EXPECT_FALSE(net_style.depth_shading);
    EXPECT_FALSE(menu_item(IDM_DEPTH_SHADING)->checked);

    // Both stay available while training runs.
    command(IDM_START_TRAINING);
    EXPECT_FALSE(menu_item(IDM_DEPTH_SHADING)->grayed);
    EXPECT_FALSE(menu_item(IDM_COLOR_BY_STRETCH)->grayed);
    EXPECT_TRUE(headless_choose_menu(view.window, IDM_COLOR_BY_STRETCH));
}

}  // namespace
