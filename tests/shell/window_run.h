// A whole run of the program as a user makes it, through WinMain on the headless backend:
// the settings typed into the dialogs, Start Training, a number of steps, Stop Training,
// then Save Map and Quit. What the run leaves (the map's weights, the file) is what the
// promise of a seeded run is about.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/grid.h"
#include "core/state.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "resources/resource.h"
#include "view/render.h"

struct WindowUser {
    int shape = 0;             // entry of the Grid/Shape list
    const char *width = "10";  // typed into the dialogs' fields
    const char *height = "10";
    const char *weight_range = "0.5";
    const char *rate = "0.6";
    const char *rate_decay = "-0.1";
    int neighborhood = 1;      // entry of the list: 0 rectangular, 1 Gaussian
    const char *radius = "2.5";
    const char *radius_decay = "-0.1";
    const char *patterns = "1";
    const char *seed = nullptr;  // typed into Random Seed... before training, if set
    int32_t steps = 0;           // Stop Training once the count reaches it
    std::string load_path;       // Load Map... from it before training (instead of
                                 // Grid/Shape..., which would drop a map of another size)
    std::string save_path;       // Save Map... into it before quitting, if set
    std::string export_path;     // Export Picture... into it before quitting, if set
    int client_width = 319;      // the window's client area from the start
    int client_height = 319;
    // Mouse drags after training stopped, each from (100, 100): the button messages, the
    // key state of the button-down (MK_SHIFT) and the displacement.
    struct Drag {
        UINT down, up;
        WPARAM keys;
        int dx, dy;
    };
    std::vector<Drag> drags;
    std::vector<UINT> view_items;  // View menu items chosen after the drags (IDM_DEPTH_SHADING)
};

struct WindowRunResult {
    int exit_code = -1;
    int32_t steps = 0;               // the count when training stopped
    std::vector<uint64_t> weights;   // every node's x, y, z as bits, in storage order
    std::vector<std::string> boxes;  // the message boxes shown
};

inline WindowRunResult window_run(const char *command_line, const WindowUser &user) {
    // Every run starts from a fresh program: no window class, window or map left over.
    headless_reset();
    app_reset();
    WindowRunResult result;
    headless_set_dialog_handler([&](HWND dialog, int id) {
        if (id == IDD_GRID_SHAPE) {
            SendDlgItemMessageA(dialog, IDC_SHAPE, CB_SETCURSEL, WPARAM(user.shape), 0);
            headless_dialog_type(dialog, IDC_WIDTH, user.width);
            headless_dialog_type(dialog, IDC_HEIGHT, user.height);
        } else if (id == IDD_PARAMETERS) {
            headless_dialog_type(dialog, IDC_WEIGHT_RANGE, user.weight_range);
            headless_dialog_type(dialog, IDC_LEARNING_RATE, user.rate);
            headless_dialog_type(dialog, IDC_LEARNING_RATE_DECAY, user.rate_decay);
            SendDlgItemMessageA(dialog, IDC_NEIGHBORHOOD, CB_SETCURSEL,
                                WPARAM(user.neighborhood), 0);
            headless_dialog_type(dialog, IDC_RADIUS, user.radius);
            headless_dialog_type(dialog, IDC_RADIUS_DECAY, user.radius_decay);
            headless_dialog_type(dialog, IDC_PATTERNS, user.patterns);
            headless_dialog_type(dialog, IDC_DELAY, "0.001");
        } else if (id == IDD_RANDOM_SEED) {
            headless_dialog_type(dialog, IDC_SEED, user.seed);
        }
        headless_dialog_click(dialog, IDOK);
    });
    headless_set_file_chooser([&](const OPENFILENAMEA *settings) {
        const std::string title = settings->lpstrTitle ? settings->lpstrTitle : "";
        return std::optional<std::string>(title == "Load Map..."         ? user.load_path
                                          : title == "Export Picture..." ? user.export_path
                                                                         : user.save_path);
    });
    std::vector<UINT> commands;
    if (user.load_path.empty()) commands.push_back(IDM_GRID_SHAPE);
    commands.push_back(IDM_PARAMETERS);
    if (user.seed) commands.push_back(IDM_RANDOM_SEED);
    if (!user.load_path.empty()) commands.push_back(IDM_LOAD_MAP);
    commands.push_back(IDM_START_TRAINING);
    size_t next = 0;
    bool sized = false, stopped = false;
    headless_set_idle_handler([&] {
        if (!sized) {
            sized = true;
            headless_set_client_size(view.window, user.client_width, user.client_height);
            return true;
        }
        if (next < commands.size()) return headless_choose_menu(view.window, commands[next++]);
        if (!stopped) {
            // Between batches the timer is pending; the fake clock jumps to it.
            if (app.steps < user.steps) return false;
            stopped = true;
            result.steps = app.steps;
            headless_choose_menu(view.window, IDM_STOP_TRAINING);
            for (const WindowUser::Drag &d : user.drags) {
                headless_input(view.window, d.down, d.keys, MAKELPARAM(100, 100));
                headless_input(view.window, WM_MOUSEMOVE, 0, MAKELPARAM(100 + d.dx, 100 + d.dy));
                headless_input(view.window, d.up, 0, MAKELPARAM(100 + d.dx, 100 + d.dy));
            }
            for (UINT item : user.view_items) headless_choose_menu(view.window, item);
            if (!user.save_path.empty()) headless_choose_menu(view.window, IDM_SAVE_MAP);
            if (!user.export_path.empty()) headless_choose_menu(view.window, IDM_EXPORT_PICTURE);
            return true;
        }
        const MapGrid *grid = app.grid;
        for (int i = 0; grid && i < grid->width * grid->height; ++i)
            for (double w : {grid->rows[0][i].x, grid->rows[0][i].y, grid->rows[0][i].z}) {
                uint64_t bits;
                std::memcpy(&bits, &w, sizeof bits);
                result.weights.push_back(bits);
            }
        return headless_choose_menu(view.window, IDM_QUIT);
    });
    std::string line = command_line ? command_line : "";
    result.exit_code = WinMain(nullptr, nullptr, &line[0], SW_SHOWDEFAULT);
    for (const HeadlessMessageBox &box : headless_message_boxes())
        result.boxes.push_back(box.caption + "|" + box.text);
    headless_set_idle_handler(nullptr);
    headless_set_dialog_handler(nullptr);
    headless_set_file_chooser(nullptr);
    return result;
}
