// The browser's speed, run in the page bench.html: training at bench_train's start-up case
// (a 100 x 100 map, the start-up parameters, 1000 steps a batch, the map made again from the
// same seed every 10,000 steps), and redrawing a fresh 100 x 100 map in a 640 x 640 window
// as the program does, each redraw driven by a 1 ms timer and shown on the page's canvas
// before the next one. Each part runs about three seconds and prints one line; the last line
// is "RESULT" and the figures as JSON, for bench/web.sh.
#include <chrono>
#include <cstdio>

#include "core/grid.h"
#include "core/state.h"
#include "platform/win32.h"
#include "view/camera.h"
#include "view/render.h"

namespace {

constexpr int32_t kBatch = 1000;
constexpr int32_t kWindow = 10000;
constexpr uint32_t kSeed = 20240601;
constexpr double kSeconds = 3.0;
constexpr int kSide = 640;

double g_steps_per_s = 0;
double g_frames_per_s = 0;
int g_frames = 0;
double g_render_start = 0;

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void start_map(int32_t side, double radius) {
    app_reset();
    app.params.width = side;
    app.params.height = side;
    app.params.patterns_per_redraw = kBatch;
    app.params.radius = radius;
    random_seed(kSeed);
    if (map_initialize() != ErrOk) {
        std::printf("bench_web: cannot allocate the grid\n");
        return;
    }
    app.training = 1;
}

void bench_training() {
    start_map(100, 2.5);
    int64_t steps = 0;
    double spent = 0;
    while (spent < kSeconds * 1000) {
        double t0 = now_ms();
        for (int i = 0; i < 10; ++i) {
            training_batch();
            steps += kBatch;
            if (app.steps >= kWindow) {
                spent += now_ms() - t0;
                start_map(100, 2.5);
                t0 = now_ms();
            }
        }
        spent += now_ms() - t0;
    }
    g_steps_per_s = steps / (spent / 1000);
    std::printf("training, 100 x 100 map, start-up parameters: %.0f steps/s\n", g_steps_per_s);
}

LRESULT CALLBACK bench_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_TIMER: {
        const double now = now_ms();
        if (now - g_render_start >= kSeconds * 1000) {
            KillTimer(window, 1);
            g_frames_per_s = g_frames / ((now - g_render_start) / 1000.0);
            std::printf("redraw, fresh 100 x 100 map, 640 x 640: %.1f frames/s (%.2f ms each)\n",
                        g_frames_per_s, 1000 / g_frames_per_s);
            std::printf("RESULT {\"steps_per_s\": %.0f, \"frames_per_s\": %.1f}\n",
                        g_steps_per_s, g_frames_per_s);
            PostQuitMessage(0);
            return 0;
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        scene_render(dc);
        EndPaint(window, &ps);
        ++g_frames;
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    bench_training();

    start_map(100, 2.5);
    app.training = 0;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = bench_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "VankBenchWeb";
    RegisterClassA(&wc);
    RECT frame = {0, 0, kSide, kSide};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExA(0, "VankBenchWeb", "vank redraw", WS_OVERLAPPEDWINDOW, 10, 10,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, instance, nullptr);
    if (!window) {
        std::printf("bench_web: cannot create the window\n");
        return 1;
    }
    view.window = window;
    view.camera = camera_create();
    camera_reset_view(view.camera);
    RenderState &r = view.render;
    r = RenderState{};
    r.window_dc = GetDC(window);
    r.memory_dc = CreateCompatibleDC(r.window_dc);
    r.black_pen = (HPEN)GetStockObject(BLACK_PEN);
    r.grey_pen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    r.white_brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    g_render_start = now_ms();
    SetTimer(window, 1, 1, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
