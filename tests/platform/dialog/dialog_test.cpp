// Dialogs on the headless backend: templates become controls in pixels, a dialog procedure
// is driven end to end by a handler playing the user, and the Dlg* calls keep Win32's rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogs/backend_dialog.h"
#include "platform/headless/headless.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "tests/platform/dialog/test_resources.h"

namespace {

// What the test's dialog procedure saw and how it behaves.
struct Script {
    std::vector<int> commands;      // WM_COMMAND ids, in order
    int closes = 0;                 // WM_CLOSE received
    // The last argument of DialogBoxParamA, as WM_INITDIALOG delivers it.
    LPARAM init_param = 0;
    bool handle_close = true;       // WM_CLOSE: EndDialog(close_result) and TRUE
    INT_PTR close_result = -1;
    // When false, form_proc records IDCANCEL but leaves the dialog open.
    bool end_on_cancel = true;
    bool end_in_init = false;       // EndDialog(42) inside WM_INITDIALOG
    // Read back on OK.
    UINT digits = 0;
    BOOL digits_ok = FALSE;
    LRESULT selection = 0;
    char real[64] = {};
};
// Global because form_proc is a plain callback with no context of its own. Commands and closes
// pile up across runs, so a test that opens several dialogs and compares them assigns a fresh
// Script before each.
Script script;

// Fills the fields on WM_INITDIALOG, logs commands and closes in script, and copies the fields out
// on OK while the dialog still exists. The fixed results, 0 for OK and -1 for Cancel, let a test
// see which way the dialog ended.
INT_PTR CALLBACK form_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        script.init_param = lparam;
        SendDlgItemMessageA(dialog, kFormList, CB_ADDSTRING, 0, LPARAM("rectangular"));
        SendDlgItemMessageA(dialog, kFormList, CB_ADDSTRING, 0, LPARAM("Gaussian"));
        SendDlgItemMessageA(dialog, kFormList, CB_SETCURSEL, 1, 0);
        SetDlgItemInt(dialog, kFormDigits, 10, FALSE);
        SetDlgItemTextA(dialog, kFormReal, "0.5");
        // Ends the dialog before the user has had a turn; WM_INITDIALOG still returns TRUE.
        if (script.end_in_init) EndDialog(dialog, 42);
        return TRUE;
    case WM_COMMAND:
        // Logged before anything is decided, so commands that change nothing show up as well.
        script.commands.push_back(LOWORD(wparam));
        if (LOWORD(wparam) == IDOK) {
            // Has to come before the dialog goes away: a handle kept past that point reads back as
            // empty.
            script.digits = GetDlgItemInt(dialog, kFormDigits, &script.digits_ok, FALSE);
            script.selection = SendDlgItemMessageA(dialog, kFormList, CB_GETCURSEL, 0, 0);
            GetDlgItemTextA(dialog, kFormReal, script.real, sizeof script.real);
            EndDialog(dialog, 0);
        } else if (LOWORD(wparam) == IDCANCEL && script.end_on_cancel) {
            EndDialog(dialog, -1);
        }
        return TRUE;
    case WM_CLOSE:
        ++script.closes;
        // FALSE passes the close on to the dialog's default handling, which turns it into an
        // IDCANCEL command.
        if (!script.handle_close) return FALSE;
        EndDialog(dialog, script.close_result);
        return TRUE;
    }
    return FALSE;
}

// The handler has to be installed first, because DialogBoxParamA does not return until the dialog
// has ended. The handler runs inside that call, so it may capture the test's locals by reference.
// The result is what EndDialog was given, or -1 if the dialog could not be opened.
INT_PTR run(unsigned id, HeadlessDialogHandler handler, HWND owner = nullptr, LPARAM param = 0) {
    headless_set_dialog_handler(std::move(handler));
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(id), owner, form_proc, param);
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        // script is global and would otherwise carry over from the previous test.
        script = Script();
    }
    void TearDown() override { headless_reset(); }
};

