// Loading points in the window. A file of up to a hundred megabytes takes seconds, so it
// is read in pieces and between them the windows' pending paints are dispatched (and the
// title tells the share read); input waits in the queue until the load is done, so no
// command can change the program's state halfway through one.

#include "shell/points_commands.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/points.h"
#include "core/presets.h"
#include "core/state.h"
#include "io/file_save.h"
#include "io/point_load.h"
#include "resources/resource.h"
#include "shell/errors.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/training.h"
#include "view/render.h"
#include "view/step_overlay.h"

namespace {

FileChooser g_points_chooser = {
    "Point files (*.csv;*.txt;*.tsv)\0*.csv;*.txt;*.tsv\0All files (*.*)\0*.*\0", "csv", {}, {}};

// A bound on the paints dispatched per piece, should a window never validate itself.
constexpr int kPaintsPerPiece = 16;

struct LoadProgress {
    const char *name;
    int percent;
};

const char *last_part(const char *path) {
    const char *name = path;
    for (const char *p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

void on_progress(void *context, int64_t bytes, int64_t total) {
    LoadProgress *load = static_cast<LoadProgress *>(context);
    const int percent = total > 0 ? int(bytes * 100 / total) : 0;
    if (percent != load->percent) {
        load->percent = percent;
        char format[81], title[400];
        LoadStringA(shell_instance, IDS_POINTS_LOADING, format, sizeof format);
        std::snprintf(title, sizeof title, format, load->name, percent > 100 ? 100 : percent);
        SetWindowTextA(view.window, title);
    }
    MSG message;
    for (int i = 0; i < kPaintsPerPiece &&
                    PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE);
         ++i)
        DispatchMessageA(&message);
}

void show_message(const char *text) {
    MessageBoxA(view.window, text, "vank", MB_OK | MB_ICONERROR);
}

// Reads `path` with the title showing progress; none (after telling the user) on failure,
// the reader's message put into the string `wrapper` where one is given.
PointSet *load_with_progress(const char *path, UINT wrapper = 0) {
    LoadProgress load{last_part(path), -1};
    char message[1400];
    PointSet *set = point_file_load(path, message, sizeof message, on_progress, &load);
    // The title shows the step count again at the next redraw.
    view.render.last_steps = -1;
    if (load.percent >= 0) scene_render(nullptr);
    if (set == nullptr && wrapper != 0) {
        char format[200], text[sizeof message + 200];
        LoadStringA(shell_instance, wrapper, format, sizeof format);
        std::snprintf(text, sizeof text, format, message);
        show_message(text);
    } else if (set == nullptr) {
        show_message(message);
    }
    return set;
}

void use_points(PointSet *set) {
    app_set_points(set);
    app.params.shape = ShapePoints;
    step_overlay_clear();
}

}  // namespace

int command_load_points() {
    if (app.training) return -1;
    char title[81];
    LoadStringA(shell_instance, IDS_LOAD_POINTS, title, sizeof title);
    const char *path = file_chooser_run(&g_points_chooser, title, true);
    if (path == nullptr) return -1;
    char chosen[sizeof g_points_chooser.name];
    std::memcpy(chosen, path, sizeof chosen);
    PointSet *set = load_with_progress(chosen);
    if (set == nullptr) return -1;
    use_points(set);
    return 0;
}

bool data_preset_command(HWND window, WPARAM command) {
    if (command < IDM_DATA_PRESET_FIRST ||
        command >= WPARAM(IDM_DATA_PRESET_FIRST + kDataPresetCount))
        return false;
    if (app.training != 0) return true;
    const TrainingPreset &preset = kDataPresets[command - IDM_DATA_PRESET_FIRST];
    char path[1024];
    if (!data_set_path(preset.data, path, sizeof path)) {
        char format[81], text[200];
        LoadStringA(shell_instance, IDS_DATA_SET_MISSING, format, sizeof format);
        std::snprintf(text, sizeof text, format, preset.data);
        show_message(text);
        return true;
    }
    PointSet *set = load_with_progress(path);
    if (set == nullptr) return true;
    use_points(set);
    preset_apply(&preset);
    training_stop_at(preset.steps);
    InvalidateRect(window, nullptr, FALSE);
    return true;
}

void points_restore_for_map(const char *map_path, const char *named) {
    char beside[2048];
    const size_t folder = size_t(last_part(map_path) - map_path);
    std::snprintf(beside, sizeof beside, "%.*s%s", int(folder), map_path, last_part(named));
    for (const char *candidate : {static_cast<const char *>(beside), named}) {
        if (!file_exists(candidate)) continue;
        PointSet *set = load_with_progress(candidate, IDS_POINTS_REFUSED);
        if (set != nullptr) use_points(set);
        return;
    }
    char format[200], text[1200];
    LoadStringA(shell_instance, IDS_POINTS_MISSING, format, sizeof format);
    std::snprintf(text, sizeof text, format, named);
    show_message(text);
}

void points_region_name(char *out, size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    if (app.points == nullptr) return;
    char format[81];
    LoadStringA(shell_instance, IDS_POINTS_REGION, format, sizeof format);
    std::snprintf(out, size, format, point_set_name(app.points));
}
