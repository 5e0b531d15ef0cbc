// The map file commands and the one file chooser state of the run.
//
// Saving never truncates the user's file: the map goes to "<path>.tmp" (or .tmp1...) in
// the same folder, so that the final rename stays within one file system, and only a
// complete, closed copy takes the target's name.

#include "shell/file_commands.h"

#include <cstring>
#include <string>

#include "core/grid.h"
#include "core/mapfile.h"
#include "core/state.h"
#include "platform/win32.h"
#include "resources/resource.h"
#include "shell/errors.h"
#include "shell/main_window.h"
#include "view/render.h"

namespace {

constexpr FileCalls kLibraryCalls = {fopen, fclose, rename, remove};
FileCalls g_calls = kLibraryCalls;

// The chooser's name buffer: MAX_PATH characters, kept between calls.
constexpr DWORD kPathMax = 260;
char g_file_name[kPathMax];
OPENFILENAMEA g_chooser;

constexpr char kFilter[] = "self-organizing maps (*.som)\0*.som\0all files (*.*)\0*.*\0";

// Appends ".som" to a chosen name whose last part has no extension. The chooser does this
// itself where it follows lpstrDefExt (Windows, this program's own layer), but not every
// implementation of the open-file chooser does it for a file that does not exist yet
// (Wine's does not), and a map saved under "test" must still be test.som.
void add_default_extension(char *path, size_t size) {
    const char *name = path;
    for (const char *p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    if (*name == '\0' || std::strchr(name, '.') != nullptr) return;
    size_t length = std::strlen(path);
    if (length + 4 < size) std::memcpy(path + length, ".som", 5);
}

bool file_exists(const char *path) {
    FILE *probe = g_calls.open(path, "r");
    if (probe == nullptr) return false;
    g_calls.close(probe);
    return true;
}

// A name beside `path` that no file has yet, or an empty string when ten tries are taken.
std::string unused_name(const char *path, const char *suffix) {
    for (int i = 0; i < 10; ++i) {
        std::string name = std::string(path) + suffix;
        if (i > 0) name += std::to_string(i);
        if (!file_exists(name.c_str())) return name;
    }
    return std::string();
}

// Puts the finished file in place of the target. Some C libraries (Windows') refuse to
// rename onto an existing file; then the old file is moved aside first and put back if
// the second rename fails, so a complete map keeps one of the two names throughout.
bool replace_file(const char *from, const char *to) {
    if (g_calls.rename(from, to) == 0) return true;
    if (!file_exists(to)) return false;
    std::string aside = unused_name(to, ".old");
    if (aside.empty() || g_calls.rename(to, aside.c_str()) != 0) return false;
    if (g_calls.rename(from, to) != 0) {
        g_calls.rename(aside.c_str(), to);
        return false;
    }
    g_calls.remove(aside.c_str());
    return true;
}

// Writes the map to a temporary file and moves it over `path`. Shows the failure itself.
void save_map_to(const char *path) {
    std::string temporary = unused_name(path, ".tmp");
    FILE *stream = temporary.empty() ? nullptr : g_calls.open(temporary.c_str(), "w");
    if (stream == nullptr) {
        show_error(ErrFileOpen, path);
        return;
    }
    int written = map_file_write(stream, app.params.shape, app.grid);
    int closed = g_calls.close(stream);
    if (written != 0 || closed != 0 || !replace_file(temporary.c_str(), path)) {
        g_calls.remove(temporary.c_str());
        show_error(ErrFileWrite, path);
    }
}

}  // namespace

void file_calls_set(const FileCalls *calls) { g_calls = calls ? *calls : kLibraryCalls; }

const char *choose_file(const char *title, bool for_loading) {
    OPENFILENAMEA &chooser = g_chooser;
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = view.window;
    chooser.lpstrFilter = kFilter;
    chooser.nFilterIndex = 1;
    chooser.lpstrFile = g_file_name;
    chooser.nMaxFile = kPathMax;
    chooser.lpstrInitialDir = "";
    chooser.lpstrTitle = title;
    chooser.Flags = for_loading ? OFN_FILEMUSTEXIST : OFN_PATHMUSTEXIST;
    chooser.lpstrDefExt = "som";
    if (!GetOpenFileNameA(&chooser)) return nullptr;
    if (!for_loading) add_default_extension(g_file_name, kPathMax);
    return g_file_name;
}

int command_load_map() {
    // The title stays in its own buffer: the chooser's modal loop keeps training and
    // redrawing, which may format other texts meanwhile.
    char title[81];
    LoadStringA(shell_instance, IDS_LOAD_MAP, title, sizeof title);
    const char *path = choose_file(title, true);
    if (path == nullptr) return -1;

    FILE *stream = g_calls.open(path, "r");
    if (stream == nullptr) {
        show_error(ErrFileOpen, path);
        return -1;
    }
    PatternShape shape = app.params.shape;
    MapGrid *grid = map_file_read(stream, &shape);
    g_calls.close(stream);
    if (grid == nullptr) {
        show_error(ErrFileRead, path);
        return -1;
    }
    app_set_grid(grid);
    app.params.shape = shape;
    app.steps = 0;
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
    save_map_to(path);
}
