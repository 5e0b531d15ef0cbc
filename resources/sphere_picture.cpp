// The sphere picture: the map is trained as the program trains it with its start-up
// settings, from a seed of its own so every run draws the same picture, and the canvas is
// meant to be drawn larger than needed and reduced by averaging, which gives the thin lines
// soft edges.
//
// Every colour operation is written as the About picture has always been made (a mix of the
// old colour toward the new one by the coverage), so the committed about.bmp comes out of
// these routines byte for byte; the coverage channel rides along and does not touch the
// colours.
#include "resources/sphere_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/grid.h"
#include "core/state.h"
#include "view/camera.h"

const PictureRgba kSpherePictureInk = {0.03, 0.07, 0.30, 1};
const PictureRgba kSpherePicturePaper = {1, 1, 1, 1};

namespace {

uint32_t seed_state;
double fixed_random() {
    seed_state = seed_state * 1664525u + 1013904223u;
    return double(seed_state >> 8) / double(1u << 24);
}

// An opaque colour; coverage is handled by the canvas.
struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Canvas {
    int w, h;
    std::vector<PictureRgba> px;

    Canvas(int width, int height, bool transparent)
        : w(width), h(height),
          px(size_t(width) * size_t(height),
             transparent ? PictureRgba{0, 0, 0, 0} : kSpherePicturePaper) {}

    // Paints the colour c over pixel (x, y) with coverage alpha.
    void plot(int x, int y, Rgb c, double alpha) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        PictureRgba &p = px[size_t(y) * size_t(w) + size_t(x)];
        const Rgb mixed = mix(Rgb{p.r, p.g, p.b}, c, alpha);
        p = {mixed.r, mixed.g, mixed.b, p.a + (1 - p.a) * alpha};
    }
    // A line of about `width` pixels, by stamping a round brush along it.
    void line(double x0, double y0, double x1, double y1, double width, Rgb c, double alpha) {
        const double length = std::hypot(x1 - x0, y1 - y0);
        const int steps = int(length) + 1;
        const double r = width / 2;
        std::vector<char> done(size_t(w) * size_t(h), 0);
        for (int s = 0; s <= steps; ++s) {
            const double t = double(s) / steps;
            const double cx = x0 + (x1 - x0) * t, cy = y0 + (y1 - y0) * t;
            for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
                for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
                    if (x < 0 || y < 0 || x >= w || y >= h) continue;
                    const size_t at = size_t(y) * size_t(w) + size_t(x);
                    if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > r || done[at]) continue;
                    done[at] = 1;
                    plot(x, y, c, alpha);
                }
        }
    }
};

// Trains a map over the sphere as the program does with its start-up settings.
MapGrid *trained_sphere_map(int nodes) {
    app.params = params_default();
    app.params.shape = ShapeSphere;
    app.params.width = nodes;
    app.params.height = nodes;
    app.params.patterns_per_redraw = 1000;
    seed_state = 20261222u;
    map_set_random(fixed_random);
    if (map_initialize() != ErrOk) return nullptr;
    app.training = 1;
    for (int batch = 0; batch < 30; ++batch) training_batch();
    app.training = 0;
    return app.grid;
}

}  // namespace

