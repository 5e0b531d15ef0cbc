// The Lattice window and the View menu's new items on the headless backend: opened and
// closed with the check mark following, the picture it shows equal to lattice_picture's
// byte for byte, its own View menu, a click marking the node on the main window's net, Hits
// from the Statistics window's measurement while both are open, the updates' pace, and
// Full Screen there and back.

#include <cstring>
#include <vector>

#include "core/quality.h"
#include "shell/lattice_window.h"
#include "shell/measure.h"
#include "shell/stats_window.h"
#include "tests/shell/shell_fixture.h"
#include "view/lattice.h"
#include "view/picture.h"
#include "view/samples.h"

namespace {

// The pump has to follow the advance: moving the clock only makes timers due, and it is the pump
// that handles them and the repaints they ask for.
void run_for(uint32_t ms) {
    headless_advance_clock(ms);
    headless_pump();
}

// The window's surface as 0x00RRGGBB pixels, as a picture holds them.
std::vector<uint32_t> surface(HWND window, int *width, int *height) {
    // A client rectangle has its left and top at 0, so right and bottom can be taken directly as
    // width and height.
    RECT client;
    GetClientRect(window, &client);
    *width = client.right;
    *height = client.bottom;
    std::vector<uint32_t> pixels;
    HDC dc = GetDC(window);
    // Rows are the outer loop, so pixel (x, y) lands at index y * width + x. The byte comparison
    // with a picture's pixels depends on this order.
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x) {
            // A COLORREF keeps red in its lowest byte and a picture keeps it in the third, so the
            // channels must be put back in the other order. RGB(255, 0, 0) is 0x000000FF as a
            // COLORREF and becomes 0x00FF0000 here.
            const COLORREF c = GetPixel(dc, x, y);
            pixels.push_back(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 |
                             GetBValue(c));
        }
    ReleaseDC(window, dc);
    return pixels;
}

// Counts exact matches only, after bringing the colour into the same byte order as surface(); a
// pixel blended with its neighbour does not count.
int pixels_of(HWND window, COLORREF colour) {
    int w, h, n = 0;
    const uint32_t want = uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 |
                          GetBValue(colour);
    for (uint32_t p : surface(window, &w, &h)) n += p == want;
    return n;
}

}  // namespace

TEST_F(ShellTest, LatticeOpensAndClosesFromTheMenuAndItsCloseBox) {
    EXPECT_FALSE(menu_item_checked(IDM_LATTICE));
    // The menu call returns false for an item that is greyed, so asserting it also checks that the
    // item can be chosen.
    ASSERT_TRUE(headless_choose_menu(view.window, IDM_LATTICE));
    headless_pump();
    ASSERT_NE(lattice.window, nullptr);
    EXPECT_EQ(headless_window_title(lattice.window), "vank lattice");
    EXPECT_TRUE(menu_item_checked(IDM_LATTICE));
    RECT client;
    GetClientRect(lattice.window, &client);
    EXPECT_EQ(client.right, kLatticeClientWidth);
    EXPECT_EQ(client.bottom, kLatticeClientHeight);
    RECT main_rect, rect;
    GetWindowRect(view.window, &main_rect);
    GetWindowRect(lattice.window, &rect);
    EXPECT_GT(rect.left, main_rect.right) << "beside the main window, not over it";

    // The same item closes the window when it is open. lattice.window must go back to null then,
    // since a null handle is how the tests tell that the window is closed.
    ASSERT_TRUE(headless_choose_menu(view.window, IDM_LATTICE));
    headless_pump();
    EXPECT_EQ(lattice.window, nullptr);
    EXPECT_FALSE(menu_item_checked(IDM_LATTICE));

    command(IDM_LATTICE);
    // The handle is kept in a local because the third way out, the close box, is tried on it and
    // lattice.window is expected to be null afterwards.
    HWND window = lattice.window;
    ASSERT_NE(window, nullptr);
    headless_close_window(window);
    headless_pump();
    EXPECT_EQ(lattice.window, nullptr);
    EXPECT_FALSE(menu_item_checked(IDM_LATTICE));
    int code = -1;
    EXPECT_FALSE(headless_quit_posted(&code)) << "closing it must not end the program";
    EXPECT_EQ(take_messages(), "");
}

