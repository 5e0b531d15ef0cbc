// Windows, the queue, timers, paints, menus and message boxes of the platform layer, driven
// through the Win32 calls on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/internal.h"
#include "platform/user/resource_tables.h"
#include "platform/win32.h"

// --- a small resource table of the tests' own ------------------------------------------
namespace {
// A popup names its children by pointer and count, so an entry added here needs the 3 in bar_items
// raised with it. The menu tests also read describe()'s lines by position, and a new entry shifts
// each line below it.
const RcMenuItem file_items[] = {
    {RcMenuCommand, 512, "&Load Map...", nullptr, 0},
    {RcMenuSeparator, 0, nullptr, nullptr, 0},
    {RcMenuCommand, 527, "&Quit", nullptr, 0},
};
const RcMenuItem more_items[] = {
    {RcMenuCommand, 610, "Deep", nullptr, 0},
};
const RcMenuItem actions_items[] = {
    {RcMenuCommand, 529, "&Start Training", nullptr, 0},
    {RcMenuCommand, 601, "In/Out _x @y", nullptr, 0},
    {RcMenuPopup, 0, "&More", more_items, 1},
};
const RcMenuItem bar_items[] = {
    {RcMenuPopup, 0, "&File", file_items, 3},
    {RcMenuPopup, 0, "&Actions", actions_items, 3},
};
// The last number counts the bar's own entries, here two popups; what lies inside a popup is
// counted by the popup.
const RcMenu menus[] = {{300, bar_items, 2}};
// Keys for the menu's commands and for one that no item has (700); the same key twice
// (F2), of which the first entry decides.
const RcAccelerator keys[] = {
    {FVIRTKEY | FCONTROL, 'L', 512},
    {FVIRTKEY, VK_SPACE, 529},
    {FVIRTKEY | FSHIFT, VK_SPACE, 527},
    {FVIRTKEY | FCONTROL | FALT, 'D', 610},
    {0, 'q', 527},
    {FALT, 'x', 601},
    {FVIRTKEY, VK_F1 + 1, 700},
    {FVIRTKEY, VK_F1 + 1, 529},
};
// The count comes from the array itself, so a key can be added without touching this line. The id
// 257 is what the tests load; 258 is left out of the table on purpose, as the id that must be
// refused.
const RcAcceleratorTable accelerator_tables[] = {{257, keys, int(sizeof keys / sizeof *keys)}};
}  // namespace

// This stands between the two unnamed namespaces because a name inside one of them could not be
// linked to from the layer. The tables it points at can stay local, since they are reached by
// pointer.
const RcResources rc_resources = {menus, 1, nullptr, 0, nullptr, 0, nullptr, 0,
                                  accelerator_tables, 1};

namespace {

// Must equal the id in menus above; a class registered with an id that is not there gets windows
// without a menu.
const int test_menu = 300;

// One call of a window procedure. The window is kept as well as the message because some tests
// check which of two windows was told first, or that each got its own paint.
struct Logged {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};
std::vector<Logged> logged;
// While true, test_proc answers WM_PAINT with a BeginPaint and EndPaint pair; while false the
// message goes on to DefWindowProcA. SetUp turns it back on, so a test that clears it does not
// affect the next.
bool validate_paints = true;

// Logs the message before acting on it, so a message caused by the handling comes after its cause
// in the log: WM_CLOSE is followed by the WM_DESTROY that DefWindowProcA brings about.
LRESULT CALLBACK test_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    logged.push_back({window, message, wparam, lparam});
    if (message == WM_PAINT && validate_paints) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    if (message == WM_DESTROY) {
        // Each window of this procedure posts a quit when it dies, so a test that destroys a
        // window and then reads the queue meets WM_QUIT. The code 3 differs from the codes the
        // tests post themselves, which shows where a quit came from.
        PostQuitMessage(3);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// Drops windows and parameters, so that a test can compare the whole sequence of messages in one
// expression. It includes messages sent straight to the procedure, which drain() does not list.
std::vector<UINT> logged_messages() {
    std::vector<UINT> out;
    for (const Logged &l : logged) out.push_back(l.message);
    return out;
}

// What a timer callback was given. It is logged apart from the window procedure's calls, so a test
// can tell which of the two a WM_TIMER reached.
struct TimerCall {
    HWND window;
    UINT message;
    UINT_PTR id;
};
std::vector<TimerCall> timer_calls;
void CALLBACK test_timer_proc(HWND window, UINT message, UINT_PTR id, DWORD time) {
    (void)time;
    timer_calls.push_back({window, message, id});
}
int forged_calls = 0;
// No test hands this to SetTimer. Its address is put into a posted WM_TIMER, and a count above
// zero would mean the layer called an address it had not been given as a timer callback.
void CALLBACK forged_timer_proc(HWND, UINT, UINT_PTR, DWORD) { forged_calls++; }

// Gives each test an empty layer with its clock at 0, empty logs and two classes that share
// test_proc: TestClass has the menu, PlainClass has none. The helpers split the work:
// make_window() produces a settled window, next() takes one ready message without moving the
// clock, and drain() repeats that and dispatches.
class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come before the registrations: it forgets the classes too, and a name
        // that is still registered would be refused.
        headless_reset();
        logged.clear();
        timer_calls.clear();
        forged_calls = 0;
        validate_paints = true;
        register_class("TestClass", MAKEINTRESOURCEA(test_menu));
        register_class("PlainClass", nullptr);
    }
    void TearDown() override { headless_reset(); }

    // The assertion leaves only this helper, not the test that called it; a failed registration is
    // reported here and the test runs on. ASSERT macros also need a void function, which is why
    // nothing is returned.
    static void register_class(const char *name, LPCSTR menu) {
        WNDCLASSA wc = {};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = test_proc;
        wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszMenuName = menu;
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }

    // A window with the asked client size, shown, painted once, with the log emptied.
    static HWND make_window(int width = 320, int height = 200, const char *cls = "TestClass") {
        RECT r = {0, 0, width, height};
        // The flag tells AdjustWindowRect to add the height of a menu bar. Just the exact name
        // TestClass counts as having one; another class that does get a menu would end up with a
        // smaller client area than asked for.
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, std::string(cls) == "TestClass");
        HWND w = CreateWindowExA(0, cls, "title", WS_OVERLAPPEDWINDOW, 30, 30,
                                 r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                 nullptr, nullptr);
        // EXPECT and not ASSERT, because an ASSERT macro cannot be used in a function that returns
        // a value.
        EXPECT_NE(w, nullptr);
        // Showing the window leaves a paint pending and UpdateWindow carries it out at once. The
        // log is emptied after that, so a test starts with no paint waiting and sees none of the
        // creation messages.
        ShowWindow(w, SW_SHOWDEFAULT);
        UpdateWindow(w);
        logged.clear();
        return w;
    }

    // Takes the next message if one is ready now. Were nothing ready, GetMessageA would
    // wait, which headless means moving the clock to the next timer; the idle handler
    // instead posts a WM_NULL marker, which keeps time still and says "nothing was ready".
    static bool next(MSG *msg) {
        bool idle_hit = false;
        // The flag makes the handler post its marker once, however often it is asked. Returning
        // true tells GetMessageA to look again, and it then finds the marker.
        headless_set_idle_handler([&idle_hit] {
            if (!idle_hit) PostMessageA(nullptr, WM_NULL, 0, 0);
            idle_hit = true;
            return true;
        });
        BOOL r = GetMessageA(msg, nullptr, 0, 0);
        // The handler holds a reference to a local of this call, so it must be taken out before
        // the function returns.
        headless_set_idle_handler(nullptr);
        // WM_QUIT counts as a message, since GetMessageA returns 0 for it and 0 passes the test.
        // The marker and the error result -1 both give false.
        return !idle_hit && r >= 0;
    }

    // The messages ready now, in order, each dispatched.
    static std::vector<UINT> drain() {
        // Lists what came through the queue, including messages that the dispatching itself posts.
        // A message sent directly to the procedure, such as WM_DESTROY, is found in the log and
        // not here.
        std::vector<UINT> out;
        MSG msg;
        while (next(&msg)) {
            out.push_back(msg.message);
            // Stops as a program's loop would, without dispatching the quit. Work that ranks below
            // it stays behind: with a paint, a posted WM_USER and a quit waiting, the result is
            // WM_USER, WM_QUIT and the paint is not listed.
            if (msg.message == WM_QUIT) break;
            DispatchMessageA(&msg);
        }
        return out;
    }
};