TEST_F(DialogTest, TemplateBecomesControlsInPixels) {
    HeadlessDialogInfo info;
    // The handler returns with the dialog still open; the backend then sends WM_CLOSE, which
    // form_proc answers by ending it.
    run(kFormDialog, [&](HWND d, int id) {
        EXPECT_EQ(id, int(kFormDialog));
        // Copied out now, because the handle gives no controls once the dialog is gone.
        info = headless_dialog_info(d);
    });
    // "MS Sans Serif" 8: base units 6 x 13; x·6/4 and y·13/8, rounded as MulDiv rounds.
    EXPECT_EQ(info.caption, "Parameters...");
    EXPECT_EQ(info.base_x, 6);
    EXPECT_EQ(info.base_y, 13);
    EXPECT_EQ(info.width, 263);   // 175 · 6 / 4 = 262.5
    EXPECT_EQ(info.height, 130);  // 80 · 13 / 8
    // Rows stand in template order, and labels have id -1. The handler runs after WM_INITDIALOG,
    // so "0.5", "Gaussian" and "10" are what form_proc put there, while the delay field, which it
    // does not set, is empty.
    struct Expected {
        int id;
        const char *cls;
        const char *text;
        int x, y, cx, cy;
        bool tab_stop, is_default;
    } expected[] = {
        {-1, "STATIC", "Initial &weight range:", 8, 11, 158, 20, false, false},
        {kFormReal, "EDIT", "0.5", 173, 8, 83, 20, true, false},
        {-1, "STATIC", "&Neighborhood type:", 8, 33, 158, 20, false, false},
        // A list's closed box is one line high; the template's 150 units is the open list.
        {kFormList, "COMBOBOX", "Gaussian", 173, 29, 83, 21, true, false},
        {-1, "STATIC", "&Patterns between redraws:", 8, 54, 158, 20, false, false},
        {kFormDigits, "EDIT", "10", 173, 50, 83, 20, true, false},
        {-1, "STATIC", "&Delay (in seconds):", 8, 75, 158, 20, false, false},
        {kFormDelay, "EDIT", "", 173, 72, 83, 20, true, false},
        {IDOK, "BUTTON", "&OK", 8, 101, 120, 21, true, true},
        {IDCANCEL, "BUTTON", "&Cancel", 135, 101, 120, 21, true, false},
    };
    // Fatal, as the loop indexes expected by the position of the control.
    ASSERT_EQ(info.controls.size(), sizeof expected / sizeof *expected);
    for (size_t i = 0; i < info.controls.size(); ++i) {
        const HeadlessControl &c = info.controls[i];
        const Expected &e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.class_name, e.cls);
        EXPECT_EQ(c.text, e.text);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.cx, e.cx);
        EXPECT_EQ(c.cy, e.cy);
        EXPECT_EQ(c.tab_stop, e.tab_stop);
        EXPECT_EQ(c.is_default, e.is_default);
        // The first tab stop has the focus when the dialog opens.
        EXPECT_EQ(c.focused, i == 1);
    }
}

TEST_F(DialogTest, BitmapStaticTakesItsPictureSize) {
    HeadlessDialogInfo info;
    run(kAboutDialog, [&](HWND d, int) { info = headless_dialog_info(d); });
    ASSERT_EQ(info.controls.size(), 3u);
    EXPECT_TRUE(info.controls[1].is_bitmap);
    EXPECT_EQ(info.controls[1].x, 218);  // 145 · 6 / 4 = 217.5
    EXPECT_EQ(info.controls[1].y, 11);
    // The size is the picture's own, in pixels, so unlike the position it is not scaled by the
    // base units.
    EXPECT_EQ(info.controls[1].cx, 3);
    EXPECT_EQ(info.controls[1].cy, 2);
}

TEST_F(DialogTest, TemplateWithoutFontUsesSystemFontUnits) {
    HeadlessDialogInfo info;
    run(kPlainDialog, [&](HWND d, int) { info = headless_dialog_info(d); });
    // With units of 8 x 16 both directions double, x * 8 / 4 and y * 16 / 8, so 120 x 80 pixels
    // come from a template of 60 x 40 units.
    EXPECT_EQ(info.base_x, 8);
    EXPECT_EQ(info.base_y, 16);
    EXPECT_EQ(info.width, 120);
    EXPECT_EQ(info.height, 80);
    ASSERT_EQ(info.controls.size(), 2u);
    EXPECT_EQ(info.controls[0].text, "start");  // an edit's template text is its content
}

