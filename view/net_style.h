// The net in colour: depth shading (spatial maps: far lines light, near lines black, drawn
// far to near) and colour by stretch (each line's hue from its length in weight space
// against the map's median line length). With both off the net is the plain black one of
// scene_render, and nothing here runs.
#pragma once

#include "platform/win32.h"

struct MapGrid;
struct ViewCamera;

struct NetStyle {
    bool depth_shading;      // View > Depth Shading; has an effect only through a camera
    bool colour_by_stretch;  // View > Colour by Stretch
};

// The styles the next redraw uses; both off at start-up.
extern NetStyle net_style;

// Whether a net seen through `camera` (none for a flat map) is drawn in colour.
bool net_style_active(const NetStyle &style, const ViewCamera *camera);

// Draws the grid's lines into `target` in the colours of `style`, each line between two
// neighbouring drawable nodes exactly where the plain net draws it (same pixels, same
// direction), so only the colours and the order differ. Projects the nodes itself
// (grid_project) and takes their pixels from scene_pixel, so it runs inside scene_render.
// Leaves the stock black pen selected. Returns false, having drawn nothing, when the memory
// for its lists cannot be had; the caller then draws the plain net.
bool net_draw_styled(HDC target, MapGrid *grid, const ViewCamera *camera,
                     const NetStyle &style);

// The colour of a line: `stretch` from -8 (half the median length or less: blue) through 0
// (the median: black) to 8 (twice the median or more: red); `depth` from 0 (nearest: full
// colour) to 15 (farthest: lightest). Exposed for the tests' golden pictures.
constexpr int kStretchSteps = 8;
constexpr int kDepthLevels = 16;
COLORREF net_colour(int stretch, int depth);