// --- windows ---------------------------------------------------------------------------

TEST_F(UserTest, AdjustedOuterSizeGivesTheAskedClientSize) {
    // The menu flag must agree with the class: it sizes the outer window and is also the expected
    // answer to whether GetMenu finds a menu.
    struct Case {
        const char *cls;
        DWORD style;
        BOOL menu;
        int width, height;
    };
    const Case cases[] = {
        {"TestClass", WS_OVERLAPPEDWINDOW, TRUE, 319, 319},
        {"TestClass", WS_OVERLAPPEDWINDOW, TRUE, 1, 1},
        {"PlainClass", WS_OVERLAPPEDWINDOW, FALSE, 640, 480},
        {"PlainClass", WS_POPUP, FALSE, 100, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.width));
        RECT r = {0, 0, c.width, c.height};
        ASSERT_TRUE(AdjustWindowRect(&r, c.style, c.menu));
        // Emptied for each case, so that the log holds just what this creation sends.
        logged.clear();
        HWND w = CreateWindowExA(0, c.cls, "vank", c.style, 30, 30, r.right - r.left,
                                 r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        RECT client;
        ASSERT_TRUE(GetClientRect(w, &client));
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
        EXPECT_EQ(client.right, c.width);
        EXPECT_EQ(client.bottom, c.height);
        // The smallest size is asked for before the window exists for its procedure, and WM_SIZE
        // comes last with the client size already final. This has to be an ASSERT, since the next
        // line reads the third entry.
        ASSERT_EQ(logged_messages(), (std::vector<UINT>{WM_GETMINMAXINFO, WM_CREATE, WM_SIZE}));
        EXPECT_EQ(logged[2].lparam, MAKELPARAM(c.width, c.height));
        EXPECT_EQ(GetMenu(w) != nullptr, c.menu == TRUE);
        DestroyWindow(w);
    }
}

// A procedure that keeps its window's client area at least 120 x 80.
LRESULT CALLBACK minimum_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_GETMINMAXINFO) {
        RECT r = {0, 0, 120, 80};
        // ptMinTrackSize is an outer size, so the 120 x 80 client area is first widened by the
        // frame. The menu flag is FALSE because the class that uses this procedure has no menu.
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        MINMAXINFO *info = reinterpret_cast<MINMAXINFO *>(lparam);
        info->ptMinTrackSize.x = r.right - r.left;
        info->ptMinTrackSize.y = r.bottom - r.top;
        return 0;
    }
    // WM_GETMINMAXINFO has returned above without being logged; the other messages are logged and
    // handled as in the rest of the tests.
    return test_proc(window, message, wparam, lparam);
}

TEST_F(UserTest, TheMinimumFromGetMinMaxInfoHoldsForCreationAndTheUsersResizes) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = minimum_proc;
    wc.lpszClassName = "MinimumClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    struct Case {
        int asked_w, asked_h;  // a client size: at creation, then by the user
        int w, h;
    };
    // The two axes are limited separately: 50 x 300 becomes 120 x 300 and 400 x 60 becomes 400 x
    // 80. The pair 121 x 81 lies just above the limit and must come through unchanged.
    const Case cases[] = {{50, 300, 120, 300}, {1, 1, 120, 80}, {400, 60, 400, 80},
                          {121, 81, 121, 81}};
    for (const Case &c : cases) {
        HWND w = make_window(c.asked_w, c.asked_h, "MinimumClass");
        RECT r;
        GetClientRect(w, &r);
        EXPECT_EQ(r.right, c.w) << c.asked_w << " x " << c.asked_h << " at creation";
        EXPECT_EQ(r.bottom, c.h) << c.asked_w << " x " << c.asked_h << " at creation";
        // After creation the window already has the limited size. Moving it to 500 x 500 first
        // makes the second resize a real change, so the size checked below is the work of the
        // resize and not left over from creation.
        headless_set_client_size(w, 500, 500);
        headless_set_client_size(w, c.asked_w, c.asked_h);
        GetClientRect(w, &r);
        EXPECT_EQ(r.right, c.w) << c.asked_w << " x " << c.asked_h << " by the user";
        EXPECT_EQ(r.bottom, c.h) << c.asked_w << " x " << c.asked_h << " by the user";
        DestroyWindow(w);
    }
}

TEST_F(UserTest, CreationFailsForUnknownClassesAndDuplicateRegistrations) {
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, nullptr, nullptr),
              nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = test_proc;
    wc.lpszClassName = "testclass";  // class names ignore case
    EXPECT_EQ(RegisterClassA(&wc), 0);
    // A null class is refused with the same 0 as a duplicate.
    EXPECT_EQ(RegisterClassA(nullptr), 0);
}

TEST_F(UserTest, ClassNameLooksUpCaseInsensitively) {
    HWND w = CreateWindowExA(0, "TESTCLASS", "x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    EXPECT_NE(w, nullptr);
}

TEST_F(UserTest, TitleFollowsSetWindowText) {
    HWND w = make_window();
    EXPECT_EQ(headless_window_title(w), "title");
    ASSERT_TRUE(SetWindowTextA(w, "vank          5"));
    EXPECT_EQ(headless_window_title(w), "vank          5");
    // A null text empties the title; the call still succeeds.
    ASSERT_TRUE(SetWindowTextA(w, nullptr));
    EXPECT_EQ(headless_window_title(w), "");
}

TEST_F(UserTest, UserResizeSendsSizeAndInvalidatesOnlyOnChange) {
    HWND w = make_window(320, 200);
    // This plays the user's resize. WM_SIZE reaches the procedure during the call, before anything
    // is taken from the queue, while the paint is merely marked as pending and comes out of
    // drain() later.
    headless_set_client_size(w, 500, 400);
    ASSERT_EQ(logged_messages(), (std::vector<UINT>{WM_SIZE}));
    EXPECT_EQ(logged[0].lparam, MAKELPARAM(500, 400));
    EXPECT_TRUE(headless_paint_pending(w));
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 500);
    EXPECT_EQ(r.bottom, 400);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_PAINT}));
    logged.clear();
    // The same size again: no WM_SIZE and no new paint, or a resize that changes nothing would
    // cost a redraw.
    headless_set_client_size(w, 500, 400);
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(headless_paint_pending(w));
}

