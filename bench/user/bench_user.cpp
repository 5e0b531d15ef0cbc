// How many timer callbacks, each followed by showing the window's surface, the FLTK backend
// serves per second with a 1 ms timer: the cycle that paces the program's training. Needs
// an X display (xvfb-run -a -s "-screen 0 1280x1024x24" build-bench/bin/bench_user).
//
// Each iteration is one cycle: the timer comes due, its callback changes the surface and
// sets the timer again, and the loop waits for the next one while the canvas is redrawn.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/internal.h"
#include "platform/user/resource_tables.h"
#include "platform/win32.h"

const RcResources rc_resources = {nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

namespace {

int cycles_left;
uint32_t shade;

LRESULT CALLBACK bench_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

void CALLBACK bench_tick(HWND window, UINT, UINT_PTR id, DWORD) {
    // A few changed pixels are enough: the canvas copies the whole surface anyway.
    PixelBuffer *s = gdi_window_surface(window);
    for (size_t i = 0; i < s->pixels.size(); i += 4099) s->pixels[i] = shade++;
    if (--cycles_left > 0) SetTimer(window, id, 1, bench_tick);
    else KillTimer(window, id);
}

HWND make_window(int size) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = bench_proc;
        wc.lpszClassName = "BenchClass";
        registered = RegisterClassA(&wc) != 0;
    }
    HWND w = CreateWindowExA(0, "BenchClass", "bench", WS_POPUP, 0, 0, size, size, nullptr,
                             nullptr, nullptr, nullptr);
    if (w) ShowWindow(w, SW_SHOW);
    return w;
}

void BM_TimerAndRepaint(benchmark::State &state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display; run under xvfb-run");
        return;
    }
    HWND w = make_window(int(state.range(0)));
    if (!w) {
        state.SkipWithError("no window");
        return;
    }
    MSG msg;
    for (auto _ : state) {
        cycles_left = 1;
        SetTimer(w, 1, 1, bench_tick);
        while (cycles_left > 0 && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    }
    state.SetItemsProcessed(state.iterations());
    DestroyWindow(w);
}
BENCHMARK(BM_TimerAndRepaint)->Arg(320)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
