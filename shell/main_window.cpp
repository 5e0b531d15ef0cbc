// Start-up, the message loop, exit, and the window procedure.
//
// The window procedure only translates: each message becomes one call into the part that
// decides (view/ for drawing and dragging, core/ for the map, the dialogs and the file
// commands here), so no geometry and no training logic live in the switch.

#include "shell/main_window.h"

#include <cstdint>

#include "core/grid.h"
#include "core/history.h"
#include "core/presets.h"
#include "core/state.h"
#include "resources/resource.h"
#include "shell/command_line.h"
#include "shell/dialogs.h"
#include "shell/errors.h"
#include "shell/export_picture.h"
#include "shell/file_commands.h"
#include "shell/points_commands.h"
#include "shell/seed.h"
#include "shell/guide_window.h"
#include "shell/lattice_window.h"
#include "shell/side_window.h"
#include "shell/stats_window.h"
#include "shell/timeline_window.h"
#include "shell/training.h"
#include "view/camera.h"
#include "view/drag.h"
#include "view/net_style.h"
#include "view/palette.h"
#include "view/render.h"
#include "view/samples.h"
#include "view/step_overlay.h"

HINSTANCE shell_instance = nullptr;

namespace {

// Exit code of a start-up that could not make its window.
constexpr int kStartFailed = 1;

// The smallest client area the window may be sized to: room for a picture of the map
// and, where menu bars do not wrap, more than a 1-pixel window's clipped menu.
constexpr int kMinClientWidth = 200;
constexpr int kMinClientHeight = 150;

// The keys of the menu (resource IDR_ACCELERATORS); none when the resources lack them.
HACCEL window_keys = nullptr;

void redraw_later(HWND window) {
    // The window class has no background brush and the whole picture is repainted, so
    // erasing first would only flicker.
    InvalidateRect(window, nullptr, FALSE);
}

// A new map, or new weights for the map there is: the run starts again, and with it the
// run's history.
void initialize_map() {
    if (map_initialize() == ErrNoMemory) show_error(ErrNoMemory);
    if (app.grid == nullptr) return;
    history_restart();
    history_update();  // step 0, before Start Training's first batch
    timeline_window_restart();
}

// Single Step: one explained step while training is stopped, making a map first when
// there is none, as Start Training does. The menu greys the item while training runs; a
// command that arrives then anyway (a key) is ignored, since the timer's batches would
// wipe the explanation at once.
void single_step() {
    if (app.training) return;
    if (app.grid == nullptr) initialize_map();
    if (app.grid == nullptr) return;
    timeline_window_replay_stop();
    training_single_step(step_overlay_prepare(app.grid));
    timeline_stepped(&shell_timeline);
    step_overlay_show();
    scene_render(nullptr);
}

// A View item's check mark follows its style flag.
void view_item_toggle(HWND window, UINT id, bool *flag) {
    *flag = !*flag;
    CheckMenuItem(GetMenu(window), id, MF_BYCOMMAND | (*flag ? MF_CHECKED : MF_UNCHECKED));
    redraw_later(window);
}

// Full Screen: the window loses its frame and covers the screen, menu kept; leaving puts
// back the frame and the place it had. The picture is fitted meanwhile (scene_of_window),
// so a spatial map shows whole on a wide screen.
RECT g_windowed = {0, 0, 0, 0};

void full_screen_set(HWND window, bool on) {
    if (on == view_layers.full_screen) return;
    if (on) {
        if (!GetWindowRect(window, &g_windowed)) return;
        SetWindowLongA(window, GWL_STYLE, LONG(WS_POPUP | WS_VISIBLE));
        SetWindowPos(window, HWND_TOP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN), SWP_FRAMECHANGED);
    } else {
        SetWindowLongA(window, GWL_STYLE, LONG(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        SetWindowPos(window, nullptr, g_windowed.left, g_windowed.top,
                     g_windowed.right - g_windowed.left, g_windowed.bottom - g_windowed.top,
                     SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    view_layers.full_screen = on;
    CheckMenuItem(GetMenu(window), IDM_FULL_SCREEN,
                  MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    redraw_later(window);
}

INT_PTR run_dialog(int id, DLGPROC proc) {
    return DialogBoxParamA(shell_instance, MAKEINTRESOURCEA(id), view.window, proc, 0);
}

// Settings > Presets: the preset's settings at once, as if both settings dialogs had been
// filled in with them. Refused while training, like Grid/Shape..., whose values it sets;
// the item is greyed then, so this only stops a command that was already on its way.
bool preset_command(HWND window, WPARAM command) {
    if (command < IDM_PRESET_FIRST || command >= WPARAM(IDM_PRESET_FIRST + kPresetCount))
        return false;
    if (app.training != 0) return true;
    const TrainingPreset *preset = &kPresets[command - IDM_PRESET_FIRST];
    preset_apply(preset);
    training_stop_at(preset->steps);
    redraw_later(window);
    return true;
}

LRESULT on_command(HWND window, WPARAM command, LPARAM lparam) {
    if (preset_command(window, command)) return 0;
    if (data_preset_command(window, command)) return 0;
    switch (command) {
    case IDM_LOAD_MAP:
        if (command_load_map() == 0) {
            history_restart();
            history_update();
            // Another map: the preset's count is no longer its promise.
            training_stop_at(0);
            timeline_window_restart();
            step_overlay_clear();
            scene_render(nullptr);
        }
        return 0;
    case IDM_LOAD_POINTS:
        if (command_load_points() == 0) {
            // Another region: a preset's count no longer applies.
            training_stop_at(0);
            redraw_later(window);
        }
        return 0;
    case IDM_SAVE_MAP:
        command_save_map();
        return 0;
    case IDM_QUIT:
        DestroyWindow(window);
        return 0;
    case IDM_INITIALIZE:
        initialize_map();
        step_overlay_clear();
        scene_render(nullptr);
        return 0;
    case IDM_START_TRAINING:
        // The menu switches first: when the map cannot be made the item still offers
        // Stop, which puts everything back.
        menu_set_training_state(0);
        timeline_window_replay_stop();
        if (app.grid == nullptr) initialize_map();
        if (app.grid != nullptr) {
            training_started();
            app.training = 1;
            training_timer_proc(window, WM_TIMER, kTrainingTimer, 0);
        }
        return 0;
    case IDM_SINGLE_STEP:
        single_step();
        return 0;
    case IDM_STOP_TRAINING:
        KillTimer(window, kTrainingTimer);
        menu_set_training_state(1);
        app.training = 0;
        return 0;
    case IDM_RESET_VIEW:
        camera_reset_view(view.camera);
        redraw_later(window);
        return 0;
    case IDM_REDRAW:
        redraw_later(window);
        return 0;
    case IDM_GRID_SHAPE: {
        const MapGrid *before = app.grid;
        const TrainingParameters was = app.params;
        if (run_dialog(IDD_GRID_SHAPE, grid_shape_dialog_proc) == 0) redraw_later(window);
        // Another region or size than a preset's: its step count no longer applies.
        if (app.params.shape != was.shape || app.params.width != was.width ||
            app.params.height != was.height)
            training_stop_at(0);
        // A new size discards the map, and the explanation of its last step with it.
        if (app.grid != before) step_overlay_clear();
        return 0;
    }
    case IDM_PARAMETERS:
        if (run_dialog(IDD_PARAMETERS, parameters_dialog_proc) == 0) {
            timeline_window_parameters_changed();
            redraw_later(window);
        }
        return 0;
    case IDM_DEPTH_SHADING:
        view_item_toggle(window, IDM_DEPTH_SHADING, &net_style.depth_shading);
        return 0;
    case IDM_COLOR_BY_STRETCH:
        view_item_toggle(window, IDM_COLOR_BY_STRETCH, &net_style.colour_by_stretch);
        return 0;
    case IDM_ABOUT:
        run_dialog(IDD_ABOUT, about_dialog_proc);
        return 0;
    // Pictures and the generator's seed.
    case IDM_EXPORT_PICTURE:
        command_export_picture();
        return 0;
    case IDM_RANDOM_SEED:
        // Greyed while training runs, as Grid/Shape... is; refused too when it arrives
        // all the same, so a run never changes its random numbers halfway.
        if (app.training == 0) run_dialog(IDD_RANDOM_SEED, random_seed_dialog_proc);
        return 0;
    case IDM_STATISTICS:
        stats_window_toggle();
        return 0;
    case IDM_LATTICE:
        lattice_window_toggle();
        return 0;
    case IDM_SHOW_SAMPLES:
        view_item_toggle(window, IDM_SHOW_SAMPLES, &view_layers.samples);
        return 0;
    case IDM_THICK_LINES:
        view_item_toggle(window, IDM_THICK_LINES, &view_layers.thick);
        return 0;
    case IDM_FIT_WHOLE:
        view_item_toggle(window, IDM_FIT_WHOLE, &view_layers.fit);
        return 0;
    case IDM_FULL_SCREEN:
        full_screen_set(window, !view_layers.full_screen);
        return 0;

    // The run's timeline.
    case IDM_TIMELINE:
        timeline_window_toggle(window);
        return 0;
    case IDM_REPLAY:
        timeline_window_replay(window);
        return 0;
    case IDM_SAVE_TIMELINE:
        command_save_timeline();
        return 0;
    case IDM_OPEN_TIMELINE:
        // Greyed while training, as Load Map is.
        if (app.training == 0) command_open_timeline();
        return 0;
    case IDM_QUICK_GUIDE:
        guide_window_toggle(window);
        return 0;
    default:
        return DefWindowProcA(window, WM_COMMAND, command, lparam);
    }
}

// --- Keys -------------------------------------------------------------------------------
// An accelerator sends its item's command with 1 in the high word, after the layer (or
// Win32) has refused it for a greyed item or while a drag holds the mouse. The table has
// one key for training, naming Start; while the menu offers Stop instead, the key stands
// for Stop, under the same rules for that item.
LRESULT on_key_command(HWND window, WORD command, LPARAM lparam) {
    if (command == IDM_START_TRAINING) {
        UINT stop = GetMenuState(GetMenu(window), IDM_STOP_TRAINING, MF_BYCOMMAND);
        if (stop != UINT(-1)) {
            if ((stop & (MF_GRAYED | MF_DISABLED)) || GetCapture() != nullptr) return 0;
            command = IDM_STOP_TRAINING;
        }
    }
    return on_command(window, command, lparam);
}

// The client size of the last WM_SIZE (packed as the message packs it); -1 before the first.
LPARAM g_client_size = -1;

// The pointer position of a mouse message: the low and high 16 bits, unsigned.
int mouse_x(LPARAM lparam) { return LOWORD(lparam); }
int mouse_y(LPARAM lparam) { return HIWORD(lparam); }
bool shift_held(WPARAM wparam) { return (wparam & MK_SHIFT) != 0; }

// The outer size that gives the smallest client area, with the window's style and menu.
void limit_window_size(MINMAXINFO *limits) {
    RECT frame = {0, 0, kMinClientWidth, kMinClientHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, TRUE);
    limits->ptMinTrackSize.x = frame.right - frame.left;
    limits->ptMinTrackSize.y = frame.bottom - frame.top;
}

// --- Drags beyond the window --------------------------------------------------------------
// The window captures the mouse for a drag, so the moves and the release outside it arrive
// too and a release anywhere ends the drag. Left of or above the window the position is
// negative, which the unsigned halves hold in two's complement: the displacement from the
// start point, taken modulo 2^16 as a signed number, is right on both sides (and for
// positions beyond 32767).
int drag_point(WORD position, int start) { return start + int16_t(uint16_t(position - start)); }

void drag_press(HWND window, DragMode mode, LPARAM lparam) {
    drag_begin(mode, mouse_x(lparam), mouse_y(lparam));
    SetCapture(window);
}

void drag_release() {
    drag_end();
    ReleaseCapture();
}

}  // namespace

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CLOSE:
    case WM_DESTROY:
        // Closing ends the loop directly, also while training runs; the timer dies with
        // the program.
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (dc == nullptr) return 0;
        scene_render(dc);
        EndPaint(window, &paint);
        return DefWindowProcA(window, message, wparam, lparam);
    }
    case WM_SIZE:
        // The explanation was drawn for the picture the user was looking at; a window of
        // another size starts a fresh one, as the next batch does. Size messages that repeat
        // the size (showing, restoring) keep it.
        if (lparam != g_client_size) {
            if (g_client_size != -1) step_overlay_clear();
            g_client_size = lparam;
        }
        break;
    case WM_GETMINMAXINFO:
        limit_window_size(reinterpret_cast<MINMAXINFO *>(lparam));
        return 0;
    case WM_COMMAND: {
        const LRESULT result = HIWORD(wparam) == 1
                                   ? on_key_command(window, LOWORD(wparam), lparam)
                                   : on_command(window, wparam, lparam);
        timeline_window_follow();
        // Any command may have changed the map, the count or the settings the Statistics
        // and Lattice windows show; opening or closing one needs no second look at it.
        if (LOWORD(wparam) != IDM_STATISTICS) stats_window_after_command();
        if (LOWORD(wparam) != IDM_LATTICE) lattice_window_after_command();
        // The run's history, at a log-spaced step that is due; where the Statistics window
        // has just measured this step, it takes that measurement.
        history_update();
        return result;
    }
    case WM_LBUTTONDOWN:
        if (timeline_bar_press(window, int16_t(LOWORD(lparam)), int16_t(HIWORD(lparam))))
            return 0;
        drag_press(window, shift_held(wparam) ? DragTilt : DragTiltTurn, lparam);
        return 0;
    case WM_MBUTTONDOWN:
        drag_press(window, DragRoll, lparam);
        return 0;
    case WM_RBUTTONDOWN:
        drag_press(window, shift_held(wparam) ? DragTurn : DragMove, lparam);
        return 0;
    case WM_LBUTTONUP:
        if (timeline_bar_release()) return 0;
        drag_release();
        return 0;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        drag_release();
        return 0;
    case WM_CAPTURECHANGED:
        // The mouse went elsewhere (a modal window, another program): no release comes.
        timeline_bar_release();
        drag_end();
        return 0;
    case WM_KEYDOWN:
        // Esc leaves Full Screen, as F11 does; otherwise it means nothing to this window.
        if (wparam == VK_ESCAPE && view_layers.full_screen) {
            full_screen_set(window, false);
            return 0;
        }
        if (timeline_window_key(wparam)) return 0;
        break;
    case WM_MOUSEWHEEL:
        if (drag_wheel(GET_WHEEL_DELTA_WPARAM(wparam))) redraw_later(window);
        return 0;
    case WM_MOUSEMOVE:
        if (timeline_bar_move(int16_t(LOWORD(lparam)))) return 0;
        if (view.drag.mode == DragNone) break;
        drag_update(drag_point(LOWORD(lparam), view.drag.start_x),
                    drag_point(HIWORD(lparam), view.drag.start_y));
        redraw_later(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

void menu_set_training_state(int stopped) {
    HMENU menu = GetMenu(view.window);
    UINT enable = MF_BYCOMMAND | (stopped ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, IDM_LOAD_MAP, enable);
    EnableMenuItem(menu, IDM_LOAD_POINTS, enable);
    EnableMenuItem(menu, IDM_GRID_SHAPE, enable);
    EnableMenuItem(menu, IDM_RANDOM_SEED, enable);
    EnableMenuItem(menu, IDM_SINGLE_STEP, enable);
    EnableMenuItem(menu, IDM_OPEN_TIMELINE, enable);
    EnableMenuItem(menu, IDM_REPLAY, enable);
    for (int32_t i = 0; i < kPresetCount; ++i) EnableMenuItem(menu, IDM_PRESET_FIRST + i, enable);
    for (int32_t i = 0; i < kDataPresetCount; ++i)
        EnableMenuItem(menu, IDM_DATA_PRESET_FIRST + i, enable);

    // Only the id and the text change; the item keeps its place and state.
    LoadStringA(shell_instance, stopped ? IDS_START_TRAINING : IDS_STOP_TRAINING, shell_text,
                81);
    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_TYPE;
    item.fType = MFT_STRING;
    item.wID = stopped ? IDM_START_TRAINING : IDM_STOP_TRAINING;
    item.dwTypeData = shell_text;
    SetMenuItemInfoA(menu, stopped ? IDM_STOP_TRAINING : IDM_START_TRAINING, FALSE, &item);
}

int main_window_start(HINSTANCE instance, HINSTANCE previous, int show) {
    shell_instance = instance;
    g_client_size = -1;
    side_window_reset();
    history_reset();
    if (previous == nullptr) {
        WNDCLASSA window_class = {};
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.lpfnWndProc = main_window_proc;
        window_class.hInstance = instance;
        // The program's icon where its resources hold one (Windows); a Linux desktop takes
        // it from the installed icon theme instead.
        HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_VANK));
        window_class.hIcon = icon ? icon : LoadIconA(nullptr, IDI_APPLICATION);
        window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        window_class.hbrBackground = nullptr;
        window_class.lpszMenuName = MAKEINTRESOURCEA(IDR_MAINMENU);
        window_class.lpszClassName = kMainWindowClass;
        if (RegisterClassA(&window_class) == 0) return kStartFailed;
    }

    seed_start();  // the seed from the command line, or the time

    // The program cannot draw or be dragged without its camera, so it ends as when the
    // window cannot be made; the user is told why first.
    view.camera = camera_create();
    if (view.camera == nullptr) {
        show_error(ErrNoMemory);
        return kStartFailed;
    }
    camera_reset_view(view.camera);

    RenderState &render = view.render;
    render = RenderState{};
    render.black_pen = (HPEN)GetStockObject(BLACK_PEN);
    render.grey_pen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    render.white_brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    view.drag = DragState{DragNone, 0, 0};
    net_style = NetStyle{false, false};
    view_layers = ViewLayers{false, false, false, false, -1};
    step_overlay_clear();

    RECT frame = {0, 0, 319, 319};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, TRUE);
    view.window = CreateWindowExA(0, kMainWindowClass, "vank", WS_OVERLAPPEDWINDOW, 30, 30,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, instance, nullptr);
    if (view.window == nullptr) return kStartFailed;
    window_keys = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));

    render.window_dc = GetDC(view.window);
    if (render.window_dc == nullptr) show_error(ErrInit);
    render.memory_dc = CreateCompatibleDC(render.window_dc);
    if (render.memory_dc == nullptr) show_error(ErrInit);

    ShowWindow(view.window, show);
    UpdateWindow(view.window);
    // A failed file is told in a message box; the window starts all the same.
    if (!command_line_timeline().empty()) timeline_window_open(command_line_timeline().c_str());
    return 0;
}

