// The layer keeps one set of points, for the shape it was last asked about, and per-point
// lists that grow once to the set's size: a redraw projects every point and allocates
// nothing. With depth shading the dots are sorted far to near by a counting sort over
// kSampleLevels levels of distance, so a near dot is drawn over a far one as the net's lines
// are.
#include "view/samples.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "core/points.h"
#include "core/quality.h"
#include "core/state.h"
#include "view/camera.h"
#include "view/palette.h"
#include "view/scene.h"

namespace {

// The nearest dots: light enough that the black net reads over them anywhere.
constexpr int kNear[3] = {120, 160, 235};
// The farthest dots are this much of the way from kNear to white.
constexpr double kLightest = 0.75;

struct Layer {
    int32_t shape = -1;
    uint32_t points = 0;  // the serial of the file a points layer was made from, or 0
    std::unique_ptr<double[]> xyz;
    std::unique_ptr<int32_t[]> label;  // a points layer's labels, when the file has them
    int32_t count = 0;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    // Per point, for one redraw.
    std::unique_ptr<POINT[]> pixel;
    std::unique_ptr<double[]> distance;
    std::unique_ptr<int32_t[]> order;
    std::unique_ptr<int32_t[]> shown_index;  // the point each drawn dot is
};
Layer layer;

// The points of a file, when the shape is the points region and a file is loaded.
const PointSet *points_of(int32_t shape) {
    return shape == ShapePoints ? app.points : nullptr;
}

bool layer_make(int32_t shape) {
    const PointSet *points = points_of(shape);
    const uint32_t serial = points ? points->serial : 0;
    if (layer.shape == shape && layer.points == serial && layer.count > 0) return true;
    layer = Layer{};
    // A file's points are shown each once, up to the layer's number.
    const int32_t count =
        points ? std::min(points->count, kSampleLayerCount) : kSampleLayerCount;
    const size_t n = size_t(count);
    layer.xyz.reset(new (std::nothrow) double[3 * n]);
    layer.pixel.reset(new (std::nothrow) POINT[n]);
    layer.distance.reset(new (std::nothrow) double[n]);
    layer.order.reset(new (std::nothrow) int32_t[n]);
    layer.shown_index.reset(new (std::nothrow) int32_t[n]);
    const bool labelled = points && points->label_count > 0;
    if (labelled) layer.label.reset(new (std::nothrow) int32_t[n]);
    if (!layer.xyz || !layer.pixel || !layer.distance || !layer.order || !layer.shown_index ||
        (labelled && !layer.label)) {
        layer = Layer{};
        return false;
    }
    const bool known = (shape >= 0 && shape < kShapeCount) || points;
    quality_samples(PatternShape(known ? shape : ShapeSquare), count, layer.xyz.get());
    if (labelled)
        for (int32_t i = 0; i < count; ++i)
            layer.label[i] = points->labels[point_sample_index(points->count, i, count)];
    layer.shape = shape;
    layer.points = serial;
    layer.count = count;
    for (int a = 0; a < 3; ++a) {
        layer.lo[a] = HUGE_VAL;
        layer.hi[a] = -HUGE_VAL;
    }
    for (size_t i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) {
            layer.lo[a] = std::min(layer.lo[a], layer.xyz[3 * i + a]);
            layer.hi[a] = std::max(layer.hi[a], layer.xyz[3 * i + a]);
        }
    return true;
}

// A dot's brush: its label's colour on a labelled file, else the light blue of its depth.
HBRUSH dot_brush(int32_t i, int level) {
    return palette_brush(layer.label ? samples_label_colour(layer.label[i])
                                     : samples_colour(level));
}

}  // namespace

SamplePoints samples_points(int32_t shape) {
    if (!layer_make(shape)) return SamplePoints{nullptr, 0};
    return SamplePoints{layer.xyz.get(), layer.count};
}

void samples_box(int32_t shape, double lo[3], double hi[3]) {
    const bool made = layer_make(shape);
    for (int a = 0; a < 3; ++a) {
        lo[a] = made ? layer.lo[a] : 0;
        hi[a] = made ? layer.hi[a] : 0;
    }
}

