// Redrawing the main window: white background, the flat region's outline in grey, the map
// in black, the step count in the title. Draws through the Win32 GDI into an off-screen
// bitmap and copies it to the window in one operation.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "view/drag.h"
#include "view/scene.h"

struct ViewCamera;

struct RenderState {
    HDC window_dc;       // the main window's DC, from GetDC at start-up; may be none
    HDC memory_dc;       // compatible with window_dc, from start-up; may be none
    HBITMAP bitmap;      // off-screen picture selected into memory_dc, or none
    int bitmap_width;    // the W the bitmap was made for; 0 at start-up
    int bitmap_height;   // the H the bitmap was made for; 0 at start-up
    HDC target;          // where the current redraw draws
    HPEN black_pen;      // the map
    HPEN grey_pen;       // the region outline
    HBRUSH white_brush;  // the background
    double cx, cy;       // centre of the picture
    double xs, ys;       // half-extent of the pattern square on the screen
    int32_t last_steps;  // the step count last written into the title
};

// The main window's view state; the shell fills it at start-up and releases it at exit.
struct ViewState {
    HWND window;         // the main window
    ViewCamera *camera;  // owned by the main window for the whole run
    RenderState render;
    DragState drag;
};

extern ViewState view;

// What the main window's picture shows besides the net and its colours (net_style): the
// View menu's Show Samples, Thick Lines, Fit Whole Map and Full Screen (which fits too),
// and the node a click in the lattice window marked. All off, and -1, at start-up.
struct ViewLayers {
    bool samples;
    bool thick;
    bool fit;
    bool full_screen;
    int32_t marked;
};

extern ViewLayers view_layers;

// Redraws the whole client area. `paint_dc` is the DC of a paint request, or none to draw
// to the window DC.
void scene_render(HDC paint_dc);

// What the main window shows: the current shape and map from app, and the window's camera
// when the shape is spatial.
Scene scene_of_window();
