// Random points of the pattern regions. Each region is a fixed sequence of draws from the
// caller's source, so a scripted source pins every result; the draws are separate
// statements because the order of calls inside one expression is not fixed.

#include "core/pattern.h"

#include <cmath>

#include "core/points.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

double draw_signed(RandomSource random) { return 2 * random() - 1; }

}  // namespace

void pattern_generate(PatternShape shape, RandomSource random, double *x, double *y,
                      double *z) {
    // One of the file's points, drawn with one or two numbers (core/points.h) instead of
    // the pair every other region starts with.
    if (shape == ShapePoints && app.points != nullptr) {
        point_set_draw(app.points, random, x, y, z);
        return;
    }
    double u = draw_signed(random);
    double v = draw_signed(random);
    switch (shape) {
    case ShapeTriangle:
        // The two corner pieces of the square outside the triangle are folded into it, so
        // every draw lands inside without rejection.
        if (v > 2 * u + 1) {
            *x = u + 1;
            *y = -v;
        } else if (v > -2 * u + 1) {
            *x = u - 1;
            *y = -v;
        } else {
            *x = u;
            *y = v;
        }
        *z = 0;
        return;
    case ShapeCircle:
        while (u * u + v * v > 1) {
            u = draw_signed(random);
            v = draw_signed(random);
        }
        *x = u;
        *y = v;
        *z = 0;
        return;
    case ShapeSphere: {
        const double w = draw_signed(random);
        const double s = u * u + v * v + w * w;
        if (s > 0) {
            const double k = 1 / std::sqrt(s);
            *x = u * k;
            *y = v * k;
            *z = w * k;
        } else {
            *x = 1;
            *y = 0;
            *z = 0;
        }
        return;
    }
    case ShapeParabola:
        *x = u;
        *y = v;
        *z = u * u + v * v - 1;
        return;
    case ShapeCubic: {
        // The factor scales the height formula only; x and y stay the unscaled draws.
        const double a = 1.2 * u;
        const double b = 1.2 * v;
        *x = u;
        *y = v;
        *z = a * a * a + b * b * b - a - b;
        return;
    }
    case ShapeCosine: {
        const double r = std::sqrt(u * u + v * v);
        *x = u;
        *y = v;
        *z = std::cos(kTwoPi * r) * 0.5 / (r + 1);
        return;
    }
    case ShapeCube: {
        const double w = draw_signed(random);
        *x = u;
        *y = v;
        *z = w;
        return;
    }
    case ShapeSquare:
    default:
        // Unknown values, e.g. from a damaged caller, fall back to the square.
        *x = u;
        *y = v;
        *z = 0;
        return;
    }
}
