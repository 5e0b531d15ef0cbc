// The Lattice window: its window procedure, opening and closing, and what it hands the
// picture (view/lattice's) from the program's state. The window is owned by the main
// window, so Quit destroys it first; its WM_DESTROY releases what it made and clears the
// menu's check mark.

#include "shell/lattice_window.h"

#include <algorithm>

#include "core/grid.h"
#include "core/state.h"
#include "resources/resource.h"
#include "shell/errors.h"
#include "shell/main_window.h"
#include "shell/measure.h"
#include "shell/offscreen.h"
#include "shell/side_window.h"
#include "shell/stats_window.h"
#include "view/lattice.h"
#include "view/render.h"
#include "view/step_overlay.h"

LatticeWindowState lattice{};

namespace {

SidePlace lattice_place = {};  // where the window opens, for the whole run

void set_check(HMENU menu, UINT id, bool checked) {
    CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void view_checks() {
    HMENU menu = GetMenu(lattice.window);
    for (int32_t v = 0; v < kLatticeViewCount; ++v)
        set_check(menu, UINT(IDM_LATTICE_VIEW_FIRST + v), v == lattice.view);
}

// A mark belongs to the map it was made on; another map (a new size, a loaded file) drops it.
void follow_map() {
    if (view_layers.marked >= 0 && lattice.mark_grid != app.grid) {
        view_layers.marked = -1;
        InvalidateRect(view.window, nullptr, FALSE);
    }
}

void update(bool with_measurement) {
    follow_map();
    if (with_measurement) {
        if (measure_map()) stats_note_measure(&lattice.schedule, measurement.start, measurement.end);
    }
    stats_note_update(&lattice.schedule, measure_clock());
    InvalidateRect(lattice.window, nullptr, FALSE);
}

LatticeScene scene_now() {
    const bool measured = measure_current();
    return LatticeScene{app.grid,
                        app.params.shape,
                        lattice.view,
                        measured ? measurement.winners : nullptr,
                        // A file of fewer points is measured on each of them once.
                        measured ? measurement.quality.samples : 0,
                        view_layers.marked,
                        step_overlay_current(app.grid) ? &step_overlay.report : nullptr};
}

void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width > 0 && height > 0) {
        const LatticeScene scene = scene_now();
        if (offscreen_ensure(&lattice, dc, width, height)) {
            lattice_render(lattice.memory_dc, width, height, scene);
            BitBlt(dc, 0, 0, width, height, lattice.memory_dc, 0, 0, SRCCOPY);
        } else {
            lattice_render(dc, width, height, scene);
        }
    }
    EndPaint(window, &ps);
}

void open_window() {
    WNDCLASSA window_class = {};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = lattice_window_proc;
    window_class.hInstance = shell_instance;
    window_class.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.lpszMenuName = MAKEINTRESOURCEA(IDR_LATTICE_MENU);
    window_class.lpszClassName = kLatticeWindowClass;
    // Registered on first use; later registrations fail because it exists, which is fine.
    RegisterClassA(&window_class);

    // Beside the main window where the screen has room, clear of the other side windows
    // (shell/side_window.h); on the screen still when the main window fills it (Full
    // Screen).
    RECT frame = {0, 0, kLatticeClientWidth, kLatticeClientHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, TRUE);
    RECT smallest = {0, 0, kLatticeMinClientWidth, kLatticeMinClientHeight};
    AdjustWindowRect(&smallest, WS_OVERLAPPEDWINDOW, TRUE);
    const RECT place =
        side_window_place(&lattice_place, frame.right - frame.left, frame.bottom - frame.top,
                          smallest.right - smallest.left, smallest.bottom - smallest.top);
    if (LoadStringA(shell_instance, IDS_LATTICE_TITLE, shell_text, int(sizeof shell_text)) <= 0)
        shell_text[0] = '\0';
    lattice.schedule = StatsSchedule{};
    HWND window = CreateWindowExA(0, kLatticeWindowClass, shell_text, WS_OVERLAPPEDWINDOW,
                                  place.left, place.top, place.right - place.left,
                                  place.bottom - place.top, view.window, nullptr,
                                  shell_instance, nullptr);
    if (!window) {
        show_error(ErrInit);
        return;
    }
    lattice.window = window;
    side_window_opened(&lattice_place, window);
    set_check(GetMenu(view.window), IDM_LATTICE, true);
    view_checks();
    update(app.grid != nullptr && !(stats.window && measure_current()));
    // Shown without taking the keyboard, as the Statistics window is.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
}

}  // namespace

void lattice_window_toggle() {
    if (lattice.window)
        lattice_window_close();
    else
        open_window();
}

void lattice_window_close() {
    if (lattice.window) DestroyWindow(lattice.window);
}

void lattice_window_after_batch() {
    if (!lattice.window) return;
    const double now = measure_clock();
    if (!stats_update_due(lattice.schedule, now)) return;
    // With the Statistics window open its measurement serves both.
    update(app.grid != nullptr && !stats.window && stats_measure_due(lattice.schedule, now));
}

void lattice_window_after_command() {
    if (!lattice.window) return;
    update(app.grid != nullptr && !(stats.window && measure_current()));
}

void lattice_window_click(int x, int y) {
    RECT client;
    if (!lattice.window || !GetClientRect(lattice.window, &client)) return;
    int32_t node = -1;
    if (app.grid) {
        // Laid out as the picture on the screen is, its text measured as it was drawn: a
        // wrapped line of text moves the cells up.
        HDC dc = lattice.memory_dc ? lattice.memory_dc : GetDC(lattice.window);
        if (dc) {
            const LatticeLayout l = lattice_scene_layout(dc, client.right - client.left,
                                                         client.bottom - client.top, scene_now());
            if (dc != lattice.memory_dc) ReleaseDC(lattice.window, dc);
            node = lattice_node_at(l, x, y);
        }
    }
    view_layers.marked = node;
    lattice.mark_grid = app.grid;
    InvalidateRect(lattice.window, nullptr, FALSE);
    InvalidateRect(view.window, nullptr, FALSE);
}

LRESULT CALLBACK lattice_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_LBUTTONDOWN:
        lattice_window_click(LOWORD(lparam), HIWORD(lparam));
        return 0;
    case WM_COMMAND: {
        const WORD id = LOWORD(wparam);
        if (id >= IDM_LATTICE_VIEW_FIRST && id <= IDM_LATTICE_VIEW_LAST) {
            lattice.view = int32_t(id - IDM_LATTICE_VIEW_FIRST);
            view_checks();
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        break;
    }
    case WM_GETMINMAXINFO: {
        // Asked before the window exists, when it is being made.
        RECT smallest = {0, 0, kLatticeMinClientWidth, kLatticeMinClientHeight};
        AdjustWindowRect(&smallest, WS_OVERLAPPEDWINDOW, TRUE);
        MINMAXINFO *limits = reinterpret_cast<MINMAXINFO *>(lparam);
        limits->ptMinTrackSize.x = smallest.right - smallest.left;
        limits->ptMinTrackSize.y = smallest.bottom - smallest.top;
        return 0;
    }
    case WM_DESTROY:
        if (window == lattice.window) {
            side_window_closed(&lattice_place);
            offscreen_release(&lattice);
            lattice.window = nullptr;
            set_check(GetMenu(view.window), IDM_LATTICE, false);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}
