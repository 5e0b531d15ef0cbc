// The camera: its start values, the reset view and its projections, rotations and their
// inverses, the depth range and moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "view/camera.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Gives each test a camera of its own in the start view, owned by the fixture and deleted after
// the test.
struct CameraFixture : ::testing::Test {
    ViewCamera *camera = nullptr;
    void SetUp() override {
        camera = camera_create();
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override { camera_delete(camera); }
};

// With a tolerance of 0 the components must be equal, though 0 and -0 still match.
void expect_vector(const double v[3], double x, double y, double z, double tolerance,
                   const char *what) {
    EXPECT_NEAR(v[0], x, tolerance) << what;
    EXPECT_NEAR(v[1], y, tolerance) << what;
    EXPECT_NEAR(v[2], z, tolerance) << what;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The six dot products prove unit length and right angles but would also accept a mirrored frame;
// the cross product below rules that out.
void expect_right_handed_orthonormal(const CameraView &v) {
    const double *r = v.right, *f = v.forward, *u = v.up;
    EXPECT_NEAR(dot(r, r), 1, 1e-12);
    EXPECT_NEAR(dot(f, f), 1, 1e-12);
    EXPECT_NEAR(dot(u, u), 1, 1e-12);
    EXPECT_NEAR(dot(r, f), 0, 1e-12);
    EXPECT_NEAR(dot(r, u), 0, 1e-12);
    EXPECT_NEAR(dot(f, u), 0, 1e-12);
    // right x forward = up
    EXPECT_NEAR(r[1] * f[2] - r[2] * f[1], u[0], 1e-12);
    EXPECT_NEAR(r[2] * f[0] - r[0] * f[2], u[1], 1e-12);
    EXPECT_NEAR(r[0] * f[1] - r[1] * f[0], u[2], 1e-12);
}

bool same_view(const CameraView &a, const CameraView &b, double tolerance) {
    // Reads twelve doubles on from position, which relies on position, right, forward and up
    // following one another in the view without gaps.
    const double *pa = &a.position[0], *pb = &b.position[0];
    // Written as a negated <= so that a NaN counts as a difference; a plain > would let it pass.
    for (int i = 0; i < 12; ++i)
        if (!(std::fabs(pa[i] - pb[i]) <= tolerance)) return false;
    // The lens values are compared exactly, since no rotation or move has reason to touch them.
    return a.near == b.near && a.far == b.far && a.focal == b.focal;
}

TEST_F(CameraFixture, CreateSetsTheStartView) {
    const CameraView &v = camera->view;
    expect_vector(v.position, 0, -1, 0, 0, "position");
    expect_vector(v.right, 1, 0, 0, 0, "right");
    expect_vector(v.forward, 0, 1, 0, 0, "forward");
    expect_vector(v.up, 0, 0, 1, 0, "up");
    EXPECT_EQ(v.near, 1e-6);
    EXPECT_EQ(v.far, 1e6);
    // The focal length is the reciprocal tangent of half the viewing angle: pi/8 is half of 45
    // degrees and gives about 2.414.
    EXPECT_DOUBLE_EQ(v.focal, 1 / std::tan(kPi / 8));
}

TEST_F(CameraFixture, ResetViewLooksStraightDownFromHeightFive) {
    camera_reset_view(camera);
    const CameraView &v = camera->view;
    // cos(-pi/2) is about 6e-17 in doubles, so the zeros below are zeros within a few ulps.
    expect_vector(v.position, 0, 0, 5, 0, "position");
    expect_vector(v.right, 1, 0, 0, 1e-16, "right");
    expect_vector(v.forward, 0, 0, -1, 1e-16, "forward");
    expect_vector(v.up, 0, 1, 0, 1e-16, "up");
    // A narrower view than at the start: pi/12 is half of 30 degrees, which gives about 3.732.
    EXPECT_DOUBLE_EQ(v.focal, 1 / std::tan(kPi / 12));
    EXPECT_EQ(v.near, 1e-6);
    EXPECT_EQ(v.far, 1e6);
    expect_right_handed_orthonormal(v);
}

TEST_F(CameraFixture, ProjectionsAfterTheResetView) {
    camera_reset_view(camera);
    const double focal = camera->view.focal;
    // Code 0 is a point in view, 1 a point outside the field of view whose coordinates are still
    // written, and -1 a point with no projection.
    struct Case {
        double x, y, z;
        int code;
        double sx, sy;
    };
    // The eye is at height 5 looking down, so each point at z = 0 has depth 5. With a focal length
    // of 3.732, x = 1 lands at 0.746, and y = 2 at 1.493, beyond the edge at 1.
    const std::vector<Case> cases = {
        {1, 0, 0, 0, focal / 5, 0},      // about three quarters to the right
        {0, 2, 0, 1, 0, 2 * focal / 5},  // about 1.5 up: outside the field of view
        {-1, -1, 0, 0, -focal / 5, -focal / 5},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Both start at a value that no case expects, so a coordinate left unwritten is noticed.
        double sx = 99, sy = 99;
        EXPECT_EQ(camera_project(camera, c.x, c.y, c.z, &sx, &sy), c.code) << c.x << "," << c.y;
        EXPECT_NEAR(sx, c.sx, 1e-15);
        EXPECT_NEAR(sy, c.sy, 1e-15);
    }
    double sx = 99, sy = 98;
    // The point lies one unit above the eye, at depth -1. The two outputs start with different
    // values, so a swap would show as well as a write.
    EXPECT_EQ(camera_project(camera, 0, 0, 6, &sx, &sy), -1) << "behind the eye";
    EXPECT_EQ(sx, 99) << "left untouched";
    EXPECT_EQ(sy, 98);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(camera_project(camera, nan, 0, 0, &sx, &sy), -1);
    EXPECT_EQ(camera_project(camera, inf, 0, 0, &sx, &sy), -1);
    // The depth here is infinite and so past the far limit, even though x and y are zero.
    EXPECT_EQ(camera_project(camera, 0, 0, -inf, &sx, &sy), -1) << "infinitely deep";
}

TEST_F(CameraFixture, DepthRangeBoundariesAreInclusive) {
    // The start view looks along +y from (0, -1, 0), so depth is y + 1, exactly.
    camera_set_lens(camera, kPi / 4, 1, 3);
    struct Case {
        double y;
        int code;
    };
    // The depths are 1, 3, 2, 0.999 and 3.001 against a range of 1 to 3: both limits count as
    // inside, and a thousandth beyond either is refused.
    for (const Case &c : std::vector<Case>{{0, 0}, {2, 0}, {1, 0}, {-0.001, -1}, {2.001, -1}}) {
        // Left without values because only the code is checked; a refused point writes nothing to
        // them.
        double sx, sy;
        EXPECT_EQ(camera_project(camera, 0, c.y, 0, &sx, &sy), c.code) << "depth " << c.y + 1;
    }
}

TEST_F(CameraFixture, SetAnglesGivesAnOrthonormalFrame) {
    for (double a : {0.0, 0.3, -2.0})
        for (double b : {0.0, 0.7, -1.2})
            for (double c : {0.0, 1.1, -0.4}) {
                // All 27 combinations are tried, among them the zero angles and turns of more than
                // a quarter.
                camera_set_angles(camera, a, b, c);
                expect_right_handed_orthonormal(camera->view);
            }
    // The angles replace the earlier orientation instead of adding to it: the loop left the camera
    // at other angles, yet forward goes from +y exactly to -x.
    camera_set_angles(camera, kPi / 2, 0, 0);  // turned a quarter about z
    expect_vector(camera->view.forward, -1, 0, 0, 1e-16, "forward");
}

// The signature shared by camera_turn, camera_tilt and camera_roll, so one loop can test all
// three: the angle in radians, then the bits that choose what is rotated.
typedef void (*Rotation)(ViewCamera *, double, int);

TEST_F(CameraFixture, EachRotationFollowedByItsInverseRestoresTheView) {
    const std::vector<std::pair<const char *, Rotation>> rotations = {
        {"turn", camera_turn}, {"tilt", camera_tilt}, {"roll", camera_roll}};
    for (auto [name, rotate] : rotations) {
        camera_reset_view(camera);
        camera_turn(camera, 0.4, 3);  // a view not aligned with the world axes
        camera_tilt(camera, -0.3, 3);
        // A copy, because the rotation changes the camera's view in place.
        CameraView before = camera->view;
        rotate(camera, 0.83, 3);
        // A rotation that did nothing would pass the inverse check below, so it first has to
        // change the view visibly.
        EXPECT_FALSE(same_view(before, camera->view, 1e-6)) << name;
        expect_right_handed_orthonormal(camera->view);
        rotate(camera, -0.83, 3);
        // Turning there and back leaves rounding errors, hence a small tolerance instead of
        // equality.
        EXPECT_TRUE(same_view(before, camera->view, 1e-14)) << name;
    }
}

TEST_F(CameraFixture, TurnRotatesFrameAndPositionAboutUp) {
    camera_reset_view(camera);
    const double theta = 0.5, c = std::cos(theta), s = std::sin(theta);
    camera_turn(camera, theta, CameraRotateFrame | CameraRotatePosition);
    const CameraView &v = camera->view;
    // M transposed turns by -theta about up = (0, 1, 0).
    expect_vector(v.right, c, 0, s, 1e-15, "right");
    expect_vector(v.forward, s, 0, -c, 1e-15, "forward");
    expect_vector(v.up, 0, 1, 0, 1e-15, "up");
    // With theta = 0.5 the eye goes from (0, 0, 5) to about (-2.397, 0, 4.388). That is -5 times
    // the new forward vector, so the origin stays straight ahead at depth 5.
    expect_vector(v.position, -5 * s, 0, 5 * c, 1e-14, "position");
    // The eye orbits the origin, which therefore stays in the middle of the view.
    double sx = 1, sy = 1;
    EXPECT_EQ(camera_project(camera, 0, 0, 0, &sx, &sy), 0);
    EXPECT_NEAR(sx, 0, 1e-15);
    EXPECT_NEAR(sy, 0, 1e-15);
}

TEST_F(CameraFixture, RotationBitsSelectFrameOrPosition) {
    const std::vector<std::pair<const char *, Rotation>> rotations = {
        {"turn", camera_turn}, {"tilt", camera_tilt}, {"roll", camera_roll}};
    for (auto [name, rotate] : rotations) {
        camera_reset_view(camera);
        // The eye moves from (0, 0, 5) to (0.5, 0.25, 5). On the z axis it would stay put under a
        // rotation about that axis, and the position checks below would fail.
        camera_move(camera, 0.5, 0, 0.25);  // off the axes so every rotation moves it
        CameraView start = camera->view;

        rotate(camera, 0.6, CameraRotateFrame);
        // Compared bit for bit: without the position bit the eye must not be touched at all, not
        // even by rounding.
        EXPECT_EQ(0, std::memcmp(camera->view.position, start.position, sizeof start.position))
            << name << ": frame only";
        EXPECT_FALSE(same_view(start, camera->view, 1e-6)) << name;

        // Each choice of bits starts from the same view, so the effect of the one before does not
        // add up.
        camera->view = start;
        rotate(camera, 0.6, CameraRotatePosition);
        // Nine doubles on from right cover right, forward and up, which lie next to each other in
        // the view.
        EXPECT_EQ(0, std::memcmp(camera->view.right, start.right, 9 * sizeof(double)))
            << name << ": position only";
        EXPECT_FALSE(same_view(start, camera->view, 1e-6)) << name;

        camera->view = start;
        rotate(camera, 0.6, 0);
        EXPECT_EQ(0, std::memcmp(&camera->view, &start, sizeof start)) << name << ": nothing";
    }
}

TEST_F(CameraFixture, MoveAlongTheCameraAxes) {
    camera_reset_view(camera);
    // The distances are given as right, forward, up. Forward is -z after the reset, so half a unit
    // takes the height from 5 to 4.5.
    camera_move(camera, 0, 0.5, 0);
    expect_vector(camera->view.position, 0, 0, 4.5, 1e-15, "forward half a unit");
    // Adds to the move before it: right is +x and up is +y here, which gives (1, 2, 4.5).
    camera_move(camera, 1, 0, 2);
    expect_vector(camera->view.position, 1, 2, 4.5, 1e-15, "right and up");
}

TEST_F(CameraFixture, SaveAndRestore) {
    camera_reset_view(camera);
    camera_save(camera);
    CameraView saved = camera->view;
    camera_turn(camera, 1, 3);
    camera_move(camera, 0, 1, 0);
    camera_restore(camera);
    // The match is bit for bit, so restoring has to bring back the stored values; undoing the turn
    // and the move by their inverses could leave rounding errors.
    EXPECT_EQ(0, std::memcmp(&camera->view, &saved, sizeof saved));
}

}  // namespace
