// Drawing the map as a net of polylines through a plot callback. Platform-free.
#pragma once

struct MapGrid;
struct ViewCamera;

// Called for each drawable node: index 0 starts a new polyline at (sx, sy), any other index
// continues the current one to it.
typedef void (*PlotFunction)(double sx, double sy, int index);

// Fills every node's sx, sy and code (through the camera, or straight from x, y when
// `camera` is none; a position that is not finite gets code -1), then plots the rows from
// last to first and the columns from last to first. A node with code -1 is skipped and
// breaks its line.
void grid_draw(MapGrid *grid, const ViewCamera *camera, PlotFunction plot);

// The first step of grid_draw on its own, for a caller that walks the lines itself: fills
// every node's sx, sy and code exactly as grid_draw does.
void grid_project(MapGrid *grid, const ViewCamera *camera);
