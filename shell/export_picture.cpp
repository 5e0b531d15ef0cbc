// The picture is made afresh by scene_picture, the window's own drawing at the window's
// client size, rather than taken from the window: it is the same picture, also when the
// redraw had to draw without its off-screen bitmap.

#include "shell/export_picture.h"

#include <cstring>

#include "core/state.h"
#include "io/file_save.h"
#include "platform/win32.h"
#include "resources/resource.h"
#include "shell/errors.h"
#include "shell/main_window.h"
#include "view/picture.h"
#include "view/render.h"

namespace {

constexpr DWORD kPathMax = 260;
char g_picture_name[kPathMax];
OPENFILENAMEA g_picture_chooser;

constexpr char kPictureFilter[] = "PNG pictures (*.png)\0*.png\0";

// As for map files: not every open-file chooser applies the default extension to a file
// that does not exist yet (Wine's does not), and "plot" must still become plot.png.
void add_png_extension(char *path, size_t size) {
    const char *name = path;
    for (const char *p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    if (*name == '\0' || std::strchr(name, '.') != nullptr) return;
    size_t length = std::strlen(path);
    if (length + 4 < size) std::memcpy(path + length, ".png", 5);
}

const char *choose_picture_file(const char *title) {
    OPENFILENAMEA &chooser = g_picture_chooser;
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = view.window;
    chooser.lpstrFilter = kPictureFilter;
    chooser.nFilterIndex = 1;
    chooser.lpstrFile = g_picture_name;
    chooser.nMaxFile = kPathMax;
    chooser.lpstrInitialDir = "";
    chooser.lpstrTitle = title;
    chooser.Flags = OFN_PATHMUSTEXIST;
    chooser.lpstrDefExt = "png";
    if (!GetOpenFileNameA(&chooser)) return nullptr;
    add_png_extension(g_picture_name, kPathMax);
    return g_picture_name;
}

}  // namespace

void command_export_picture() {
    // Its own buffer: the chooser's modal loop keeps training and redrawing.
    char title[81];
    LoadStringA(shell_instance, IDS_EXPORT_PICTURE, title, sizeof title);
    const char *path = choose_picture_file(title);
    if (path == nullptr) return;

    RECT client = {0, 0, 0, 0};
    GetClientRect(view.window, &client);
    ScenePicture picture;
    ErrorCode made = scene_picture(scene_of_window(), client.right - client.left,
                                   client.bottom - client.top, view.render.window_dc, &picture);
    if (made != ErrOk) {
        show_error(made);
        return;
    }
    ErrorCode saved = file_save(path, picture_write_png, &picture);
    if (saved != ErrOk) show_error(saved, path);
}
