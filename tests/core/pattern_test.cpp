// The pattern regions, driven by scripted sources, and the bounds of each region under the
// program's own generator.

#include <cmath>

#include "core/pattern.h"
#include "support.h"

namespace {

struct Point {
    double x, y, z;
};

// Runs one pattern on a scripted source and returns the point. The shape is an int so that values
// outside the enumeration can be passed too. Setting the script restarts the counter, and draws
// past its end give 0.5 and are still counted.
Point generate(int shape, std::vector<double> script, size_t *calls = nullptr) {
    Script::set(std::move(script));
    Point p{};
    pattern_generate(static_cast<PatternShape>(shape), Script::next, &p.x, &p.y, &p.z);
    if (calls) *calls = Script::calls;
    return p;
}

TEST(Pattern, ScriptedDrawsGiveTheExpectedPoints) {
    // The cosine's height for draws of 0.75: x = y = 0.5, so the distance from the centre is
    // sqrt(0.5). The formula is cos(2 pi r) * 0.5 / (r + 1), which at r = 0 gives the 0.5 expected
    // in the centre case.
    const double cos_half = std::cos(6.283185307179586 * std::sqrt(0.5)) * 0.5 /
                            (std::sqrt(0.5) + 1);
    // A draw d becomes 2d - 1. For the left fold, 1/8 and 3/4 give u = -3/4 and v = 1/2, which is
    // above the edge 2u + 1 = -1/2, so the point moves to (u + 1, -v) = (1/4, -1/2). The cubic
    // scales by 1.2 only for its height: x = 0.5 gives 0.6^3 - 0.6 = -0.384.
    const struct {
        const char *what;
        int shape;
        std::vector<double> draws;
        Point expected;
        size_t calls;
    } cases[] = {
        // Every draw 0.5: u = v = 0.
        {"square at the centre", ShapeSquare, {}, {0, 0, 0}, 2},
        {"triangle at the centre", ShapeTriangle, {}, {0, 0, 0}, 2},
        {"circle at the centre", ShapeCircle, {}, {0, 0, 0}, 2},
        {"sphere of a zero vector", ShapeSphere, {}, {1, 0, 0}, 3},
        {"parabola at the centre", ShapeParabola, {}, {0, 0, -1}, 2},
        {"cubic at the centre", ShapeCubic, {}, {0, 0, 0}, 2},
        {"cosine at the centre", ShapeCosine, {}, {0, 0, 0.5}, 2},
        {"cube at the centre", ShapeCube, {}, {0, 0, 0}, 3},
        {"unknown shape 9 is the square", 9, {0.75, 0.25}, {0.5, -0.5, 0}, 2},
        {"unknown shape -1 is the square", -1, {0.75, 0.25}, {0.5, -0.5, 0}, 2},
        // Triangle: the corner (-1, -1) is above neither edge.
        {"triangle corner stays", ShapeTriangle, {0, 0}, {-1, -1, 0}, 2},
        {"triangle left piece folds", ShapeTriangle, {1.0 / 8, 3.0 / 4}, {0.25, -0.5, 0}, 2},
        // u = 3/4, v = 1/2: above the right edge (1/2 > -1/2): (u - 1, -v).
        {"triangle right piece folds", ShapeTriangle, {7.0 / 8, 3.0 / 4}, {-0.25, -0.5, 0}, 2},
        // On the left edge exactly (v = 2u + 1): not above it.
        {"triangle edge is inside", ShapeTriangle, {0.25, 0.5}, {-0.5, 0, 0}, 2},
        {"circle rejects (-1, -1) and draws again", ShapeCircle, {0, 0, 0.75, 0.25},
         {0.5, -0.5, 0}, 4},
        {"circle keeps a point on the circle", ShapeCircle, {1, 0.5}, {1, 0, 0}, 2},
        {"circle rejects twice", ShapeCircle, {0, 0, 1, 1, 0.5, 0.5}, {0, 0, 0}, 6},
        {"sphere scales onto the surface", ShapeSphere, {1, 0.5, 0.5}, {1, 0, 0}, 3},
        {"sphere of (-1, -1, -1)", ShapeSphere, {0, 0, 0},
         {-1 / std::sqrt(3.0), -1 / std::sqrt(3.0), -1 / std::sqrt(3.0)}, 3},
        {"parabola at a corner", ShapeParabola, {0, 0}, {-1, -1, 1}, 2},
        {"cubic keeps x and y unscaled", ShapeCubic, {0.75, 0.5},
         {0.5, 0, 0.6 * 0.6 * 0.6 + 0.0 * 0.0 * 0.0 - 0.6 - 0.0}, 2},
        {"cosine off centre", ShapeCosine, {0.75, 0.75}, {0.5, 0.5, cos_half}, 2},
        {"cube takes the third draw as z", ShapeCube, {0.25, 0.5, 1}, {-0.5, 0, 1}, 3},
    };
    for (const auto &c : cases) {
        size_t calls = 0;
        const Point p = generate(c.shape, c.draws, &calls);
        // Allows a difference of a few units in the last place, as square roots and cosines may
        // round differently.
        EXPECT_DOUBLE_EQ(p.x, c.expected.x) << c.what;
        EXPECT_DOUBLE_EQ(p.y, c.expected.y) << c.what;
        EXPECT_DOUBLE_EQ(p.z, c.expected.z) << c.what;
        // The number of draws is part of the behaviour: one more or one fewer would shift the
        // source for the patterns that follow.
        EXPECT_EQ(calls, c.calls) << c.what;
    }
}

// Under the program's generator every region stays where it belongs.
TEST(Pattern, PointsStayInsideTheirRegions) {
    // A fixed seed, so a failure can be repeated with the same points.
    random_seed(4242);
    for (int shape = 0; shape < kShapeCount; ++shape) {
        for (int i = 0; i < 20000; ++i) {
            Point p{};
            pattern_generate(static_cast<PatternShape>(shape), random_uniform, &p.x, &p.y,
                             &p.z);
            ASSERT_GE(p.x, -1.0);
            ASSERT_LE(p.x, 1.0);
            ASSERT_GE(p.y, -1.0);
            ASSERT_LE(p.y, 1.0);
            // The cubic's height reaches 2 * (1.2^3 - 1.2) = 1.056 at the corners.
            const double z_limit = shape == ShapeCubic ? 1.056 : 1.0;
            ASSERT_GE(p.z, -z_limit);
            ASSERT_LE(p.z, z_limit);
            if (!shape_is_spatial(shape)) {
                // Exact, since a flat shape's z is set to 0 and not computed from a draw.
                ASSERT_EQ(p.z, 0.0) << shape;
            }
            switch (shape) {
            case ShapeTriangle:  // corners (-1, -1), (1, -1), (0, 1)
                // The left edge runs from (-1, -1) to (0, 1), hence y = 2x + 1, and the right one
                // mirrors it. The slack covers rounding in the fold; the bottom edge is covered by
                // the general bound y >= -1.
                ASSERT_LE(p.y, 2 * p.x + 1 + 1e-12) << p.x << " " << p.y;
                ASSERT_LE(p.y, -2 * p.x + 1 + 1e-12) << p.x << " " << p.y;
                break;
            case ShapeCircle:
                // No slack here: the circle keeps or rejects a point as drawn, whereas the sphere
                // scales its points and so carries rounding error.
                ASSERT_LE(p.x * p.x + p.y * p.y, 1.0);
                break;
            case ShapeSphere:
                ASSERT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0, 1e-12);
                break;
            // The other shapes have no outline of their own to test beyond the bounds above.
            default:
                break;
            }
        }
    }
}

}  // namespace
