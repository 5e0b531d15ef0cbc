// Redraw speed: scene_render of a 100 x 100 map, spatial into a 1000 x 1000 client area and
// flat into 320 x 320, each next to its floor, the cost of only clearing the same picture
// and copying it to the window (FillRect + BitBlt). At the end the program prints each
// redraw's time as a multiple of its floor (goal: at most 2 for the spatial map at
// 1000 x 1000), and the coloured nets (depth shading, colour by stretch) as a multiple of
// the plain net of the same map (goal: at most 2), and the samples layer and thick lines
// likewise (goal for the samples: at most 1.5); with --benchmark_repetitions, of the
// medians. The lattice window's picture of the same map is timed on its own, and so is
// showing a timeline's snapshot with its redraw (goal: at most 2 redraws).
//
// The main cases draw an unfolded map, as a long training leaves it: nodes in order over
// the sphere's surface (spatial) or the square (flat), so every segment is short. Two
// heavier states are measured as well: the map right after Initialize (flat at 320 x 320
// too, the picture a user sees first in the program's start-up window), and after 20,000
// steps at the start-up parameters, when a 100 x 100 net is still crumpled and its
// segments are some thirty pixels long at 320 x 320.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/grid.h"
#include "core/state.h"
#include "core/timeline.h"
#include "platform/headless/headless.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "view/camera.h"
#include "core/quality.h"
#include "view/lattice.h"
#include "view/net_style.h"
#include "view/palette.h"
#include "view/render.h"

namespace {

LRESULT CALLBACK plain_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

// A window of the given client size with the drawing resources start-up makes.
void open_window(int width, int height) {
    headless_reset();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = plain_window_proc;
    wc.lpszClassName = "VankBench";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "VankBench", "vank", WS_OVERLAPPEDWINDOW, 0, 0, width,
                                  height, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "bench_render: cannot create the window\n");
        std::exit(1);
    }
    headless_set_client_size(window, width, height);
    headless_pump();
    if (!view.camera) view.camera = camera_create();
    camera_reset_view(view.camera);
    camera_tilt(view.camera, 0.5, 3);
    camera_turn(view.camera, 0.4, 3);
    view.window = window;
    RenderState &r = view.render;
    r = RenderState{};
    r.window_dc = GetDC(window);
    r.memory_dc = CreateCompatibleDC(r.window_dc);
    r.black_pen = (HPEN)GetStockObject(BLACK_PEN);
    r.grey_pen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    r.white_brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
}

void close_window() {
    RenderState &r = view.render;
    ReleaseDC(view.window, r.window_dc);
    DeleteDC(r.memory_dc);
    DeleteObject(r.bitmap);
    DeleteObject(r.grey_pen);
    r = RenderState{};
    DestroyWindow(view.window);
    headless_reset();
}

void make_map(PatternShape shape, int batches) {
    app_reset();
    app.params.shape = shape;
    app.params.width = 100;
    app.params.height = 100;
    app.params.patterns_per_redraw = 1000;
    random_seed(20240601);
    if (map_initialize() != ErrOk) {
        std::fprintf(stderr, "bench_render: cannot allocate the grid\n");
        std::exit(1);
    }
    app.training = 1;
    for (int i = 0; i < batches; ++i) training_batch();
}

// Nodes in order over the region: latitude by row and longitude by column on the sphere,
// an even grid on the square.
void make_unfolded_map(PatternShape shape) {
    make_map(shape, 0);
    const double pi = 3.141592653589793;
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c) {
            MapNode &n = app.grid->rows[r][c];
            if (shape == ShapeSphere) {
                double lat = -pi / 2 + pi * (r + 0.5) / 100, lon = 2 * pi * c / 100;
                n.x = std::cos(lat) * std::cos(lon);
                n.y = std::cos(lat) * std::sin(lon);
                n.z = std::sin(lat);
            } else {
                n.x = -0.99 + 1.98 * c / 99;
                n.y = -0.99 + 1.98 * r / 99;
                n.z = 0;
            }
        }
    grid_weights_changed(app.grid);
}

