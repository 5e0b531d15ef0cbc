// A deliberately plain training step; see reference.h.

#include "reference.h"

#include <cfloat>
#include <cmath>

#include "core/grid.h"
#include "core/pattern.h"
#include "core/winner.h"

void reference_winner(const MapGrid *grid, double px, double py, double pz, int32_t *row,
                      int32_t *col) {
    double best = DBL_MAX;
    int32_t win_row = 0;
    int32_t win_col = 0;
    for (int32_t r = grid->height - 1; r >= 0; --r) {
        for (int32_t c = grid->width - 1; c >= 0; --c) {
            const MapNode &n = grid->rows[r][c];
            const double d =
                (n.x - px) * (n.x - px) + (n.y - py) * (n.y - py) + (n.z - pz) * (n.z - pz);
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

namespace {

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
