// The shell and the view against the real Win32: what the Linux layer imitates is checked
// here on the platform itself (under Wine in CI). The main window is started as WinMain
// starts it, from this program's own copy of the compiled resource script; menu commands
// arrive as WM_COMMAND, and dialogs, message boxes and the file chooser are played by a
// thread timer, which their modal loops dispatch like any other message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/grid.h"
#include "core/presets.h"
#include "core/quality.h"
#include "core/state.h"
#include "platform/win32.h"
#include <winver.h>  // the version information, which a lean <windows.h> leaves out

#include "resources/resource.h"
#include "shell/guide_window.h"
#include "shell/lattice_window.h"
#include "shell/main_window.h"
#include "shell/seed.h"
#include "shell/stats_window.h"
#include "shell/training.h"
#include "view/camera.h"
#include "view/camera.h"
#include "view/lattice.h"
#include "view/picture.h"
#include "view/render.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kGrey = RGB(192, 192, 192);

// --- The user ---------------------------------------------------------------------------
// One thing the user does in a dialog: the step waits until a dialog of this thread with
// the caption `title` is shown, then acts on it. Actions read and set controls directly and
// press buttons by posting, so that no modal loop starts inside the timer callback.
struct UserStep {
    std::string title;
    std::function<void(HWND dialog)> act;
};

struct User {
    std::vector<UserStep> steps;
    size_t next = 0;
    int waited = 0;                     // ticks spent waiting for the current step's dialog
    std::vector<std::string> problems;  // dialogs that never came, or came unasked
};
User g_user;

constexpr UINT kTickMs = 30;
constexpr int kPatienceTicks = 10000 / kTickMs;  // a dialog gets ten seconds to appear

std::string window_text(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string item_text(HWND dialog, int id) {
    char text[512] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The visible dialogs (class "#32770": dialogs, message boxes, the file chooser) of this
// thread, topmost first.
BOOL CALLBACK collect_dialog(HWND window, LPARAM list) {
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "#32770") == 0 && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> thread_dialogs() {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), collect_dialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND thread_dialog(const std::string &title) {
    for (HWND dialog : thread_dialogs())
        if (window_text(dialog) == title) return dialog;
    return nullptr;
}

void press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Closes a dialog nobody is meant to see: Cancel for the settings dialogs, the chooser and
// message boxes, OK for the About box, which ignores Cancel.
void dismiss(HWND dialog) {
    press(dialog, IDCANCEL);
    press(dialog, IDOK);
}

void CALLBACK user_tick(HWND, UINT, UINT_PTR, DWORD) {
    User &user = g_user;
    if (user.next < user.steps.size()) {
        const UserStep &step = user.steps[user.next];
        HWND dialog = thread_dialog(step.title);
        if (dialog == nullptr) {
            if (++user.waited < kPatienceTicks) return;
            user.problems.push_back("no dialog \"" + step.title + "\" appeared");
            user.next = user.steps.size();  // give up; whatever is open is closed below
        } else {
            user.waited = 0;
            ++user.next;
            step.act(dialog);
            return;
        }
    }
    // Every step has run: a dialog now open was not expected.
    for (HWND dialog : thread_dialogs()) {
        std::string text = item_text(dialog, 0xFFFF);  // a message box's text
        user.problems.push_back("unexpected dialog \"" + window_text(dialog) + "\"" +
                                (text.empty() ? "" : ": " + text));
        dismiss(dialog);
    }
}

// Runs `command` (which opens modal windows) while the user plays `steps`, and reports a
// step that never ran or a dialog that should not have opened.
void play(std::vector<UserStep> steps, const std::function<void()> &command) {
    g_user = User{};
    g_user.steps = std::move(steps);
    UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, user_tick);
    ASSERT_NE(timer, 0u);
    command();
    KillTimer(nullptr, timer);
    for (const std::string &problem : g_user.problems) ADD_FAILURE() << problem;
    EXPECT_EQ(g_user.next, g_user.steps.size()) << "steps left undone";
}

// --- The main window --------------------------------------------------------------------
void command(UINT id) { SendMessageA(view.window, WM_COMMAND, id, 0); }

// Runs the message loop for `ms` milliseconds or until `done` holds.
bool pump_until(DWORD ms, const std::function<bool()> &done) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(1);
    }
    return true;
}

std::string menu_text(UINT id) {
    char text[128] = "";
    if (GetMenuStringA(GetMenu(view.window), id, text, sizeof text, MF_BYCOMMAND) == 0)
        return "<none>";
    return text;
}

