// A redraw paints the whole picture into an off-screen bitmap one pixel larger than the
// client area and copies it to the window in one operation, so the window never shows a
// half-drawn net. When no bitmap can be had the same picture is drawn straight into the
// window DC instead (it flickers, but it shows); every redraw tries again to get one. The
// picture itself is scene_draw's (scene.h).
#include "view/render.h"

#include <cstdio>

#include "core/state.h"
#include "view/net_style.h"
#include "view/step_overlay.h"
#include "view/timeline_bar.h"

ViewLayers view_layers = {false, false, false, false, -1};

namespace {

// The bitmap the memory DC had before ours was first selected into it; it is put back
// whenever ours must be deleted, since a bitmap selected into a DC cannot be deleted.
HBITMAP original_bitmap = nullptr;

void bitmap_drop(RenderState &r) {
    if (!r.bitmap) return;
    if (r.memory_dc && original_bitmap) SelectObject(r.memory_dc, original_bitmap);
    DeleteObject(r.bitmap);
    r.bitmap = nullptr;
}

// Makes the bitmap match W x H (keeping it when it already does); returns the DC to draw
// into: the memory DC with the bitmap selected, or the window DC when none can be made.
// The old bitmap goes before the new one is made, so both never need memory at once.
HDC target_prepare(RenderState &r, int w, int h) {
    if (r.bitmap && r.bitmap_width == w && r.bitmap_height == h) return r.memory_dc;
    bitmap_drop(r);
    r.bitmap_width = w;
    r.bitmap_height = h;
    if (!r.memory_dc) return r.window_dc;
    HBITMAP fresh = CreateCompatibleBitmap(r.window_dc, w, h);
    if (!fresh) return r.window_dc;
    HGDIOBJ previous = SelectObject(r.memory_dc, fresh);
    if (!previous) {
        DeleteObject(fresh);
        return r.window_dc;
    }
    if (!original_bitmap) original_bitmap = static_cast<HBITMAP>(previous);
    r.bitmap = fresh;
    return r.memory_dc;
}

void title_update() {
    RenderState &r = view.render;
    if (app.steps == r.last_steps) return;
    char text[64];
    std::snprintf(text, sizeof text, "%s %10ld", "vank", static_cast<long>(app.steps));
    SetWindowTextA(view.window, text);
    r.last_steps = app.steps;
}

}  // namespace

Scene scene_of_window() {
    // Without a camera a spatial map cannot be seen; scene_draw leaves it out.
    const bool spatial = shape_is_spatial(app.params.shape);
    Scene scene{app.params.shape, app.grid, spatial ? view.camera : nullptr, net_style, true};
    scene.samples = view_layers.samples;
    scene.thick = view_layers.thick;
    scene.fit = view_layers.fit || view_layers.full_screen;
    scene.marked = view_layers.marked;
    return scene;
}

void scene_render(HDC paint_dc) {
    RenderState &r = view.render;
    RECT client = {0, 0, 0, 0};
    if (!GetClientRect(view.window, &client)) return;
    // The picture is one pixel larger than the client area; only W - 1 by H - 1 of it is
    // copied, so the outline's right and bottom edges, which LineTo would leave out, land
    // on the last visible pixel.
    int w = client.right - client.left + 1;
    int h = client.bottom - client.top + 1;
    // The timeline bar, when shown, takes the bottom rows; the map's picture the rest.
    const int bar = timeline_bar_height(h - 1);

    r.target = target_prepare(r, w, h);
    const SceneFrame frame = scene_draw(r.target, w, h - bar, scene_of_window(),
                                        ScenePens{r.black_pen, r.grey_pen, r.white_brush});
    r.cx = frame.cx;
    r.cy = frame.cy;
    r.xs = frame.xs;
    r.ys = frame.ys;
    if (bar > 0) timeline_bar_draw(r.target, h - 1 - bar, w - 1, bar, app.steps);

    if (r.target && r.target == r.memory_dc)
        BitBlt(paint_dc ? paint_dc : r.window_dc, 0, 0, w - 1, h - 1, r.memory_dc, 0, 0,
               SRCCOPY);
    title_update();
}
