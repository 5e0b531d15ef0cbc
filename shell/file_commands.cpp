// The map file commands and the one file chooser state of the run. Saving goes through
// file_save, so it never truncates the user's file.

#include "shell/file_commands.h"

#include <cstdio>
#include <cstring>

#include "core/grid.h"
#include "core/mapfile.h"
#include "core/points.h"
#include "core/state.h"
#include "io/file_save.h"
#include "platform/win32.h"
#include "resources/resource.h"
#include "shell/errors.h"
#include "shell/main_window.h"
#include "shell/points_commands.h"
#include "view/render.h"

namespace {

// The chooser writes into a larger buffer than the kept name, so that a name too long to
// keep reaches the program and the user can be told which name it was; a name that does
// not fit even here comes back as FNERR_BUFFERTOOSMALL.
constexpr DWORD kChooserMax = 4096;
char g_chosen[kChooserMax];

FileChooser g_map_chooser = {
    "self-organizing maps (*.som)\0*.som\0all files (*.*)\0*.*\0", "som", {}, {}};

// Appends the default extension to a chosen name whose last part has none. The chooser
// does this itself where it follows lpstrDefExt (Windows, this program's own layer), but
// not every implementation of the file choosers does it for a file that does not exist
// yet (Wine's open-file chooser does not), and a map saved under "test" must still be
// test.som. A name that
// already names a file is that file (as the chooser of this program's own layer decides
// too): "/dev/null" is not "/dev/null.som".
void add_default_extension(char *path, size_t size, const char *extension) {
    if (file_exists(path)) return;
    const char *name = path;
    for (const char *p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    if (*name == '\0' || std::strchr(name, '.') != nullptr) return;
    size_t length = std::strlen(path);
    size_t added = std::strlen(extension) + 1;
    if (length + added < size) {
        path[length] = '.';
        std::memcpy(path + length + 1, extension, added);
    }
}

// An error box with a message from the string table, formatted as show_error formats.
void show_error_string(UINT id, const char *name) {
    char format[81];
    LoadStringA(shell_instance, id, format, sizeof format);
    snprintf(shell_text, sizeof shell_text, format, name);
    MessageBoxA(view.window, shell_text, "vank", MB_OK | MB_ICONERROR);
}

int write_map(FILE *stream, const void *) {
    return point_map_file_write(stream, app.params.shape, app.grid, app.points);
}

}  // namespace

const char *file_chooser_run(FileChooser *state, const char *title, bool for_loading) {
    OPENFILENAMEA &chooser = state->dialog;
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = view.window;
    chooser.lpstrFilter = state->filter;
    chooser.nFilterIndex = 1;
    std::memcpy(g_chosen, state->name, sizeof state->name);
    chooser.lpstrFile = g_chosen;
    chooser.nMaxFile = kChooserMax;
    chooser.lpstrInitialDir = "";
    chooser.lpstrTitle = title;
    // Saving asks before it replaces a file, in the chooser made for saving: its button says
    // Save and it offers no read-only box.
    chooser.Flags = for_loading ? OFN_FILEMUSTEXIST
                                : OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    chooser.lpstrDefExt = state->extension;
    const BOOL chosen = for_loading ? GetOpenFileNameA(&chooser) : GetSaveFileNameA(&chooser);
    if (!chosen) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            show_error_string(IDS_NAME_TOO_LONG_UNSHOWN, "");
        return nullptr;
    }
    if (!for_loading) add_default_extension(g_chosen, kChooserMax, state->extension);
    // A name the program cannot keep is not cut (that would name another file) but shown,
    // and the kept name stays for the next time the chooser opens.
    size_t length = std::strlen(g_chosen);
    if (length >= sizeof state->name) {
        show_error_string(IDS_NAME_TOO_LONG, g_chosen);
        return nullptr;
    }
    std::memcpy(state->name, g_chosen, length + 1);
    return state->name;
}

const char *choose_file(const char *title, bool for_loading) {
    return file_chooser_run(&g_map_chooser, title, for_loading);
}

int command_load_map() {
    // The title stays in its own buffer: the chooser's modal loop keeps training and
    // redrawing, which may format other texts meanwhile.
    char title[81];
    LoadStringA(shell_instance, IDS_LOAD_MAP, title, sizeof title);
    const char *path = choose_file(title, true);
    if (path == nullptr) return -1;

    // Only a regular file is read: a FIFO would block the window until something wrote
    // into it, and a device is no map.
    FILE *stream = file_open_regular(path);
    if (stream == nullptr) {
        show_error(ErrFileOpen, path);
        return -1;
    }
    PatternShape shape = app.params.shape;
    ErrorCode failure = ErrOk;
    MapGrid *grid = map_file_read(stream, &shape, &failure);
    // A map trained on points names their file after its weights.
    char named[sizeof g_map_chooser.name];
    double scale;
    const bool has_points =
        grid != nullptr && point_trailer_read(stream, named, sizeof named, &scale);
    file_calls().close(stream);
    if (grid == nullptr) {
        show_error(failure, path);
        return -1;
    }
    app_set_grid(grid);
    app.params.shape = shape;
    // The map's lattice becomes the setting, so that Grid/Shape shows it and keeps the map.
    app.params.lattice = grid->lattice;
    app.params.edges = grid->edges;
    app.steps = 0;
    if (has_points) points_restore_for_map(path, named);
    return 0;
}

void command_save_map() {
    if (app.grid == nullptr) {
        show_error(ErrNoMap);
        return;
    }
    char title[81];
    LoadStringA(shell_instance, IDS_SAVE_MAP, title, sizeof title);
    const char *path = choose_file(title, false);
    if (path == nullptr) return;
    ErrorCode saved = file_save(path, write_map, nullptr);
    if (saved != ErrOk) show_error(saved, path);
}