bool sphere_picture_draw(int width, int height, const SpherePictureStyle &style,
                         std::vector<PictureRgba> *out) {
    out->clear();
    MapGrid *grid = trained_sphere_map(style.nodes);
    ViewCamera *camera = camera_create();
    if (!grid || !camera) {
        camera_delete(camera);
        map_set_random(nullptr);
        app_reset();
        return false;
    }
    // Slightly from above and turned, so both poles' rings and the sides show.
    const double turn = 0.55, raise = -0.5, distance = 4.2;
    camera_set_angles(camera, turn, raise, 0);
    const double *f = camera->view.forward;
    camera_set_position(camera, -distance * f[0], -distance * f[1], -distance * f[2]);
    camera_set_lens(camera, 2 * std::asin(1.08 / distance), 1e-6, 1e6);

    Canvas canvas(width, height, style.transparent);
    const double sx_scale = canvas.w / 2.0, sy_scale = canvas.h / 2.0;
    const double half = std::min(sx_scale, sy_scale);
    auto to_pixel = [&](double vx, double vy, double *px, double *py) {
        *px = sx_scale + vx * half;
        *py = sy_scale - vy * half;  // the view plane's y points up
    };

    // The sphere, lit from the upper left, as a soft backdrop for the net.
    const Rgb paper{kSpherePicturePaper.r, kSpherePicturePaper.g, kSpherePicturePaper.b};
    const Rgb lit{0.86, 0.92, 0.98}, shade{0.55, 0.66, 0.80};
    double cx, cy, ex, ey, sx, sy;
    camera_project(camera, 0, 0, 0, &sx, &sy);
    to_pixel(sx, sy, &cx, &cy);
    const double *u = camera->view.up;
    camera_project(camera, u[0], u[1], u[2], &sx, &sy);
    to_pixel(sx, sy, &ex, &ey);
    const double radius = std::hypot(ex - cx, ey - cy) * 1.03;
    for (int y = 0; y < canvas.h; ++y)
        for (int x = 0; x < canvas.w; ++x) {
            const double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
            const double d2 = dx * dx + dy * dy;
            if (d2 > 1) continue;
            const double nz = std::sqrt(1 - d2);
            const double light = std::max(0.0, (-dx * 0.5 - dy * 0.6 + nz * 0.62));
            const Rgb c = mix(shade, lit, std::min(1.0, light));
            const double edge = std::min(1.0, (1 - std::sqrt(d2)) * radius / 2);
            canvas.plot(x, y, mix(paper, c, 1.0), edge);
        }

    // The net: the far side faint, the near side dark, nearer lines drawn last.
    struct Segment {
        double x0, y0, x1, y1, facing;
    };
    std::vector<Segment> segments;
    const double *fw = camera->view.forward;
    auto node_point = [&](int row, int col, double *px, double *py, double *facing) {
        const MapNode &n = grid->rows[row][col];
        if (camera_project(camera, n.x, n.y, n.z, &sx, &sy) < 0) return false;
        to_pixel(sx, sy, px, py);
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        *facing = len > 0 ? -(n.x * fw[0] + n.y * fw[1] + n.z * fw[2]) / len : 0;
        return true;
    };
    for (int row = 0; row < grid->height; ++row)
        for (int col = 0; col < grid->width; ++col) {
            double x0, y0, f0, x1, y1, f1;
            if (!node_point(row, col, &x0, &y0, &f0)) continue;
            if (col + 1 < grid->width && node_point(row, col + 1, &x1, &y1, &f1))
                segments.push_back({x0, y0, x1, y1, (f0 + f1) / 2});
            if (row + 1 < grid->height && node_point(row + 1, col, &x1, &y1, &f1))
                segments.push_back({x0, y0, x1, y1, (f0 + f1) / 2});
        }
    std::vector<size_t> order(segments.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return segments[a].facing < segments[b].facing; });
    const Rgb far_ink{0.42, 0.52, 0.70};
    const Rgb near_ink{kSpherePictureInk.r, kSpherePictureInk.g, kSpherePictureInk.b};
    for (size_t i : order) {
        const Segment &s = segments[i];
        const bool front = s.facing > 0;
        const Rgb ink = front ? mix(far_ink, near_ink, std::min(1.0, 0.35 + s.facing)) : far_ink;
        canvas.line(s.x0, s.y0, s.x1, s.y1, front ? style.front_width : style.back_width, ink,
                    front ? 1.0 : 0.55);
    }

    camera_delete(camera);
    map_set_random(nullptr);
    app_reset();
    *out = std::move(canvas.px);
    return true;
}

std::vector<PictureRgba> picture_reduce(const std::vector<PictureRgba> &picture, int width,
                                        int height, int scale) {
    const int w = width / scale, h = height / scale;
    std::vector<PictureRgba> small(size_t(w) * size_t(h));
    const double n = scale * scale;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            PictureRgba sum{0, 0, 0, 0};
            for (int j = 0; j < scale; ++j)
                for (int i = 0; i < scale; ++i) {
                    const PictureRgba &p =
                        picture[size_t(y * scale + j) * size_t(width) + size_t(x * scale + i)];
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
                }
            small[size_t(y) * size_t(w) + size_t(x)] = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
        }
    return small;
}