TEST_F(UserTest, DestroyedWindowIsForgottenAndRefusesFurtherCalls) {
    HWND w = make_window();
    // One piece of work of each kind is left waiting, a message, a timer and a paint, because
    // destroying the window has to clear all three.
    PostMessageA(w, WM_USER, 0, 0);
    SetTimer(w, 1, 10, nullptr);
    InvalidateRect(w, nullptr, FALSE);
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_EQ(logged_messages(), (std::vector<UINT>{WM_DESTROY}));
    EXPECT_EQ(headless_timer_interval(w, 1), -1);
    EXPECT_FALSE(headless_paint_pending(w));
    // Only the WM_QUIT that WM_DESTROY posted is left.
    MSG msg;
    // The first call takes the quit and returns 0. The second finds neither message nor timer and
    // returns -1, which proves that the posted WM_USER and the timer went with the window.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);

    RECT r;
    // From here on w is a dead handle. Each call has to recognise it and give its own failure
    // value: FALSE, null or 0.
    EXPECT_FALSE(GetClientRect(w, &r));
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_FALSE(SetWindowTextA(w, "x"));
    EXPECT_EQ(GetMenu(w), nullptr);
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
    EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);
}

TEST_F(UserTest, ManyDestroyedWindowsLeaveLiveOnesAndRecentHandlesSafe) {
    HWND first = make_window();
    HWND last = nullptr;
    // Leaves 300 dead windows beside one live one. Afterwards the newest dead handle must still be
    // refused, and the first window must still have its own client width of 320.
    for (int i = 0; i < 300; i++) {
        last = CreateWindowExA(0, "PlainClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(last, nullptr);
        DestroyWindow(last);
    }
    RECT r;
    EXPECT_FALSE(GetClientRect(last, &r));
    EXPECT_FALSE(PostMessageA(last, WM_USER, 0, 0));
    EXPECT_TRUE(GetClientRect(first, &r));
    EXPECT_EQ(r.right, 320);
}

TEST_F(UserTest, CloseButtonReachesDefWindowProcWhichDestroys) {
    HWND w = make_window();
    // Queues WM_CLOSE and nothing more. Dispatching it takes it through test_proc to
    // DefWindowProcA, which destroys the window; WM_DESTROY is sent directly, so it shows in the
    // log and not in what drain() returns.
    headless_close_window(w);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_CLOSE, WM_QUIT}));
    EXPECT_EQ(logged_messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    RECT r;
    EXPECT_FALSE(GetClientRect(w, &r));
}

// --- the queue -------------------------------------------------------------------------

TEST_F(UserTest, MessagesComeInTheLayersOrder) {
    // The setup is a plain function pointer, so the lambdas below cannot capture anything; what
    // they need comes in as w.
    struct Case {
        const char *name;
        void (*setup)(HWND w);
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {"posted beats a pending paint and a due timer",
         [](HWND w) {
             // The three are set up in the reverse of the expected order, timer, paint, message.
             // The result therefore shows a ranking by kind and not by the time of the call.
             SetTimer(w, 1, 5, nullptr);
             headless_advance_clock(5);
             InvalidateRect(w, nullptr, FALSE);
             PostMessageA(w, WM_USER, 0, 0);
         },
         {WM_USER, WM_PAINT, WM_TIMER}},
        {"input and posted messages keep their order",
         [](HWND w) {
             headless_input(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2));
             PostMessageA(w, WM_USER, 0, 0);
             headless_input(w, WM_LBUTTONUP, 0, MAKELPARAM(1, 2));
         },
         {WM_LBUTTONDOWN, WM_USER, WM_LBUTTONUP}},
        {"two invalidations give one paint",
         [](HWND w) {
             InvalidateRect(w, nullptr, FALSE);
             InvalidateRect(w, nullptr, TRUE);
         },
         {WM_PAINT}},
        {"a paint comes before a due timer",
         [](HWND w) {
             SetTimer(w, 1, 5, nullptr);
             headless_advance_clock(6);
             InvalidateRect(w, nullptr, FALSE);
         },
         {WM_PAINT, WM_TIMER}},
        {"a timer not yet due gives nothing",
         [](HWND w) {
             // The timer is due at 5 and the clock stops at 4, one millisecond short; drain() does
             // not move it on.
             SetTimer(w, 1, 5, nullptr);
             headless_advance_clock(4);
         },
         {}},
        {"quit comes after posted messages, before paints",
         [](HWND w) {
             InvalidateRect(w, nullptr, FALSE);
             PostMessageA(w, WM_USER, 0, 0);
             PostQuitMessage(0);
         },
         {WM_USER, WM_QUIT}},
        {"consecutive mouse moves coalesce, others do not",
         [](HWND w) {
             // The first two moves have nothing between them and merge into one. The button press
             // keeps the third apart, as merging across it would move the pointer before the
             // click.
             headless_input(w, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
             headless_input(w, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
             headless_input(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
             headless_input(w, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(3, 3));
         },
         {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_MOUSEMOVE}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clock, timers and a pending quit would carry over from the case before, so each case
        // starts from a reset. That also drops the classes, so TestClass must be registered again
        // before make_window() can use it.
        headless_reset();
        register_class("TestClass", MAKEINTRESOURCEA(test_menu));
        HWND w = make_window();
        c.setup(w);
        EXPECT_EQ(drain(), c.expected);
    }
}

TEST_F(UserTest, CoalescedMouseMoveKeepsTheLatestPosition) {
    HWND w = make_window();
    headless_input(w, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    // The merged message takes over the later wparam as well as the position: one move is left,
    // with Shift held, at (7, 9).
    headless_input(w, WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(7, 9));
    drain();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].wparam, WPARAM(MK_SHIFT));
    EXPECT_EQ(logged[0].lparam, MAKELPARAM(7, 9));
}

TEST_F(UserTest, WindowUnderAModalDialogGetsNoInputButPostedMessages) {
    HWND w = make_window();
    w->modal_dialogs = 1;  // what dialog.cpp sets while a dialog is open over it
    // What the user does to a blocked window is dropped and not kept for later: once modal_dialogs
    // is back to 0, the queue yields the new button press alone. The posted WM_USER is not user
    // input and gets through.
    headless_input(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    headless_close_window(w);
    EXPECT_FALSE(headless_choose_menu(w, 512));
    PostMessageA(w, WM_USER, 0, 0);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_USER}));
    w->modal_dialogs = 0;
    headless_input(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_LBUTTONDOWN}));
}

TEST_F(UserTest, QuitEndsGetMessageWithZeroAndItsCode) {
    HWND w = make_window();
    (void)w;
    PostQuitMessage(42);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(42));
    int code = 0;
    // The quit and its code can still be asked for after GetMessageA has taken WM_QUIT from the
    // queue.
    EXPECT_TRUE(headless_quit_posted(&code));
    EXPECT_EQ(code, 42);
}

TEST_F(UserTest, GetMessageReturnsMinusOneRatherThanHangWhenNothingCanArrive) {
    make_window();
    MSG msg;
    // With no message, timer, pending paint or idle handler there is nothing to wait for, so the
    // call reports an error where a real one would block for good. A missing MSG gives the same
    // -1.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST_F(UserTest, IdleHandlerPlaysTheUserWhileGetMessageWaits) {
    HWND w = make_window();
    int calls = 0;
    // Called when GetMessageA finds nothing ready. True means there may be something now, so it
    // looks again. The first call chooses a menu item and the second closes the window; the quit
    // that follows ends the loop, so a third call does not happen.
    headless_set_idle_handler([&calls, w] {
        calls++;
        if (calls == 1) headless_choose_menu(w, 512);
        if (calls == 2) headless_close_window(w);
        return calls <= 2;
    });
    std::vector<UINT> seen;
    MSG msg;
    BOOL r;
    while ((r = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        seen.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(r, 0);
    // The 3 is the code test_proc posts on WM_DESTROY, so the loop ended because the window was
    // closed.
    EXPECT_EQ(msg.wParam, WPARAM(3));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_COMMAND, WM_CLOSE}));
    EXPECT_EQ(calls, 2);
}

