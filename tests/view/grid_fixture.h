// A MapGrid built by hand for the view's tests: the same layout grid_create makes (one node
// block, a row table), without needing the engine to make it.
#pragma once

#include <functional>
#include <vector>

#include "core/grid.h"

struct TestGrid {
    std::vector<MapNode> nodes;
    std::vector<MapNode *> rows;
    MapGrid grid;

    // weight(r, c, node) sets the node's x, y, z.
    TestGrid(int width, int height, const std::function<void(int, int, MapNode &)> &weight)
        : nodes(size_t(width) * size_t(height)), rows(size_t(height)) {
        for (int r = 0; r < height; ++r) {
            rows[size_t(r)] = nodes.data() + size_t(r) * size_t(width);
            for (int c = 0; c < width; ++c) {
                MapNode &n = rows[size_t(r)][c];
                n = MapNode{0, 0, 0, 0, 0, 0};
                weight(r, c, n);
            }
        }
        grid = MapGrid{width, height, rows.data()};
    }
    MapNode &at(int r, int c) { return rows[size_t(r)][c]; }
};
