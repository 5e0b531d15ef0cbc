// The Statistics window: its window procedure, opening and closing, and the figures it
// shows. The picture itself is view/stats_render's; here the window gathers what to show
// from the program's state, measures the map when the schedule allows, and keeps the
// history of measurements of the current series.
//
// The window is owned by the main window, so Quit (which destroys the main window)
// destroys it first; its WM_DESTROY releases everything it made and clears the menu's
// check mark. It never ends the program's loop.

#include "shell/stats_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/grid.h"
#include "core/points.h"
#include "core/state.h"
#include "resources/resource.h"
#include "shell/errors.h"
#include "shell/main_window.h"
#include "shell/measure.h"
#include "shell/offscreen.h"
#include "shell/side_window.h"
#include "view/render.h"

StatsWindowState stats{};

namespace {

SidePlace stats_place = {};  // where the window opens, for the whole run

double now_seconds() { return measure_clock(); }

void load_string(UINT id, char *out, int size) {
    if (LoadStringA(shell_instance, id, out, size) <= 0) out[0] = '\0';
}

// The last point of the run's history, or none.
const HistoryPoint *last_point() {
    return run_history.count > 0 ? &run_history.points[run_history.count - 1] : nullptr;
}

void measure() {
    if (!app.grid) return;
    history_follow();
    // The measurement the Lattice window may have made at this very step serves as well.
    if (!(measure_current() && measurement.steps == app.steps)) {
        if (!measure_map()) return;
        stats_note_measure(&stats.schedule, measurement.start, measurement.end);
    }
    const MapQuality &q = measurement.quality;
    history_add(HistoryPoint{app.steps, q.quantization_error, q.topographic_error});
}

// The figures as the window shows them, from the state now and the last measurement.
void fill_panel() {
    StatsPanel &p = stats.panel;
    for (int row = 0; row < kStatsRows; ++row) {
        load_string(IDS_STATS_LABEL_FIRST + row, p.label[row], sizeof p.label[row]);
        p.value[row][0] = '\0';
    }
    load_string(IDS_STATS_LABEL_FIRST + 6, p.qe_caption, sizeof p.qe_caption);
    load_string(IDS_STATS_LABEL_FIRST + 7, p.te_caption, sizeof p.te_caption);
    load_string(IDS_STATS_LABEL_FIRST + 1, p.rate_caption, sizeof p.rate_caption);
    load_string(IDS_STATS_LABEL_FIRST + 2, p.radius_caption, sizeof p.radius_caption);

    // The rate and radius the next step will use.
    const int32_t next = app.steps < INT32_MAX ? app.steps + 1 : INT32_MAX;
    std::snprintf(p.value[0], sizeof p.value[0], "%ld", static_cast<long>(app.steps));
    std::snprintf(p.value[1], sizeof p.value[1], "%.4g", learning_rate(next));
    std::snprintf(p.value[2], sizeof p.value[2], "%.4g", neighborhood_radius(next));
    load_string(app.params.neighborhood != 0 ? IDS_GAUSSIAN : IDS_RECTANGULAR, p.value[3],
                sizeof p.value[3]);
    if (app.grid)
        std::snprintf(p.value[4], sizeof p.value[4], "%ld x %ld",
                      static_cast<long>(app.grid->width), static_cast<long>(app.grid->height));
    else
        load_string(IDS_STATS_NO_MAP, p.value[4], sizeof p.value[4]);
    const int32_t shape = app.params.shape >= 0 && app.params.shape < kShapeCount
                              ? app.params.shape
                              : ShapeSquare;
    load_string(IDS_SHAPE_FIRST + shape, p.value[5], sizeof p.value[5]);
    if (app.params.shape == ShapePoints && app.points != nullptr) {
        // The file's name alone, so that count and scale fit the column.
        char format[81];
        load_string(IDS_POINTS_FIGURES, format, sizeof format);
        std::snprintf(p.value[5], sizeof p.value[5], format, point_set_name(app.points),
                      static_cast<long>(app.points->count), app.points->scale);
    }
    history_follow();
    const HistoryPoint *last = last_point();
    if (last) {
        std::snprintf(p.value[6], sizeof p.value[6], "%.4f", last->qe);
        std::snprintf(p.value[7], sizeof p.value[7], "%.3f", last->te);
        if (last->step != app.steps) {
            // Measured some steps ago: say when.
            char at[24];
            std::snprintf(at, sizeof at, " (step %ld)", static_cast<long>(last->step));
            std::strncat(p.value[6], at, sizeof p.value[6] - std::strlen(p.value[6]) - 1);
            std::strncat(p.value[7], at, sizeof p.value[7] - std::strlen(p.value[7]) - 1);
        }
    } else {
        std::strcpy(p.value[6], "-");
        std::strcpy(p.value[7], "-");
    }
    p.history = run_history.points;
    p.history_count = run_history.count;
    p.steps = app.steps;
}

// The smallest client area, from the widest figures the window can show in its font.
void measure_min_size() {
    StatsPanel widest = stats.panel;
    std::strcpy(widest.value[0], "2147483647");
    std::strcpy(widest.value[1], "8.888e-12");
    std::strcpy(widest.value[2], "8.888e-12");
    load_string(IDS_RECTANGULAR, widest.value[3], sizeof widest.value[3]);
    std::strcpy(widest.value[4], "100 x 100");
    std::strcpy(widest.value[6], "0.0000 (step 2147483647)");
    std::strcpy(widest.value[7], "0.000 (step 2147483647)");
    HDC dc = CreateCompatibleDC(nullptr);
    int width = kStatsClientWidth, height = kStatsClientHeight;
    if (dc) {
        width = height = 0;
        for (int32_t shape = 0; shape < kShapeCount; ++shape) {
            load_string(IDS_SHAPE_FIRST + shape, widest.value[5], sizeof widest.value[5]);
            int w = 0, h = 0;
            stats_min_size(dc, widest, stats.resources, &w, &h);
            width = std::max(width, w);
            height = std::max(height, h);
        }
        if (app.params.shape == ShapePoints && app.points != nullptr) {
            // The points' figures as shown, a long file name as far as its first 20
            // characters (beyond them it gives way with "...").
            const char *figures = stats.panel.value[5];
            const char *colon = std::strstr(figures, ": ");
            const int name = colon ? int(colon - figures) : 0;
            if (name > 20)
                std::snprintf(widest.value[5], sizeof widest.value[5], "%.20s...%s", figures,
                              colon);
            else
                std::snprintf(widest.value[5], sizeof widest.value[5], "%s", figures);
            int w = 0, h = 0;
            stats_min_size(dc, widest, stats.resources, &w, &h);
            width = std::max(width, w);
        }
        DeleteDC(dc);
    }
    stats.min_client_width = width;
    stats.min_client_height = height;
}

// A new region may need more room than the window has (a point file's name and figures):
// the window grows to the new smallest size, never shrinks.
void fit_region() {
    measure_min_size();
    RECT client;
    if (!stats.window || !GetClientRect(stats.window, &client)) return;
    if (client.right >= stats.min_client_width) return;
    RECT frame;
    if (!GetWindowRect(stats.window, &frame)) return;
    SetWindowPos(stats.window, nullptr, 0, 0,
                 frame.right - frame.left + stats.min_client_width - client.right,
                 frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void update(bool with_measurement) {
    if (with_measurement) measure();
    ++stats.updates;
    stats_note_update(&stats.schedule, now_seconds());
    char region[sizeof stats.panel.value[5]];
    std::memcpy(region, stats.panel.value[5], sizeof region);
    fill_panel();
    if (std::strcmp(region, stats.panel.value[5]) != 0) fit_region();
    InvalidateRect(stats.window, nullptr, FALSE);
}

void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width > 0 && height > 0) {
        if (offscreen_ensure(&stats, dc, width, height)) {
            stats_render(stats.memory_dc, width, height, stats.panel, stats.resources);
            BitBlt(dc, 0, 0, width, height, stats.memory_dc, 0, 0, SRCCOPY);
        } else {
            stats_render(dc, width, height, stats.panel, stats.resources);
        }
    }
    EndPaint(window, &ps);
}

void set_check(bool checked) {
    CheckMenuItem(GetMenu(view.window), IDM_STATISTICS,
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void open_window() {
    WNDCLASSA window_class = {};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = stats_window_proc;
    window_class.hInstance = shell_instance;
    window_class.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.lpszClassName = kStatsWindowClass;
    // Registered on first use; later registrations fail because it exists, which is fine.
    RegisterClassA(&window_class);

    if (!stats_resources_create(&stats.resources)) {
        show_error(ErrInit);
        return;
    }
    load_string(IDS_STATS_TITLE, shell_text, int(sizeof shell_text));
    stats.schedule = StatsSchedule{};
    stats.updates = 0;
    // The smallest size at which every text fits, and the size to open with where the
    // screen has room for it.
    fill_panel();
    measure_min_size();
    RECT frame = {0, 0, std::max(kStatsClientWidth, stats.min_client_width),
                  std::max(kStatsClientHeight, stats.min_client_height)};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    RECT smallest = {0, 0, stats.min_client_width, stats.min_client_height};
    AdjustWindowRect(&smallest, WS_OVERLAPPEDWINDOW, FALSE);
    const RECT place =
        side_window_place(&stats_place, frame.right - frame.left, frame.bottom - frame.top,
                          smallest.right - smallest.left, smallest.bottom - smallest.top);
    HWND window = CreateWindowExA(0, kStatsWindowClass, shell_text, WS_OVERLAPPEDWINDOW,
                                  place.left, place.top, place.right - place.left,
                                  place.bottom - place.top, view.window, nullptr,
                                  shell_instance, nullptr);
    if (!window) {
        stats_resources_release(&stats.resources);
        show_error(ErrInit);
        return;
    }
    stats.window = window;
    side_window_opened(&stats_place, window);
    set_check(true);
    update(app.grid != nullptr);
    // Shown without taking the keyboard: the window only displays, and the menus the user
    // goes on working with are the main window's.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
}

}  // namespace

void stats_window_toggle() {
    if (stats.window)
        stats_window_close();
    else
        open_window();
}

void stats_window_close() {
    if (stats.window) DestroyWindow(stats.window);
}

void stats_window_after_batch() {
    if (!stats.window) return;
    const double now = now_seconds();
    if (!stats_update_due(stats.schedule, now)) return;
    update(app.grid != nullptr && stats_measure_due(stats.schedule, now));
}

void stats_window_after_command() {
    if (stats.window) update(app.grid != nullptr);
}

LRESULT CALLBACK stats_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_GETMINMAXINFO: {
        // Asked before the window exists, when it is being made.
        RECT smallest = {0, 0, stats.min_client_width, stats.min_client_height};
        AdjustWindowRect(&smallest, WS_OVERLAPPEDWINDOW, FALSE);
        MINMAXINFO *limits = reinterpret_cast<MINMAXINFO *>(lparam);
        limits->ptMinTrackSize.x = smallest.right - smallest.left;
        limits->ptMinTrackSize.y = smallest.bottom - smallest.top;
        return 0;
    }
    case WM_DESTROY:
        if (window == stats.window) {
            side_window_closed(&stats_place);
            offscreen_release(&stats);
            stats_resources_release(&stats.resources);
            stats.window = nullptr;
            set_check(false);
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}