// The side windows closed by their close boxes while batches run, one after the other and
// in both orders: training goes on, the next updates touch neither window, and each opens
// again with the run.
TEST_F(ShellTest, SideWindowsClosedWhileTrainingLeaveTheRunGoingOn) {
    app.params.patterns_per_redraw = 50;
    // Both menu items toggle, so each pass must end with both windows closed again, or the next
    // pass would close them where it means to open them.
    for (bool lattice_first : {true, false}) {
        SCOPED_TRACE(lattice_first ? "lattice first" : "statistics first");
        command(IDM_STATISTICS);
        command(IDM_LATTICE);
        ASSERT_NE(stats.window, nullptr);
        ASSERT_NE(lattice.window, nullptr);
        command(IDM_START_TRAINING);
        // 110 ms is longer than the 100 ms that must lie between two measurements at 10 a second,
        // so an update of the windows can fall within each of these runs.
        run_for(110);
        headless_close_window(lattice_first ? lattice.window : stats.window);
        run_for(110);
        headless_close_window(lattice_first ? stats.window : lattice.window);
        // Taken once both windows are gone, so the steps gained in the three runs that follow can
        // only come from training without them.
        const int32_t steps = app.steps;
        for (int i = 0; i < 3; ++i) run_for(110);
        EXPECT_EQ(stats.window, nullptr);
        EXPECT_EQ(lattice.window, nullptr);
        EXPECT_GT(app.steps, steps) << "training stopped with the windows";
        command(IDM_STATISTICS);
        command(IDM_LATTICE);
        run_for(110);
        EXPECT_NE(stats.window, nullptr);
        EXPECT_NE(lattice.window, nullptr);
        command(IDM_STOP_TRAINING);
        // Training is stopped first, then the two toggles close the windows that were reopened
        // above.
        command(IDM_STATISTICS);
        command(IDM_LATTICE);
    }
    EXPECT_EQ(take_messages(), "");
}

TEST_F(ShellTest, LatticeShowsWhatLatticePictureDrawsInEachView) {
    app.params.width = 9;
    app.params.height = 6;
    app.params.shape = ShapeCube;
    app.params.patterns_per_redraw = 40;
    command(IDM_START_TRAINING);
    run_for(200);
    // Training stops before the window is compared, so the map cannot change between the window's
    // painting and the drawing of the expected picture.
    command(IDM_STOP_TRAINING);
    command(IDM_LATTICE);
    // Width and height differ, as do those of the map, so a mix-up of the two would show in the
    // comparison.
    headless_set_client_size(lattice.window, 333, 280);
    for (int32_t v = 0; v < kLatticeViewCount; ++v) {
        SCOPED_TRACE(lattice_view_key(v));
        // The view items have consecutive ids in the order of the view numbers, so view v is the
        // item IDM_LATTICE_VIEW_FIRST + v.
        ASSERT_TRUE(headless_choose_menu(lattice.window, UINT(IDM_LATTICE_VIEW_FIRST + v)));
        headless_pump();
        EXPECT_EQ(lattice.view, v);
        for (int32_t k = 0; k < kLatticeViewCount; ++k) {
            // Starts false, so an item absent from the menu reads as unchecked. It would still
            // fail in the round where k equals v, which requires each view to have its item.
            bool checked = false;
            for (const HeadlessMenuItem &item : headless_menu_items(GetMenu(lattice.window)))
                if (item.id == UINT(IDM_LATTICE_VIEW_FIRST + k)) checked = item.checked;
            EXPECT_EQ(checked, k == v);
        }
        // As vank-train draws it: Hits from the winners of map_quality on this map.
        std::vector<int32_t> winners(kQualitySamples);
        MapQuality q;
        ASSERT_EQ(map_quality_winners(app.grid, app.params.shape, kQualitySamples, &q,
                                      winners.data()),
                  ErrOk);
        const LatticeScene scene{app.grid, app.params.shape, v, winners.data(),
                                 kQualitySamples, -1, nullptr};
        ScenePicture picture;
        ASSERT_EQ(lattice_picture(scene, 333, 280, nullptr, &picture), ErrOk);
        int w, h;
        const std::vector<uint32_t> shown = surface(lattice.window, &w, &h);
        // The sizes are asserted before the comparison because memcmp takes its length from the
        // window's pixels alone: 333 x 280 is 93,240 pixels, or 372,960 bytes, which the picture
        // must hold too.
        ASSERT_EQ(w, 333);
        ASSERT_EQ(h, 280);
        EXPECT_TRUE(std::memcmp(shown.data(), picture.pixels.get(), shown.size() * 4) == 0)
            << "the window and the picture differ";
    }
}