COLORREF samples_label_colour(int32_t label) {
    // Distinct hues of middle lightness, so the black net reads over each; more labels
    // than colours take them round again.
    static const COLORREF kLabels[] = {
        RGB(230, 120, 40), RGB(60, 150, 230), RGB(90, 180, 70),  RGB(200, 80, 200),
        RGB(220, 190, 40), RGB(40, 190, 180), RGB(230, 90, 110), RGB(140, 120, 230),
    };
    constexpr int32_t n = int32_t(sizeof kLabels / sizeof kLabels[0]);
    return kLabels[((label % n) + n) % n];
}

COLORREF samples_colour(int level) {
    level = std::clamp(level, 0, kSampleLevels - 1);
    const double light = kLightest * level / double(kSampleLevels - 1);
    int c[3];
    for (int i = 0; i < 3; ++i) c[i] = int(std::lround(kNear[i] + (255 - kNear[i]) * light));
    return RGB(c[0], c[1], c[2]);
}

void samples_draw(HDC target, int32_t shape, const ViewCamera *camera, bool depth, int dot) {
    const SamplePoints points = samples_points(shape);
    if (points.count == 0) return;
    depth = depth && camera;
    const int half = dot / 2;
    int32_t shown = 0;
    double nearest = HUGE_VAL, farthest = -HUGE_VAL;
    for (int32_t i = 0; i < points.count; ++i) {
        const double *p = points.xyz + 3 * size_t(i);
        double sx = p[0], sy = p[1];
        if (camera && camera_project(camera, p[0], p[1], p[2], &sx, &sy) == -1) continue;
        int px, py;
        if (!std::isfinite(sx) || !std::isfinite(sy) || !scene_pixel(sx, sy, &px, &py)) continue;
        layer.pixel[shown] = POINT{px - half, py - half};
        layer.shown_index[shown] = i;
        if (depth) {
            const double *eye = camera->view.position;
            const double dx = p[0] - eye[0], dy = p[1] - eye[1], dz = p[2] - eye[2];
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            layer.distance[shown] = d;
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
        ++shown;
    }
    if (!depth) {
        SelectObject(target, GetStockObject(WHITE_BRUSH));
        HBRUSH brush = palette_brush(samples_colour(0));
        for (int32_t i = 0; i < shown; ++i) {
            const POINT &q = layer.pixel[i];
            const RECT r = {q.x, q.y, q.x + dot, q.y + dot};
            FillRect(target, &r, layer.label ? dot_brush(layer.shown_index[i], 0) : brush);
        }
        return;
    }
    // Far to near: level kSampleLevels - 1 first.
    const double span = farthest - nearest;
    const double scale = span > 0 ? (kSampleLevels - 1) / span : 0;
    int32_t start[kSampleLevels + 1] = {};
    auto level_of = [&](int32_t i) {
        const double f = (layer.distance[i] - nearest) * scale;
        return std::clamp(int(f + 0.5), 0, kSampleLevels - 1);
    };
    for (int32_t i = 0; i < shown; ++i) ++start[kSampleLevels - level_of(i)];
    for (int k = 0; k < kSampleLevels; ++k) start[k + 1] += start[k];
    for (int32_t i = 0; i < shown; ++i) layer.order[start[kSampleLevels - 1 - level_of(i)]++] = i;
    int current = -1;
    HBRUSH brush = nullptr;
    for (int32_t k = 0; k < shown; ++k) {
        const int32_t i = layer.order[k];
        const int level = level_of(i);
        if (layer.label) {
            brush = dot_brush(layer.shown_index[i], level);
        } else if (level != current) {
            brush = palette_brush(samples_colour(level));
            current = level;
        }
        const POINT &q = layer.pixel[i];
        const RECT r = {q.x, q.y, q.x + dot, q.y + dot};
        FillRect(target, &r, brush);
    }
    SelectObject(target, GetStockObject(WHITE_BRUSH));
}

void samples_release() { layer = Layer{}; }