TEST_F(UserTest, PumpDispatchesEverythingReadyButLeavesQuit) {
    HWND w = make_window();
    PostMessageA(w, WM_USER, 1, 0);
    PostMessageA(w, WM_USER, 2, 0);
    InvalidateRect(w, nullptr, FALSE);
    // The result counts what was dispatched: two posted messages and one paint make 3.
    EXPECT_EQ(headless_pump(), 3);
    EXPECT_EQ(logged_messages(), (std::vector<UINT>{WM_USER, WM_USER, WM_PAINT}));
    // The quit is posted before the message, yet the message is still dispatched first. The pump
    // then counts 1 and leaves WM_QUIT, with its code 5, for GetMessageA.
    PostQuitMessage(5);
    PostMessageA(w, WM_USER, 3, 0);
    EXPECT_EQ(headless_pump(), 1);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, WPARAM(5));
}

TEST_F(UserTest, SendMessageCallsTheProcedureAtOnce) {
    HWND w = make_window();
    // No message is taken from the queue in this test; the entry in the log can only come from a
    // direct call of the procedure.
    SendMessageA(w, WM_USER + 1, 5, 6);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, UINT(WM_USER + 1));
    EXPECT_EQ(logged[0].wparam, WPARAM(5));
    EXPECT_EQ(logged[0].lparam, LPARAM(6));
}

// --- paints ----------------------------------------------------------------------------

TEST_F(UserTest, HiddenWindowIsPaintedOnceShownAndUpdateWindowPaintsAtOnce) {
    HWND w = CreateWindowExA(0, "TestClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                             nullptr, nullptr, nullptr);
    logged.clear();
    // A window that has not been shown has no paint to deliver, even though it has not been
    // painted yet.
    EXPECT_EQ(drain(), std::vector<UINT>{});
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    EXPECT_EQ(logged_messages(), (std::vector<UINT>{WM_PAINT}));
    EXPECT_FALSE(headless_paint_pending(w));
    logged.clear();
    UpdateWindow(w);  // nothing pending: no paint
    EXPECT_TRUE(logged.empty());
}

TEST_F(UserTest, BeginPaintGivesTheClientAreaAndValidates) {
    HWND w = make_window(120, 80);
    InvalidateRect(w, nullptr, FALSE);
    PAINTSTRUCT ps;
    // Works outside the handling of WM_PAINT too. It is BeginPaint that clears the pending paint,
    // before EndPaint is called, and the rectangle it reports covers the whole 120 x 80 client
    // area.
    HDC dc = BeginPaint(w, &ps);
    EXPECT_NE(dc, nullptr);
    EXPECT_EQ(ps.hdc, dc);
    EXPECT_EQ(ps.rcPaint.right, 120);
    EXPECT_EQ(ps.rcPaint.bottom, 80);
    EXPECT_FALSE(headless_paint_pending(w));
    EXPECT_TRUE(EndPaint(w, &ps));
}

TEST_F(UserTest, PaintThatIsNotValidatedComesAgain) {
    HWND w = make_window();
    validate_paints = false;
    // DefWindowProcA validates; a procedure that skips both keeps getting WM_PAINT.
    InvalidateRect(w, nullptr, FALSE);
    MSG msg;
    // The messages are taken and not dispatched, so no procedure validates the window. Taking
    // WM_PAINT does not clear the pending paint by itself, which is why the next call yields it
    // again.
    ASSERT_TRUE(next(&msg));
    EXPECT_EQ(msg.message, UINT(WM_PAINT));
    ASSERT_TRUE(next(&msg));
    EXPECT_EQ(msg.message, UINT(WM_PAINT));
    // Called by hand in place of a dispatch: the default handling validates the window, and the
    // repetition ends.
    DefWindowProcA(w, WM_PAINT, 0, 0);
    EXPECT_FALSE(next(&msg));
}

// --- timers ----------------------------------------------------------------------------

TEST_F(UserTest, TimerFiresWhenDueAndRestartsWhenSetAgain) {
    // Each step moves the clock, optionally re-sets or kills timer 1, then reports whether
    // WM_TIMER was ready.
    struct Step {
        uint32_t advance;
        int set_ms;  // > 0: SetTimer(w, 1, set_ms), -1: KillTimer, 0: nothing
        bool fires;
    };
    const Step steps[] = {
        {99, 0, false},   // set at 0 with 100 ms
        {1, 0, true},     // 100: due; next at 200
        {60, 50, false},  // 160: set again with 50: due at 210, not 200
        {45, 0, false},   // 205
        {5, 0, true},     // 210
        {49, 0, false},   // 259
        {1, -1, false},   // 260: killed just as it came due
        {1000, 0, false},
    };
    HWND w = make_window();
    ASSERT_EQ(SetTimer(w, 1, 100, nullptr), 1u);
    EXPECT_EQ(headless_timer_interval(w, 1), 100);
    int index = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        // The order within a step matters. The clock moves first, so an interval set now counts
        // from the new time, and the queue is read last, so a timer killed in the same step gives
        // nothing even if it has just come due.
        headless_advance_clock(s.advance);
        if (s.set_ms > 0) SetTimer(w, 1, UINT(s.set_ms), nullptr);
        if (s.set_ms < 0) {
            EXPECT_TRUE(KillTimer(w, 1));
        }
        std::vector<UINT> got = drain();
        EXPECT_EQ(got, s.fires ? std::vector<UINT>{WM_TIMER} : std::vector<UINT>{});
    }
    EXPECT_EQ(headless_timer_interval(w, 1), -1);
    EXPECT_FALSE(KillTimer(w, 1));
}

TEST_F(UserTest, LateTimerFiresOnceNotInABurst) {
    HWND w = make_window();
    SetTimer(w, 1, 10, nullptr);
    // At 95 a 10 ms timer has missed nine deadlines, and they give one message. The next one is
    // counted from the time it was taken, 95 + 10 = 105: nothing at 104, a message at 105. A fixed
    // grid would have fired at 100.
    headless_advance_clock(95);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_TIMER}));
    headless_advance_clock(9);
    EXPECT_EQ(drain(), std::vector<UINT>{});
    headless_advance_clock(1);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_TIMER}));
}

TEST_F(UserTest, EarliestDueTimerFiresFirst) {
    HWND w = make_window();
    SetTimer(w, 1, 30, nullptr);
    SetTimer(w, 2, 20, nullptr);
    // Both are overdue at 40. The one due at 20 comes before the one due at 30, although it was
    // set later and has the higher id.
    headless_advance_clock(40);
    MSG msg;
    ASSERT_TRUE(next(&msg));
    EXPECT_EQ(msg.wParam, WPARAM(2));
    ASSERT_TRUE(next(&msg));
    EXPECT_EQ(msg.wParam, WPARAM(1));
}

