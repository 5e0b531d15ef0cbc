// vank_about_picture OUT.bmp: draws the About box's picture, a map that has unfolded over
// the sphere, and writes it as the 100 x 101 pixel, 16-colour BMP the script names.
//
// The map is trained by the program's own engine (core/) from a fixed seed, so the picture
// is the same on every run, and seen through the program's own camera (view/camera.h). It
// is drawn four times larger than needed, reduced by averaging, and its colours are then
// chosen by k-means from what the reduced picture holds, which gives the thin lines soft
// edges within sixteen colours. Run by hand when the picture should change; the build only
// reads the committed file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/grid.h"
#include "core/state.h"
#include "view/camera.h"

namespace {

const int kWidth = 100, kHeight = 101, kScale = 4;
const int kColours = 16;

struct Rgb {
    double r, g, b;
};

uint32_t seed_state = 20261222u;
double fixed_random() {
    seed_state = seed_state * 1664525u + 1013904223u;
    return double(seed_state >> 8) / double(1u << 24);
}

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Canvas {
    int w = kWidth * kScale, h = kHeight * kScale;
    std::vector<Rgb> px = std::vector<Rgb>(size_t(kWidth * kScale * kHeight * kScale), Rgb{1, 1, 1});
    void plot(int x, int y, Rgb c, double alpha) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        Rgb &p = px[size_t(y * w + x)];
        p = mix(p, c, alpha);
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
                    if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > r || done[size_t(y * w + x)]) continue;
                    done[size_t(y * w + x)] = 1;
                    plot(x, y, c, alpha);
                }
        }
    }
};

// Trains a map over the sphere as the program does with its start-up settings.
MapGrid *trained_sphere_map() {
    app.params = params_default();
    app.params.shape = ShapeSphere;
    app.params.width = 12;
    app.params.height = 12;
    app.params.patterns_per_redraw = 1000;
    map_set_random(fixed_random);
    if (map_initialize() != ErrOk) return nullptr;
    app.training = 1;
    for (int batch = 0; batch < 30; ++batch) training_batch();
    app.training = 0;
    return app.grid;
}

bool write_bmp4(const char *path, const std::vector<uint8_t> &index, const std::vector<Rgb> &palette) {
    const uint32_t stride = ((kWidth * 4 + 31) / 32) * 4;
    const uint32_t image = stride * kHeight, offset = 14 + 40 + 4 * kColours;
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    u32(offset + image);
    u32(0);
    u32(offset);
    u32(40);
    u32(kWidth);
    u32(kHeight);  // positive: rows bottom-up, as most readers expect
    u16(1);
    u16(4);
    u32(0);
    u32(image);
    u32(2835);  // 72 dpi
    u32(2835);
    u32(kColours);
    u32(kColours);
    for (const Rgb &c : palette) {
        b.push_back(uint8_t(std::lround(c.b * 255)));
        b.push_back(uint8_t(std::lround(c.g * 255)));
        b.push_back(uint8_t(std::lround(c.r * 255)));
        b.push_back(0);
    }
    for (int row = kHeight - 1; row >= 0; --row) {
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < kWidth; ++x)
            line[size_t(x / 2)] |= uint8_t(index[size_t(row * kWidth + x)] << (x % 2 ? 0 : 4));
        b.insert(b.end(), line.begin(), line.end());
    }
    FILE *f = std::fopen(path, "wb");
    if (!f) return false;
    const bool wrote = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && wrote;
}

double distance2(Rgb a, Rgb b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vank_about_picture OUT.bmp\n");
        return 2;
    }
    MapGrid *grid = trained_sphere_map();
    ViewCamera *camera = camera_create();
    if (!grid || !camera) {
        std::fprintf(stderr, "vank_about_picture: out of memory\n");
        return 1;
    }
    // Slightly from above and turned, so both poles' rings and the sides show.
    const double turn = 0.55, raise = -0.5, distance = 4.2;
    camera_set_angles(camera, turn, raise, 0);
    const double *f = camera->view.forward;
    camera_set_position(camera, -distance * f[0], -distance * f[1], -distance * f[2]);
    camera_set_lens(camera, 2 * std::asin(1.08 / distance), 1e-6, 1e6);

    Canvas canvas;
    const double sx_scale = canvas.w / 2.0, sy_scale = canvas.h / 2.0;
    const double half = std::min(sx_scale, sy_scale);
    auto to_pixel = [&](double vx, double vy, double *px, double *py) {
        *px = sx_scale + vx * half;
        *py = sy_scale - vy * half;  // the view plane's y points up
    };

    // The sphere, lit from the upper left, as a soft backdrop for the net.
    const Rgb paper{1, 1, 1}, lit{0.86, 0.92, 0.98}, shade{0.55, 0.66, 0.80};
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
    const Rgb far_ink{0.42, 0.52, 0.70}, near_ink{0.03, 0.07, 0.30};
    for (size_t i : order) {
        const Segment &s = segments[i];
        const bool front = s.facing > 0;
        const Rgb ink = front ? mix(far_ink, near_ink, std::min(1.0, 0.35 + s.facing)) : far_ink;
        canvas.line(s.x0, s.y0, s.x1, s.y1, front ? 4.6 : 3.0, ink, front ? 1.0 : 0.55);
    }

    // Reduce by averaging, then pick sixteen colours by k-means.
    std::vector<Rgb> small(size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Rgb sum{0, 0, 0};
            for (int j = 0; j < kScale; ++j)
                for (int i = 0; i < kScale; ++i) {
                    const Rgb &p = canvas.px[size_t((y * kScale + j) * canvas.w + x * kScale + i)];
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
                }
            const double n = kScale * kScale;
            small[size_t(y * kWidth + x)] = {sum.r / n, sum.g / n, sum.b / n};
        }
    std::vector<Rgb> palette(kColours);
    for (int k = 0; k < kColours; ++k) palette[size_t(k)] = mix(near_ink, paper, double(k) / (kColours - 1));
    std::vector<uint8_t> index(small.size(), 0);
    for (int round = 0; round < 40; ++round) {
        std::vector<Rgb> sum(kColours, Rgb{0, 0, 0});
        std::vector<int> count(kColours, 0);
        for (size_t p = 0; p < small.size(); ++p) {
            int best = 0;
            for (int k = 1; k < kColours; ++k)
                if (distance2(small[p], palette[size_t(k)]) < distance2(small[p], palette[size_t(best)])) best = k;
            index[p] = uint8_t(best);
            sum[size_t(best)] = {sum[size_t(best)].r + small[p].r, sum[size_t(best)].g + small[p].g,
                                 sum[size_t(best)].b + small[p].b};
            ++count[size_t(best)];
        }
        for (int k = 0; k < kColours; ++k)
            if (count[size_t(k)] > 0)
                palette[size_t(k)] = {sum[size_t(k)].r / count[size_t(k)], sum[size_t(k)].g / count[size_t(k)],
                                      sum[size_t(k)].b / count[size_t(k)]};
    }
    for (size_t p = 0; p < small.size(); ++p) {
        int best = 0;
        for (int k = 1; k < kColours; ++k)
            if (distance2(small[p], palette[size_t(k)]) < distance2(small[p], palette[size_t(best)])) best = k;
        index[p] = uint8_t(best);
    }
    camera_delete(camera);
    app_reset();
    if (!write_bmp4(argv[1], index, palette)) {
        std::fprintf(stderr, "vank_about_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
