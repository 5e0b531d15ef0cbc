// The scene itself: white background, the flat region's outline in grey and the map as a
// net of black lines, drawn through GDI into a picture for a given client size. The main
// window's redraw (render.h) and the pictures of the scene (picture.h) both draw with it,
// so a picture and the window never differ.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"
#include "view/net_style.h"

struct MapGrid;
struct MapNode;
struct ViewCamera;

// What a picture shows: the shape setting (it picks the outline and whether the camera is
// used), the map (none: only the outline) and the camera (used for spatial shapes; with
// none a spatial map is not drawn).
struct Scene {
    int32_t shape;
    MapGrid *grid;
    const ViewCamera *camera;
    NetStyle style = NetStyle{false, false};  // the net's colours; both off: the plain net
    bool explain_step = false;  // draw the last single step's explanation (step_overlay.h)
    bool samples = false;  // the region's sample points under the net (samples.h)
    bool thick = false;    // the net and the samples twice as wide (3x wider than 1600 px)
    bool fit = false;      // spatial: scaled by the picture's smaller side, so all of it shows
    int32_t marked = -1;   // a node (row * width + column) ringed on the net, or -1
};

// The width of the net's lines in a picture w pixels wide (one more than the client
// area): 1, or with `thick` 2, and 3 when the client area is wider than 1600 pixels.
int scene_line_width(const Scene &scene, int w);

// The pixel offsets a line of the picture scene_draw is drawing is drawn at, one pass per
// offset: (0, 0) alone for 1-pixel lines, a small cross for wider ones, so that a line of
// any direction comes out that many pixels across. Returns how many (at most 5).
int scene_line_offsets(POINT offsets[5]);

// The pens and the brush a scene is drawn with: the black pen for the map, the grey pen
// (RGB 192, 192, 192) for the outline, the white brush for the background.
struct ScenePens {
    HPEN black;
    HPEN grey;
    HBRUSH white;
};

// Where the pattern square lies in a picture: its centre and half-extents in pixels.
struct SceneFrame {
    double cx, cy;
    double xs, ys;
};

// The frame of a picture of w x h pixels. The picture is one pixel larger each way than
// the client area it is shown in (see scene_render), and the square [-1, 1]^2 covers
// 95.2 % of it.
SceneFrame scene_frame(int w, int h);

// Draws the scene into `target`, a DC whose picture is w x h pixels (the memory DC of
// the redraw, or the window DC when no bitmap could be had). Selects the pens into
// `target` and leaves the last one selected; writes the nodes' sx, sy and code. Returns
// the frame it drew with.
SceneFrame scene_draw(HDC target, int w, int h, const Scene &scene, const ScenePens &pens);

// The pixel of a point of the view plane in the picture scene_draw is drawing (or drew
// last), as the net's nodes get theirs: truncated toward zero, points far outside pulled
// in along their direction from the centre. False for a point that is not finite.
bool scene_pixel(double sx, double sy, int *px, int *py);

// scene_pixel for a run of projected nodes from its start, several at a time, while every
// node is drawable (code not -1) and has its pixel: writes those pixels and returns how many
// it did, possibly none; the caller finds the rest with scene_pixel.
size_t scene_pixels_drawn(const MapNode *node, size_t count, POINT *pixel);

// The plot callback of scene_draw's slow path (and of grid_draw in general): index 0 moves
// to the point, any other draws a line, in the frame and target of the last scene_draw.
void plot_point(double sx, double sy, int index);