TEST_F(ShellTest, AClickOnACellMarksItsNodeOnTheNetUntilAClickElsewhere) {
    app.params.width = 5;
    app.params.height = 4;
    command(IDM_INITIALIZE);
    command(IDM_LATTICE);
    headless_pump();
    // The baseline: the mark's colour appears nowhere on the net before the click, so later counts
    // of it belong to the mark.
    EXPECT_EQ(pixels_of(view.window, kLatticeMarkColour), 0);
    RECT client;
    GetClientRect(lattice.window, &client);
    const LatticeLayout l = lattice_layout(client.right, client.bottom, 5, 4);
    const RECT cell = lattice_cell(l, 2, 3);
    // The click is near a corner of the cell, not at its centre, so a cell placed a few pixels off
    // would be missed. A rectangle's bottom edge is exclusive, and bottom - 2 is still inside.
    headless_mouse(lattice.window, WM_LBUTTONDOWN, MK_LBUTTON, cell.left + 2, cell.bottom - 2);
    headless_mouse(lattice.window, WM_LBUTTONUP, 0, cell.left + 2, cell.bottom - 2);
    headless_pump();
    // A node's number is row * width + column, here row 2 and column 3 on a map 5 wide, which
    // gives 13.
    EXPECT_EQ(view_layers.marked, 2 * 5 + 3);
    // The ring around the node's pixel in the main window, and the cell outlined.
    const MapNode &node = app.grid->rows[2][3];
    int px, py;
    ASSERT_TRUE(scene_pixel(node.sx, node.sy, &px, &py));
    HDC dc = GetDC(view.window);
    // Counts the mark's colour in a square of 19 x 19 pixels centred on the node. Comparing it
    // with the count over the whole window then shows that no part of the mark lies further than 9
    // pixels away.
    int ring = 0;
    for (int y = py - 9; y <= py + 9; ++y)
        for (int x = px - 9; x <= px + 9; ++x) ring += GetPixel(dc, x, y) == kLatticeMarkColour;
    ReleaseDC(view.window, dc);
    EXPECT_GT(ring, 30);
    EXPECT_EQ(ring, pixels_of(view.window, kLatticeMarkColour)) << "nowhere else";
    // The bound asks for more than a thin outline on a square cell: at 10 x 10 an outline one
    // pixel wide has 36 pixels, short of the 40 to be exceeded here.
    EXPECT_GT(pixels_of(lattice.window, kLatticeMarkColour), 4 * (cell.right - cell.left));

    // Below the cells: no node, no mark.
    headless_mouse(lattice.window, WM_LBUTTONDOWN, MK_LBUTTON, 2, client.bottom - 2);
    headless_pump();
    EXPECT_EQ(view_layers.marked, -1);
    EXPECT_EQ(pixels_of(view.window, kLatticeMarkColour), 0);

    // A map of another size drops a mark made on the old one.
    headless_mouse(lattice.window, WM_LBUTTONDOWN, MK_LBUTTON, cell.left + 1, cell.top + 1);
    headless_pump();
    // Makes sure there is a mark to lose before the preset is chosen.
    ASSERT_EQ(view_layers.marked, 13);
    // The quick preset is a 10 x 10 map, in which number 13 would still be a valid node, at row 1,
    // column 3. The mark must therefore go because the map was replaced, not because its number is
    // out of range.
    command(IDM_PRESET_QUICK);
    EXPECT_EQ(view_layers.marked, -1);
}