bool menu_grayed(UINT id) {
    return (GetMenuState(GetMenu(view.window), id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

std::string title_for(int32_t steps) {
    char text[64];
    std::snprintf(text, sizeof text, "vank %10ld", static_cast<long>(steps));
    return text;
}

class Win32Shell : public ::testing::Test {
protected:
    void SetUp() override {
        app_reset();
        instance_ = GetModuleHandleA(nullptr);
        ASSERT_EQ(main_window_start(instance_, nullptr, SW_SHOWNOACTIVATE), 0);
        window_ = view.window;
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        KillTimer(window_, kTrainingTimer);
        main_window_finish();
        if (window_ != nullptr) DestroyWindow(window_);
        // WM_DESTROY posted the quit message; it goes with everything else still queued.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassA(kMainWindowClass, instance_);
        app_reset();
    }
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(Win32Shell, WindowHasTheClientSizeTitleAndMenuOfTheResources) {
    RECT client;
    ASSERT_TRUE(GetClientRect(view.window, &client));
    EXPECT_EQ(client.right - client.left, 319);
    EXPECT_EQ(client.bottom - client.top, 319);
    EXPECT_EQ(window_text(view.window), "vank");

    HMENU menu = GetMenu(view.window);
    ASSERT_NE(menu, nullptr);
    const char *popups[] = {"&File", "&Actions", "&Settings", "&View", "&Help"};
    ASSERT_EQ(GetMenuItemCount(menu), 5);
    for (int i = 0; i < 5; ++i) {
        char text[64] = "";
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, popups[i]);
    }
    EXPECT_EQ(menu_text(IDM_START_TRAINING), "&Start Training\tSpace");
    EXPECT_EQ(menu_text(IDM_STOP_TRAINING), "<none>");
    EXPECT_EQ(menu_text(IDM_ABOUT), "&About VANK...");
    EXPECT_EQ(menu_text(IDM_STATISTICS), "&Statistics");
}

bool statistics_checked() {
    return (GetMenuState(GetMenu(view.window), IDM_STATISTICS, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

int pixels_of(HDC dc, int width, int height, COLORREF colour) {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) n += GetPixel(dc, x, y) == colour;
    return n;
}

// The Statistics window as a real owned top-level window: checked in the menu while open,
// its picture drawn through the real GDI (text and all four curves), its figures those of
// map_quality, closed by its close box and by the main window's end.
TEST_F(Win32Shell, StatisticsWindowThroughTheRealGdi) {
    app.params.patterns_per_redraw = 100;
    app.params.delay = 0.01;
    command(IDM_STATISTICS);
    ASSERT_NE(stats.window, nullptr);
    EXPECT_EQ(window_text(stats.window), "vank statistics");
    EXPECT_EQ(GetWindow(stats.window, GW_OWNER), view.window);
    EXPECT_TRUE(statistics_checked());

    command(IDM_START_TRAINING);
    EXPECT_TRUE(pump_until(10000, [] { return run_history.count >= 5; }))
        << "measurements: " << run_history.count;
    command(IDM_STOP_TRAINING);
    UpdateWindow(stats.window);
    MapQuality q;
    ASSERT_EQ(map_quality(app.grid, app.params.shape, kQualitySamples, &q), ErrOk);
    char qe[32];
    std::snprintf(qe, sizeof qe, "%.4f", q.quantization_error);
    EXPECT_STREQ(stats.panel.value[6], qe);
    ASSERT_NE(stats.memory_dc, nullptr);
    const int w = stats.bitmap_width, h = stats.bitmap_height;
    for (COLORREF colour :
         {kStatsQeColour, kStatsTeColour, kStatsRateColour, kStatsRadiusColour})
        EXPECT_GT(pixels_of(stats.memory_dc, w, h, colour), 20) << std::hex << colour;
    int dark = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < w; ++x) dark += GetRValue(GetPixel(stats.memory_dc, x, y)) < 100;
    EXPECT_GT(dark, 200) << "the figures are written";

    SendMessageA(stats.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(stats.window, nullptr);
    EXPECT_FALSE(statistics_checked());
    EXPECT_TRUE(IsWindow(view.window));

    // Destroying the main window (Quit) destroys its owned window first.
    command(IDM_STATISTICS);
    HWND owned = stats.window;
    ASSERT_NE(owned, nullptr);
    DestroyWindow(view.window);
    window_ = nullptr;
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_EQ(stats.window, nullptr);
}

// The lattice window as a real owned window with its own menu: each view drawn through the
// real GDI as lattice_picture draws it, a click marking the node on the main window's net,
// and Full Screen on the real Win32 there and back.
TEST_F(Win32Shell, LatticeWindowAndFullScreenThroughTheRealWin32) {
    app.params.width = 8;
    app.params.height = 5;
    command(IDM_INITIALIZE);
    command(IDM_LATTICE);
    ASSERT_NE(lattice.window, nullptr);
    EXPECT_EQ(window_text(lattice.window), "vank lattice");
    EXPECT_EQ(GetWindow(lattice.window, GW_OWNER), view.window);
    EXPECT_NE(GetMenuState(GetMenu(view.window), IDM_LATTICE, MF_BYCOMMAND) & MF_CHECKED, 0u);
    RECT client;
    ASSERT_TRUE(GetClientRect(lattice.window, &client));
    for (int32_t v = 0; v < kLatticeViewCount; ++v) {
        SendMessageA(lattice.window, WM_COMMAND, WPARAM(IDM_LATTICE_VIEW_FIRST + v), 0);
        UpdateWindow(lattice.window);
        ASSERT_NE(lattice.memory_dc, nullptr);
        EXPECT_NE(GetMenuState(GetMenu(lattice.window), UINT(IDM_LATTICE_VIEW_FIRST + v),
                               MF_BYCOMMAND) & MF_CHECKED, 0u);
        std::vector<int32_t> winners(kQualitySamples);
        MapQuality q;
        ASSERT_EQ(map_quality_winners(app.grid, app.params.shape, kQualitySamples, &q,
                                      winners.data()), ErrOk);
        const LatticeScene scene{app.grid, app.params.shape, v, winners.data(),
                                 kQualitySamples, -1, nullptr};
        ScenePicture picture;
        ASSERT_EQ(lattice_picture(scene, client.right, client.bottom, nullptr, &picture), ErrOk);
        int differ = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) {
                const COLORREF c = GetPixel(lattice.memory_dc, x, y);
                const uint32_t p = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 |
                                   GetBValue(c);
                differ += p != picture.pixels[size_t(y) * client.right + x];
            }
        EXPECT_EQ(differ, 0) << "view " << v;
    }
    const LatticeLayout l = lattice_layout(client.right, client.bottom, 8, 5);
    const RECT cell = lattice_cell(l, 4, 6);
    SendMessageA(lattice.window, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(cell.left + 1, cell.top + 1));
    EXPECT_EQ(view_layers.marked, 4 * 8 + 6);
    UpdateWindow(view.window);
    HDC dc = GetDC(view.window);
    RECT main_client;
    GetClientRect(view.window, &main_client);
    EXPECT_GT(pixels_of(dc, main_client.right, main_client.bottom, kLatticeMarkColour), 30);
    ReleaseDC(view.window, dc);

    RECT before;
    ASSERT_TRUE(GetWindowRect(view.window, &before));
    command(IDM_FULL_SCREEN);
    EXPECT_TRUE(view_layers.full_screen);
    RECT full;
    GetWindowRect(view.window, &full);
    EXPECT_EQ(full.right - full.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(full.bottom - full.top, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_NE(GetMenu(view.window), nullptr);
    SendMessageA(view.window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(view_layers.full_screen);
    RECT after;
    GetWindowRect(view.window, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);

    SendMessageA(lattice.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(lattice.window, nullptr);
    EXPECT_EQ(GetMenuState(GetMenu(view.window), IDM_LATTICE, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

// Win32 keeps the window from being sized below what WM_GETMINMAXINFO answers.
TEST_F(Win32Shell, TheWindowKeepsItsMinimumClientSize) {
    ASSERT_TRUE(SetWindowPos(view.window, nullptr, 0, 0, 10, 10,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    RECT client;
    ASSERT_TRUE(GetClientRect(view.window, &client));
    EXPECT_GE(client.right, 200);
    EXPECT_GE(client.bottom, 150 - GetSystemMetrics(SM_CYMENU))
        << "a narrow window's menu may wrap into a second row";
    MINMAXINFO limits = {};
    SendMessageA(view.window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    RECT frame = {0, 0, 200, 150};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, TRUE);
    EXPECT_EQ(limits.ptMinTrackSize.x, frame.right - frame.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, frame.bottom - frame.top);
}

// The off-screen picture of a fresh square map: white, the grey outline from (8, 311) to
// (311, 8), the net in black and no other colour, also in the window after the copy.
TEST_F(Win32Shell, InitializeDrawsTheMapThroughTheRealGdi) {
    command(IDM_INITIALIZE);
    ASSERT_NE(app.grid, nullptr);
    HDC picture = view.render.memory_dc;
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(view.render.bitmap, nullptr);
    EXPECT_EQ(view.render.bitmap_width, 320);
    EXPECT_EQ(view.render.bitmap_height, 320);

    for (POINT corner : {POINT{8, 311}, POINT{311, 311}, POINT{311, 8}, POINT{8, 8}})
        EXPECT_EQ(GetPixel(picture, corner.x, corner.y), kGrey) << corner.x << "," << corner.y;
    EXPECT_EQ(GetPixel(picture, 2, 2), kWhite);
    EXPECT_EQ(GetPixel(picture, 316, 316), kWhite);

    int black = 0, other = 0;
    for (int y = 0; y < 319; ++y)
        for (int x = 0; x < 319; ++x) {
            COLORREF c = GetPixel(picture, x, y);
            if (c == kBlack)
                ++black;
            else if (c != kWhite && c != kGrey)
                ++other;
        }
    // A 10 x 10 net of 180 segments within +-0.5 of the centre: well over a hundred pixels.
    EXPECT_GT(black, 150);
    EXPECT_EQ(other, 0) << "the picture holds only white, grey and black";

    // The copy reached the window.
    EXPECT_EQ(GetPixel(view.render.window_dc, 8, 311), kGrey);
    EXPECT_EQ(window_text(view.window), "vank") << "the count 0 leaves the plain name";
}

TEST_F(Win32Shell, TrainingRunsOnTheWindowTimerAndSwitchesTheMenu) {
    app.params.delay = 0.01;
    command(IDM_START_TRAINING);
    EXPECT_EQ(app.training, 1);
    EXPECT_EQ(app.steps, 1) << "the first batch runs at once";
    EXPECT_EQ(window_text(view.window), title_for(1));
    EXPECT_EQ(menu_text(IDM_STOP_TRAINING), "S&top Training\tSpace");
    EXPECT_EQ(menu_text(IDM_START_TRAINING), "<none>");
    EXPECT_TRUE(menu_grayed(IDM_LOAD_MAP));
    EXPECT_TRUE(menu_grayed(IDM_GRID_SHAPE));
    EXPECT_FALSE(menu_grayed(IDM_SAVE_MAP));
    EXPECT_FALSE(menu_grayed(IDM_PARAMETERS));

    EXPECT_TRUE(pump_until(5000, [] { return app.steps >= 5; })) << "steps: " << app.steps;
    pump_until(50, [] { return false; });  // the redraw of the last batch is done
    EXPECT_EQ(window_text(view.window), title_for(app.steps));

    command(IDM_STOP_TRAINING);
    EXPECT_EQ(app.training, 0);
    EXPECT_EQ(menu_text(IDM_START_TRAINING), "&Start Training\tSpace");
    EXPECT_EQ(menu_text(IDM_STOP_TRAINING), "<none>");
    EXPECT_FALSE(menu_grayed(IDM_LOAD_MAP));
    EXPECT_FALSE(menu_grayed(IDM_GRID_SHAPE));
    int32_t stopped_at = app.steps;
    pump_until(200, [] { return false; });
    EXPECT_EQ(app.steps, stopped_at) << "no batch after Stop Training";
}

// The menu's keys on the real Win32: the table windres compiled, the real
// TranslateAcceleratorA, and the program's loop step. Ctrl is held through the thread's
// keyboard state, which is what TranslateAcceleratorA reads.
void press_key(UINT key, bool control) {
    BYTE state[256] = {};
    state[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(state);
    MSG message = {view.window, WM_KEYDOWN, key, 1, DWORD(GetMessageTime()), {0, 0}};
    main_window_handle_message(&message);
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);
}

TEST_F(Win32Shell, MenuKeysRunTheirCommandsAndNotWhileTheirItemIsGreyed) {
    app.params.delay = 0.01;
    SetCapture(view.window);  // a drag is on: the keys of menu items wait for its end
    press_key(VK_SPACE, false);
    EXPECT_EQ(app.training, 0) << "no key of a menu item while the mouse is captured";
    ReleaseCapture();
    press_key(VK_SPACE, false);
    EXPECT_EQ(app.training, 1) << "Space starts training";
    play({}, [] { press_key('O', true); });  // Load Map is greyed: no chooser may open
    press_key(VK_SPACE, false);
    EXPECT_EQ(app.training, 0) << "Space stops it again";

    app.steps = 7;
    press_key('I', false);
    EXPECT_EQ(app.steps, 7) << "I without Ctrl is no key of the menu";
    press_key('I', true);
    EXPECT_EQ(app.steps, 0) << "Ctrl+I initialises";
    camera_move(view.camera, 0, 1, 0);
    press_key(VK_HOME, false);
    EXPECT_NEAR(view.camera->view.position[2], 5.0, 1e-12) << "Home resets the view";
    ValidateRect(view.window, nullptr);
    press_key(VK_F5, false);
    RECT dirty = {};
    EXPECT_TRUE(GetUpdateRect(view.window, &dirty, FALSE)) << "F5 redraws";

    play({{"Load Map...", [](HWND chooser) { press(chooser, IDCANCEL); }}},
         [] { press_key('O', true); });

    const int32_t steps = app.steps;
    press_key(VK_F8, false);
    EXPECT_EQ(app.steps, steps + 1) << "F8 trains a single step";
}

// Single Step and the View items on the real menu and GDI: the count, the explanation's
// red marks and its caption in the picture, greyed while training, the check marks.
TEST_F(Win32Shell, SingleStepAndTheViewItems) {
    auto red_pixels = [] {
        int n = 0;
        for (int y = 0; y < 319; ++y)
            for (int x = 0; x < 319; ++x) n += GetPixel(view.render.memory_dc, x, y) == RGB(255, 0, 0);
        return n;
    };
    for (int i = 1; i <= 3; ++i) command(IDM_SINGLE_STEP);
    ASSERT_NE(app.grid, nullptr);
    EXPECT_EQ(app.steps, 3);
    EXPECT_EQ(app.training, 0);
    EXPECT_EQ(window_text(view.window), title_for(3));
    EXPECT_GT(red_pixels(), 20) << "the pattern's disc and the winner's ring";
    int caption = 0;  // dark pixels of the text in the bottom rows
    for (int y = 300; y < 319; ++y)
        for (int x = 0; x < 319; ++x) caption += GetRValue(GetPixel(view.render.memory_dc, x, y)) < 100;
    EXPECT_GT(caption, 100);

    command(IDM_START_TRAINING);
    EXPECT_TRUE(menu_grayed(IDM_SINGLE_STEP));
    EXPECT_EQ(red_pixels(), 0) << "the batch ended the explanation";
    command(IDM_STOP_TRAINING);
    EXPECT_FALSE(menu_grayed(IDM_SINGLE_STEP));

    HMENU menu = GetMenu(view.window);
    auto checked = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    EXPECT_EQ(menu_text(IDM_DEPTH_SHADING), "&Depth Shading");
    EXPECT_EQ(menu_text(IDM_COLOR_BY_STRETCH), "Colour by S&tretch");
    EXPECT_FALSE(checked(IDM_DEPTH_SHADING));
    EXPECT_FALSE(checked(IDM_COLOR_BY_STRETCH));
    command(IDM_COLOR_BY_STRETCH);
    EXPECT_TRUE(checked(IDM_COLOR_BY_STRETCH));
    command(IDM_DEPTH_SHADING);
    EXPECT_TRUE(checked(IDM_DEPTH_SHADING));
    command(IDM_DEPTH_SHADING);
    EXPECT_FALSE(checked(IDM_DEPTH_SHADING));
    // A fresh map is crumpled: lines far longer and shorter than the median, red and blue.
    command(IDM_INITIALIZE);
    int red = 0, blue = 0;
    for (int y = 0; y < 319; ++y)
        for (int x = 0; x < 319; ++x) {
            COLORREF c = GetPixel(view.render.memory_dc, x, y);
            red += c == RGB(255, 0, 0);
            blue += c == RGB(0, 0, 255);
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 10);
}

std::string combo_entry(HWND dialog, int id, int index) {
    char text[128] = "";
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(Win32Shell, ParametersDialogShowsAndLimitsTheSettings) {
    play({{"Parameters...",
           [](HWND dialog) {
               EXPECT_EQ(item_text(dialog, IDC_LEARNING_RATE), "0.6");
               EXPECT_EQ(item_text(dialog, IDC_LEARNING_RATE_DECAY), "-0.1");
               EXPECT_EQ(item_text(dialog, IDC_DELAY), "0.05");
               EXPECT_EQ(GetDlgItemInt(dialog, IDC_PATTERNS, nullptr, FALSE), 1u);
               EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_NEIGHBORHOOD, CB_GETCOUNT, 0, 0), 2);
               EXPECT_EQ(combo_entry(dialog, IDC_NEIGHBORHOOD, 0), "rectangular");
               EXPECT_EQ(combo_entry(dialog, IDC_NEIGHBORHOOD, 1), "Gaussian");
               EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_NEIGHBORHOOD, CB_GETCURSEL, 0, 0), 1);

               SetDlgItemTextA(dialog, IDC_LEARNING_RATE, "abc");
               SetDlgItemTextA(dialog, IDC_DELAY, "0.0001");
               SetDlgItemTextA(dialog, IDC_PATTERNS, "5000");
               SetDlgItemTextA(dialog, IDC_RADIUS, "  3.25xyz");
               SendDlgItemMessageA(dialog, IDC_NEIGHBORHOOD, CB_SETCURSEL, 0, 0);
               press(dialog, IDOK);
           }}},
         [] { command(IDM_PARAMETERS); });
    EXPECT_EQ(app.params.learning_rate, 1e-12);
    EXPECT_EQ(app.params.delay, 0.001);
    EXPECT_EQ(app.params.patterns_per_redraw, 1000);
    EXPECT_EQ(app.params.radius, 3.25);
    EXPECT_EQ(app.params.neighborhood, NeighborhoodRectangular);

    // Esc (IDCANCEL) leaves everything as it was.
    play({{"Parameters...",
           [](HWND dialog) {
               SetDlgItemTextA(dialog, IDC_LEARNING_RATE, "0.9");
               press(dialog, IDCANCEL);
           }}},
         [] { command(IDM_PARAMETERS); });
    EXPECT_EQ(app.params.learning_rate, 1e-12);
}

TEST_F(Win32Shell, GridShapeDialogLimitsTheSizeAndDiscardsAMapOfAnotherSize) {
    command(IDM_INITIALIZE);
    play({{"Grid/Shape...",
           [](HWND dialog) {
               EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_SHAPE, CB_GETCOUNT, 0, 0), 8);
               EXPECT_EQ(combo_entry(dialog, IDC_SHAPE, 0), "square");
               EXPECT_EQ(combo_entry(dialog, IDC_SHAPE, 7), "cube");
               EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_SHAPE, CB_GETCURSEL, 0, 0), 0);
               EXPECT_EQ(GetDlgItemInt(dialog, IDC_WIDTH, nullptr, FALSE), 10u);
               SendDlgItemMessageA(dialog, IDC_SHAPE, CB_SETCURSEL, ShapeSphere, 0);
               SetDlgItemTextA(dialog, IDC_WIDTH, "250");
               SetDlgItemTextA(dialog, IDC_HEIGHT, "");
               press(dialog, IDOK);
           }}},
         [] { command(IDM_GRID_SHAPE); });
    EXPECT_EQ(app.params.shape, ShapeSphere);
    EXPECT_EQ(app.params.width, 100);
    EXPECT_EQ(app.params.height, 1);
    EXPECT_EQ(app.grid, nullptr) << "a map of the old size is gone";
}

// The About box: its picture was compiled in, and Esc does not close it; OK does.
TEST_F(Win32Shell, AboutBoxShowsItsPictureAndIgnoresEsc) {
    play({{"About VANK",
           [](HWND dialog) {
               HBITMAP picture = nullptr;
               for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
                    child = GetWindow(child, GW_HWNDNEXT)) {
                   if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
                       picture = reinterpret_cast<HBITMAP>(
                           SendMessageA(child, STM_GETIMAGE, IMAGE_BITMAP, 0));
               }
               EXPECT_NE(picture, nullptr) << "the About picture is loaded";
               BITMAP info = {};
               if (picture != nullptr && GetObjectA(picture, sizeof info, &info) != 0) {
                   EXPECT_EQ(info.bmWidth, 100);
                   EXPECT_EQ(info.bmHeight, 101);
               }
               press(dialog, IDCANCEL);
           }},
          {"About VANK", [](HWND dialog) { press(dialog, IDOK); }}},
         [] { command(IDM_ABOUT); });
}

// Every line of the About box fits its rectangle in the dialog's real font and stands
// clear of the picture.
TEST_F(Win32Shell, AboutBoxLinesFitAndStandClearOfThePicture) {
    play({{"About VANK",
           [](HWND dialog) {
               HDC dc = GetDC(dialog);
               HGDIOBJ old = SelectObject(
                   dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
               RECT picture = {};
               std::vector<std::pair<std::string, RECT>> lines;
               for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
                    child = GetWindow(child, GW_HWNDNEXT)) {
                   char name[16] = "";
                   GetClassNameA(child, name, sizeof name);
                   if (lstrcmpiA(name, "Static") != 0) continue;
                   RECT r;
                   GetWindowRect(child, &r);
                   MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
                   if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
                       picture = r;
                   else
                       lines.emplace_back(window_text(child), r);
               }
               EXPECT_EQ(lines.size(), 7u);
               for (const auto &line : lines) {
                   SIZE extent = {};
                   GetTextExtentPoint32A(dc, line.first.c_str(), int(line.first.size()), &extent);
                   EXPECT_LE(extent.cx, line.second.right - line.second.left) << line.first;
                   RECT overlap;
                   EXPECT_FALSE(IntersectRect(&overlap, &line.second, &picture))
                       << "\"" << line.first << "\" runs into the picture";
               }
               SelectObject(dc, old);
               ReleaseDC(dialog, dc);
               press(dialog, IDOK);
           }}},
         [] { command(IDM_ABOUT); });
}

// The About box gives the version of CMakeLists.txt's project().
TEST_F(Win32Shell, AboutBoxGivesTheProjectVersion) {
    play({{"About VANK",
           [](HWND dialog) {
               std::vector<std::string> texts;
               for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
                    child = GetWindow(child, GW_HWNDNEXT))
                   texts.push_back(window_text(child));
               const std::string version = std::string("Version ") + VANK_PROJECT_VERSION;
               EXPECT_NE(std::find(texts.begin(), texts.end(), version), texts.end())
                   << "no \"" << version << "\" in the About box";
               press(dialog, IDOK);
           }}},
         [] { command(IDM_ABOUT); });
}

// --- What Windows shows of the program file ---------------------------------------------
// The icon group holds each size the build drew, each loads at its size, and the window
// class carries the icon.
TEST_F(Win32Shell, TheIconAtEachSizeAndOnTheWindow) {
    HRSRC found = FindResourceA(instance_, MAKEINTRESOURCEA(IDI_VANK), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(found, nullptr);
    const BYTE *group = static_cast<const BYTE *>(LockResource(LoadResource(instance_, found)));
    ASSERT_NE(group, nullptr);
    ASSERT_GE(SizeofResource(instance_, found), 6u);
    const int count = group[4] | group[5] << 8;
    ASSERT_EQ(count, 3);
    const int sizes[] = {48, 128, 256};
    for (int i = 0; i < count; ++i) {
        const int size = sizes[i];
        SCOPED_TRACE(size);
        const BYTE *entry = group + 6 + 14 * i;  // a GRPICONDIRENTRY
        EXPECT_EQ(entry[0], size & 0xff);       // 256 is written as 0
        EXPECT_EQ(entry[6] | entry[7] << 8, 32);
        HICON icon = static_cast<HICON>(
            LoadImageA(instance_, MAKEINTRESOURCEA(IDI_VANK), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour = {};
        ASSERT_NE(GetObjectA(info.hbmColor, sizeof colour, &colour), 0);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrA(view.window, GCLP_HICON)),
              LoadIconA(instance_, MAKEINTRESOURCEA(IDI_VANK)));
}

// The version information Explorer shows gives project()'s version in its numbers and texts.
TEST(Win32Resources, VersionInformationGivesTheProjectVersion) {
    char path[MAX_PATH] = "";
    ASSERT_NE(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, data.data()));

    unsigned parts[4] = {0, 0, 0, 0};
    ASSERT_GE(std::sscanf(VANK_PROJECT_VERSION, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2],
                          &parts[3]), 2);
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD file[4] = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                           HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
    const DWORD product[4] = {HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                              HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(file[i], parts[i]) << "file version part " << i;
        EXPECT_EQ(product[i], parts[i]) << "product version part " << i;
    }
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

    auto text = [&](const char *name) {
        char *value = nullptr;
        UINT chars = 0;
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void **>(&value), &chars) ||
            value == nullptr)
            return std::string("<none>");
        return std::string(value);
    };
    EXPECT_EQ(text("ProductName"), "vank");
    EXPECT_EQ(text("ProductVersion"), VANK_PROJECT_VERSION);
    EXPECT_EQ(text("FileVersion"), VANK_PROJECT_VERSION);
    EXPECT_NE(text("FileDescription"), "<none>");
}

// --- Files ----------------------------------------------------------------------------
std::string temporary_folder() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    char folder[MAX_PATH];
    std::snprintf(folder, sizeof folder, "%svank-win32-%lu", base,
                  static_cast<unsigned long>(GetCurrentProcessId()));
    CreateDirectoryA(folder, nullptr);
    return folder;
}

std::vector<std::string> folder_entries(const std::string &folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (std::strcmp(entry.cFileName, ".") != 0 && std::strcmp(entry.cFileName, "..") != 0)
            names.push_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

void remove_folder(const std::string &folder) {
    for (const std::string &name : folder_entries(folder))
        DeleteFileA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

// Types `name` into the chooser and presses its OK button. The name field is the combo box
// cmb13 (0x47C) in the Explorer-style chooser, the edit edt1 (0x480) in older ones.
UserStep choose(const std::string &title, const std::string &name) {
    return {title, [name](HWND chooser) {
                HWND field = GetDlgItem(chooser, 0x47C);
                if (field == nullptr) field = GetDlgItem(chooser, 0x480);
                ASSERT_NE(field, nullptr) << "no name field in the chooser";
                SetWindowTextA(field, name.c_str());
                press(chooser, IDOK);
            }};
}

// The save chooser's question before it replaces a file, a message box over the chooser
// with the chooser's title: `reply` (IDYES or IDNO) is pressed on it. Until it has come up
// the chooser itself has the title, and the step waits.
UserStep answer_replace(const std::string &title, int reply) {
    return {title, [reply](HWND dialog) {
                if (item_text(dialog, 0xFFFF).find("exists") == std::string::npos) {
                    --g_user.next;
                    return;
                }
                press(dialog, reply);
            }};
}

// Cancel on the chooser titled `title` once it is back after the question.
UserStep cancel_chooser(const std::string &title) {
    return {title, [](HWND dialog) {
                if (item_text(dialog, 0xFFFF).find("exists") != std::string::npos) {
                    --g_user.next;
                    return;
                }
                press(dialog, IDCANCEL);
            }};
}

UserStep expect_message(const std::string &start) {
    return {"vank", [start](HWND box) {
                std::string text = item_text(box, 0xFFFF);
                EXPECT_EQ(text.compare(0, start.size(), start), 0) << text;
                press(box, IDOK);
            }};
}

std::vector<double> weights() {
    std::vector<double> all;
    if (app.grid == nullptr) return all;
    for (int32_t r = 0; r < app.grid->height; ++r)
        for (int32_t c = 0; c < app.grid->width; ++c) {
            const MapNode &node = app.grid->rows[r][c];
            all.insert(all.end(), {node.x, node.y, node.z});
        }
    return all;
}

// Saving through the chooser adds the default extension, saving again replaces the file
// (Windows' rename does not overwrite), loading it back restores the weights as written,
// and a file with a bad shape number is refused with its path.
TEST_F(Win32Shell, MapFilesThroughTheRealFileChooser) {
    std::string folder = temporary_folder();
    std::string map = folder + "\\test.som";

    play({expect_message("no self-organizing map created yet")},
         [] { command(IDM_SAVE_MAP); });

    command(IDM_INITIALIZE);
    play({choose("Save Map...", folder + "\\test")}, [] { command(IDM_SAVE_MAP); });
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"test.som"});

    // Again, onto the existing file: the chooser opens with the last name and asks before it
    // replaces the file. No goes back to the chooser, where Cancel leaves the file alone.
    app.params.shape = ShapeCircle;
    const UserStep pick_existing = {"Save Map...", [map](HWND chooser) {
                                        HWND field = GetDlgItem(chooser, 0x47C);
                                        if (field == nullptr) field = GetDlgItem(chooser, 0x480);
                                        EXPECT_NE(window_text(field).find("test.som"),
                                                  std::string::npos)
                                            << window_text(field);
                                        SetWindowTextA(field, map.c_str());
                                        press(chooser, IDOK);
                                    }};
    auto first_number = [map] {
        int shape = -1;
        FILE *file = std::fopen(map.c_str(), "r");
        if (file) {
            if (std::fscanf(file, "%d", &shape) != 1) shape = -1;
            std::fclose(file);
        }
        return shape;
    };
    play({pick_existing, answer_replace("Save Map...", IDNO), cancel_chooser("Save Map...")},
         [] { command(IDM_SAVE_MAP); });
    EXPECT_EQ(first_number(), int(ShapeSquare)) << "No kept the file";
    play({pick_existing, answer_replace("Save Map...", IDYES)}, [] { command(IDM_SAVE_MAP); });
    EXPECT_EQ(first_number(), int(ShapeCircle)) << "Yes replaced it";
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"test.som"})
        << "no temporary or set-aside file stays";
    std::vector<double> saved = weights();

    command(IDM_INITIALIZE);  // other weights
    app.params.shape = ShapeSquare;
    app.steps = 7;
    play({choose("Load Map...", map)}, [] { command(IDM_LOAD_MAP); });
    ASSERT_NE(app.grid, nullptr);
    EXPECT_EQ(app.params.shape, ShapeCircle);
    EXPECT_EQ(app.steps, 0);
    std::vector<double> loaded = weights();
    ASSERT_EQ(loaded.size(), saved.size());
    // Each weight as the file holds it: six decimals.
    for (size_t i = 0; i < saved.size(); ++i) {
        char written[32];
        std::snprintf(written, sizeof written, "%.6f", saved[i]);
        EXPECT_EQ(loaded[i], std::strtod(written, nullptr)) << i << ": " << saved[i];
    }

    std::string bad = folder + "\\bad.som";
    FILE *file = std::fopen(bad.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("9 1 1\n\n0 0 0\n", file);
    std::fclose(file);
    play({choose("Load Map...", bad), expect_message("read error on file\n" + bad)},
         [] { command(IDM_LOAD_MAP); });
    EXPECT_EQ(weights(), loaded) << "the current map stays";
    EXPECT_EQ(app.params.shape, ShapeCircle);

    remove_folder(folder);
}

