// The map on its own lattice: one cell per node, laid out as the grid is (row 0 at the top,
// column 0 at the left), coloured by one of the lattice views, with a colour bar and its
// scale and a line of text under the cells. The lattice window and vank-train draw it here,
// so both make the same picture. Drawn through GDI into whatever DC the caller hands over.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/win32.h"

struct MapGrid;
struct StepReport;

enum LatticeView : int32_t {
    LatticeUMatrix,  // each node's mean weight distance to its grid neighbours
    LatticeHits,     // how many samples each node wins
    LatticeX,        // a weight on a diverging ramp centred at 0
    LatticeY,
    LatticeZ,
    LatticeColour,   // (x, y, z) over the region's box as (red, green, blue)
    LatticeLabels,   // a point file's label that most of the samples a node wins carry
};
constexpr int32_t kLatticeViewCount = 7;

// The view's name on vank-train's command line: umatrix, hits, x, y, z, colour, labels; none for
// a number that is no view. lattice_view_find returns the view of a name, or -1. Inline,
// so the command line's parser needs nothing else of the view.
constexpr const char *kLatticeViewKeys[kLatticeViewCount] = {
    "umatrix", "hits", "x", "y", "z", "colour", "labels"};
inline const char *lattice_view_key(int32_t view) {
    return view >= 0 && view < kLatticeViewCount ? kLatticeViewKeys[view] : nullptr;
}
inline int32_t lattice_view_find(const char *key) {
    for (int32_t v = 0; v < kLatticeViewCount; ++v)
        if (std::strcmp(key, kLatticeViewKeys[v]) == 0) return v;
    return -1;
}

// What a lattice picture shows.
struct LatticeScene {
    const MapGrid *grid;      // none: only "no map"
    int32_t shape;            // the region: the Colour view's box is its samples' box
    int32_t view;             // a LatticeView
    const int32_t *winners;   // each sample's best-matching node (map_quality_winners), or
                              // none when the map has not been measured: Hits says so
    int32_t samples;          // how many winners
    int32_t marked;           // a node (row * width + column) outlined, with its row, column
                              // and weights in the text line; -1 for none
    const StepReport *step;   // a single step to show (winner ringed, moved nodes dotted),
                              // or none
};

// Where the parts of a w x h picture go, for a grid of grid_width x grid_height nodes. On
// the hexagonal lattice the cells are hexagons standing on a corner, odd rows shifted right
// by half a cell and rows sqrt(3)/2 of a cell apart, as the nodes stand (core/grid.h).
struct LatticeLayout {
    int32_t columns, rows;  // the grid's width and height
    double cell;            // a cell's side in pixels (at least 1); a hexagon's width
    int x0, y0;             // the top left corner of cell (0, 0), or of the hexagons' box
    bool hexagonal;
    RECT bar;               // the colour bar
    int scale_y;            // the top of the scale's labels, under the bar
    int text_y;             // the top of the (first) line of text
};
// text_lines: 2 when the text under the bar is wrapped onto a second line.
LatticeLayout lattice_layout(int w, int h, int32_t grid_width, int32_t grid_height,
                             bool hexagonal = false, int text_lines = 1);
// The layout lattice_render draws the scene in: its text measured in the GUI font of dc
// (which it leaves as it was), a second line reserved when the text does not fit w.
LatticeLayout lattice_scene_layout(HDC dc, int w, int h, const LatticeScene &scene);

// The cell of node (row, col): its rectangle, right and bottom excluded (a hexagon's: the
// box around it). Every cell is drawn, hit and outlined through this, lattice_cell_span
// and lattice_node_at, the places that know a cell's shape.
RECT lattice_cell(const LatticeLayout &layout, int32_t row, int32_t col);
// The pixels of pixel row y in the cell of node (row, col): [*left, *right). False when the
// row misses the cell. A square cell is its rectangle; a hexagon holds the pixels whose
// centres lie in it, so that neighbouring hexagons tile without a gap.
bool lattice_cell_span(const LatticeLayout &layout, int32_t row, int32_t col, int y, int *left,
                       int *right);
// The node whose cell holds pixel (x, y) (row * width + column), or -1.
int32_t lattice_node_at(const LatticeLayout &layout, int x, int y);

// The U-matrix: out[k] = the mean Euclidean weight distance from node k to its grid
// neighbours (the nodes one row or one column away; on another lattice its nearest nodes,
// at D = 1: six on the hexagonal one, round the edges on a torus), over the neighbours
// whose distance is finite; NaN for a node with none (a grid of one node, or weights that
// are not finite).
void lattice_umatrix(const MapGrid *grid, double *out);

// The Labels view's node labels: out[k] = the label (its index in `sample_label`'s range
// 0 .. label_count - 1) that most of the samples node k wins carry, the first in the
// file's order among equal counts, or -1 for a node that wins none. sample_label[i] is
// sample i's label. `counts` is scratch of width * height * label_count.
void lattice_labels(const MapGrid *grid, const int32_t *winners, const int32_t *sample_label,
                    int32_t samples, int32_t label_count, int32_t *counts, int32_t *out);

// Hit counts: out[k] = how many of winners[0 .. samples) are k (others are ignored).
void lattice_hits(const MapGrid *grid, const int32_t *winners, int32_t samples, int32_t *out);

// Draws the whole picture, background included, into dc. Leaves the stock black pen, the
// stock white brush and the DC's font and text settings as they were. False, with only the
// background drawn, when the memory for the node values cannot be had.
bool lattice_render(HDC dc, int w, int h, const LatticeScene &scene);

// The colours of the views' ramps, for the tests' golden pictures: `level` of the view's
// levels (see lattice.cpp), clamped.
COLORREF lattice_grey(int level);       // U-matrix: 0 (white, close) .. 23 (dark, far)
COLORREF lattice_hits_colour(int level);  // 0 (white, no hits) .. 16 (the most)
COLORREF lattice_diverging(int level);  // -16 (blue) .. 0 (white) .. 16 (red)
constexpr int kLatticeGreyLevels = 24;
constexpr int kLatticeHitLevels = 16;
constexpr int kLatticeDivergingLevels = 16;
constexpr int kLatticeColourLevels = 8;  // per channel in the Colour view
// The outline of the marked node's cell and the single step's marks.
constexpr COLORREF kLatticeMarkColour = RGB(230, 0, 200);