TEST_F(UserTest, WaitingForATimerMovesTheFakeClockToItsDeadline) {
    HWND w = make_window();
    SetTimer(w, 1, 250, test_timer_proc);
    MSG msg;
    // GetMessageA is called directly here, since next() installs an idle handler that keeps the
    // clock still. Without one the wait jumps straight to the deadline at 250.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_EQ(headless_now_ms(), 250u);
}

TEST_F(UserTest, TimerProcIsCalledWithItsIdAndRegisteredProcsOnly) {
    HWND w = make_window();
    SetTimer(w, 7, 1, test_timer_proc);
    headless_advance_clock(1);
    MSG msg;
    ASSERT_TRUE(next(&msg));
    ASSERT_EQ(msg.message, UINT(WM_TIMER));
    // The callback travels in lParam, and dispatching calls it in place of the window procedure.
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(test_timer_proc));
    DispatchMessageA(&msg);
    ASSERT_EQ(timer_calls.size(), 1u);
    EXPECT_EQ(timer_calls[0].window, w);
    EXPECT_EQ(timer_calls[0].message, UINT(WM_TIMER));
    EXPECT_EQ(timer_calls[0].id, UINT_PTR(7));
    EXPECT_TRUE(logged.empty());  // the callback, not the window procedure

    // A WM_TIMER posted with an arbitrary address is not followed.
    PostMessageA(w, WM_TIMER, 9, reinterpret_cast<LPARAM>(forged_timer_proc));
    // The clock still stands at 1, so timer 7 is not due again and the message taken is the posted
    // one. Its lParam names a function that SetTimer was not given, and dispatching must not call
    // it.
    ASSERT_TRUE(next(&msg));
    DispatchMessageA(&msg);
    EXPECT_EQ(forged_calls, 0);
}

TEST_F(UserTest, TimerWithoutProcGoesToTheWindowProcedure) {
    HWND w = make_window();
    SetTimer(w, 4, 1, nullptr);
    headless_advance_clock(1);
    drain();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, UINT(WM_TIMER));
    EXPECT_EQ(logged[0].wparam, WPARAM(4));
}

TEST_F(UserTest, TimerProcThatSetsItselfAgainRunsOncePerInterval) {
    // The training timer's pattern: the callback re-arms the same id.
    static HWND window;
    // These are static because a member function of a local struct cannot use the ordinary locals
    // of the function around it. They outlive one run of the test, so both are set again below.
    static int runs;
    window = make_window();
    runs = 0;
    struct Rearm {
        static void CALLBACK proc(HWND w, UINT, UINT_PTR id, DWORD) {
            runs++;
            // Setting the same id replaces the timer, with a new deadline 3 ms from now. Were the
            // old deadline kept beside it, the callback would run more than once per interval.
            SetTimer(w, id, 3, proc);
        }
    };
    SetTimer(window, 1, 3, Rearm::proc);
    // One millisecond at a time, with everything due dispatched in between: the callback runs at
    // 3, 6 and 9, which makes three runs in 10 ms.
    for (int i = 0; i < 10; i++) {
        headless_advance_clock(1);
        headless_pump();
    }
    EXPECT_EQ(runs, 3);
}

// --- menus -----------------------------------------------------------------------------

std::vector<std::string> describe(HMENU menu) {
    std::vector<std::string> out;
    for (const HeadlessMenuItem &i : headless_menu_items(menu)) {
        std::string s = std::string(size_t(i.depth) * 2, ' ');
        if (i.separator) s += "---";
        else if (i.popup) s += "[" + i.text + "]";
        else s += std::to_string(i.id) + " " + i.text;
        // The two marks are written independently and in this order, so an item with both reads
        // "(grey) (checked)".
        if (i.grayed) s += " (grey)";
        if (i.checked) s += " (checked)";
        out.push_back(s);
    }
    return out;
}

TEST_F(UserTest, MenuIsBuiltFromTheClassMenuResource) {
    HWND w = make_window();
    const std::vector<std::string> expected = {
        "[&File]",
        "  512 &Load Map...",
        "  ---",
        "  527 &Quit",
        "[&Actions]",
        "  529 &Start Training",
        "  601 In/Out _x @y",
        "  [&More]",
        "    610 Deep",
    };
    EXPECT_EQ(describe(GetMenu(w)), expected);
}

TEST_F(UserTest, ClassWithAnUnknownMenuGetsNone) {
    register_class("NoMenuClass", MAKEINTRESOURCEA(999));
    // An unknown menu id does not make the creation fail; the window just has no menu.
    HWND w = make_window(100, 100, "NoMenuClass");
    EXPECT_EQ(GetMenu(w), nullptr);
}