// --- The seed and pictures ------------------------------------------------------------
// Random Seed... shows the seed in use and starts the generator afresh from the one typed.
TEST_F(Win32Shell, RandomSeedDialogReseedsTheGenerator) {
    seed_reseed(31337);
    play({{"Random Seed...",
           [](HWND dialog) {
               EXPECT_EQ(item_text(dialog, IDC_SEED), "31337");
               SetDlgItemTextA(dialog, IDC_SEED, "808");
               press(dialog, IDOK);
           }}},
         [] { command(IDM_RANDOM_SEED); });
    EXPECT_EQ(seed_in_use(), 808u);
    const int first = random_next();
    random_seed(808);
    EXPECT_EQ(random_next(), first);
}

// Export Picture through the real chooser: a PNG file of the client size holding, pixel for
// pixel, the window's own off-screen picture.
TEST_F(Win32Shell, ExportPictureWritesWhatTheWindowShows) {
    std::string folder = temporary_folder();
    app.params.shape = ShapeTriangle;
    command(IDM_INITIALIZE);
    play({choose("Export Picture...", folder + "\\picture")},
         [] { command(IDM_EXPORT_PICTURE); });
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"picture.png"});

    int width = 0, height = 0, channels = 0;
    const std::string path = folder + "\\picture.png";
    unsigned char *rgb = stbi_load(path.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(rgb, nullptr) << "no PNG file";
    EXPECT_EQ(width, 319);
    EXPECT_EQ(height, 319);
    int differ = 0;
    for (int y = 0; y < height && y < 319; ++y)
        for (int x = 0; x < width && x < 319; ++x) {
            const unsigned char *p = rgb + 3 * (size_t(y) * width + x);
            differ += GetPixel(view.render.memory_dc, x, y) != RGB(p[0], p[1], p[2]);
        }
    EXPECT_EQ(differ, 0) << "pixels unlike the window's picture";
    stbi_image_free(rgb);
    remove_folder(folder);
}

