// The FLTK backend in a real X server (run under xvfb-run): what the window shows, and the
// user's mouse, keys and resizes arriving as the messages a window procedure expects. The
// user is played with xdotool, the screen read with ImageMagick's import.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/user/resource_tables.h"
#include "platform/win32.h"

namespace {
const RcMenuItem file_items[] = {
    {RcMenuCommand, 512, "&Load Map...\tCtrl+L", nullptr, 0},
    {RcMenuSeparator, 0, nullptr, nullptr, 0},
    {RcMenuCommand, 527, "&Quit", nullptr, 0},
};
const RcMenuItem actions_items[] = {
    {RcMenuCommand, 529, "&Start Training", nullptr, 0},
    {RcMenuCommand, 601, "A/B _c @d", nullptr, 0},
};
const RcMenuItem bar_items[] = {
    {RcMenuPopup, 0, "&File", file_items, 3},
    {RcMenuPopup, 0, "&Actions", actions_items, 2},
};
const RcMenu menus[] = {{300, bar_items, 2}};
const RcAccelerator keys[] = {
    {FVIRTKEY | FCONTROL, 'L', 512},
    {FVIRTKEY, VK_SPACE, 529},
    {FVIRTKEY | FCONTROL, 'Q', 527},
};
const RcAcceleratorTable accelerator_tables[] = {{257, keys, 3}};
}  // namespace

const RcResources rc_resources = {menus, 1, nullptr, 0, nullptr, 0, nullptr, 0,
                                  accelerator_tables, 1};