TEST_F(UserTest, EnableMenuItemGreysAndReportsThePreviousState) {
    HWND w = make_window();
    HMENU m = GetMenu(w);
    EXPECT_EQ(EnableMenuItem(m, 512, MF_BYCOMMAND | MF_GRAYED), BOOL(MF_ENABLED));
    // The item lies two popups deep, so a lookup by command id has to search the nested menus too,
    // not just the one it was given.
    EXPECT_EQ(EnableMenuItem(m, 610, MF_BYCOMMAND | MF_GRAYED), BOOL(MF_ENABLED));
    EXPECT_EQ(describe(m)[1], "  512 &Load Map... (grey)");
    EXPECT_EQ(describe(m)[8], "    610 Deep (grey)");
    EXPECT_FALSE(headless_choose_menu(w, 512));
    EXPECT_EQ(EnableMenuItem(m, 512, MF_BYCOMMAND | MF_ENABLED), BOOL(MF_GRAYED));
    EXPECT_EQ(describe(m)[1], "  512 &Load Map...");
    // Zero cannot report a missing item, since it is MF_ENABLED, a valid previous state. An
    // unknown id and a null menu give -1.
    EXPECT_EQ(EnableMenuItem(m, 9999, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(nullptr, 512, MF_GRAYED), -1);
}

TEST_F(UserTest, CheckMenuItemMarksAndReportsThePreviousState) {
    HWND w = make_window();
    HMENU m = GetMenu(w);
    EXPECT_EQ(CheckMenuItem(m, 610, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(describe(m)[8], "    610 Deep (checked)");
    EXPECT_EQ(CheckMenuItem(m, 610, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_CHECKED));
    // The return value tells whether a command was posted; the mark does not prevent it. Being
    // greyed and being checked are separate states, and changing one must leave the other, as the
    // next lines show in both directions.
    EXPECT_TRUE(headless_choose_menu(w, 610)) << "a checked item can be chosen";
    EXPECT_EQ(EnableMenuItem(m, 610, MF_BYCOMMAND | MF_GRAYED), BOOL(MF_ENABLED));
    EXPECT_EQ(describe(m)[8], "    610 Deep (grey) (checked)") << "greying keeps the mark";
    EXPECT_EQ(CheckMenuItem(m, 610, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(describe(m)[8], "    610 Deep (grey)");
    EXPECT_EQ(CheckMenuItem(m, 9999, MF_CHECKED), DWORD(-1));
    EXPECT_EQ(CheckMenuItem(nullptr, 610, MF_CHECKED), DWORD(-1));
}

TEST_F(UserTest, ChoosingAnItemPostsItsCommand) {
    HWND w = make_window();
    EXPECT_TRUE(headless_choose_menu(w, 610));
    EXPECT_FALSE(headless_choose_menu(w, 9999));
    // The command is posted and not sent, so it reaches the log when the queue is drained. The
    // refused 9999 left nothing behind, hence a single entry. Its wparam is the bare id; a command
    // from an accelerator has 1 in the high word.
    drain();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, UINT(WM_COMMAND));
    EXPECT_EQ(logged[0].wparam, WPARAM(610));
    EXPECT_EQ(logged[0].lparam, 0);
}

TEST_F(UserTest, SetMenuItemInfoChangesIdAndTextByTheCurrentId) {
    HWND w = make_window();
    HMENU m = GetMenu(w);
    char stop[] = "S&top Training";
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    // The mask says which fields count: the id and the text here. The item itself is named by the
    // second argument of the call, its id before the change.
    info.fMask = MIIM_ID | MIIM_STRING;
    info.wID = 530;
    info.dwTypeData = stop;
    ASSERT_TRUE(SetMenuItemInfoA(m, 529, FALSE, &info));
    stop[0] = 'X';  // the menu keeps its own copy
    EXPECT_EQ(describe(m)[5], "  530 S&top Training");

    // The old id no longer names the item.
    EXPECT_FALSE(SetMenuItemInfoA(m, 529, FALSE, &info));
    EXPECT_EQ(EnableMenuItem(m, 529, MF_GRAYED), -1);
    EXPECT_FALSE(headless_choose_menu(w, 529));
    // Choosing by the new id works at once, so the id posted with the command is the changed one.
    EXPECT_TRUE(headless_choose_menu(w, 530));

    // And back, with the older MIIM_TYPE spelling of a text change.
    char start[] = "&Start Training";
    info.fMask = MIIM_ID | MIIM_TYPE;
    info.fType = MFT_STRING;
    info.wID = 529;
    info.dwTypeData = start;
    ASSERT_TRUE(SetMenuItemInfoA(m, 530, FALSE, &info));
    EXPECT_EQ(describe(m)[5], "  529 &Start Training");
}

TEST_F(UserTest, RefusedSetMenuItemInfoChangesNothing) {
    HWND w = make_window();
    HMENU m = GetMenu(w);
    const std::vector<std::string> before = describe(m);
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING;
    // A new id that would be valid stands beside the missing text. The whole call has to be
    // refused before the id is applied, or the item would be left half changed.
    info.wID = 777;
    info.dwTypeData = nullptr;  // a text change without a text
    EXPECT_FALSE(SetMenuItemInfoA(m, 529, FALSE, &info));
    info.cbSize = 0;
    EXPECT_FALSE(SetMenuItemInfoA(m, 529, FALSE, &info));
    EXPECT_FALSE(SetMenuItemInfoA(m, 529, FALSE, nullptr));
    // Compares the whole menu, so a change to an item other than 529 would be noticed too.
    EXPECT_EQ(describe(m), before);
}

TEST_F(UserTest, ChoosingACheckedItemKeepsItsMarkAndSetMenuItemInfoSetsOne) {
    HWND w = make_window();
    HMENU m = GetMenu(w);
    CheckMenuItem(m, 610, MF_BYCOMMAND | MF_CHECKED);
    // Only the program checks items: choosing one does not uncheck it.
    EXPECT_TRUE(headless_choose_menu(w, 610));
    drain();
    EXPECT_EQ(describe(m)[8], "    610 Deep (checked)");

    // SetMenuItemInfoA's state sets the mark too.
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    // The state is the only field asked for. The id and text in info are still empty and must be
    // ignored, which the unchanged "512 &Load Map..." below confirms.
    info.fMask = MIIM_STATE;
    info.fState = MFS_CHECKED;
    ASSERT_TRUE(SetMenuItemInfoA(m, 512, FALSE, &info));
    EXPECT_EQ(describe(m)[1], "  512 &Load Map... (checked)");
}

// --- owned windows ---------------------------------------------------------------------

TEST_F(UserTest, AnOwnedWindowIsAWindowOfItsOwnAndGoesFirstWhenItsOwnerIsDestroyed) {
    HWND owner = make_window(100, 80);
    // With an overlapped style the window argument names an owner, not a parent. Unlike in
    // make_window(), 150 x 120 is the outer size here.
    HWND owned = CreateWindowExA(0, "PlainClass", "owned", WS_OVERLAPPEDWINDOW, 200, 30, 150,
                                 120, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    ShowWindow(owned, SW_SHOWNORMAL);
    EXPECT_EQ(GetMenu(owned), nullptr);
    // Each has its own client area, surface and paints.
    RECT rc, frame = {0, 0, 0, 0};
    GetClientRect(owned, &rc);
    // Adjusting an empty rectangle leaves just the thickness of the frame, so the expected client
    // width is 150 less the two side borders.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_EQ(rc.right, 150 - (frame.right - frame.left));
    HDC dc = GetDC(owned);
    // Draws a line along row 5 of the owned window. The same pixel (3, 5) is then read from both
    // windows: black where it was drawn, white in the owner, so the two do not share a surface.
    MoveToEx(dc, 0, 5, nullptr);
    LineTo(dc, 10, 5);
    EXPECT_EQ(GetPixel(dc, 3, 5), RGB(0, 0, 0));
    ReleaseDC(owned, dc);
    HDC owner_dc = GetDC(owner);
    EXPECT_EQ(GetPixel(owner_dc, 3, 5), RGB(255, 255, 255));
    ReleaseDC(owner, owner_dc);
    logged.clear();
    InvalidateRect(owner, nullptr, FALSE);
    InvalidateRect(owned, nullptr, FALSE);
    drain();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].message, UINT(WM_PAINT));
    EXPECT_EQ(logged[1].message, UINT(WM_PAINT));
    // Each window gets a paint of its own; which of them comes first is left open.
    EXPECT_NE(logged[0].window, logged[1].window);

    // Destroying the owner destroys the owned window first, as Win32 does.
    logged.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].window, owned);
    EXPECT_EQ(logged[0].message, UINT(WM_DESTROY));
    EXPECT_EQ(logged[1].window, owner);
    EXPECT_FALSE(window_is_live(owned));
    EXPECT_FALSE(window_is_live(owner));
}

TEST_F(UserTest, DestroyingAnOwnedWindowLeavesItsOwnerAndADeadOwnerIsRefused) {
    HWND owner = make_window(100, 80);
    HWND owned = CreateWindowExA(0, "PlainClass", "owned", WS_OVERLAPPEDWINDOW, 200, 30, 150,
                                 120, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    EXPECT_TRUE(DestroyWindow(owned));
    EXPECT_TRUE(window_is_live(owner));
    HWND gone = make_window(50, 50, "PlainClass");
    DestroyWindow(gone);
    // A dead owner makes the creation fail. The layer does not fall back to a window without an
    // owner.
    EXPECT_EQ(CreateWindowExA(0, "PlainClass", "orphan", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                              gone, nullptr, nullptr, nullptr),
              nullptr);
}

// --- message boxes and stock handles ---------------------------------------------------

// --- keys and accelerators ------------------------------------------------------------

namespace {

// Plays one key through a loop as a program runs it: each message goes to
// TranslateAcceleratorA first and, when that does not take it, to TranslateMessage and
// DispatchMessageA. Returns what the window procedure was given, as "message wparam" lines
// (WM_COMMAND "command id,high word"; WM_CHAR / WM_SYSCHAR the character).
std::string play_key(HWND w, HACCEL table, int key, unsigned modifiers) {
    logged.clear();
    headless_key(w, key, modifiers);
    MSG msg;
    bool idle = false;
    // The same marker as in next(), written into the loop: when no message is left, a WM_NULL is
    // posted and ends the loop without moving the clock.
    headless_set_idle_handler([&idle] {
        if (!idle) PostMessageA(nullptr, WM_NULL, 0, 0);
        idle = true;
        return true;
    });
    while (GetMessageA(&msg, nullptr, 0, 0) > 0 && !(idle && msg.message == WM_NULL)) {
        // A key that is taken skips TranslateMessage, so it types nothing. Its command is sent to
        // the procedure during this call and is logged before the key's release. For an entry
        // without FVIRTKEY, what is taken is the WM_CHAR, so the key press itself was dispatched
        // before.
        if (TranslateAcceleratorA(w, table, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    headless_set_idle_handler(nullptr);
    std::string out;
    for (const Logged &l : logged) {
        switch (l.message) {
        case WM_KEYDOWN: out += "down"; break;
        case WM_KEYUP: out += "up"; break;
        case WM_SYSKEYDOWN: out += "sysdown"; break;
        case WM_SYSKEYUP: out += "sysup"; break;
        case WM_CHAR: out += "char '" + std::string(1, char(l.wparam)) + "'"; break;
        case WM_SYSCHAR: out += "syschar '" + std::string(1, char(l.wparam)) + "'"; break;
        case WM_COMMAND:
            out += "command " + std::to_string(LOWORD(l.wparam)) + "," +
                   std::to_string(HIWORD(l.wparam));
            break;
        // A message that was not expected shows up in the text by its number, so a comparison
        // fails on it and does not hide it.
        default: out += "message " + std::to_string(l.message); break;
        }
        out += "\n";
    }
    return out;
}

}  // namespace

TEST_F(UserTest, KeysBecomeTheCommandsOfTheAcceleratorTable) {
    struct Case {
        const char *what;
        int key;
        unsigned modifiers;
        const char *seen;  // by the window procedure
    };
    const unsigned shift = HeadlessKeyShift, control = HeadlessKeyControl, alt = HeadlessKeyAlt;
    // A taken key leaves just the command and its release. Keys with Alt held use the WM_SYS
    // messages, so their cases end in "sysup". The '\\014' is octal for 12, the control character
    // that Ctrl makes of L, the twelfth letter; it shows that Ctrl+Shift+L was typed and not
    // taken.
    const Case cases[] = {
        {"a virtual key with its modifier", 'L', control, "command 512,1\nup\n"},
        {"the same key without it types", 'L', 0, "down\nchar 'l'\nup\n"},
        {"modifiers must match exactly", 'L', control | shift, "down\nchar '\014'\nup\n"},
        {"a key alone", VK_SPACE, 0, "command 529,1\nup\n"},
        {"the same key with Shift is another entry", VK_SPACE, shift, "command 527,1\nup\n"},
        {"an item of a nested popup", 'D', control | alt, "command 610,1\nsysup\n"},
        {"a character on WM_CHAR", 'Q', 0, "down\ncommand 527,1\nup\n"},
        {"another character does not match", 'Q', shift, "down\nchar 'Q'\nup\n"},
        {"a character with Alt on WM_SYSCHAR", 'X', alt, "sysdown\ncommand 601,1\nsysup\n"},
        {"the character without Alt", 'X', 0, "down\nchar 'x'\nup\n"},
        {"the first of two entries decides, also without a menu item", VK_F1 + 1, 0,
         "command 700,1\nup\n"},
        {"a key the table lacks", VK_F1, 0, "down\nup\n"},
    };
    HWND w = make_window();
    HACCEL table = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(257));
    ASSERT_NE(table, nullptr);
    for (const Case &c : cases) EXPECT_EQ(play_key(w, table, c.key, c.modifiers), c.seen) << c.what;
}

TEST_F(UserTest, AcceleratorOfAGreyedItemOrADisabledWindowSendsNothingButIsTaken) {
    HWND w = make_window();
    HACCEL table = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(257));
    EnableMenuItem(GetMenu(w), 512, MF_BYCOMMAND | MF_GRAYED);
    // The release alone is left: no command, but no key press or character either. The greyed
    // item's key is used up and does not fall through to be typed.
    EXPECT_EQ(play_key(w, table, 'L', HeadlessKeyControl), "up\n");
    EnableMenuItem(GetMenu(w), 512, MF_BYCOMMAND | MF_ENABLED);
    EXPECT_EQ(play_key(w, table, 'L', HeadlessKeyControl), "command 512,1\nup\n");

    // Under a modal dialog no input arrives; a key message already taken still names a
    // menu item, whose command is not sent, while one without an item is.
    play_key(w, table, VK_F1, 0);  // Ctrl is no longer held
    logged.clear();
    w->modal_dialogs = 1;
    // Built by hand, because a window under a modal dialog would not be given the key as input.
    // Space belongs to item 529, which the menu has, so the command is held back.
    MSG space = {w, WM_KEYDOWN, VK_SPACE, 1, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(w, table, &space), 1);
    MSG f2 = {w, WM_KEYDOWN, VK_F1 + 1, 1, 0, {0, 0}};
    // No menu item has the id 700, so neither the menu nor the dialog can hold it back. It is the
    // one entry in the log.
    EXPECT_EQ(TranslateAcceleratorA(w, table, &f2), 1);
    w->modal_dialogs = 0;
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].wparam, MAKEWPARAM(700, 1));
}

TEST_F(UserTest, AcceleratorsRefuseWhatIsNotAKeyOrATable) {
    HWND w = make_window();
    HACCEL table = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(257));
    EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(257)), table) << "one table, one handle";
    EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(258)), nullptr);
    EXPECT_EQ(LoadAcceleratorsA(nullptr, "named"), nullptr);
    // Both carry the value of a key that is in the table, so they can be refused only for the kind
    // of message they are.
    MSG up = {w, WM_KEYUP, VK_SPACE, 1, 0, {0, 0}};
    MSG click = {w, WM_LBUTTONDOWN, VK_SPACE, 0, 0, {0, 0}};
    MSG space = {w, WM_KEYDOWN, VK_SPACE, 1, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(w, table, &up), 0);
    EXPECT_EQ(TranslateAcceleratorA(w, table, &click), 0);
    EXPECT_EQ(TranslateAcceleratorA(w, nullptr, &space), 0);
    // A pointer to something that is not a table. The handle has to be checked against the known
    // ones before anything is read through it.
    EXPECT_EQ(TranslateAcceleratorA(w, reinterpret_cast<HACCEL>(&space), &space), 0);
    EXPECT_EQ(TranslateAcceleratorA(w, table, nullptr), 0);
    EXPECT_TRUE(logged.empty());
}