TEST_F(DialogTest, ProcedureDrivenEndToEnd) {
    INT_PTR result = run(
        kFormDialog,
        [](HWND d, int) {
            EXPECT_EQ(headless_combo_items(d, kFormList),
                      (std::vector<std::string>{"rectangular", "Gaussian"}));
            // Typing replaces what the field held: the "10" from WM_INITDIALOG becomes "250", not
            // "10250".
            headless_dialog_type(d, kFormDigits, "250");
            headless_dialog_type(d, kFormReal, "0.25");
            // form_proc had chosen index 1, so the 0 read back on OK can only come from this line.
            SendDlgItemMessageA(d, kFormList, CB_SETCURSEL, 0, 0);
            // Starts at a value form_proc does not return, so the 0 below has to be written by
            // headless_dialog_ended.
            INT_PTR r = 99;
            EXPECT_FALSE(headless_dialog_ended(d, &r));
            // The click reaches form_proc before it returns, which is why the next line already
            // finds the dialog ended.
            headless_dialog_click(d, IDOK);
            EXPECT_TRUE(headless_dialog_ended(d, &r));
            EXPECT_EQ(r, 0);
            // Clicks after the end reach nobody.
            headless_dialog_click(d, IDCANCEL);
        },
        nullptr, 1234);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(script.init_param, 1234);
    // A single entry also proves that the late click on Cancel was not delivered.
    EXPECT_EQ(script.commands, std::vector<int>{IDOK});
    EXPECT_EQ(script.digits, 250u);
    EXPECT_TRUE(script.digits_ok);
    EXPECT_EQ(script.selection, 0);
    EXPECT_STREQ(script.real, "0.25");
}

