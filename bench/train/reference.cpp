// A deliberately plain training step; see reference.h.

#include "reference.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/grid.h"
#include "core/pattern.h"
#include "core/winner.h"

void reference_winner(const MapGrid *grid, double px, double py, double pz, int32_t *row,
                      int32_t *col) {
    double best = DBL_MAX;
    int32_t win_row = 0;
    int32_t win_col = 0;
    // Rows and columns run downwards and the comparison is strict, so the first node met keeps a
    // tie: with equal distances at (2,1) and (2,3), (2,3) comes first and (2,1) then fails d <
    // best.
    for (int32_t r = grid->height - 1; r >= 0; --r) {
        for (int32_t c = grid->width - 1; c >= 0; --c) {
            const MapNode &n = grid->rows[r][c];
            const double d =
                (n.x - px) * (n.x - px) + (n.y - py) * (n.y - py) + (n.z - pz) * (n.z - pz);
            // A NaN or infinite distance never passes this test, which leaves the winner at its
            // starting (0, 0).
            if (d < best) {
                best = d;
                win_row = r;
                win_col = c;
            }
        }
    }
    *row = win_row;
    *col = win_col;
}

// Written from the nodes' positions (twice the x difference and the row difference are
// whole numbers); on a torus the nearest of the winner's copies shifted by a whole width or
// height counts.
int64_t reference_distance4(const MapGrid *grid, int64_t r, int64_t c, int64_t wr, int64_t wc) {
    const bool hex = grid->lattice == LatticeHexagonal;
    const int64_t copies = grid->edges == EdgesWrapped ? 1 : 0;
    int64_t best = INT64_MAX;
    for (int64_t i = -copies; i <= copies; ++i) {
        for (int64_t j = -copies; j <= copies; ++j) {
            const int64_t row = wr + i * grid->height, col = wc + j * grid->width;
            const int64_t x2 = 2 * (c - col) + (hex ? (r & 1) - (row & 1) : 0);
            const int64_t y = r - row;
            const int64_t d4 = hex ? x2 * x2 + 3 * y * y : x2 * x2 + 4 * y * y;
            if (d4 < best) best = d4;
        }
    }
    return best;
}

namespace {

// reference_train on any lattice but the rectangular one with open edges: every node, each
// once, with its shortest distance.
void reference_train_lattice(MapGrid *grid, int32_t win_row, int32_t win_col, double px,
                             double py, double pz, double rate, bool gaussian, double radius,
                             int64_t m) {
    for (int64_t r = 0; r < grid->height; ++r) {
        for (int64_t c = 0; c < grid->width; ++c) {
            const int64_t d4 = reference_distance4(grid, r, c, win_row, win_col);
            if (m < grid->width + grid->height && d4 > 4 * m * m) continue;
            const double d = static_cast<double>(d4) / 4.0;
            MapNode &n = grid->rows[r][c];
            double k = rate;
            if (gaussian) {
                const double denominator = 2 * (radius * radius);
                const double h = denominator == 0 ? (d4 == 0 ? 1.0 : 0.0)
                                                  : std::exp(-d / denominator);
                k = rate * h;
            }
            n.x = n.x + k * (px - n.x);
            n.y = n.y + k * (py - n.y);
            n.z = n.z + k * (pz - n.z);
        }
    }
}

// The update half of a plain step: the clipped square around the winner, each node within
// the cut-off disc pulled by its own Gaussian factor.
void reference_update(MapGrid *grid, int32_t win_row, int32_t win_col, double px, double py,
                      double pz, double rate, bool gaussian, double radius) {
    // Same cut-off rules as the engine: a NaN or negative reach is 0, a huge one 2^31.
    const double e = gaussian ? 3 * radius : radius;
    int64_t m = 0;
    if (e >= 2147483648.0) {
        m = 2147483648LL;
    } else if (e > 0) {
        m = static_cast<int64_t>(e);
    }
    if (grid->lattice != LatticeRectangular || grid->edges != EdgesOpen) {
        reference_train_lattice(grid, win_row, win_col, px, py, pz, rate, gaussian, radius, m);
        return;
    }
    const int64_t r_lo = win_row - m < 0 ? 0 : win_row - m;
    const int64_t r_hi = win_row + m >= grid->height ? grid->height - 1 : win_row + m;
    const int64_t c_lo = win_col - m < 0 ? 0 : win_col - m;
    const int64_t c_hi = win_col + m >= grid->width ? grid->width - 1 : win_col + m;
    for (int64_t r = r_lo; r <= r_hi; ++r) {
        for (int64_t c = c_lo; c <= c_hi; ++c) {
            const int64_t d = (c - win_col) * (c - win_col) + (r - win_row) * (r - win_row);
            if (d > m * m) continue;
            MapNode &n = grid->rows[r][c];
            double k = rate;
            if (gaussian) {
                const double denominator = 2 * (radius * radius);
                const double h = denominator == 0 ? (d == 0 ? 1.0 : 0.0)
                                                  : std::exp(-static_cast<double>(d) / denominator);
                k = rate * h;
            }
            n.x = n.x + k * (px - n.x);
            n.y = n.y + k * (py - n.y);
            n.z = n.z + k * (pz - n.z);
        }
    }
}

// One plain step on app with the given winner search.
template <typename Winner>
void plain_steps(int32_t n, Winner winner) {
    for (int32_t i = 0; i < n; ++i) {
        double px, py, pz;
        pattern_generate(app.params.shape, random_uniform, &px, &py, &pz);
        if (app.steps < INT32_MAX) ++app.steps;
        const int32_t t = app.steps;
        int32_t row = 0, col = 0;
        winner(app.grid, px, py, pz, &row, &col);
        reference_update(app.grid, row, col, px, py, pz, learning_rate(t),
                         app.params.neighborhood != 0, neighborhood_radius(t));
    }
}

}  // namespace

void reference_train(MapGrid *grid, double px, double py, double pz, double rate,
                     bool gaussian, double radius) {
    int32_t win_row = 0;
    int32_t win_col = 0;
    reference_winner(grid, px, py, pz, &win_row, &win_col);
    reference_update(grid, win_row, win_col, px, py, pz, rate, gaussian, radius);
}

void reference_batch(int32_t n) { plain_steps(n, reference_winner); }

void floor_batch(int32_t n) {
    plain_steps(n, [](const MapGrid *grid, double px, double py, double pz, int32_t *row,
                      int32_t *col) {
        const int32_t i = winner_search(grid->rows[0], grid->width * grid->height, px, py, pz);
        *row = i / grid->width;
        *col = i % grid->width;
    });
}
