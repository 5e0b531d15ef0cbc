// Pictures of the scene to keep: the scene drawn as the main window draws it at a given
// client size, read back into memory, and written as a PNG file. The window's Export
// Picture and the command-line trainer both make their pictures here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/state.h"
#include "platform/win32.h"
#include "view/scene.h"

// A picture the size of a client area: what the window shows there, pixel for pixel.
struct ScenePicture {
    int width = 0;                     // the client width
    int height = 0;                    // the client height
    std::unique_ptr<uint32_t[]> pixels;  // rows top to bottom, each pixel 0x00RRGGBB
};

// The largest client width and height a picture is made for: far beyond any screen, and
// small enough that a picture's pixels stay within what GDI bitmaps are asked to hold.
constexpr int kPictureMaxSide = 8192;

// Draws `scene` as the main window draws it in a client area of width x height (each
// 1..kPictureMaxSide) and reads the pixels back. The picture's bitmap is made compatible
// with `reference` (the main window's DC; none: the screen), as the window's own
// off-screen bitmap is. Writes the nodes' sx, sy and code, as a redraw does. Returns ErrOk,
// or ErrNoMemory (the picture left empty) when the picture or its bitmap cannot be made.
ErrorCode scene_picture(const Scene &scene, int width, int height, HDC reference,
                        ScenePicture *picture);

// The lattice window's picture (view/lattice.h) at a client size of width x height, as
// scene_picture draws the scene: what the window shows there, pixel for pixel.
struct LatticeScene;
ErrorCode lattice_picture(const LatticeScene &scene, int width, int height, HDC reference,
                          ScenePicture *picture);

// Writes `picture` to `stream` as a PNG file (8-bit RGB, no alpha). Returns 0, or -1 when
// encoding failed or the stream's error indicator is set afterwards. Of the form
// file_save (io/file_save.h) takes: `picture` is a const ScenePicture *.
int picture_write_png(FILE *stream, const void *picture);
