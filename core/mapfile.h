// The text map file: the shape number, the dimensions, then every node's weights, rows from
// last to first. These routines work on an already opened C stream; opening, closing and
// reporting belong to the file commands.
#pragma once

#include <cstdio>

#include "core/state.h"

struct MapGrid;

// Writes the dimensions and the weights and, for a grid that is not rectangular with open
// edges, a line naming its lattice after the last weight ("lattice hexagonal wrapped").
// Returns -1 when the stream's error indicator is set afterwards, else 0.
int grid_write(const MapGrid *grid, FILE *stream);

// Reads the dimensions and the weights into a new grid, and the lattice line when one
// follows (without it the grid is rectangular with open edges; other text after the last
// weight is ignored). Returns none on any failure (not numbers, too few numbers,
// dimensions that are not positive or whose node count does not fit a 32-bit count or the
// stream's remaining bytes at six a node, a lattice line that names no lattice this grid
// can have, no memory); then nothing stays allocated, and *failure (where given) is
// ErrNoMemory when memory ran out, else ErrFileRead. A header's count costs memory only as
// its numbers arrive. The caller owns the grid.
MapGrid *grid_read(FILE *stream, ErrorCode *failure = nullptr);

// Writes the shape number and then the grid; the result of grid_write.
int map_file_write(FILE *stream, PatternShape shape, const MapGrid *grid);

// Reads the shape number (decimal, octal or hexadecimal; must be 0..7), after a UTF-8
// byte-order mark if the stream starts with one, and then the grid. Returns none on
// failure and leaves *shape unchanged, *failure as grid_read's; on success sets *shape.
MapGrid *map_file_read(FILE *stream, PatternShape *shape, ErrorCode *failure = nullptr);