// batches < 0: the unfolded map; otherwise that many batches of 1000 steps. `style` colours
// the net (both off: the plain black net).
// `layers`: the View menu's samples and thick lines.
void redraw(benchmark::State &state, PatternShape shape, int batches, int side,
            NetStyle style = NetStyle{false, false},
            ViewLayers layers = ViewLayers{false, false, false, false, -1}) {
    if (batches < 0)
        make_unfolded_map(shape);
    else
        make_map(shape, batches);
    open_window(side, side);
    net_style = style;
    view_layers = layers;
    scene_render(nullptr);  // makes the bitmap (and the pens of a coloured net)
    for (auto _ : state) scene_render(nullptr);
    net_style = NetStyle{false, false};
    view_layers = ViewLayers{false, false, false, false, -1};
    close_window();
    palette_release();
    app_reset();
}

// Showing a timeline's snapshot as the bar does: its weights copied into the map, then the
// one redraw (alternating between two snapshots of the unfolded map, the second moved a
// little, so every show changes the picture).
void show_snapshot(benchmark::State &state, PatternShape shape, int side) {
    make_unfolded_map(shape);
    Timeline timeline = timeline_make();
    timeline_start(&timeline);
    for (int32_t i = 0; i < 100 * 100; ++i) app.grid->rows[0][i].x *= 0.9;
    grid_weights_changed(app.grid);
    app.steps = 1;
    timeline_record(&timeline);
    open_window(side, side);
    scene_render(nullptr);
    int32_t next = 0;
    for (auto _ : state) {
        timeline_show(&timeline, next);
        scene_render(nullptr);
        next = 1 - next;
    }
    timeline_clear(&timeline);
    close_window();
    app_reset();
}
void BM_ShowSnapshot_Flat_320(benchmark::State &s) { show_snapshot(s, ShapeSquare, 320); }
void BM_ShowSnapshot_Spatial_1000(benchmark::State &s) { show_snapshot(s, ShapeSphere, 1000); }

void floor(benchmark::State &state, int side) {
    open_window(side, side);
    app_reset();
    scene_render(nullptr);  // the same bitmap a redraw uses
    RenderState &r = view.render;
    const int w = r.bitmap_width, h = r.bitmap_height;
    RECT all = {0, 0, w - 1, h - 1};
    for (auto _ : state) {
        FillRect(r.memory_dc, &all, r.white_brush);
        BitBlt(r.window_dc, 0, 0, w - 1, h - 1, r.memory_dc, 0, 0, SRCCOPY);
    }
    close_window();
}

// The least a redraw of the unfolded spatial map at 1000 x 1000 must do: the floor, and a
// store of the net's colour into each pixel the net covers (taken from a real redraw), in
// address order. What the redraw costs beyond this is finding those pixels: projecting the
// nodes and walking the segments.
void BM_FloorAndNetPixels_1000(benchmark::State &state) {
    make_unfolded_map(ShapeSphere);
    open_window(1000, 1000);
    scene_render(nullptr);
    PixelBuffer *shown = gdi_window_surface(view.window);
    const uint32_t white = pixel_from_colorref(RGB(255, 255, 255));
    std::vector<uint32_t> net;
    for (size_t i = 0; i < shown->pixels.size(); ++i)
        if (shown->pixels[i] != white) net.push_back(static_cast<uint32_t>(i));
    const uint32_t black = pixel_from_colorref(RGB(0, 0, 0));
    RenderState &r = view.render;
    const int w = r.bitmap_width, h = r.bitmap_height;
    RECT all = {0, 0, w - 1, h - 1};
    for (auto _ : state) {
        FillRect(r.memory_dc, &all, r.white_brush);
        BitBlt(r.window_dc, 0, 0, w - 1, h - 1, r.memory_dc, 0, 0, SRCCOPY);
        uint32_t *pixels = shown->pixels.data();
        for (uint32_t i : net) pixels[i] = black;
        benchmark::ClobberMemory();
    }
    state.counters["net_pixels"] = static_cast<double>(net.size());
    close_window();
    app_reset();
}

