// The Linux side of the page's tests of its side windows: the program on the headless
// backend with the page's text (stb_truetype and the DejaVu faces), given the commands the
// test gives the page: the seed typed into Random Seed..., Initialize, View > Statistics and
// View > Lattice, then single steps. Writes both windows' pictures as PNG files, which the
// page's must equal pixel for pixel: the same figures, drawn by the same code in the same
// letters.
// Usage: vank_web_reference SEED STEPS STATISTICS.png LATTICE.png
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/state.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "resources/resource.h"
#include "shell/lattice_window.h"
#include "shell/main_window.h"
#include "shell/stats_window.h"
#include "view/picture.h"
#include "view/render.h"

namespace {

// The window's surface as a PNG file; false when it cannot be written.
bool write_window(HWND window, const char *path) {
    RECT client;
    GetClientRect(window, &client);
    ScenePicture picture;
    picture.width = client.right;
    picture.height = client.bottom;
    picture.pixels.reset(new uint32_t[size_t(picture.width) * size_t(picture.height)]);
    HDC dc = GetDC(window);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            picture.pixels[size_t(y) * picture.width + x] =
                (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        }
    ReleaseDC(window, dc);
    FILE *out = std::fopen(path, "wb");
    if (!out) return false;
    const int written = picture_write_png(out, &picture);
    return std::fclose(out) == 0 && written == 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: vank_web_reference SEED STEPS STATISTICS.png LATTICE.png\n");
        return 2;
    }
    const std::string seed = argv[1];
    const int steps = std::atoi(argv[2]);
    headless_reset();
    app_reset();
    if (main_window_start(nullptr, nullptr, SW_SHOW) != 0) return 1;
    headless_pump();
    headless_set_dialog_handler([&seed](HWND dialog, int id) {
        if (id == IDD_RANDOM_SEED) headless_dialog_type(dialog, IDC_SEED, seed.c_str());
        headless_dialog_click(dialog, IDOK);
    });
    const auto command = [](UINT id) {
        PostMessageA(view.window, WM_COMMAND, id, 0);
        headless_pump();
    };
    command(IDM_RANDOM_SEED);
    command(IDM_INITIALIZE);
    command(IDM_STATISTICS);
    command(IDM_LATTICE);
    for (int i = 0; i < steps; ++i) command(IDM_SINGLE_STEP);
    if (!stats.window || !lattice.window) return 1;
    if (!write_window(stats.window, argv[3]) || !write_window(lattice.window, argv[4])) return 1;
    main_window_finish();
    return 0;
}
