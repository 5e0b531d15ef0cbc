// Where the side windows open: beside the main window where the screen has room (right,
// else left, else below), never over one another, wholly on the screen, and again where the
// user left them, within a run. The Statistics window and the Quick Guide, opened through
// the menu on the headless backend's screen.

#include <string>

#include "shell/guide_window.h"
#include "shell/lattice_window.h"
#include "shell/side_window.h"
#include "shell/stats_window.h"
#include "tests/shell/shell_fixture.h"

namespace {

RECT frame_of(HWND window) {
    RECT r = {0, 0, 0, 0};
    EXPECT_TRUE(GetWindowRect(window, &r));
    return r;
}

bool overlap(const RECT &a, const RECT &b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const RECT &r, const RECT &screen) {
    return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right &&
           r.bottom <= screen.bottom;
}

std::string text_of(const RECT &r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

HWND open_statistics() {
    SendMessageA(view.window, WM_COMMAND, IDM_STATISTICS, 0);
    return stats.window;
}

HWND open_guide() {
    SendMessageA(view.window, WM_COMMAND, IDM_QUICK_GUIDE, 0);
    return guide_window();
}

class SideWindowTest : public ShellTest {};

}  // namespace

TEST_F(SideWindowTest, EachOpensBesideTheMainWindowWhereTheScreenHasRoom) {
    enum Expect { Right, RightOfTheOther, Left, Below };
    struct Case {
        const char *what;
        RECT screen;
        POINT main;        // the main window's top-left corner
        bool guide_first;  // the Quick Guide opens first
        Expect first, second;
    };
    const Case cases[] = {
        {"a wide screen: both right, one after the other", {0, 0, 1920, 1080}, {30, 30}, false,
         Right, RightOfTheOther},
        {"the guide first", {0, 0, 1920, 1080}, {30, 30}, true, Right, RightOfTheOther},
        {"a main window at the right edge: left", {0, 0, 1920, 1080}, {1500, 100}, false, Left,
         Left},
        {"1024 x 768: right, then below", {0, 0, 1024, 768}, {30, 30}, false, Right, Below},
        {"a screen whose work area starts at (100, 50)", {100, 50, 1380, 1074}, {130, 80}, false,
         Right, RightOfTheOther},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        headless_set_screen(c.screen, c.screen);
        headless_move_window(view.window, c.main.x, c.main.y);
        const RECT main = frame_of(view.window);
        HWND first = c.guide_first ? open_guide() : open_statistics();
        HWND second = c.guide_first ? open_statistics() : open_guide();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const RECT a = frame_of(first), b = frame_of(second);
        SCOPED_TRACE("first " + text_of(a) + ", second " + text_of(b) + ", main " + text_of(main));
        EXPECT_TRUE(inside(a, c.screen));
        EXPECT_TRUE(inside(b, c.screen));
        EXPECT_FALSE(overlap(a, b)) << "one over the other";
        EXPECT_FALSE(overlap(a, main));
        EXPECT_FALSE(overlap(b, main));
        auto check = [&](Expect e, const RECT &r, const RECT &other) {
            switch (e) {
            case Right:
                EXPECT_EQ(r.left, main.right + kSideWindowGap);
                EXPECT_EQ(r.top, main.top);
                break;
            case RightOfTheOther:
                EXPECT_EQ(r.left, other.right + kSideWindowGap);
                break;
            case Left:
                EXPECT_LE(r.right, main.left - kSideWindowGap);
                break;
            case Below:
                EXPECT_GE(r.top, main.bottom + kSideWindowGap);
                break;
            }
        };
        check(c.first, a, main);
        check(c.second, b, a);
        // Each window keeps at least the size it asks for at its smallest.
        RECT client;
        GetClientRect(second, &client);
        EXPECT_GE(client.right, c.guide_first ? stats.min_client_width : kGuideMinClientWidth);
        // Where the screen is wide enough, the Lattice window opens clear of both.
        if (c.screen.right - c.screen.left >= 1920) {
            SendMessageA(view.window, WM_COMMAND, IDM_LATTICE, 0);
            ASSERT_NE(lattice.window, nullptr);
            const RECT l = frame_of(lattice.window);
            EXPECT_TRUE(inside(l, c.screen)) << text_of(l);
            EXPECT_FALSE(overlap(l, a) || overlap(l, b) || overlap(l, main)) << text_of(l);
        }
    }
}

TEST_F(SideWindowTest, EachReopensWhereTheUserLeftItOnTheScreen) {
    const RECT screen = {0, 0, 1920, 1080};
    headless_set_screen(screen, screen);
    HWND window = open_statistics();
    ASSERT_NE(window, nullptr);
    const RECT opened = frame_of(window);
    const int width = opened.right - opened.left, height = opened.bottom - opened.top;
    headless_move_window(window, 700, 400);
    open_statistics();  // closes it
    ASSERT_EQ(stats.window, nullptr);
    RECT again = frame_of(open_statistics());
    EXPECT_EQ(again.left, 700);
    EXPECT_EQ(again.top, 400);
    EXPECT_EQ(again.right - again.left, width);
    EXPECT_EQ(again.bottom - again.top, height);

    // Left beyond the screen's corner, it comes back wholly on the screen.
    headless_move_window(stats.window, 5000, -300);
    open_statistics();
    again = frame_of(open_statistics());
    EXPECT_TRUE(inside(again, screen)) << text_of(again);

    // Where another side window is now, it opens by the rule instead.
    headless_move_window(stats.window, 900, 100);
    open_statistics();
    HWND guide = open_guide();
    headless_move_window(guide, 900, 100);
    const RECT guide_frame = frame_of(guide);
    again = frame_of(open_statistics());
    EXPECT_FALSE(overlap(again, guide_frame)) << text_of(again) << " over " << text_of(guide_frame);

    // A new run starts afresh: beside the main window again.
    TearDown();
    SetUp();
    const RECT main = frame_of(view.window);
    again = frame_of(open_statistics());
    EXPECT_EQ(again.left, main.right + kSideWindowGap);
}
