// The Statistics window: its window procedure, opening and closing, and the figures it
// shows. The picture itself is view/stats_render's; here the window gathers what to show
// from the program's state, measures the map when the schedule allows, and keeps the
// history of measurements of the current series.
//
// The window is owned by the main window, so Quit (which destroys the main window)
// destroys it first; its WM_DESTROY releases everything it made and clears the menu's
// check mark. It never ends the program's loop.

#include "shell/stats_window.h"

#include <cstdio>
#include <cstring>

#include "core/grid.h"
#include "core/points.h"
#include "core/state.h"
#include "resources/resource.h"
#include "shell/errors.h"
#include "shell/main_window.h"
#include "shell/measure.h"
#include "view/render.h"

StatsWindowState stats{};

namespace {

constexpr int kGap = 10;

double now_seconds() { return measure_clock(); }

void load_string(UINT id, char *out, int size) {
    if (LoadStringA(shell_instance, id, out, size) <= 0) out[0] = '\0';
}

// A new series when the map or the region is another one, or the count went back.
void follow_series() {
    if (app.grid != stats.series_grid || app.params.shape != stats.series_shape ||
        app.steps < stats.series_steps) {
        stats.history_count = 0;
        stats.measured = false;
    }
    stats.series_grid = app.grid;
    stats.series_shape = app.params.shape;
    stats.series_steps = app.steps;
}

void history_add(const StatsPoint &point) {
    // A second measurement at the same step (a command while stopped) replaces the first.
    if (stats.history_count > 0 && stats.history[stats.history_count - 1].step == point.step) {
        stats.history[stats.history_count - 1] = point;
        return;
    }
    if (stats.history_count == kStatsHistory) {
        // Keep the first, then every other one of the older half, then the newer half.
        int32_t kept = 1;
        for (int32_t i = 2; i < kStatsHistory / 2; i += 2) stats.history[kept++] = stats.history[i];
        for (int32_t i = kStatsHistory / 2; i < kStatsHistory; ++i)
            stats.history[kept++] = stats.history[i];
        stats.history_count = kept;
    }
    stats.history[stats.history_count++] = point;
}

void measure() {
    if (!measure_map()) return;
    const MapQuality &q = measurement.quality;
    stats_note_measure(&stats.schedule, measurement.start, measurement.end);
    stats.quality = q;
    stats.quality_step = app.steps;
    stats.measured = true;
    history_add(StatsPoint{app.steps, q.quantization_error, q.topographic_error});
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
    if (stats.measured) {
        std::snprintf(p.value[6], sizeof p.value[6], "%.4f", stats.quality.quantization_error);
        std::snprintf(p.value[7], sizeof p.value[7], "%.3f", stats.quality.topographic_error);
        if (stats.quality_step != app.steps) {
            // Measured some steps ago: say when.
            char at[24];
            std::snprintf(at, sizeof at, " (step %ld)", static_cast<long>(stats.quality_step));
            std::strncat(p.value[6], at, sizeof p.value[6] - std::strlen(p.value[6]) - 1);
            std::strncat(p.value[7], at, sizeof p.value[7] - std::strlen(p.value[7]) - 1);
        }
    } else {
        std::strcpy(p.value[6], "-");
        std::strcpy(p.value[7], "-");
    }
    p.history = stats.history;
    p.history_count = stats.history_count;
    p.steps = app.steps;
}

void update(bool with_measurement) {
    follow_series();
    if (with_measurement) measure();
    stats_note_update(&stats.schedule, now_seconds());
    fill_panel();
    InvalidateRect(stats.window, nullptr, FALSE);
}

void release_bitmap() {
    if (stats.memory_dc) {
        if (stats.original_bitmap) SelectObject(stats.memory_dc, stats.original_bitmap);
        DeleteDC(stats.memory_dc);
    }
    if (stats.bitmap) DeleteObject(stats.bitmap);
    stats.memory_dc = nullptr;
    stats.bitmap = nullptr;
    stats.original_bitmap = nullptr;
    stats.bitmap_width = stats.bitmap_height = 0;
}

// The off-screen picture at the client size, compatible with the window's DC; false when
// it cannot be had (then the picture is drawn straight into the window).
bool ensure_bitmap(HDC window_dc, int width, int height) {
    if (stats.bitmap && stats.bitmap_width == width && stats.bitmap_height == height)
        return true;
    release_bitmap();
    stats.memory_dc = CreateCompatibleDC(window_dc);
    if (!stats.memory_dc) return false;
    stats.bitmap = CreateCompatibleBitmap(window_dc, width, height);
    if (!stats.bitmap) {
        release_bitmap();
        return false;
    }
    stats.original_bitmap = SelectObject(stats.memory_dc, stats.bitmap);
    stats.bitmap_width = width;
    stats.bitmap_height = height;
    return true;
}

void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width > 0 && height > 0) {
        if (ensure_bitmap(dc, width, height)) {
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
    // Beside the main window as it opens (its client area is 319 x 319 at (30, 30)).
    RECT main_frame = {0, 0, 319, 319};
    AdjustWindowRect(&main_frame, WS_OVERLAPPEDWINDOW, TRUE);
    RECT frame = {0, 0, kStatsClientWidth, kStatsClientHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    load_string(IDS_STATS_TITLE, shell_text, int(sizeof shell_text));
    stats.schedule = StatsSchedule{};
    stats.series_grid = nullptr;
    stats.series_steps = 0;
    stats.history_count = 0;
    stats.measured = false;
    HWND window = CreateWindowExA(0, kStatsWindowClass, shell_text, WS_OVERLAPPEDWINDOW,
                                  30 + (main_frame.right - main_frame.left) + kGap, 30,
                                  frame.right - frame.left, frame.bottom - frame.top,
                                  view.window, nullptr, shell_instance, nullptr);
    if (!window) {
        stats_resources_release(&stats.resources);
        show_error(ErrInit);
        return;
    }
    stats.window = window;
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
    case WM_DESTROY:
        if (window == stats.window) {
            release_bitmap();
            stats_resources_release(&stats.resources);
            stats.window = nullptr;
            set_check(false);
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}
