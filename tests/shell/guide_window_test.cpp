// Help > Quick Guide on the headless backend: the item and F1 open and close the window
// (with the item's check mark), the text comes from the string table and is drawn wrapped
// to the window, and it scrolls by the bar, the wheel and the keys, never past either end.

#include <algorithm>
#include <string>
#include <vector>

#include "shell/guide_window.h"
#include "tests/shell/shell_fixture.h"
#include "view/camera.h"

namespace {

SCROLLINFO scroll_info() {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(guide_window(), SB_VERT, &info);
    return info;
}

int position() { return scroll_info().nPos; }

// The last position: the end of the text at the bottom of the window.
int last_position() {
    const SCROLLINFO info = scroll_info();
    return info.nMax - int(info.nPage) + 1;
}

// The guide's client area, one 0x00RRGGBB value per pixel, rows top to bottom.
std::vector<uint32_t> picture() {
    RECT client;
    GetClientRect(guide_window(), &client);
    HDC dc = GetDC(guide_window());
    std::vector<uint32_t> pixels;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(guide_window(), dc);
    return pixels;
}

int dark_pixels(const std::vector<uint32_t> &pixels) {
    return int(std::count_if(pixels.begin(), pixels.end(),
                             [](uint32_t c) { return GetRValue(c) < 128; }));
}

class GuideTest : public ShellTest {
protected:
    // The guide opened from its menu item and painted.
    void open() {
        ASSERT_TRUE(headless_choose_menu(view.window, IDM_QUICK_GUIDE));
        run_loop();
        ASSERT_NE(guide_window(), nullptr);
    }
    int line() {
        // One arrow step from the top is one line.
        const int before = position();
        headless_scroll(guide_window(), SB_LINEDOWN);
        run_loop();
        const int step = position() - before;
        headless_scroll(guide_window(), SB_LINEUP);
        run_loop();
        return step;
    }
};

}  // namespace

TEST_F(GuideTest, TheParagraphsComeFromTheStringTableWithTheirMarksRead) {
    const std::vector<GuideParagraph> paragraphs = guide_load(shell_instance);
    ASSERT_GT(paragraphs.size(), 10u);
    EXPECT_EQ(paragraphs[0].kind, GuideHeading);
    EXPECT_EQ(paragraphs[0].text, "How it learns") << "the mark is not shown";
    EXPECT_EQ(paragraphs[1].kind, GuideBody);
    int items = 0, headings = 0;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        char raw[4096];
        ASSERT_GT(LoadStringA(shell_instance, UINT(IDS_GUIDE_FIRST + i), raw, sizeof raw), 0);
        const std::string text = raw;
        const std::string mark = paragraphs[i].kind == GuideHeading   ? "# "
                                 : paragraphs[i].kind == GuideItem    ? "- "
                                 : paragraphs[i].kind == GuidePicture ? "@ "
                                                                      : "";
        EXPECT_EQ(mark + paragraphs[i].text, text) << i;
        items += paragraphs[i].kind == GuideItem;
        headings += paragraphs[i].kind == GuideHeading;
    }
    EXPECT_GT(items, 0);
    EXPECT_GT(headings, 4);
    const auto picture = std::find_if(paragraphs.begin(), paragraphs.end(),
                                      [](const GuideParagraph &p) { return p.kind == GuidePicture; });
    ASSERT_NE(picture, paragraphs.end()) << "the hexagonal net";
    EXPECT_EQ(picture->text, "hexagonal net");
    char beyond[16];
    EXPECT_EQ(LoadStringA(shell_instance, UINT(IDS_GUIDE_FIRST + paragraphs.size()), beyond,
                          sizeof beyond),
              0)
        << "every paragraph was read";
}