// --- Presets ----------------------------------------------------------------------------
// The Presets submenu of the compiled script holds the table's presets in order; choosing
// one sets the settings and drops a map of another size; the items are greyed while
// training and a command that arrives then is refused.
TEST_F(Win32Shell, PresetsSetTheSettingsAndAreGreyedWhileTraining) {
    for (int32_t i = 0; i < kPresetCount; ++i) {
        std::string text = menu_text(IDM_PRESET_FIRST + i);
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        EXPECT_NE(text.find(kPresets[i].title), std::string::npos) << text;
        EXPECT_NE(text.find(" steps)"), std::string::npos) << text;
    }
    // After the table's last item comes none of its own: the data sets' presets, whose ids
    // follow on, or nothing.
    if (IDM_PRESET_FIRST + kPresetCount != IDM_DATA_PRESET_FIRST) {
        EXPECT_EQ(menu_text(IDM_PRESET_FIRST + kPresetCount), "<none>");
    }

    command(IDM_INITIALIZE);
    ASSERT_NE(app.grid, nullptr);
    command(IDM_PRESET_FIRST + 3);
    const TrainingParameters &cosine = kPresets[3].params;
    EXPECT_EQ(app.params.shape, cosine.shape);
    EXPECT_EQ(app.params.width, cosine.width);
    EXPECT_EQ(app.params.radius, cosine.radius);
    EXPECT_EQ(app.params.radius_decay, cosine.radius_decay);
    EXPECT_EQ(app.params.patterns_per_redraw, cosine.patterns_per_redraw);
    EXPECT_EQ(app.grid, nullptr) << "the 10 x 10 map does not fit a 30 x 30 preset";

    command(IDM_START_TRAINING);
    for (int32_t i = 0; i < kPresetCount; ++i) EXPECT_TRUE(menu_grayed(IDM_PRESET_FIRST + i)) << i;
    command(IDM_PRESET_FIRST);
    EXPECT_EQ(app.params.width, cosine.width) << "refused while training";
    command(IDM_STOP_TRAINING);
    for (int32_t i = 0; i < kPresetCount; ++i) EXPECT_FALSE(menu_grayed(IDM_PRESET_FIRST + i)) << i;
}

