// A real FLTK dialog built from a template, over a main window whose timer keeps drawing,
// for a look at it under Xvfb and for driving it with xdotool (show_dialog.sh). It prints
// what the dialog procedure read on OK and how often the owner's timer ran meanwhile.
//   vank_dialog_show            the Parameters... layout
//   vank_dialog_show about      the box with a picture
//   vank_dialog_show chooser    GetOpenFileNameA as the program's Save Map... uses it
//   vank_dialog_show chooser-load                 ... and as Load Map... uses it
#include <cstdio>
#include <cstring>

#include "platform/win32.h"
#include "tests/platform/dialog/test_resources.h"

#ifdef SHOW_PROGRAM_RESOURCES
// Built against the program's own table (vank_dialog_show_rc): its About and Parameters.
constexpr unsigned kShowAbout = 768;
constexpr unsigned kShowParameters = 770;
#else
constexpr unsigned kShowAbout = kAboutDialog;
constexpr unsigned kShowParameters = kParametersDialog;
#endif

namespace {

HWND main_window = nullptr;
int ticks = 0;

LRESULT CALLBACK main_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r = {0, 0, 400, 300};
        FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
        // A line that grows with every tick: the picture behind the dialog keeps changing.
        SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, 10, 290, nullptr);
        LineTo(dc, 10 + ticks % 380, 290);
        EndPaint(window, &ps);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wparam, lparam);
}

void CALLBACK tick(HWND window, UINT, UINT_PTR, DWORD) {
    ++ticks;
    InvalidateRect(window, nullptr, FALSE);
}

INT_PTR CALLBACK parameters_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    static const int reals[] = {1040, 1041, 1042, 1044, 1045, 1047};
    static const char *values[] = {"1", "0.5", "0.3", "5", "0.5", "0.05"};
    switch (message) {
    case WM_INITDIALOG:
        for (int i = 0; i < 6; ++i) SetDlgItemTextA(dialog, reals[i], values[i]);
        SendDlgItemMessageA(dialog, 1043, CB_ADDSTRING, 0, LPARAM("rectangular"));
        SendDlgItemMessageA(dialog, 1043, CB_ADDSTRING, 0, LPARAM("Gaussian"));
        SendDlgItemMessageA(dialog, 1043, CB_SETCURSEL, 1, 0);
        SetDlgItemInt(dialog, 1046, 100, FALSE);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            char text[64];
            for (int id : reals) {
                GetDlgItemTextA(dialog, id, text, sizeof text);
                std::printf("%d=%s\n", id, text);
            }
            BOOL ok = FALSE;
            UINT patterns = GetDlgItemInt(dialog, 1046, &ok, FALSE);
            std::printf("1043=%ld\n1046=%u%s\n", long(SendDlgItemMessageA(dialog, 1043, CB_GETCURSEL, 0, 0)),
                        patterns, ok ? "" : " (not a number)");
            EndDialog(dialog, 0);
        } else if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, -1);
        }
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, -1);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK about_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if ((message == WM_COMMAND && LOWORD(wparam) == IDOK) || message == WM_CLOSE) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = main_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "ShowClass";
    RegisterClassA(&wc);
    main_window = CreateWindowExA(0, "ShowClass", "vank dialog show", WS_OVERLAPPEDWINDOW, 0, 0,
                                  400, 300, nullptr, nullptr, instance, nullptr);
    if (!main_window) return 1;
    ShowWindow(main_window, show);
    UpdateWindow(main_window);
    SetTimer(main_window, 1, 20, tick);

    const char *mode = command_line ? command_line : "";
    INT_PTR result = 0;
    if (std::strstr(mode, "chooser")) {
        bool loading = std::strstr(mode, "chooser-load") != nullptr;
        static char name[260] = "untitled";
        OPENFILENAMEA ofn = {};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = main_window;
        ofn.lpstrFilter = "self-organizing maps (*.som)\0*.som\0all files (*.*)\0*.*\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = name;
        ofn.nMaxFile = sizeof name;
        ofn.lpstrInitialDir = "";
        ofn.lpstrTitle = loading ? "Load Map..." : "Save Map...";
        ofn.Flags = loading ? OFN_FILEMUSTEXIST : OFN_PATHMUSTEXIST;
        ofn.lpstrDefExt = "som";
        result = GetOpenFileNameA(&ofn);
        if (result) std::printf("file=%s\n", name);
    } else if (std::strstr(mode, "about")) {
        result = DialogBoxParamA(instance, MAKEINTRESOURCEA(kShowAbout), main_window, about_proc, 0);
    } else {
        result = DialogBoxParamA(instance, MAKEINTRESOURCEA(kShowParameters), main_window,
                                 parameters_proc, 0);
    }
    std::printf("result=%ld\nticks=%d\n", long(result), ticks);
    std::fflush(stdout);
    DestroyWindow(main_window);
    return 0;
}