TEST_F(GuideTest, TheItemOpensAndClosesTheWindowWithItsCheckMark) {
    EXPECT_FALSE(menu_item_checked(IDM_QUICK_GUIDE));
    open();
    HWND guide = guide_window();
    EXPECT_EQ(headless_window_title(guide), "vank quick guide");
    EXPECT_TRUE(menu_item_checked(IDM_QUICK_GUIDE));
    RECT client;
    GetClientRect(guide, &client);
    EXPECT_EQ(client.right, kGuideClientWidth);
    EXPECT_EQ(client.bottom, kGuideClientHeight);
    EXPECT_TRUE(headless_scroll_bar(guide).present);
    EXPECT_GT(dark_pixels(picture()), 2000) << "the text is drawn";

    ASSERT_TRUE(headless_choose_menu(view.window, IDM_QUICK_GUIDE));
    run_loop();
    EXPECT_EQ(guide_window(), nullptr);
    EXPECT_FALSE(menu_item_checked(IDM_QUICK_GUIDE));

    // Its own close button closes it too, and the item opens it again.
    open();
    headless_close_window(guide_window());
    run_loop();
    EXPECT_EQ(guide_window(), nullptr);
    EXPECT_FALSE(menu_item_checked(IDM_QUICK_GUIDE));
    open();
    EXPECT_TRUE(menu_item_checked(IDM_QUICK_GUIDE));
    EXPECT_EQ(position(), 0) << "a new window starts at the top";
}

