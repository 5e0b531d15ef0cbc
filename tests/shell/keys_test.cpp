// The keys of the menu, pressed as a user does and handled by the program's own loop:
// each does what its item does, nothing where the item is greyed, and nothing while a
// modal dialog has the keyboard.

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "platform/internal.h"
#include "shell/guide_window.h"
#include "shell/stats_window.h"
#include "tests/shell/shell_fixture.h"
#include "view/camera.h"

namespace {

// A black mark in the window's top left corner, which only a repaint removes.
void mark_window() {
    // The line covers x 0 to 39 at y 2, since LineTo leaves out its end point; repainted() samples
    // x 20, well inside it.
    HDC dc = GetDC(view.window);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 0, 2, nullptr);
    LineTo(dc, 40, 2);
    ReleaseDC(view.window, dc);
}

bool repainted() {
    // White at (20, 2) means the mark was painted over. The answer only means something after
    // mark_window(), as an unmarked white window gives true as well.
    HDC dc = GetDC(view.window);
    COLORREF c = GetPixel(dc, 20, 2);
    ReleaseDC(view.window, dc);
    return c == RGB(255, 255, 255);
}

// Pixels of Single Step's red on the window.
int red_pixels() {
    int n = 0;
    for (uint32_t p : gdi_window_surface(view.window)->pixels) n += p == 0xFF0000u;
    return n;
}

void press_in(HWND window, int key, unsigned modifiers = 0) {
    headless_key(window, key, modifiers);
    run_loop();
}

void press(int key, unsigned modifiers = 0) { press_in(view.window, key, modifiers); }

const unsigned kCtrl = HeadlessKeyControl;

class KeysTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // EachKeyDoesWhatItsItemDoes calls SetUp() repeatedly on one object, so titles left from
        // the case before would break the exact comparisons.
        chooser_titles.clear();
        headless_set_file_chooser([this](const OPENFILENAMEA *settings) {
            // The newline after each title makes a second opening visible: two Load choosers give
            // "Load Map...\nLoad Map...\n", which no longer equals the expected text.
            chooser_titles += std::string(settings->lpstrTitle) + "\n";
            // The empty optional means no file was picked, so the tests see that a chooser opened
            // without a map being loaded or saved.
            return std::optional<std::string>();
        });
    }
    std::string chooser_titles;  // every chooser the program opened
};

}  // namespace