void BM_Redraw_Spatial_1000(benchmark::State &s) { redraw(s, ShapeSphere, -1, 1000); }
void BM_Redraw_SpatialInitialized_1000(benchmark::State &s) { redraw(s, ShapeSphere, 0, 1000); }
void BM_Redraw_Spatial20000Steps_1000(benchmark::State &s) { redraw(s, ShapeSphere, 20, 1000); }
void BM_Floor_1000(benchmark::State &s) { floor(s, 1000); }
const NetStyle kDepth = {true, false}, kStretch = {false, true}, kBoth = {true, true};
void BM_Redraw_SpatialDepth_1000(benchmark::State &s) { redraw(s, ShapeSphere, -1, 1000, kDepth); }
void BM_Redraw_SpatialStretch_1000(benchmark::State &s) {
    redraw(s, ShapeSphere, -1, 1000, kStretch);
}
void BM_Redraw_SpatialBoth_1000(benchmark::State &s) { redraw(s, ShapeSphere, -1, 1000, kBoth); }
void BM_Redraw_SpatialInitializedBoth_1000(benchmark::State &s) {
    redraw(s, ShapeSphere, 0, 1000, kBoth);
}
constexpr ViewLayers kSamples = {true, false, false, false, -1};
constexpr ViewLayers kThick = {false, true, false, false, -1};
void BM_Redraw_SpatialSamples_1000(benchmark::State &s) {
    redraw(s, ShapeSphere, -1, 1000, NetStyle{false, false}, kSamples);
}
void BM_Redraw_SpatialSamplesDepth_1000(benchmark::State &s) {
    redraw(s, ShapeSphere, -1, 1000, kDepth, kSamples);
}
void BM_Redraw_Flat_1000(benchmark::State &s) { redraw(s, ShapeSquare, -1, 1000); }
void BM_Redraw_FlatSamples_1000(benchmark::State &s) {
    redraw(s, ShapeSquare, -1, 1000, NetStyle{false, false}, kSamples);
}
void BM_Redraw_SpatialThick_1000(benchmark::State &s) {
    redraw(s, ShapeSphere, -1, 1000, NetStyle{false, false}, kThick);
}

// The lattice window's picture of the same map, at the size it opens with.
void lattice(benchmark::State &state, int32_t view_kind) {
    make_unfolded_map(ShapeSphere);
    std::vector<int32_t> winners(kQualitySamples);
    MapQuality q;
    map_quality_winners(app.grid, app.params.shape, kQualitySamples, &q, winners.data());
    open_window(400, 460);
    HDC dc = view.render.memory_dc;
    HBITMAP bitmap = CreateCompatibleBitmap(view.render.window_dc, 400, 460);
    HGDIOBJ original = SelectObject(dc, bitmap);
    const LatticeScene scene{app.grid, app.params.shape, view_kind, winners.data(),
                             kQualitySamples, -1, nullptr};
    lattice_render(dc, 400, 460, scene);
    for (auto _ : state) lattice_render(dc, 400, 460, scene);
    SelectObject(dc, original);
    DeleteObject(bitmap);
    close_window();
    palette_release();
    app_reset();
}
void BM_Lattice_UMatrix_400x460(benchmark::State &s) { lattice(s, LatticeUMatrix); }
void BM_Lattice_Hits_400x460(benchmark::State &s) { lattice(s, LatticeHits); }
void BM_Lattice_Colour_400x460(benchmark::State &s) { lattice(s, LatticeColour); }

void BM_Redraw_Flat_320(benchmark::State &s) { redraw(s, ShapeSquare, -1, 320); }
void BM_Redraw_FlatInitialized_320(benchmark::State &s) { redraw(s, ShapeSquare, 0, 320); }
void BM_Redraw_Flat20000Steps_320(benchmark::State &s) { redraw(s, ShapeSquare, 20, 320); }
void BM_Floor_320(benchmark::State &s) { floor(s, 320); }

BENCHMARK(BM_Redraw_Spatial_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_SpatialInitialized_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_Spatial20000Steps_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorAndNetPixels_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_SpatialDepth_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_SpatialStretch_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_SpatialBoth_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_SpatialInitializedBoth_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_SpatialSamples_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_SpatialSamplesDepth_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_Flat_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_FlatSamples_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_SpatialThick_1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lattice_UMatrix_400x460)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lattice_Hits_400x460)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lattice_Colour_400x460)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_Flat_320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_FlatInitialized_320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Redraw_Flat20000Steps_320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowSnapshot_Flat_320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowSnapshot_Spatial_1000)->Unit(benchmark::kMicrosecond);

