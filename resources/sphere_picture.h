// The program's picture of itself: a map that has unfolded over the sphere, trained by the
// engine (core/) from a fixed seed and seen through the program's own camera (view/), drawn
// with soft edges. The About picture and the program's icons are made from it by the
// build-time tools beside this file; nothing of it is linked into the program.
#pragma once

#include <vector>

// A colour with its coverage. The colour is premultiplied by the coverage, so pictures are
// reduced by plain averaging; on an opaque picture the coverage is 1 everywhere.
struct PictureRgba {
    double r, g, b, a;
};

// The ink of the net's near side and the paper, for the palettes of pictures with few colours.
extern const PictureRgba kSpherePictureInk;
extern const PictureRgba kSpherePicturePaper;

struct SpherePictureStyle {
    int nodes;             // the trained map is nodes x nodes
    double front_width;    // line widths of the near and far sides, in canvas pixels
    double back_width;
    bool transparent;      // start from a clear canvas instead of white paper
};

// Draws the picture into a width x height canvas (rows top to bottom). The sphere fills
// the shorter side but for a small margin. Returns false, with *out empty, when the engine
// cannot make its map or camera (out of memory). Leaves the program state (app) reset.
bool sphere_picture_draw(int width, int height, const SpherePictureStyle &style,
                         std::vector<PictureRgba> *out);

// Averages scale x scale blocks of a width x height picture (both multiples of scale).
std::vector<PictureRgba> picture_reduce(const std::vector<PictureRgba> &picture, int width,
                                        int height, int scale);