void main_window_handle_message(MSG *message) {
    // Only the loop of the main window translates keys: in a modal dialog's own loop the
    // dialog has the keyboard, as on Win32. The Quick Guide keeps the keys it scrolls with
    // (Home among them), so the menu's table does not take those from it.
    if (!guide_window_takes_key(message) && window_keys != nullptr &&
        TranslateAcceleratorA(view.window, window_keys, message))
        return;
    TranslateMessage(message);
    DispatchMessageA(message);
}

int main_window_run() {
    MSG message = {};
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) main_window_handle_message(&message);
    // A failing GetMessageA is not a request to quit: do not report it as success.
    if (got < 0) return 1;
    return static_cast<int>(message.wParam);
}

void main_window_finish() {
    // The side windows first: they are owned by the main window and use its menu.
    stats_window_close();
    lattice_window_close();
    guide_window_close();
    timeline_window_release();
    RenderState &render = view.render;
    if (render.window_dc != nullptr) ReleaseDC(view.window, render.window_dc);
    if (render.memory_dc != nullptr) DeleteDC(render.memory_dc);
    if (render.bitmap != nullptr) DeleteObject(render.bitmap);
    if (render.grey_pen != nullptr) DeleteObject(render.grey_pen);
    // After the DCs, so that none of the palette's pens is still selected.
    palette_release();
    step_overlay_release();
    samples_release();
    net_style = NetStyle{false, false};
    view_layers = ViewLayers{false, false, false, false, -1};
    render = RenderState{};
    camera_delete(view.camera);
    view.camera = nullptr;
    view.window = nullptr;
    window_keys = nullptr;  // a resource: nothing to free
    view.drag = DragState{DragNone, 0, 0};
    app_set_grid(nullptr);
    app_set_points(nullptr);
    app.training = 0;
    history_reset();
}