TEST_F(ShellTest, WithStatisticsOpenTheLatticeShowsItsMeasurementAndMeasuresNothingElse) {
    // A delay of 0.001 s gives a timer of 1 ms, so each run_for(1) below can train a batch.
    app.params.delay = 0.001;
    command(IDM_STATISTICS);
    command(IDM_LATTICE);
    command(IDM_START_TRAINING);
    for (int i = 0; i < 500; ++i) run_for(1);
    command(IDM_STOP_TRAINING);
    ASSERT_TRUE(measure_current());
    EXPECT_EQ(measurement.steps, app.steps) << "the command measured the map as it is";
    // One counter per node. The loop below adds up all 100, so this relies on the fixture's
    // default map having exactly 100 nodes.
    int32_t hits[100];
    lattice_hits(app.grid, measurement.winners, kQualitySamples, hits);
    int sum = 0;
    for (int h : hits) sum += h;
    // Each sample has one winner, so the hits over all nodes add up to the number of samples.
    EXPECT_EQ(sum, kQualitySamples);
    // Alone, the lattice window measures by the same rule, at most 10 times a second.
    command(IDM_STATISTICS);
    ASSERT_EQ(stats.window, nullptr);
    command(IDM_START_TRAINING);
    // A new measurement is recognised by its step count. This works because training raises the
    // count between two measurements, so no two of them share it.
    int measured = 0, last = measurement.steps;
    for (int i = 0; i < 1000; ++i) {
        run_for(1);
        if (measurement.steps != last) ++measured;
        last = measurement.steps;
    }
    // One second at 10 measurements a second gives 10; one more or less is allowed for where the
    // first and last fall within that second.
    EXPECT_GE(measured, 9);
    EXPECT_LE(measured, 11);
}

TEST_F(ShellTest, SingleStepShowsOnTheLattice) {
    app.params.width = 6;
    app.params.height = 6;
    // The window is opened before there is a map, so Initialize has to reach a window that is
    // already open.
    command(IDM_LATTICE);
    command(IDM_INITIALIZE);
    // Without this pump the first snapshot could be taken before the new map is painted, and the
    // two would then differ even if the step showed nothing.
    headless_pump();
    int w, h;
    const std::vector<uint32_t> before = surface(lattice.window, &w, &h);
    command(IDM_SINGLE_STEP);
    headless_pump();
    const std::vector<uint32_t> after = surface(lattice.window, &w, &h);
    EXPECT_GT(pixels_of(lattice.window, RGB(255, 0, 0)), 10) << "the winner ringed";
    EXPECT_NE(before, after);
}

TEST_F(ShellTest, ViewItemsToggleTheirLayersWithTheirCheckMarks) {
    // Each item is paired with a pointer to its flag in ViewLayers, so one loop can check the
    // menu's state and the layer's state together.
    const struct {
        UINT id;
        bool ViewLayers::*flag;
    } items[] = {{IDM_SHOW_SAMPLES, &ViewLayers::samples},
                 {IDM_THICK_LINES, &ViewLayers::thick},
                 {IDM_FIT_WHOLE, &ViewLayers::fit}};
    for (const auto &item : items) {
        SCOPED_TRACE(item.id);
        EXPECT_FALSE(view_layers.*item.flag);
        EXPECT_FALSE(menu_item_checked(item.id));
        command(item.id);
        EXPECT_TRUE(view_layers.*item.flag);
        EXPECT_TRUE(menu_item_checked(item.id));
        // Has to be checked before the pump, which does the painting and so clears the pending
        // state.
        EXPECT_TRUE(headless_paint_pending(view.window));
        headless_pump();
        command(item.id);
        EXPECT_FALSE(view_layers.*item.flag);
        EXPECT_FALSE(menu_item_checked(item.id));
    }
    // Samples show in the window before any map.
    app.params.shape = ShapeCircle;
    // No map has been made in this test, so the sample pixels counted below come from the shape
    // alone.
    command(IDM_SHOW_SAMPLES);
    headless_pump();
    EXPECT_GT(pixels_of(view.window, samples_colour(0)), 1000);
}