TEST_F(DialogTest, KeysAndMnemonics) {
    // In the P row the mnemonic lands on the digits field, and three tabs then pass the delay
    // field and OK to reach Cancel. Had P not moved the focus, three tabs from the first field
    // would stop at the delay field and Enter would press the default OK, so the row would fail.
    struct Case {
        const char *name;
        std::vector<int> keys;
        std::vector<int> commands;
        INT_PTR result;
    } cases[] = {
        {"Enter presses the default button", {VK_RETURN}, {IDOK}, 0},
        {"Esc sends IDCANCEL", {VK_ESCAPE}, {IDCANCEL}, -1},
        // Tab from the first field through the list, two fields and OK to Cancel.
        {"a focused button takes Enter", {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_RETURN},
         {IDCANCEL}, -1},
        {"a button's mnemonic clicks it", {'C'}, {IDCANCEL}, -1},
        {"a label's mnemonic focuses the field after it", {'P', VK_TAB, VK_TAB, VK_TAB, VK_RETURN},
         {IDCANCEL}, -1},
        {"an unknown letter does nothing", {'Q', VK_RETURN}, {IDOK}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // commands grows with each run, so every case needs a fresh record.
        script = Script();
        INT_PTR result = run(kFormDialog, [&](HWND d, int) {
            for (int key : c.keys) headless_dialog_key(d, key);
        });
        EXPECT_EQ(script.commands, c.commands);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(DialogTest, MnemonicMovesFocusToNextTabStop) {
    HeadlessDialogInfo info;
    run(kFormDialog, [&](HWND d, int) {
        headless_dialog_key(d, 'D');
        info = headless_dialog_info(d);
    });
    ASSERT_EQ(info.controls.size(), 10u);
    // Index 6 is the label, which cannot take the focus itself, so the focus goes to the control
    // after it.
    EXPECT_TRUE(info.controls[7].focused);  // the delay field after "&Delay (in seconds):"
}

TEST_F(DialogTest, EnterWithoutDefaultButtonSendsIdOk) {
    run(kPlainDialog, [](HWND d, int) { headless_dialog_key(d, VK_RETURN); });
    EXPECT_EQ(script.commands, std::vector<int>{IDOK});
}

TEST_F(DialogTest, TypingIntoDigitsOnlyFieldDropsOtherCharacters) {
    char digits[32] = {}, real[32] = {}, set[32] = {};
    run(kFormDialog, [&](HWND d, int) {
        // The filter looks at single characters, not at whether the whole is a number: 1, 2, 3 and
        // 5 remain, while the minus sign and the point are dropped.
        headless_dialog_type(d, kFormDigits, "1a2 -3.5x");
        headless_dialog_type(d, kFormReal, "1a2 -3.5x");
        GetDlgItemTextA(d, kFormDigits, digits, sizeof digits);
        GetDlgItemTextA(d, kFormReal, real, sizeof real);
        // The program's own text is not filtered; only typing is.
        SetDlgItemTextA(d, kFormDigits, "-7");
        GetDlgItemTextA(d, kFormDigits, set, sizeof set);
    });
    EXPECT_STREQ(digits, "1235");
    EXPECT_STREQ(real, "1a2 -3.5x");
    EXPECT_STREQ(set, "-7");
}

TEST_F(DialogTest, GetDlgItemIntAsWin32) {
    // A refused text gives 0 with a FALSE flag, so the flag is what separates it from a real 0.
    // Blanks around the number are accepted, trailing letters are not. Limits refuse rather than
    // wrap: 4294967295 is the largest unsigned value, and signed numbers run from -2147483648 to
    // 2147483647, negative ones coming back as their bit pattern, so -5 is 4294967291.
    struct Case {
        const char *text;
        BOOL is_signed;
        UINT value;
        BOOL translated;
    } cases[] = {
        {"", FALSE, 0, FALSE},
        {"12", FALSE, 12, TRUE},
        {" 7 ", FALSE, 7, TRUE},
        {"abc", FALSE, 0, FALSE},
        {"12abc", FALSE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
        {"99999999999999999999", FALSE, 0, FALSE},
        {"-5", FALSE, 0, FALSE},
        {"-5", TRUE, UINT(-5), TRUE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
        {"   ", FALSE, 0, FALSE},
    };
    run(kFormDialog, [&](HWND d, int) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text);
            // This field takes free text, and setting it from code bypasses the typing filter in
            // any case.
            SetDlgItemTextA(d, kFormReal, c.text);
            // Neither TRUE nor FALSE, so the check below fails if the call leaves the flag
            // unwritten.
            BOOL translated = 77;
            EXPECT_EQ(GetDlgItemInt(d, kFormReal, &translated, c.is_signed), c.value);
            EXPECT_EQ(translated, c.translated);
        }
        // A control that does not exist is not a number either; a null flag is allowed.
        BOOL translated = TRUE;
        EXPECT_EQ(GetDlgItemInt(d, 4711, &translated, FALSE), 0u);
        EXPECT_FALSE(translated);
        // Above the signed maximum: written as signed it would appear as -294967296 and the
        // unsigned read would refuse it.
        SetDlgItemInt(d, kFormReal, 4000000000u, FALSE);
        EXPECT_EQ(GetDlgItemInt(d, kFormReal, nullptr, FALSE), 4000000000u);
    });
}

TEST_F(DialogTest, GetDlgItemTextCopiesAtMostBufferMaxMinusOne) {
    // The count leaves out the terminator. Nine characters need a buffer of 10; with 9 the last
    // digit is lost, and with 1 there is room for the terminator alone.
    struct Case {
        int buffer_max;
        UINT count;
        const char *text;
    } cases[] = {
        {64, 9, "123456789"}, {10, 9, "123456789"}, {9, 8, "12345678"}, {4, 3, "123"}, {1, 0, ""},
    };
    run(kFormDialog, [&](HWND d, int) {
        SetDlgItemTextA(d, kFormReal, "123456789");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.buffer_max);
            // Larger than the biggest buffer_max, 64, so the byte just past the declared size can
            // be inspected.
            char buffer[80];
            std::memset(buffer, '#', sizeof buffer);
            EXPECT_EQ(GetDlgItemTextA(d, kFormReal, buffer, c.buffer_max), c.count);
            EXPECT_STREQ(buffer, c.text);
            EXPECT_EQ(buffer[c.buffer_max], '#');  // nothing written past the buffer
        }
        char untouched = '#';
        // With a size of 0 not even a terminator is written, so a single char is enough to show
        // it.
        EXPECT_EQ(GetDlgItemTextA(d, kFormReal, &untouched, 0), 0u);
        EXPECT_EQ(untouched, '#');
        char buffer[8] = "xxx";
        // A missing control still empties the buffer, so the caller does not go on with old text.
        EXPECT_EQ(GetDlgItemTextA(d, 4711, buffer, sizeof buffer), 0u);
        EXPECT_STREQ(buffer, "");
    });
}

