// How folded a trained map is, from the orientation of its grid quads: the cell of nodes
// (r, c), (r, c + 1), (r + 1, c + 1), (r + 1, c). A map that lies unfolded over a flat
// region, or over a height field above the square, has every quad the same way round when
// seen from above; where the net doubles over itself, the quads of the fold are turned the
// other way. On the sphere an unfolded net faces the same way, in or out, everywhere.
// The topographic error misses such folds: nodes in a fold still have their grid
// neighbours beside them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/grid.h"

struct QuadOrientation {
    int32_t quads;     // (width - 1) * (height - 1)
    int32_t minority;  // quads turned the way fewer quads are turned (0: none turned)
};

// Each quad's orientation: the sign of the cross product of its diagonals, either its
// z component (signed area on the (x, y) plane, twice over) or, on the sphere, its
// component along the direction from the origin to the quad's centre.
inline QuadOrientation quad_orientation(const MapGrid *grid, bool against_outward) {
    QuadOrientation o = {0, 0};
    int32_t positive = 0, negative = 0;
    for (int32_t r = 0; r + 1 < grid->height; ++r)
        for (int32_t c = 0; c + 1 < grid->width; ++c) {
            const MapNode &a = grid->rows[r][c], &b = grid->rows[r][c + 1];
            const MapNode &d = grid->rows[r + 1][c], &e = grid->rows[r + 1][c + 1];
            // Diagonals a -> e and b -> d.
            const double ux = e.x - a.x, uy = e.y - a.y, uz = e.z - a.z;
            const double vx = d.x - b.x, vy = d.y - b.y, vz = d.z - b.z;
            const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            double side = nz;
            if (against_outward) {
                const double cx = a.x + b.x + d.x + e.x, cy = a.y + b.y + d.y + e.y,
                             cz = a.z + b.z + d.z + e.z;
                side = nx * cx + ny * cy + nz * cz;
            }
            ++o.quads;
            if (side > 0) ++positive;
            if (side < 0) ++negative;
        }
    o.minority = std::min(positive, negative);
    return o;
}