TEST_F(ShellTest, FullScreenFillsTheScreenWithTheMenuAndF11OrEscComesBack) {
    RECT before;
    ASSERT_TRUE(GetWindowRect(view.window, &before));
    headless_key(view.window, VK_F11);
    run_loop();
    EXPECT_TRUE(view_layers.full_screen);
    EXPECT_TRUE(menu_item_checked(IDM_FULL_SCREEN));
    RECT client;
    GetClientRect(view.window, &client);
    // An empty rectangle grown for a popup window with a menu gains only the menu bar's height. If
    // the bar were 20 pixels high, the client area would be 768 - 20 = 748 high.
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_POPUP, TRUE);  // the menu bar only
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768 - (frame.bottom - frame.top));
    EXPECT_EQ(GetWindowLongA(view.window, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_NE(GetMenu(view.window), nullptr);
    EXPECT_TRUE(scene_of_window().fit) << "fitted while full screen";

    // The first pass leaves with Esc the full screen entered above. The second enters again with
    // F11 and leaves with F11, so F11 is tested in both directions.
    for (int key : {VK_ESCAPE, VK_F11}) {
        if (key == VK_F11) {
            headless_key(view.window, VK_F11);
            run_loop();
            ASSERT_TRUE(view_layers.full_screen);
        }
        headless_key(view.window, key);
        run_loop();
        EXPECT_FALSE(view_layers.full_screen);
        EXPECT_FALSE(menu_item_checked(IDM_FULL_SCREEN));
        RECT after;
        GetWindowRect(view.window, &after);
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.right, before.right);
        EXPECT_EQ(after.bottom, before.bottom);
        // The whole-map fit came with full screen and must go with it, as the user never chose the
        // Fit Whole Map item.
        EXPECT_FALSE(scene_of_window().fit);
    }
    // Esc in a window that is not full screen does nothing.
    headless_key(view.window, VK_ESCAPE);
    run_loop();
    EXPECT_FALSE(view_layers.full_screen);
}

// Shrunk, the window stops at its minimum; there its caption wraps onto a second line, the
// cells move up, and a click finds the node drawn under it, not the one a one-line layout
// would put there.
TEST_F(ShellTest, AtItsSmallestTheWindowWrapsItsTextAndClicksFollowTheCells) {
    app.params.width = 5;
    app.params.height = 4;
    command(IDM_INITIALIZE);
    command(IDM_LATTICE);
    // Asks for far less than the minimum, so the size that results is the minimum itself.
    headless_set_client_size(lattice.window, 40, 30);
    ASSERT_TRUE(headless_choose_menu(lattice.window, UINT(IDM_LATTICE_VIEW_FIRST + LatticeLabels)));
    headless_pump();
    RECT client;
    GetClientRect(lattice.window, &client);
    EXPECT_EQ(client.right, kLatticeMinClientWidth);
    EXPECT_EQ(client.bottom, kLatticeMinClientHeight);
    const LatticeScene scene{app.grid, app.params.shape, LatticeLabels, nullptr, 0, -1, nullptr};
    HDC dc = GetDC(lattice.window);
    // This layout takes a device context and the scene, unlike lattice_layout, whose result serves
    // below as the one-line layout to compare with.
    const LatticeLayout l = lattice_scene_layout(dc, client.right, client.bottom, scene);
    ReleaseDC(lattice.window, dc);
    const LatticeLayout one = lattice_layout(client.right, client.bottom, 5, 4);
    ASSERT_LT(l.text_y, one.text_y) << "the caption takes two lines";
    const RECT cell = lattice_cell(l, 3, 1);
    // -1 means not found, and both loops stop once it is replaced. The search takes the first
    // pixel of cell (3, 1) that the one-line layout would give to another node or to none.
    int px = -1, py = -1;
    for (int y = cell.top; y < cell.bottom && px < 0; ++y)
        for (int x = cell.left; x < cell.right && px < 0; ++x)
            if (lattice_node_at(one, x, y) != 3 * 5 + 1) {
                px = x;
                py = y;
            }
    // Without such a pixel the click could not tell the two layouts apart, and the test would
    // prove nothing.
    ASSERT_GE(px, 0);
    headless_mouse(lattice.window, WM_LBUTTONDOWN, MK_LBUTTON, px, py);
    headless_pump();
    // Row 3, column 1 on a map 5 wide is node 16.
    EXPECT_EQ(view_layers.marked, 3 * 5 + 1);
}