// --- Quick Guide ------------------------------------------------------------------------
bool menu_checked(UINT id) {
    return (GetMenuState(GetMenu(view.window), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

SCROLLINFO guide_scroll() {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(guide_window(), SB_VERT, &info);
    return info;
}

// Dark pixels in the guide's client area: its text.
int guide_ink(int rows) {
    HDC dc = GetDC(guide_window());
    RECT client;
    GetClientRect(guide_window(), &client);
    int ink = 0;
    for (int y = 0; y < std::min<int>(rows, client.bottom); ++y)
        for (int x = 0; x < client.right; x += 2)
            if (GetRValue(GetPixel(dc, x, y)) < 128) ++ink;
    ReleaseDC(guide_window(), dc);
    return ink;
}

// Help > Quick Guide opens the window beside the main one, with a check mark; the item again
// closes it. Its text fills the window and scrolls by the bar, the keys and the wheel, within
// the text; a narrower window wraps the text into more lines.
TEST_F(Win32Shell, QuickGuideOpensScrollsAndClosesAgain) {
    EXPECT_EQ(menu_text(IDM_QUICK_GUIDE), "&Quick Guide\tF1");
    EXPECT_FALSE(menu_checked(IDM_QUICK_GUIDE));
    command(IDM_QUICK_GUIDE);
    HWND guide = guide_window();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(menu_checked(IDM_QUICK_GUIDE));
    EXPECT_EQ(window_text(guide), "vank quick guide");
    EXPECT_EQ(GetWindow(guide, GW_OWNER), view.window);
    RECT client;
    GetClientRect(guide, &client);
    EXPECT_EQ(client.right, kGuideClientWidth);
    EXPECT_EQ(client.bottom, kGuideClientHeight);
    pump_until(300, [] { return false; });
    EXPECT_GT(guide_ink(200), 500) << "the guide's first lines are drawn";

    SCROLLINFO info = guide_scroll();
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nPage, UINT(kGuideClientHeight));
    EXPECT_GT(info.nMax, 3 * kGuideClientHeight) << "the text is several pages long";
    EXPECT_EQ(info.nPos, 0);

    SendMessageA(guide, WM_VSCROLL, SB_LINEDOWN, 0);
    const int line = guide_scroll().nPos;
    EXPECT_GT(line, 8);
    EXPECT_LT(line, 40);
    SendMessageA(guide, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(guide_scroll().nPos, line + kGuideClientHeight - line);
    SendMessageA(guide, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);  // a notch up
    EXPECT_EQ(guide_scroll().nPos, kGuideClientHeight - 3 * line);
    SendMessageA(guide, WM_KEYDOWN, VK_END, 0);
    const int last = int(info.nMax) - int(info.nPage) + 1;
    EXPECT_EQ(guide_scroll().nPos, last);
    SendMessageA(guide, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(guide_scroll().nPos, last) << "never past the end";
    SendMessageA(guide, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(guide_scroll().nPos, 0);
    SendMessageA(guide, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(guide_scroll().nPos, 0) << "never before the start";

    // Half as wide: the text wraps into more lines and the bar's range grows with it.
    RECT frame;
    GetWindowRect(guide, &frame);
    SetWindowPos(guide, nullptr, 0, 0, (frame.right - frame.left) - kGuideClientWidth / 2,
                 frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_GT(guide_scroll().nMax, info.nMax + kGuideClientHeight / 2);

    command(IDM_QUICK_GUIDE);
    EXPECT_EQ(guide_window(), nullptr);
    EXPECT_FALSE(IsWindow(guide));
    EXPECT_FALSE(menu_checked(IDM_QUICK_GUIDE));
}

// F1 from the main window opens and closes the guide; the guide's own keys stay the guide's:
// Home scrolls it to the top and does not reset the view, while the menu's keys work from it
// as from the main window (F1 closes it, Ctrl+I initialises).
void key_to(HWND window, UINT key, bool control = false) {
    BYTE state[256] = {};
    state[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(state);
    MSG message = {window, WM_KEYDOWN, key, 1, DWORD(GetMessageTime()), {0, 0}};
    main_window_handle_message(&message);
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);
}

TEST_F(Win32Shell, QuickGuideKeysThroughTheMessageLoop) {
    key_to(view.window, VK_F1);
    HWND guide = guide_window();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(menu_checked(IDM_QUICK_GUIDE));
    key_to(guide, VK_NEXT);
    ASSERT_GT(guide_scroll().nPos, 0);
    camera_move(view.camera, 0, 1, 0);
    const double eye = view.camera->view.position[2];
    key_to(guide, VK_HOME);
    EXPECT_EQ(guide_scroll().nPos, 0);
    EXPECT_EQ(view.camera->view.position[2], eye) << "Home in the guide is not Reset View";

    command(IDM_INITIALIZE);
    app.steps = 5;
    key_to(guide, 'I', true);
    EXPECT_EQ(app.steps, 0) << "Ctrl+I from the guide initialises";
    key_to(guide, VK_F1);
    EXPECT_EQ(guide_window(), nullptr);
    EXPECT_FALSE(menu_checked(IDM_QUICK_GUIDE));
}

// The bar's limits as the Linux layer keeps them, checked on the real one.
TEST_F(Win32Shell, ScrollInfoKeepsPageAndPositionWithinTheRange) {
    command(IDM_QUICK_GUIDE);
    HWND w = guide_window();
    ASSERT_NE(w, nullptr);
    struct Case {
        int min, max;
        UINT page;
        int pos;
        UINT want_page;
        int want_pos;
    };
    const Case cases[] = {
        {0, 99, 10, 50, 10, 50}, {0, 99, 10, 95, 10, 90}, {0, 99, 10, -5, 10, 0},
        {0, 99, 200, 5, 100, 0}, {0, 99, 0, 99, 0, 99},   {10, 20, 5, 0, 5, 10},
        {-50, -10, 1, 0, 1, -10},
    };
    for (const Case &c : cases) {
        SCROLLINFO set = {sizeof set, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                          c.min, c.max, c.page, c.pos, 0};
        EXPECT_EQ(SetScrollInfo(w, SB_VERT, &set, TRUE), c.want_pos) << c.min << ".." << c.max;
        SCROLLINFO got = guide_scroll();
        EXPECT_EQ(got.nPage, c.want_page);
        EXPECT_EQ(got.nPos, c.want_pos);
    }
    command(IDM_QUICK_GUIDE);
}

}  // namespace
