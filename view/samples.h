// The samples layer: the region's sample points drawn under the net as small light dots,
// so the class sees what the map is pulled toward. The points are the fixed samples the
// map's quality is measured on (core/quality.h), more of them than the measure takes so
// that a large map does not stand on a sparse cloud; the first kQualitySamples of them are
// exactly the measured ones. They come from the measure's own generator, so showing them
// never changes what training does. For the points region the layer is the file's own
// points, each once up to kSampleLayerCount of them, evenly spaced through the file and
// coloured by their labels when the file has labels.
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct ViewCamera;

// How many points the layer shows: on a 100 x 100 map 1,000 leave most cells of the net
// empty, 4,000 show the region's shape at a glance while the net's lines still read over
// them.
constexpr int32_t kSampleLayerCount = 4000;

// The points to draw: x, y, z of each, `count` of them. Whatever else comes to be drawn as
// samples is chosen here, so the window, the pictures and the lattice views agree.
struct SamplePoints {
    const double *xyz;  // 3 * count doubles; owned by the layer, valid until the next call
    int32_t count;      // 0 when the memory for them cannot be had
};

// The layer's points for `shape`, made on the first call for that shape and kept.
SamplePoints samples_points(int32_t shape);

// The box around the points of `shape` (lo[a] = hi[a] = 0 on every axis when there are
// none): the region's extent, for views that map positions to colours.
void samples_box(int32_t shape, double lo[3], double hi[3]);

// Draws the points of `shape` into `target` in the frame of the scene_draw running now:
// flat shapes straight, spatial ones through `camera`, lighter with distance from the eye
// when `depth` is set (drawn far to near). Each dot is `dot` pixels square. Leaves the stock
// white brush selected. Points that cannot be projected are left out.
void samples_draw(HDC target, int32_t shape, const ViewCamera *camera, bool depth, int dot);

// The dots' colour at `level` from 0 (nearest, or without depth) to kSampleLevels - 1.
constexpr int kSampleLevels = 8;
COLORREF samples_colour(int level);

// The colour of a point file's label `label` (its index in the file's labels), for its dots
// here and its nodes in the lattice's Labels view.
COLORREF samples_label_colour(int32_t label);

// Frees the points and the drawing lists (at exit, and in tests).
void samples_release();