TEST_F(UserTest, KeyStateFollowsTheKeyMessageTakenLast) {
    HWND w = make_window();
    // Both keys are queued before the first is taken. GetKeyState must therefore answer for the
    // message taken last: Shift and Ctrl count as held with the A, though the B without them is
    // already waiting. The bit 0x8000 means held.
    headless_key(w, 'A', HeadlessKeyShift | HeadlessKeyControl);
    headless_key(w, 'B', 0);
    MSG msg;
    ASSERT_TRUE(next(&msg));
    EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, WPARAM('A'));
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
    ASSERT_TRUE(next(&msg));  // its release
    ASSERT_TRUE(next(&msg));
    EXPECT_EQ(msg.wParam, WPARAM('B'));
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);

    // TranslateMessage makes only the key message just taken into its character.
    MSG stale = msg;
    ASSERT_TRUE(next(&msg));
    EXPECT_EQ(msg.message, UINT(WM_KEYUP));
    EXPECT_TRUE(TranslateMessage(&stale));
    EXPECT_FALSE(next(&msg));
}

// A procedure that captures the mouse on a button press, as a dragging program does.
LRESULT CALLBACK capturing_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Logging comes before the capture changes. ReleaseCapture sends WM_CAPTURECHANGED from within
    // the handling of WM_LBUTTONUP, and this order puts the button message first in the log.
    LRESULT result = test_proc(window, message, wparam, lparam);
    if (message == WM_LBUTTONDOWN) SetCapture(window);
    if (message == WM_LBUTTONUP) ReleaseCapture();
    return result;
}