TEST_F(GuideTest, TheBarTheWheelAndTheKeysScrollWithinTheText) {
    open();
    HWND guide = guide_window();
    const SCROLLINFO info = scroll_info();
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(int(info.nPage), kGuideClientHeight);
    EXPECT_GT(info.nMax, 3 * kGuideClientHeight) << "several pages of text";
    const int step = line();
    EXPECT_GT(step, 8);
    EXPECT_LT(step, 40);
    const int page = kGuideClientHeight - step;  // a page keeps one line in sight

    struct Case {
        const char *what;
        void (*act)(HWND guide);
        int (*expected)(int before, int step, int page);
    };
    const Case cases[] = {
        {"the bar's arrow", [](HWND g) { headless_scroll(g, SB_LINEDOWN); },
         [](int b, int s, int) { return b + s; }},
        {"the trough below the thumb", [](HWND g) { headless_scroll(g, SB_PAGEDOWN); },
         [](int b, int, int p) { return b + p; }},
        {"the thumb dragged and let go",
         [](HWND g) {
             headless_scroll(g, SB_THUMBTRACK, 700);
             headless_scroll(g, SB_THUMBPOSITION, 900);
             headless_scroll(g, SB_ENDSCROLL);
         },
         [](int, int, int) { return 900; }},
        {"the wheel, a notch toward the user",
         [](HWND g) { headless_input(g, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0); },
         [](int b, int s, int) { return b + 3 * s; }},
        {"half notches add up",
         [](HWND g) {
             headless_input(g, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
             headless_input(g, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
         },
         [](int b, int s, int) { return b - 3 * s; }},
        {"Page Down", [](HWND g) { headless_key(g, VK_NEXT); },
         [](int b, int, int p) { return b + p; }},
        {"Down", [](HWND g) { headless_key(g, VK_DOWN); }, [](int b, int s, int) { return b + s; }},
        {"Page Up", [](HWND g) { headless_key(g, VK_PRIOR); },
         [](int b, int, int p) { return b - p; }},
        {"Up", [](HWND g) { headless_key(g, VK_UP); }, [](int b, int s, int) { return b - s; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = position();
        c.act(guide);
        run_loop();
        EXPECT_EQ(position(), c.expected(before, step, page));
    }

    headless_key(guide, VK_END);
    run_loop();
    EXPECT_EQ(position(), last_position());
    for (auto past : {+[](HWND g) { headless_key(g, VK_NEXT); },
                      +[](HWND g) { headless_input(g, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0); },
                      +[](HWND g) { headless_scroll(g, SB_LINEDOWN); }}) {
        past(guide);
        run_loop();
        EXPECT_EQ(position(), last_position()) << "never past the end";
    }
    headless_key(guide, VK_HOME);
    run_loop();
    EXPECT_EQ(position(), 0);
    headless_scroll(guide, SB_PAGEUP);
    headless_key(guide, VK_UP);
    run_loop();
    EXPECT_EQ(position(), 0) << "never before the start";
}

// The picture follows the position: scrolled by some lines, the window shows what it showed
// that many pixels lower, moved up.
TEST_F(GuideTest, ScrollingMovesTheTextUpByThePosition) {
    open();
    const std::vector<uint32_t> top = picture();
    headless_scroll(guide_window(), SB_LINEDOWN);
    headless_scroll(guide_window(), SB_LINEDOWN);
    run_loop();
    const int moved = position();
    ASSERT_GT(moved, 0);
    const std::vector<uint32_t> scrolled = picture();
    const size_t width = size_t(kGuideClientWidth);
    const size_t rows = size_t(kGuideClientHeight - moved);
    EXPECT_TRUE(std::equal(scrolled.begin(), scrolled.begin() + rows * width,
                           top.begin() + size_t(moved) * width));
    EXPECT_NE(scrolled, top);
}

// A narrower window wraps every paragraph into more lines: the text grows longer, the bar's
// range with it; at the end of the text, a wider window brings the position back within it.
TEST_F(GuideTest, ResizingWrapsTheTextAgain) {
    open();
    HWND guide = guide_window();
    const int wide = scroll_info().nMax;
    headless_set_client_size(guide, kGuideClientWidth / 2, kGuideClientHeight);
    run_loop();
    const int narrow = scroll_info().nMax;
    EXPECT_GT(narrow, wide + wide / 2);
    headless_key(guide, VK_END);
    run_loop();
    EXPECT_EQ(position(), narrow - kGuideClientHeight + 1);
    headless_set_client_size(guide, kGuideClientWidth, kGuideClientHeight);
    run_loop();
    EXPECT_EQ(scroll_info().nMax, wide);
    EXPECT_EQ(position(), last_position());
    EXPECT_GT(dark_pixels(picture()), 1000) << "the end of the text is shown, not a blank";

    // Taller than the whole text: nothing to scroll, and the bar says so.
    headless_set_client_size(guide, kGuideClientWidth, wide + 100);
    run_loop();
    EXPECT_EQ(position(), 0);
    EXPECT_FALSE(headless_scroll_bar(guide).enabled);
}

// F1 opens the guide from the main window and closes it from the guide. The guide keeps the
// keys it scrolls with: Home there goes to the top and leaves the camera alone; the menu's
// other keys work from the guide as from the main window.
TEST_F(GuideTest, KeysOfTheMenuAndOfTheGuide) {
    headless_key(view.window, VK_F1);
    run_loop();
    HWND guide = guide_window();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(menu_item_checked(IDM_QUICK_GUIDE));

    headless_key(guide, VK_NEXT);
    run_loop();
    ASSERT_GT(position(), 0);
    camera_move(view.camera, 0, 1, 0);
    const double eye = view.camera->view.position[2];
    headless_key(guide, VK_HOME);
    run_loop();
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(view.camera->view.position[2], eye) << "Home in the guide is not Reset View";
    headless_key(view.window, VK_HOME);
    run_loop();
    EXPECT_NE(view.camera->view.position[2], eye) << "in the main window it is";

    command(IDM_INITIALIZE);
    app.steps = 9;
    headless_key(guide, 'I', HeadlessKeyControl);
    run_loop();
    EXPECT_EQ(app.steps, 0) << "Ctrl+I from the guide initialises";

    headless_key(guide, VK_F1);
    run_loop();
    EXPECT_EQ(guide_window(), nullptr);
    EXPECT_FALSE(menu_item_checked(IDM_QUICK_GUIDE));
}

// The main window's exit takes the guide with it; starting again finds it closed.
TEST_F(GuideTest, TheMainWindowsExitClosesTheGuide) {
    open();
    main_window_finish();
    EXPECT_EQ(guide_window(), nullptr);
    headless_reset();
    app_reset();
    ASSERT_EQ(main_window_start(nullptr, nullptr, SW_SHOW), 0);
    headless_pump();
    EXPECT_FALSE(menu_item_checked(IDM_QUICK_GUIDE));
    open();
    EXPECT_TRUE(menu_item_checked(IDM_QUICK_GUIDE));
}