// Console output as usual, and the time per iteration kept for the closing comparison: the
// median of the repetitions when there are several (--benchmark_repetitions), which a shared
// machine's bursts move least, else the one run.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;  // by benchmark function name

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const std::string name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median) {
                medians[name] = true;
                times[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration && !medians.count(name)) {
                times[name] = run.GetAdjustedRealTime();
            }
        }
    }

private:
    std::map<std::string, bool> medians;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const struct {
        const char *redraw, *floor, *label;
    } pairs[] = {
        {"BM_Redraw_Spatial_1000", "BM_Floor_1000", "spatial unfolded at 1000 x 1000"},
        {"BM_Redraw_Spatial_1000", "BM_FloorAndNetPixels_1000",
         "the same against floor and net pixels"},
        {"BM_FloorAndNetPixels_1000", "BM_Floor_1000", "floor and net pixels against floor"},
        {"BM_Redraw_SpatialInitialized_1000", "BM_Floor_1000", "spatial initialised at 1000 x 1000"},
        {"BM_Redraw_Spatial20000Steps_1000", "BM_Floor_1000", "spatial 20,000 steps at 1000 x 1000"},
        {"BM_Redraw_Flat_320", "BM_Floor_320", "flat unfolded at 320 x 320"},
        {"BM_Redraw_FlatInitialized_320", "BM_Floor_320", "flat initialised at 320 x 320"},
        {"BM_Redraw_Flat20000Steps_320", "BM_Floor_320", "flat 20,000 steps at 320 x 320"},
    };
    for (const auto &p : pairs) {
        auto redraw_time = reporter.times.find(p.redraw);
        auto floor_time = reporter.times.find(p.floor);
        if (redraw_time == reporter.times.end() || floor_time == reporter.times.end()) continue;
        std::printf("%-38s redraw %8.1f us, floor %8.1f us, ratio %.2f\n", p.label,
                    redraw_time->second, floor_time->second,
                    redraw_time->second / floor_time->second);
    }
    // The coloured nets against the plain one of the same map (goal: at most 2 times).
    const struct {
        const char *styled, *plain, *label;
    } styles[] = {
        {"BM_Redraw_SpatialDepth_1000", "BM_Redraw_Spatial_1000", "depth shading, unfolded"},
        {"BM_Redraw_SpatialStretch_1000", "BM_Redraw_Spatial_1000", "colour by stretch, unfolded"},
        {"BM_Redraw_SpatialBoth_1000", "BM_Redraw_Spatial_1000", "both, unfolded"},
        {"BM_Redraw_SpatialInitializedBoth_1000", "BM_Redraw_SpatialInitialized_1000",
         "both, initialised"},
        // Show Samples (goal: at most 1.5 times) and Thick Lines, against the plain net.
        {"BM_Redraw_SpatialSamples_1000", "BM_Redraw_Spatial_1000", "samples, spatial unfolded"},
        {"BM_Redraw_SpatialSamplesDepth_1000", "BM_Redraw_SpatialDepth_1000",
         "samples, depth shading"},
        {"BM_Redraw_FlatSamples_1000", "BM_Redraw_Flat_1000", "samples, flat unfolded"},
        {"BM_Redraw_SpatialThick_1000", "BM_Redraw_Spatial_1000", "thick lines, unfolded"},
        // A snapshot shown and redrawn against the redraw alone (goal: at most 2 times, the
        // showing itself at most one redraw's time).
        {"BM_ShowSnapshot_Flat_320", "BM_Redraw_Flat_320", "snapshot shown, flat at 320"},
        {"BM_ShowSnapshot_Spatial_1000", "BM_Redraw_Spatial_1000", "snapshot shown, spatial"},
    };
    for (const auto &p : styles) {
        auto styled_time = reporter.times.find(p.styled);
        auto plain_time = reporter.times.find(p.plain);
        if (styled_time == reporter.times.end() || plain_time == reporter.times.end()) continue;
        std::printf("%-38s redraw %8.1f us, plain %8.1f us, ratio %.2f\n", p.label,
                    styled_time->second, plain_time->second,
                    styled_time->second / plain_time->second);
    }
    if (view.camera) camera_delete(view.camera);
    return 0;
}