TEST_F(UserTest, PointerOutsideTheClientAreaReachesOnlyTheWindowWithTheCapture) {
    HWND w = make_window(320, 200);
    // Without the capture only what happens inside arrives.
    headless_mouse(w, WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    // The client area runs from 0 to 319 and from 0 to 199. The points (-5, 300) and (400, 20) lie
    // outside and are dropped, while (319, 199) is the last pixel inside and arrives.
    headless_mouse(w, WM_MOUSEMOVE, MK_LBUTTON, -5, 300);
    headless_mouse(w, WM_LBUTTONUP, 0, 400, 20);
    headless_mouse(w, WM_MOUSEMOVE, 0, 319, 199);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE}));
    EXPECT_EQ(logged[1].lparam, MAKELPARAM(319, 199));

    // With it, the moves and the release outside arrive, in client coordinates whose
    // 16-bit halves are negative left of and above the window. The capture set by the
    // button press still waiting in the queue already counts.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = capturing_proc;
    wc.lpszClassName = "CapturingClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND c = make_window(320, 200, "CapturingClass");
    // All five events are queued before drain() dispatches the first, so the capture does not
    // exist yet when the ones outside come in.
    headless_mouse(c, WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    headless_mouse(c, WM_MOUSEMOVE, MK_LBUTTON, 20, 20);
    headless_mouse(c, WM_MOUSEMOVE, MK_LBUTTON, -5, -7);  // not merged with the inside one
    headless_mouse(c, WM_LBUTTONUP, 0, -5, -7);
    headless_mouse(c, WM_MOUSEMOVE, 0, 600, 90);  // released: outside is nobody's again
    // WM_CAPTURECHANGED is missing here and present in the log below, because it is sent to the
    // procedure and does not pass through the queue.
    EXPECT_EQ(drain(),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONUP}));
    ASSERT_EQ(logged_messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_MOUSEMOVE,
                                                    WM_LBUTTONUP, WM_CAPTURECHANGED}));
    EXPECT_EQ(logged[1].lparam, MAKELPARAM(20, 20));
    // LOWORD gives an unsigned 65531; the cast to short turns it back into -5. Code that reads
    // captured positions without the cast would see the pointer far to the right.
    EXPECT_EQ(short(LOWORD(logged[2].lparam)), -5);
    EXPECT_EQ(short(HIWORD(logged[2].lparam)), -7);
    EXPECT_EQ(logged[3].lparam, logged[2].lparam);
    EXPECT_EQ(logged[4].lparam, 0) << "released to nobody";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UserTest, CaptureMovesTellTheWindowThatLosesIt) {
    HWND a = make_window();
    HWND b = make_window();
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(a), a);
    EXPECT_TRUE(logged.empty()) << "keeping the capture changes nothing";
    // The return value is the window that had the capture before, and that window is told with the
    // new holder in lParam. The new holder is not told, so there is one entry.
    EXPECT_EQ(SetCapture(b), a);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].window, a);
    EXPECT_EQ(logged[0].message, UINT(WM_CAPTURECHANGED));
    EXPECT_EQ(logged[0].lparam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(GetCapture(), b);
    logged.clear();
    DestroyWindow(b);
    EXPECT_EQ(GetCapture(), nullptr) << "a destroyed window keeps no capture";
}

TEST_F(UserTest, AModalWindowOverTheCapturingWindowEndsTheCapture) {
    HWND w = make_window();
    SetCapture(w);
    w->modal_dialogs = 1;  // a dialog opens over it; its loop takes the next message
    PostMessageA(w, WM_USER, 0, 0);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_USER}));
    w->modal_dialogs = 0;
    // Asked after the dialog count is back to 0, so the capture has really been given up and is
    // not just suspended while the window is blocked. It ended when the next message was taken,
    // which puts WM_CAPTURECHANGED ahead of WM_USER in the log.
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged[0].message, UINT(WM_CAPTURECHANGED)) << "the drag hears of it";
}

TEST_F(UserTest, AcceleratorOfAMenuItemSendsNothingWhileTheMouseIsCaptured) {
    HWND w = make_window();
    HACCEL table = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(257));
    SetCapture(w);
    // The key is used up without a command, as with a greyed item: a menu command must not arrive
    // in the middle of a drag.
    EXPECT_EQ(play_key(w, table, VK_SPACE, 0), "up\n");
    EXPECT_EQ(play_key(w, table, VK_F1 + 1, 0), "command 700,1\nup\n") << "no item: sent";
    ReleaseCapture();
    EXPECT_EQ(play_key(w, table, VK_SPACE, 0), "command 529,1\nup\n");
}

TEST_F(UserTest, MessageBoxesAreRecordedAndAnsweredOk) {
    HWND w = make_window();
    EXPECT_EQ(MessageBoxA(w, "not enough memory", "vank", MB_ICONERROR), IDOK);
    // Missing strings are accepted: the text is recorded as empty and the caption as "Error", the
    // title Win32 uses when none is given.
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    const std::vector<HeadlessMessageBox> &boxes = headless_message_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, w);
    EXPECT_EQ(boxes[0].text, "not enough memory");
    EXPECT_EQ(boxes[0].caption, "vank");
    EXPECT_EQ(boxes[0].type, UINT(MB_ICONERROR));
    EXPECT_EQ(boxes[1].text, "");
    EXPECT_EQ(boxes[1].caption, "Error");
    headless_clear_message_boxes();
    EXPECT_TRUE(headless_message_boxes().empty());
}

TEST_F(UserTest, StockIconAndCursorExist) {
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    // An id that is not one of the stock icons gives null and no substitute.
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(5)), nullptr);
}

TEST_F(UserTest, ResetForgetsWindowsTimersQueueAndClasses) {
    HWND w = make_window();
    // Leaves something of each kind behind, a timer, a message, a quit, a message box and a moved
    // clock, so that the reset has all of it to clear.
    SetTimer(w, 1, 5, nullptr);
    PostMessageA(w, WM_USER, 0, 0);
    PostQuitMessage(1);
    MessageBoxA(w, "x", "y", MB_OK);
    headless_advance_clock(100);
    headless_reset();
    EXPECT_EQ(headless_now_ms(), 0u);
    EXPECT_TRUE(headless_message_boxes().empty());
    EXPECT_FALSE(headless_quit_posted(nullptr));
    MSG msg;
    // With the window, message, timer and quit all gone, nothing can arrive, and the call returns
    // -1.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);
    // This is itself a check: the assertion in the helper fails if the name is still taken, so it
    // passes only when the reset has dropped the classes.
    register_class("TestClass", MAKEINTRESOURCEA(test_menu));
}

}  // namespace