namespace {

const int origin_x = 30, origin_y = 30;  // no window manager: the window opens right there
const int client_w = 200, client_h = 150;
const int bar_h = 25;  // the menu bar above the client area
const uint32_t fill = 0x0A64C8;
const int min_w = 150, min_h = 100;  // the client area smoke_proc asks to keep

struct Logged {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};
std::vector<Logged> logged;
// What arrived while a modal window of FLTK's own (not the layer's) was up.
int sizes_under_alert = 0, paints_under_alert = 0, timers_under_alert = 0;

LRESULT CALLBACK smoke_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_PAINT && message != WM_TIMER) logged.push_back({message, wparam, lparam});
    if (message == WM_GETMINMAXINFO) {
        RECT r = {0, 0, min_w, min_h};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, TRUE);
        reinterpret_cast<MINMAXINFO *>(lparam)->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
        return 0;
    }
    if (Fl::modal() && Fl::modal() != window->backend) {
        if (message == WM_SIZE) sizes_under_alert++;
        if (message == WM_PAINT) paints_under_alert++;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        PixelBuffer *s = gdi_window_surface(window);
        for (uint32_t &p : s->pixels) p = fill;
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

bool stop_loop;
void CALLBACK stop_proc(HWND window, UINT, UINT_PTR id, DWORD) {
    stop_loop = true;
    KillTimer(window, id);
}

// Runs the message loop for `ms`, as the program's own would, with `keys` as its
// accelerator table when one is given.
void run_for(HWND window, UINT ms, HACCEL keys = nullptr) {
    stop_loop = false;
    SetTimer(window, 99, ms, stop_proc);
    MSG msg;
    while (!stop_loop && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (keys && TranslateAcceleratorA(window, keys, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

int sh(const std::string &command) { return std::system(command.c_str()); }

std::string work_dir() {
    const char *t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp");
}

// The colour of pixel (x, y) of a PPM screenshot as 0xRRGGBB.
uint32_t shot_pixel(const std::string &file, int x, int y) {
    FILE *f = std::fopen(file.c_str(), "rb");
    if (!f) return 0xFFFFFFFFu;
    int w = 0, h = 0, max = 0;
    uint32_t result = 0xFFFFFFFFu;
    if (std::fscanf(f, "P6 %d %d %d", &w, &h, &max) == 3 && max == 255 && x < w && y < h) {
        std::fgetc(f);
        std::fseek(f, long(y) * w * 3 + long(x) * 3, SEEK_CUR);
        int r = std::fgetc(f), g = std::fgetc(f), b = std::fgetc(f);
        if (b >= 0) result = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
    std::fclose(f);
    return result;
}

// The colour of screen pixel (x, y) as 0xRRGGBB, from a screenshot of the root window.
uint32_t screen_pixel(int x, int y) {
    std::string file = work_dir() + "/vank_user_fltk_shot.ppm";
    if (sh("import -window root -depth 8 " + file) != 0) return 0xFFFFFFFFu;
    return shot_pixel(file, x, y);
}

class FltkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = smoke_proc;
        wc.lpszMenuName = MAKEINTRESOURCEA(300);
        wc.lpszClassName = "SmokeClass";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void SetUp() override {
        RECT r = {0, 0, client_w, client_h};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, TRUE);
        window = CreateWindowExA(0, "SmokeClass", "smoke", WS_OVERLAPPEDWINDOW, origin_x,
                                 origin_y, r.right - r.left, r.bottom - r.top, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWDEFAULT);
        UpdateWindow(window);
        run_for(window, 300);
        sh("xdotool mousemove " + std::to_string(origin_x + 100) + " " +
           std::to_string(origin_y + bar_h + 75));
        run_for(window, 50);
        logged.clear();
    }
    void TearDown() override {
        DestroyWindow(window);
        run_for(nullptr, 50);
    }
    HWND window = nullptr;
};

TEST_F(FltkTest, ShowsThePaintedSurfaceBelowTheMenuBar) {
    EXPECT_EQ(screen_pixel(origin_x + 5, origin_y + bar_h + 5), fill);
    EXPECT_EQ(screen_pixel(origin_x + client_w - 1, origin_y + bar_h + client_h - 1), fill);
    EXPECT_NE(screen_pixel(origin_x + client_w - 5, origin_y + 5), fill);  // the bar
    EXPECT_NE(screen_pixel(origin_x + client_w, origin_y + bar_h + 5), fill);  // beyond it
    if (const char *keep = std::getenv("VANK_KEEP_SHOT"))
        sh(std::string("import -window root ") + keep);
}

TEST_F(FltkTest, MouseButtonsAndMovesArriveWithClientPositionsAndKeyState) {
    int sx = origin_x + 50, sy = origin_y + bar_h + 40;
    sh("xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy) +
       " keydown shift click 1 keyup shift mousedown 3 mousemove " + std::to_string(sx + 7) +
       " " + std::to_string(sy + 3) + " mouseup 3 click 2");
    run_for(window, 200);
    std::vector<Logged> buttons;
    for (const Logged &l : logged) {
        bool mouse = l.message >= WM_MOUSEMOVE && l.message <= WM_MBUTTONUP;  // not Shift's key
        if (mouse && (l.message != WM_MOUSEMOVE || (l.wparam & MK_RBUTTON))) buttons.push_back(l);
    }
    ASSERT_EQ(buttons.size(), 7u);
    EXPECT_EQ(buttons[0].message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(buttons[0].wparam, WPARAM(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(buttons[0].lparam, MAKELPARAM(50, 40));
    EXPECT_EQ(buttons[1].message, UINT(WM_LBUTTONUP));
    EXPECT_EQ(buttons[1].wparam, WPARAM(MK_SHIFT));
    EXPECT_EQ(buttons[2].message, UINT(WM_RBUTTONDOWN));
    EXPECT_EQ(buttons[2].wparam, WPARAM(MK_RBUTTON));
    EXPECT_EQ(buttons[3].message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(buttons[3].lparam, MAKELPARAM(57, 43));
    EXPECT_EQ(buttons[4].message, UINT(WM_RBUTTONUP));
    EXPECT_EQ(buttons[4].lparam, MAKELPARAM(57, 43));
    EXPECT_EQ(buttons[5].message, UINT(WM_MBUTTONDOWN));
    EXPECT_EQ(buttons[5].wparam, WPARAM(MK_MBUTTON));
    EXPECT_EQ(buttons[6].message, UINT(WM_MBUTTONUP));
}

// X keeps reporting a drag that left the window; those moves and the release reach the
// window only while it has the capture, with client coordinates beyond its edges. The
// wheel arrives as WM_MOUSEWHEEL, WHEEL_DELTA per notch, away from the user positive.
TEST_F(FltkTest, DragsBeyondTheWindowNeedTheCaptureAndTheWheelArrives) {
    int sx = origin_x + 50, sy = origin_y + bar_h + 40;
    auto drag_out = [&] {
        logged.clear();
        sh("xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy) +
           " mousedown 1 mousemove " + std::to_string(origin_x - 20) + " " +
           std::to_string(sy + 5) + " mouseup 1");
        run_for(window, 200);
        std::vector<Logged> out;
        for (const Logged &l : logged)
            if (l.message >= WM_MOUSEMOVE && l.message <= WM_MBUTTONUP) out.push_back(l);
        return out;
    };
    std::vector<Logged> free_drag = drag_out();
    ASSERT_FALSE(free_drag.empty());
    EXPECT_EQ(free_drag.back().message, UINT(WM_LBUTTONDOWN)) << "nothing from outside";

    SetCapture(window);
    std::vector<Logged> captured = drag_out();
    ReleaseCapture();
    ASSERT_GE(captured.size(), 3u);
    const Logged &up = captured.back();
    EXPECT_EQ(up.message, UINT(WM_LBUTTONUP));
    EXPECT_EQ(short(LOWORD(up.lparam)), -20);
    EXPECT_EQ(short(HIWORD(up.lparam)), 45);
    EXPECT_EQ(captured[captured.size() - 2].message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(captured[captured.size() - 2].lparam, up.lparam);

    logged.clear();
    sh("xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy) +
       " click 5 click 4 click 4");
    run_for(window, 200);
    std::vector<int> wheel;
    for (const Logged &l : logged)
        if (l.message == WM_MOUSEWHEEL) wheel.push_back(GET_WHEEL_DELTA_WPARAM(l.wparam));
    EXPECT_EQ(wheel, (std::vector<int>{-WHEEL_DELTA, WHEEL_DELTA, WHEEL_DELTA}));
}

TEST_F(FltkTest, AltMnemonicOpensTheMenuAndTheItemsMnemonicChoosesIt) {
    sh("xdotool key alt+f l");
    run_for(window, 200);
    sh("xdotool key alt+a s");
    run_for(window, 200);
    std::vector<WPARAM> commands;
    for (const Logged &l : logged)
        if (l.message == WM_COMMAND) commands.push_back(l.wparam);
    EXPECT_EQ(commands, (std::vector<WPARAM>{512, 529}));
}

TEST_F(FltkTest, GreyedItemCannotBeChosenAndChangedIdIsPosted) {
    HMENU m = GetMenu(window);
    EnableMenuItem(m, 512, MF_BYCOMMAND | MF_GRAYED);
    char stop[] = "S&top Training";
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING;
    info.wID = 530;
    info.dwTypeData = stop;
    ASSERT_TRUE(SetMenuItemInfoA(m, 529, FALSE, &info));
    run_for(window, 50);
    sh("xdotool key alt+f l Escape Escape");
    run_for(window, 200);
    sh("xdotool key alt+a t");
    run_for(window, 200);
    std::vector<WPARAM> commands;
    for (const Logged &l : logged)
        if (l.message == WM_COMMAND) commands.push_back(l.wparam);
    EXPECT_EQ(commands, (std::vector<WPARAM>{530}));
}

// The FLTK item that shows the command `id` in the window's menu bar, or none.
const Fl_Menu_Item *shown_item(UINT id) {
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
        for (int i = 0; i < w->children(); ++i) {
            Fl_Menu_ *bar = dynamic_cast<Fl_Menu_ *>(w->child(i));
            if (!bar || !bar->menu()) continue;
            for (int k = 0; k < bar->size(); ++k) {
                const Fl_Menu_Item &item = bar->menu()[k];
                if (item.label() && item.callback() &&
                    item.user_data() == reinterpret_cast<void *>(uintptr_t(id)))
                    return &item;
            }
        }
    return nullptr;
}

// FLTK flips a toggle item when it is picked; the mark must follow the program's
// CheckMenuItem alone, as in Win32.
TEST_F(FltkTest, CheckMarkFollowsCheckMenuItemOnly) {
    HMENU m = GetMenu(window);
    CheckMenuItem(m, 529, MF_BYCOMMAND | MF_CHECKED);
    run_for(window, 50);
    const Fl_Menu_Item *item = shown_item(529);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->value());
    sh("xdotool key alt+a s");
    run_for(window, 200);
    item = shown_item(529);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->value()) << "picking it does not uncheck it";
    CheckMenuItem(m, 529, MF_BYCOMMAND | MF_UNCHECKED);
    run_for(window, 50);
    item = shown_item(529);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->value());
    EXPECT_FALSE(item->checkbox()) << "an unchecked item shows no box";
    std::vector<WPARAM> commands;
    for (const Logged &l : logged)
        if (l.message == WM_COMMAND) commands.push_back(l.wparam);
    EXPECT_EQ(commands, (std::vector<WPARAM>{529}));
}

TEST_F(FltkTest, UserResizeChangesTheClientSizeAndRepaints) {
    sh("xdotool search --onlyvisible --name '^smoke$' windowsize --sync 300 245");
    run_for(window, 300);
    RECT r;
    GetClientRect(window, &r);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 245 - bar_h);
    bool sized = false;
    for (const Logged &l : logged)
        if (l.message == WM_SIZE && l.lparam == MAKELPARAM(300, 245 - bar_h)) sized = true;
    EXPECT_TRUE(sized);
    EXPECT_EQ(screen_pixel(origin_x + 290, origin_y + bar_h + 210), fill);
}

int runs_in_menu;
void CALLBACK menu_timer(HWND window, UINT, UINT_PTR, DWORD) {
    // An open FLTK menu holds the pointer grab; a run now is a run behind the menu.
    if (Fl::grab()) runs_in_menu++;
    InvalidateRect(window, nullptr, FALSE);
}

TEST_F(FltkTest, TimersAndPaintsGoOnWhileAMenuIsOpen) {
    runs_in_menu = 0;
    SetTimer(window, 6, 10, menu_timer);
    sh("xdotool key alt+a; (sleep 0.5; xdotool key Escape) &");
    run_for(window, 900);
    KillTimer(window, 6);
    EXPECT_GT(runs_in_menu, 10);
    // The menu closed without choosing anything.
    for (const Logged &l : logged) EXPECT_NE(l.message, UINT(WM_COMMAND));
}

TEST_F(FltkTest, MenuChangedWhileOpenIsShownOnceItCloses) {
    struct Change {
        static void CALLBACK proc(HWND w, UINT, UINT_PTR id, DWORD) {
            char text[] = "S&top Training";
            MENUITEMINFOA info = {};
            info.cbSize = sizeof info;
            info.fMask = MIIM_ID | MIIM_STRING;
            info.wID = 530;
            info.dwTypeData = text;
            SetMenuItemInfoA(GetMenu(w), 529, FALSE, &info);
            KillTimer(w, id);
        }
    };
    SetTimer(window, 7, 100, Change::proc);
    sh("xdotool key alt+a; (sleep 0.4; xdotool key Escape) &");
    run_for(window, 700);
    sh("xdotool key alt+a t");
    run_for(window, 200);
    std::vector<WPARAM> commands;
    for (const Logged &l : logged)
        if (l.message == WM_COMMAND) commands.push_back(l.wparam);
    EXPECT_EQ(commands, (std::vector<WPARAM>{530}));
}

// The window keeps the smallest size the procedure asked for; there is no window manager
// to refuse a smaller one, so the backend undoes it.
TEST_F(FltkTest, AResizeBelowTheMinimumIsUndone) {
    sh("xdotool search --onlyvisible --name '^smoke$' windowsize --sync 20 20");
    run_for(window, 300);
    RECT r;
    GetClientRect(window, &r);
    EXPECT_EQ(r.right, min_w);
    EXPECT_EQ(r.bottom, min_h);
    EXPECT_EQ(screen_pixel(origin_x + min_w - 1, origin_y + bar_h + min_h - 1), fill);
}

// FLTK shows the keys after the tab but acts on none of them: only the program's table
// makes a key a command, and it refuses a greyed item's.
TEST_F(FltkTest, KeysArriveAsKeyMessagesAndOnlyTheProgramsTableMakesCommands) {
    auto commands = [] {
        std::vector<WPARAM> out;
        for (const Logged &l : logged)
            if (l.message == WM_COMMAND) out.push_back(l.wparam);
        return out;
    };
    sh("xdotool key ctrl+l space");
    run_for(window, 300);
    EXPECT_EQ(commands(), std::vector<WPARAM>{});
    std::vector<Logged> seen;
    for (const Logged &l : logged)
        if (l.message == WM_KEYDOWN || l.message == WM_CHAR) seen.push_back(l);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.back().message, UINT(WM_CHAR));
    EXPECT_EQ(seen.back().wparam, WPARAM(' '));

    logged.clear();
    HACCEL keys = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(257));
    ASSERT_NE(keys, nullptr);
    EnableMenuItem(GetMenu(window), 527, MF_BYCOMMAND | MF_GRAYED);
    sh("xdotool key ctrl+l space ctrl+q shift+a");
    run_for(window, 300, keys);
    EXPECT_EQ(commands(), (std::vector<WPARAM>{MAKEWPARAM(512, 1), MAKEWPARAM(529, 1)}));
    std::vector<WPARAM> typed;
    for (const Logged &l : logged)
        if (l.message == WM_CHAR) typed.push_back(l.wparam);
    EXPECT_EQ(typed, std::vector<WPARAM>{'A'}) << "only the key no entry took types";
}

int box_timer_runs;
void CALLBACK box_timer(HWND, UINT, UINT_PTR, DWORD) {
    box_timer_runs++;
    if (Fl::modal()) timers_under_alert++;
}

// FLTK's own modal windows (fl_alert, as its file chooser shows one) run their loop inside
// a handler, outside the layer's loop: resizes, paints and timers must go on under them.
TEST_F(FltkTest, ResizesPaintsAndTimersGoOnUnderAModalWindowOfFltksOwn) {
    Fl_Window opener(origin_x + 320, origin_y, 120, 60, "opener");
    Fl_Button button(10, 10, 100, 40, "alert");
    button.callback([](Fl_Widget *, void *) { fl_alert("an alert of FLTK's own"); });
    opener.end();
    opener.show();
    run_for(window, 300);
    sizes_under_alert = paints_under_alert = timers_under_alert = 0;
    SetTimer(window, 5, 10, box_timer);
    std::string shot = work_dir() + "/vank_user_fltk_alert.ppm";
    std::remove(shot.c_str());
    sh("(xdotool mousemove " + std::to_string(origin_x + 380) + " " +
       std::to_string(origin_y + 30) + " click 1; sleep 0.5; "
       "xdotool search --onlyvisible --name '^smoke$' windowsize --sync 320 280; sleep 0.5; "
       "import -window root -depth 8 " + shot + "; xdotool key Return) &");
    run_for(window, 2500);
    KillTimer(window, 5);
    EXPECT_GT(sizes_under_alert, 0);
    EXPECT_GT(paints_under_alert, 0);
    EXPECT_GT(timers_under_alert, 10);
    RECT r;
    GetClientRect(window, &r);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 280 - bar_h);
    // The grown part of the window was painted while the alert was up.
    EXPECT_EQ(shot_pixel(shot, origin_x + 310, origin_y + 270), fill);
}

TEST_F(FltkTest, MessageBoxWaitsForOkWhileTimersRunBehindIt) {
    box_timer_runs = 0;
    SetTimer(window, 5, 10, box_timer);
    std::string shot = std::getenv("VANK_KEEP_BOX") ? std::getenv("VANK_KEEP_BOX") : "";
    sh("(xdotool search --sync --name '^Box caption$' >/dev/null; sleep 0.5; " +
       (shot.empty() ? std::string() : "import -window root " + shot + "; ") +
       "xdotool search --onlyvisible --name '^Box caption$' windowfocus --sync; xdotool key Return) &");
    EXPECT_EQ(MessageBoxA(window, "the map file @home/a&b.som could not be read", "Box caption",
                          MB_ICONERROR),
              IDOK);
    KillTimer(window, 5);
    EXPECT_GT(box_timer_runs, 10);
}

TEST_F(FltkTest, ACheckedItemIsChosenAsOftenAsAnyOtherAndKeepsItsMark) {
    // FLTK flips a toggle item's mark when it is chosen; the record's mark must win.
    HMENU m = GetMenu(window);
    ASSERT_EQ(CheckMenuItem(m, 529, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
    run_for(window, 50);
    sh("xdotool key alt+a s");
    run_for(window, 200);
    sh("xdotool key alt+a s");
    run_for(window, 200);
    std::vector<WPARAM> commands;
    for (const Logged &l : logged)
        if (l.message == WM_COMMAND) commands.push_back(l.wparam);
    EXPECT_EQ(commands, (std::vector<WPARAM>{529, 529}));
    EXPECT_EQ(CheckMenuItem(m, 529, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
}

const uint32_t second_fill = 0xC8640A;
LRESULT CALLBACK second_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        PixelBuffer *s = gdi_window_surface(window);
        for (uint32_t &p : s->pixels) p = second_fill;
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

TEST_F(FltkTest, ASecondTopLevelWindowShowsItsOwnSurfaceAndDiesWithItsOwner) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = second_proc;
    wc.lpszClassName = "SecondClass";
    RegisterClassA(&wc);  // once per run; a second registration is refused, which is fine
    const int x = origin_x + client_w + 40, w = 120, h = 90;
    RECT r = {0, 0, w, h};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND second = CreateWindowExA(0, "SecondClass", "second", WS_OVERLAPPEDWINDOW, x, origin_y,
                                  r.right - r.left, r.bottom - r.top, window, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(second, nullptr);
    ShowWindow(second, SW_SHOWNORMAL);
    run_for(window, 300);
    // No menu bar: the client area starts at the window's top.
    EXPECT_EQ(screen_pixel(x + 2, origin_y + 2), second_fill);
    EXPECT_EQ(screen_pixel(x + w - 1, origin_y + h - 1), second_fill);
    EXPECT_EQ(screen_pixel(origin_x + 5, origin_y + bar_h + 5), fill);  // the first is as it was
    // The first window's menu keys still reach it, over and over, also after the second
    // window had the keyboard.
    sh("xdotool mousemove " + std::to_string(x + 20) + " " + std::to_string(origin_y + 20) +
       " click 1");
    sh("xdotool search --onlyvisible --name '^second$' windowfocus --sync");
    run_for(window, 100);
    sh("xdotool search --onlyvisible --name '^smoke$' windowfocus --sync");
    sh("xdotool key alt+f l");
    run_for(window, 200);
    sh("xdotool key alt+f l");
    run_for(window, 200);
    std::vector<WPARAM> commands;
    for (const Logged &l : logged)
        if (l.message == WM_COMMAND) commands.push_back(l.wparam);
    EXPECT_EQ(commands, (std::vector<WPARAM>{512, 512}));
    DestroyWindow(window);
    EXPECT_FALSE(window_is_live(second));
    window = nullptr;
    run_for(nullptr, 200);
    EXPECT_NE(screen_pixel(x + 2, origin_y + 2), second_fill);
}

}  // namespace
