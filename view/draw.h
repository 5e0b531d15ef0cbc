// Drawing the map as a net of polylines through a plot callback. Platform-free.
#pragma once

#include <cstdint>

struct MapGrid;
struct ViewCamera;

// Called for each drawable node: index 0 starts a new polyline at (sx, sy), any other index
// continues the current one to it.
typedef void (*PlotFunction)(double sx, double sy, int index);

// Fills every node's sx, sy and code (through the camera, or straight from x, y when
// `camera` is none; a position that is not finite gets code -1), then plots the rows from
// last to first and the columns from last to first, and on the hexagonal lattice the
// zigzags from last to first (grid_zigzag_column). A node with code -1 is skipped and
// breaks its line. A torus draws no links round its edges: they would cross the picture.
void grid_draw(MapGrid *grid, const ViewCamera *camera, PlotFunction plot);

// The hexagonal net's links are each node's to its right neighbour (the rows), to the node
// above it in its column (the columns), and to its other neighbour in the next row: those
// last ones make zigzag z, 0 <= z <= width, which goes up the rows through node
// (r, z - (r & 1)) (an even row's other upper neighbour is one column left, an odd row's one
// column right). Returns that column, or -1 where it is outside the grid (a break).
inline int32_t grid_zigzag_column(int32_t width, int32_t z, int32_t r) {
    const int32_t c = z - (r & 1);
    return c >= 0 && c < width ? c : -1;
}

// Whether the net has zigzags: on the hexagonal lattice.
bool grid_draws_zigzags(const MapGrid *grid);

// The first step of grid_draw on its own, for a caller that walks the lines itself: fills
// every node's sx, sy and code exactly as grid_draw does.
void grid_project(MapGrid *grid, const ViewCamera *camera);
