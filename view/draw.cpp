// The map is drawn as polylines: one per row, then one per column, and on the hexagonal
// lattice one per zigzag. The projection of every
// node is written into the node's scratch fields first, so each node is projected once
// although both passes visit it. A node that cannot be projected (behind the eye, beyond
// the depth range, or at a position that is not a finite number) breaks its polylines: the
// next drawable node starts a new one with index 0, so no segment reaches a point that
// holds nothing valid for this drawing.
#include "view/draw.h"

#include <cmath>

#include "core/grid.h"
#include "view/camera.h"

void grid_project(MapGrid *grid, const ViewCamera *camera) {
    if (grid->width < 1 || grid->height < 1) return;
    MapNode *node = grid->rows[0];
    MapNode *end = node + static_cast<size_t>(grid->width) * static_cast<size_t>(grid->height);
    for (; node != end; ++node) {
        if (camera) {
            node->code = camera_project(camera, node->x, node->y, node->z, &node->sx, &node->sy);
        } else {
            node->code = 0;
            node->sx = node->x;
            node->sy = node->y;
        }
        // A loaded map may hold infinities or NaN, and a projection of a huge weight may
        // overflow; such a point has no pixel, so it breaks the line like a hidden one.
        if (node->code != -1 && !(std::isfinite(node->sx) && std::isfinite(node->sy)))
            node->code = -1;
    }
}

void grid_draw(MapGrid *grid, const ViewCamera *camera, PlotFunction plot) {
    if (grid->width < 1 || grid->height < 1) return;
    grid_project(grid, camera);

    for (int32_t r = grid->height - 1; r >= 0; --r) {
        const MapNode *row = grid->rows[r];
        bool broken = true;  // the first drawable node of a row starts its polyline
        for (int32_t c = 0; c < grid->width; ++c) {
            const MapNode &n = row[c];
            if (n.code == -1) {
                broken = true;
                continue;
            }
            plot(n.sx, n.sy, broken ? 0 : c);
            broken = false;
        }
    }

    for (int32_t c = grid->width - 1; c >= 0; --c) {
        bool broken = true;
        for (int32_t r = 0; r < grid->height; ++r) {
            const MapNode &n = grid->rows[r][c];
            if (n.code == -1) {
                broken = true;
                continue;
            }
            plot(n.sx, n.sy, broken ? 0 : r);
            broken = false;
        }
    }

    if (!grid_draws_zigzags(grid)) return;
    for (int32_t z = grid->width; z >= 0; --z) {
        bool broken = true;
        for (int32_t r = 0; r < grid->height; ++r) {
            const int32_t c = grid_zigzag_column(grid->width, z, r);
            if (c < 0 || grid->rows[r][c].code == -1) {
                broken = true;
                continue;
            }
            const MapNode &n = grid->rows[r][c];
            plot(n.sx, n.sy, broken ? 0 : r);
            broken = false;
        }
    }
}

bool grid_draws_zigzags(const MapGrid *grid) { return grid->lattice == LatticeHexagonal; }