TEST_F(KeysTest, EachKeyDoesWhatItsItemDoes) {
    struct Case {
        const char *key_name;
        int key;
        unsigned modifiers;
        // Runs on the fresh window just before the key, to put the program in a state where the
        // key's effect shows.
        std::function<void()> before;
        std::function<bool(const std::string &chooser)> done;
    };
    auto nothing = [] {};
    // Where a result could hold without the key, the setup spoils it first: steps is set to 7
    // before Ctrl+I, so the 0 afterwards must come from initialising.
    const Case cases[] = {
        {"Ctrl+O", 'O', kCtrl, nothing,
         [](const std::string &chooser) { return chooser == "Load Map...\n"; }},
        {"Ctrl+S", 'S', kCtrl, [] { command(IDM_INITIALIZE); },
         [](const std::string &chooser) { return chooser == "Save Map...\n"; }},
        {"Ctrl+Q", 'Q', kCtrl, nothing,
         [](const std::string &) { return headless_quit_posted(nullptr); }},
        {"Ctrl+I", 'I', kCtrl, [] { app.steps = 7; },
         [](const std::string &) { return app.grid != nullptr && app.steps == 0; }},
        {"Space", VK_SPACE, 0, nothing,
         [](const std::string &) { return app.training == 1 && app.steps == 1; }},
        {"Home", VK_HOME, 0,
         [] {
             // Moves the camera off its starting place, so that finding position[2] back at 5.0
             // proves the reset; the mark proves the redraw.
             camera_move(view.camera, 0, 1, 0);
             mark_window();
         },
         [](const std::string &) {
             return std::abs(view.camera->view.position[2] - 5.0) < 1e-12 && repainted();
         }},
        {"F5", VK_F5, 0, mark_window, [](const std::string &) { return repainted(); }},
        {"F8", VK_F8, 0, nothing,
         [](const std::string &) { return app.grid && app.steps == 1 && app.training == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key_name);
        // Each case gets a new window and state. The framework has already run SetUp() once, so
        // tearing down first keeps the calls paired, and its own final TearDown() matches the last
        // SetUp() here.
        TearDown();
        SetUp();
        // Handles what the start left waiting before the mark is drawn; a late paint would wipe
        // the mark and pass for the key's work.
        headless_pump();
        c.before();
        // Drops messages shown during the setup, so the check after the key sees only the key's
        // own.
        take_messages();
        press(c.key, c.modifiers);
        EXPECT_TRUE(c.done(chooser_titles)) << "chooser: " << chooser_titles;
        EXPECT_EQ(take_messages(), "");
    }
}

// A key pressed while a side window has the keyboard sends the main window's command, and
// the main window's new picture reaches the screen at once, as when the main window has
// the keyboard: not only once something else makes it repaint.
TEST_F(KeysTest, KeysInASideWindowShowTheirCommandOnTheMapAtOnce) {
    struct Window {
        const char *name;
        UINT item;
        HWND (*handle)();
    };
    const Window windows[] = {
        {"Statistics", IDM_STATISTICS, [] { return stats.window; }},
        {"Quick Guide", IDM_QUICK_GUIDE, [] { return guide_window(); }},
    };
    struct Key {
        const char *name;
        int key;
        unsigned modifiers;
        bool (*done)();
    };
    const Key keys[] = {
        {"F8", VK_F8, 0, [] { return app.steps == 1 && red_pixels() > 20; }},
        {"Ctrl+I", 'I', kCtrl, [] { return app.grid != nullptr && app.steps == 0; }},
        {"F5", VK_F5, 0, [] { return repainted(); }},
    };
    for (const Window &w : windows) {
        for (const Key &k : keys) {
            SCOPED_TRACE(std::string(w.name) + ", " + k.name);
            TearDown();
            SetUp();
            command(w.item);
            run_loop();
            HWND side = w.handle();
            ASSERT_NE(side, nullptr);
            mark_window();
            run_loop();
            ASSERT_TRUE(headless_screen_current(view.window));
            press_in(side, k.key, k.modifiers);
            EXPECT_TRUE(k.done());
            EXPECT_TRUE(headless_screen_current(view.window))
                << "the map on the screen is not the one drawn";
            EXPECT_EQ(take_messages(), "");
        }
    }
}

TEST_F(KeysTest, KeysWithOtherModifiersOrNoneDoNothing) {
    const struct {
        int key;
        unsigned modifiers;
    } cases[] = {
        {'O', 0}, {'O', kCtrl | HeadlessKeyShift}, {'I', HeadlessKeyAlt}, {VK_SPACE, kCtrl},
        {VK_F5, HeadlessKeyShift}, {'Q', 0},
    };
    // One mark serves the whole list, because a repaint by any of the keys would remove it for
    // good. Space comes only once, so a wrongly started training could not be stopped again
    // unnoticed.
    mark_window();
    for (const auto &c : cases) press(c.key, c.modifiers);
    EXPECT_FALSE(repainted());
    EXPECT_EQ(chooser_titles, "");
    EXPECT_EQ(app.grid, nullptr);
    EXPECT_EQ(app.training, 0);
    EXPECT_FALSE(headless_quit_posted(nullptr));
}

TEST_F(KeysTest, SpaceStartsAndStopsAsTheMenuOffers) {
    press(VK_SPACE);
    ASSERT_EQ(app.training, 1);
    headless_advance_clock(50);
    press(VK_SPACE);
    EXPECT_EQ(app.training, 0);
    // An interval of -1 means timer 1 no longer exists, so the second on the clock below must add
    // no steps.
    EXPECT_EQ(headless_timer_interval(view.window, 1), -1);
    int32_t stopped = app.steps;
    headless_advance_clock(1000);
    headless_pump();
    EXPECT_EQ(app.steps, stopped);
    press(VK_SPACE);
    EXPECT_EQ(app.training, 1);
    // Starting takes one step at once, before the timer fires, hence stopped + 1 and not stopped.
    EXPECT_EQ(app.steps, stopped + 1) << "training goes on from where it stopped";
}

TEST_F(KeysTest, SpaceStopsWhenTheMenuOffersStopAfterAFailedStart) {
    // With every allocation refused, the start fails for lack of a grid, yet the menu is left
    // offering Stop.
    grid_set_allocator([](size_t) -> void * { return nullptr; });
    press(VK_SPACE);
    EXPECT_EQ(take_messages(), "vank|not enough memory\n");
    ASSERT_EQ(app.training, 0);
    // Memory is available again, so if the next Space does not start training, the menu's Stop is
    // the reason and not another failed allocation.
    grid_set_allocator(nullptr);
    press(VK_SPACE);  // the menu says Stop: the key stops, it does not start
    EXPECT_EQ(app.training, 0);
    EXPECT_EQ(app.grid, nullptr);
    EXPECT_EQ(take_messages(), "");
    press(VK_SPACE);
    EXPECT_EQ(app.training, 1);
}

TEST_F(KeysTest, KeysOfGreyedItemsAreRefusedWhileTraining) {
    press(VK_SPACE);
    ASSERT_EQ(app.training, 1);
    press('O', kCtrl);
    EXPECT_EQ(chooser_titles, "") << "Load Map is greyed while training";
    press('S', kCtrl);
    // Titles pile up over the test, so this exact match also confirms that Ctrl+O added none.
    EXPECT_EQ(chooser_titles, "Save Map...\n") << "Save Map is not";
    const int32_t steps = app.steps;
    press(VK_F8);
    EXPECT_EQ(app.steps, steps) << "Single Step is greyed while training";
}

TEST_F(KeysTest, KeysDoNothingWhileAModalDialogHasTheKeyboard) {
    bool handler_ran = false;
    // Runs while the dialog is open, so the keys below reach the main window's queue during the
    // modal state; Cancel then ends the dialog.
    headless_set_dialog_handler([&](HWND dialog, int) {
        handler_ran = true;
        for (int key : {int(VK_SPACE), int(VK_F5), int('I')})
            headless_key(view.window, key, key == 'I' ? kCtrl : 0);
        headless_key(view.window, 'O', kCtrl);
        headless_dialog_click(dialog, IDCANCEL);
    });
    mark_window();
    ASSERT_TRUE(headless_choose_menu(view.window, IDM_PARAMETERS));
    run_loop();
    ASSERT_TRUE(handler_ran);
    // A second run gives any key still queued after the dialog closed its chance to act before the
    // checks.
    run_loop();
    EXPECT_FALSE(repainted());
    EXPECT_EQ(app.training, 0);
    EXPECT_EQ(app.grid, nullptr);
    EXPECT_EQ(chooser_titles, "");

    // A key that was waiting when the dialog opened is taken by the dialog's own loop
    // (played here by the pump), which does not translate keys for the main window.
    headless_set_dialog_handler([](HWND dialog, int) {
        headless_pump();
        headless_dialog_click(dialog, IDCANCEL);
    });
    ASSERT_TRUE(headless_choose_menu(view.window, IDM_PARAMETERS));
    // Queued behind the menu command, so Space is still waiting when the dialog opens.
    headless_key(view.window, VK_SPACE);
    run_loop();
    EXPECT_EQ(app.training, 0);
}

TEST_F(KeysTest, KeysWaitWhileADragHoldsTheMouse) {
    press(VK_SPACE);
    ASSERT_EQ(app.training, 1);
    headless_mouse(view.window, WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    run_loop();
    ASSERT_EQ(GetCapture(), view.window);
    // Training has taken at least one step by now, so an initialise during the drag would show as
    // a drop to 0.
    int32_t steps = app.steps;
    press(VK_SPACE);  // the menu offers Stop, which waits for the drag too
    press('I', kCtrl);
    EXPECT_EQ(app.training, 1);
    EXPECT_EQ(app.steps, steps) << "not initialised";
    headless_mouse(view.window, WM_LBUTTONUP, 0, 100, 100);
    run_loop();
    // The same key works once the button is up, which shows that the capture alone held it back.
    press(VK_SPACE);
    EXPECT_EQ(app.training, 0);
}
