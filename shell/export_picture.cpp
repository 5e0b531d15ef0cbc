// The picture is made afresh by scene_picture, the window's own drawing at the window's
// client size, rather than taken from the window: it is the same picture, also when the
// redraw had to draw without its off-screen bitmap.

#include "shell/export_picture.h"

#include "core/state.h"
#include "io/file_save.h"
#include "platform/win32.h"
#include "resources/resource.h"
#include "shell/errors.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "view/picture.h"
#include "view/render.h"
#include "view/timeline_bar.h"

namespace {

FileChooser g_picture_chooser = {"PNG pictures (*.png)\0*.png\0", "png", {}, {}};

}  // namespace

void command_export_picture() {
    // Its own buffer: the chooser's modal loop keeps training and redrawing.
    char title[81];
    LoadStringA(shell_instance, IDS_EXPORT_PICTURE, title, sizeof title);
    const char *path = file_chooser_run(&g_picture_chooser, title, false);
    if (path == nullptr) return;

    RECT client = {0, 0, 0, 0};
    GetClientRect(view.window, &client);
    // What the map takes of the window: the timeline bar is not part of the picture.
    const int height = client.bottom - client.top;
    ScenePicture picture;
    ErrorCode made = scene_picture(scene_of_window(), client.right - client.left,
                                   height - timeline_bar_height(height), view.render.window_dc,
                                   &picture);
    if (made != ErrOk) {
        show_error(made);
        return;
    }
    ErrorCode saved = file_save(path, picture_write_png, &picture);
    if (saved != ErrOk) show_error(saved, path);
}