TEST_F(DialogTest, ComboBoxSelection) {
    run(kFormDialog, [](HWND d, int) {
        char text[32];
        // The selection form_proc made in WM_INITDIALOG.
        EXPECT_EQ(SendDlgItemMessageA(d, kFormList, CB_GETCURSEL, 0, 0), 1);
        GetDlgItemTextA(d, kFormList, text, sizeof text);
        EXPECT_STREQ(text, "Gaussian");
        // CB_ADDSTRING answers with the new item's index: two items were there, so the third is 2.
        EXPECT_EQ(SendDlgItemMessageA(d, kFormList, CB_ADDSTRING, 0, LPARAM("third")), 2);
        EXPECT_EQ(SendDlgItemMessageA(d, kFormList, CB_SETCURSEL, 2, 0), 2);
        // Out of range, or -1, clears the selection and reports CB_ERR.
        EXPECT_EQ(SendDlgItemMessageA(d, kFormList, CB_SETCURSEL, 3, 0), CB_ERR);
        EXPECT_EQ(SendDlgItemMessageA(d, kFormList, CB_GETCURSEL, 0, 0), CB_ERR);
        // Selects something again, so that the -1 on the next line has a selection to clear.
        EXPECT_EQ(SendDlgItemMessageA(d, kFormList, CB_SETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessageA(d, kFormList, CB_SETCURSEL, WPARAM(-1), 0), CB_ERR);
        EXPECT_EQ(SendDlgItemMessageA(d, kFormList, CB_GETCURSEL, 0, 0), CB_ERR);
        GetDlgItemTextA(d, kFormList, text, sizeof text);
        EXPECT_STREQ(text, "");
        // A null string is refused and adds no item; the count at the end relies on that.
        EXPECT_EQ(SendDlgItemMessageA(d, kFormList, CB_ADDSTRING, 0, 0), CB_ERR);
        // A list cannot be typed in.
        headless_dialog_type(d, kFormList, "Gaussian");
        // The typed text equals an existing item, yet it selects nothing.
        EXPECT_EQ(SendDlgItemMessageA(d, kFormList, CB_GETCURSEL, 0, 0), CB_ERR);
        // Combo messages to a control that is not a list do nothing.
        EXPECT_EQ(SendDlgItemMessageA(d, kFormReal, CB_ADDSTRING, 0, LPARAM("x")), 0);
        // The first two and "third": neither the null string nor the message to the edit field has
        // added one.
        EXPECT_EQ(headless_combo_items(d, kFormList).size(), 3u);
    });
}

TEST_F(DialogTest, ClosingWhenTheHandlerLeavesItOpen) {
    // Closing goes through three steps, and each row stops one step later: WM_CLOSE to the
    // procedure; if it returns FALSE, an IDCANCEL command; if the dialog is open even then, the
    // backend ends it itself with -1.
    struct Case {
        const char *name;
        bool handle_close;
        bool end_on_cancel;
        INT_PTR expected;
        std::vector<int> commands;
    } cases[] = {
        {"the procedure's WM_CLOSE decides", true, true, 5, {}},
        {"an unhandled WM_CLOSE is Cancel", false, true, -1, {IDCANCEL}},
        {"a procedure that will not close still ends", false, false, -1, {IDCANCEL}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script = Script();
        script.handle_close = c.handle_close;
        script.end_on_cancel = c.end_on_cancel;
        // Differs from the -1 of the other two ways out, so the result shows that WM_CLOSE itself
        // ended the dialog.
        script.close_result = 5;
        // The user does nothing, which leaves the closing to the backend.
        EXPECT_EQ(run(kFormDialog, [](HWND, int) {}), c.expected);
        EXPECT_EQ(script.closes, 1);
        EXPECT_EQ(script.commands, c.commands);
    }
    // With no handler installed the dialog is closed the same way.
    script = Script();
    // Differs from the -1 that a failed open or a cancel would give.
    script.close_result = 3;
    EXPECT_EQ(run(kFormDialog, nullptr), 3);
}

TEST_F(DialogTest, EndDialogDuringInitSkipsTheUser) {
    script.end_in_init = true;
    bool called = false;
    // The value passed to EndDialog inside WM_INITDIALOG is kept and returned, although the
    // handler was skipped.
    EXPECT_EQ(run(kFormDialog, [&](HWND, int) { called = true; }), 42);
    EXPECT_FALSE(called);
    EXPECT_EQ(script.closes, 0);
}

TEST_F(DialogTest, StaleHandleAndBadArguments) {
    HWND kept = nullptr;
    run(kFormDialog, [&](HWND d, int) {
        // Kept on purpose beyond the life of the dialog, to use the handle after run has returned.
        kept = d;
        headless_dialog_click(d, IDOK);
    });
    ASSERT_NE(kept, nullptr);
    char buffer[8] = "xx";
    // A dead handle behaves like a missing control: the buffer is emptied and the count is 0.
    EXPECT_EQ(GetDlgItemTextA(kept, kFormReal, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(EndDialog(kept, 1));
    EXPECT_FALSE(SetDlgItemTextA(kept, kFormReal, "x"));
    // The answer is 0, not CB_ERR, because there is no list left to report a missing selection.
    EXPECT_EQ(SendDlgItemMessageA(kept, kFormList, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(headless_dialog_info(kept).controls.empty());

    // An unknown id, a missing procedure and a template given by name instead of by number each
    // make the open fail with -1.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(12345), nullptr, form_proc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kFormDialog), nullptr, nullptr, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, "NAMED", nullptr, form_proc, 0), -1);
}

// --- the owner while the dialog is open ----------------------------------------------------

std::vector<UINT> owner_messages;
// This count and owner_messages are global because the callbacks that fill them carry no context;
// the tests that use them reset them first.
int timer_calls = 0;

LRESULT CALLBACK owner_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Only these three are logged, so paint, size and timer messages cannot disturb the exact
    // comparisons in the tests.
    if (message == WM_LBUTTONDOWN || message == WM_COMMAND || message == WM_USER)
        owner_messages.push_back(message);
    return DefWindowProcA(window, message, wparam, lparam);
}

void CALLBACK owner_timer(HWND, UINT, UINT_PTR, DWORD) { ++timer_calls; }

// The class has to be registered before CreateWindowExA can name it. The window is shown here, so
// a test gets back an owner that is ready for input.
HWND make_owner() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = owner_proc;
    wc.lpszClassName = "DialogOwner";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "DialogOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    ShowWindow(owner, SW_SHOW);
    return owner;
}

TEST_F(DialogTest, OwnerTimersRunAndItsInputIsBlockedWhileOpen) {
    owner_messages.clear();
    timer_calls = 0;
    HWND owner = make_owner();
    ASSERT_NE(owner, nullptr);
    SetTimer(owner, 1, 10, owner_timer);
    INT_PTR result = run(
        kFormDialog,
        [&](HWND d, int) {
            // The clock moves only when told to. One 10 ms step makes the timer due once and the
            // pump delivers it, which is why exact counts can be expected.
            headless_advance_clock(10);
            headless_pump();
            EXPECT_EQ(timer_calls, 1);
            headless_advance_clock(10);
            headless_pump();
            EXPECT_EQ(timer_calls, 2);
            // A click on the owner does nothing; a message the program posts still arrives.
            headless_input(owner, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
            // Posted messages take another path than input: the click before this is dropped,
            // while this one reaches owner_proc, so the log holds WM_USER alone.
            PostMessageA(owner, WM_USER, 0, 0);
            headless_pump();
            EXPECT_EQ(owner_messages, std::vector<UINT>{WM_USER});
            // Enter presses the default OK, which ends the dialog with 0.
            headless_dialog_key(d, VK_RETURN);
        },
        owner);
    EXPECT_EQ(result, 0);
    // Once the dialog has gone the owner takes input again.
    owner_messages.clear();
    headless_input(owner, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    headless_pump();
    EXPECT_EQ(owner_messages, std::vector<UINT>{WM_LBUTTONDOWN});
}


// --- the modal loop the FLTK dialogs and the file chooser run ------------------------------

TEST_F(DialogTest, ModalLoopServesOwnerTimersUntilDone) {
    owner_messages.clear();
    timer_calls = 0;
    HWND owner = make_owner();
    SetTimer(owner, 1, 10, owner_timer);
    // Queued before the loop starts, so it arrives only if the loop dispatches the owner's
    // messages too.
    PostMessageA(owner, WM_USER, 0, 0);
    // With nothing else to do the headless clock jumps to the next timer.
    EXPECT_TRUE(dialog_run_loop([](void *) { return timer_calls >= 3; }, nullptr));
    // Exactly three: the condition is checked between ticks, so the loop stops before a fourth.
    EXPECT_EQ(timer_calls, 3);
    EXPECT_EQ(owner_messages, std::vector<UINT>{WM_USER});
}

TEST_F(DialogTest, ModalLoopEndsOnQuitAndLeavesItForTheOuterLoop) {
    HWND owner = make_owner();
    // A running timer gives the loop something to wait for, so its FALSE comes from the quit and
    // not from having nothing left to do.
    SetTimer(owner, 1, 10, owner_timer);
    PostQuitMessage(7);
    EXPECT_FALSE(dialog_run_loop([](void *) { return false; }, nullptr));
    MSG msg;
    // GetMessageA returns 0 only for WM_QUIT, so the inner loop must have left the quit pending
    // for this one, exit code included.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, WPARAM(7));
}

TEST_F(DialogTest, ModalLoopStopsWhenNothingCanArrive) {
    // Headless, with no timer and no idle handler, waiting would never end.
    EXPECT_FALSE(dialog_run_loop([](void *) { return false; }, nullptr));
}

// A dialog opened from a dialog procedure: each has its own record, and the outer one goes
// on after the inner one has ended.
INT_PTR CALLBACK outer_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
        // Blocks until the inner dialog has ended, and its result is then stored in the outer
        // dialog's digits field. The outer dialog stays open until it gets IDCANCEL.
        INT_PTR inner = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kAboutDialog), dialog, form_proc, 0);
        SetDlgItemInt(dialog, kFormDigits, UINT(inner), FALSE);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) {
        // Returns the stored inner result as the outer dialog's own.
        EndDialog(dialog, GetDlgItemInt(dialog, kFormDigits, nullptr, FALSE));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

TEST_F(DialogTest, NestedDialogs) {
    std::vector<int> opened;
    // One handler plays the user for both dialogs and is entered again for the inner one while the
    // outer call is still waiting; the id tells them apart.
    headless_set_dialog_handler([&](HWND d, int id) {
        opened.push_back(id);
        if (id == int(kAboutDialog)) {
            // Ends the inner dialog directly, without a command going through form_proc.
            EndDialog(d, 17);
            return;
        }
        headless_dialog_click(d, IDOK);  // opens the inner dialog and waits for it
        // The inner end must not have marked the outer dialog as ended. A null result pointer is
        // accepted.
        EXPECT_FALSE(headless_dialog_ended(d, nullptr));
        headless_dialog_key(d, VK_ESCAPE);
    });
    // The 17 goes from the inner EndDialog to the digits field on OK, and from there to the outer
    // EndDialog on Esc.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kFormDialog), nullptr, outer_proc, 0), 17);
    EXPECT_EQ(opened, (std::vector<int>{int(kFormDialog), int(kAboutDialog)}));
}

}  // namespace
