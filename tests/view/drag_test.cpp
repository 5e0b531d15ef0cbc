// Mouse drags on view.camera: measured from the press point and the view saved there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "view/camera.h"
#include "view/drag.h"
#include "view/render.h"

namespace {

constexpr double kDegree = 0.017453292519943295;

struct DragFixture : ::testing::Test {
    ViewCamera *reference = nullptr;
    void SetUp() override {
        view.camera = camera_create();
        reference = camera_create();
        ASSERT_NE(view.camera, nullptr);
        ASSERT_NE(reference, nullptr);
        camera_reset_view(view.camera);
        camera_reset_view(reference);
        view.drag = DragState{DragNone, 0, 0};
        view.render.xs = 151.844;  // the xs of a 319 x 319 client area
    }
    void TearDown() override {
        camera_delete(view.camera);
        camera_delete(reference);
        view.camera = nullptr;
    }
    bool view_is(const ViewCamera *expected) const {
        return std::memcmp(&view.camera->view, &expected->view, sizeof(CameraView)) == 0;
    }
};

TEST(DragModes, ValuesAreFixed) {
    EXPECT_EQ(DragNone, 0);
    EXPECT_EQ(DragTiltTurn, 1);
    EXPECT_EQ(DragTurn, 2);
    EXPECT_EQ(DragTilt, 3);
    EXPECT_EQ(DragRoll, 4);
    EXPECT_EQ(DragMove, 5);
}

TEST_F(DragFixture, PressAndReleaseWithoutMovingLeavesTheView) {
    drag_begin(DragTiltTurn, 40, 60);
    EXPECT_EQ(view.drag.mode, DragTiltTurn);
    EXPECT_EQ(view.drag.start_x, 40);
    EXPECT_EQ(view.drag.start_y, 60);
    drag_update(40, 60);
    drag_end();
    EXPECT_EQ(view.drag.mode, DragNone);
    EXPECT_TRUE(view_is(reference));
    drag_update(90, 90);  // no drag active
    EXPECT_TRUE(view_is(reference));
}

TEST_F(DragFixture, LeftDragByXsPixelsTurnsBy64Degrees) {
    const double xs = view.render.xs;
    drag_begin(DragTiltTurn, 10, 20);
    drag_update(10 + 152, 20);  // xs rounded to whole pixels
    camera_tilt(reference, 0, 3);
    camera_turn(reference, 152 * (64 / xs) * kDegree, 3);
    EXPECT_TRUE(view_is(reference));
    // The angle between the old and the new right vector is about 64 degrees.
    double c = view.camera->view.right[0];
    EXPECT_NEAR(std::acos(c) / kDegree, 64 * 152 / xs, 1e-9);

    // Back to one pixel right of the start: the saved view turned by 64 / xs degrees.
    drag_update(11, 20);
    camera_reset_view(reference);
    camera_tilt(reference, 0, 3);
    camera_turn(reference, 1 * (64 / xs) * kDegree, 3);
    EXPECT_TRUE(view_is(reference));

    // The start point itself changes nothing: the last view stays.
    drag_update(10, 20);
    EXPECT_TRUE(view_is(reference));
    drag_end();
}

TEST_F(DragFixture, TiltThenTurnAboutTheTiltedUpAxis) {
    const double k = 64 / view.render.xs;
    drag_begin(DragTiltTurn, 100, 100);
    drag_update(130, 80);
    camera_tilt(reference, -20 * k * kDegree, 3);
    camera_turn(reference, 30 * k * kDegree, 3);
    EXPECT_TRUE(view_is(reference));
}

TEST_F(DragFixture, ManyMovesGiveTheSameViewAsOne) {
    drag_begin(DragTiltTurn, 50, 50);
    for (int i = 0; i <= 40; ++i) drag_update(50 + 3 * i, 50 - i);
    ViewCamera *stepped = camera_create();
    ASSERT_NE(stepped, nullptr);
    *stepped = *view.camera;
    camera_reset_view(view.camera);
    drag_begin(DragTiltTurn, 50, 50);
    drag_update(170, 10);
    EXPECT_TRUE(view_is(stepped));
    camera_delete(stepped);
}

TEST_F(DragFixture, RightDragDownMovesForward) {
    drag_begin(DragMove, 200, 100);
    drag_update(200, 150);
    EXPECT_NEAR(view.camera->view.position[2], 4, 1e-15) << "50 pixels are one unit";
    EXPECT_NEAR(view.camera->view.position[0], 0, 1e-15);
    EXPECT_NEAR(view.camera->view.position[1], 0, 1e-15);
    drag_update(200, 50);
    EXPECT_NEAR(view.camera->view.position[2], 6, 1e-15) << "dragging up moves back";
}

// The wheel moves along the view by kWheelStep per notch: away from the user forward, as
// dragging down; partial notches in proportion; nothing while a drag is on.
TEST_F(DragFixture, WheelMovesAlongTheViewAsARightDrag) {
    struct Case {
        int delta;
        double height;  // of the eye, from 5 above the map
    };
    const Case cases[] = {
        {120, 5 - kWheelStep}, {-120, 5 + kWheelStep}, {480, 5 - 4 * kWheelStep},
        {60, 5 - kWheelStep / 2}, {0, 5},
    };
    for (const Case &c : cases) {
        camera_reset_view(view.camera);
        EXPECT_EQ(drag_wheel(c.delta), c.delta != 0) << c.delta;
        EXPECT_NEAR(view.camera->view.position[2], c.height, 1e-12) << c.delta;
        EXPECT_NEAR(view.camera->view.position[0], 0, 1e-12);
    }
    // The same way as dragging: two notches away from the user are a 25-pixel drag down.
    camera_reset_view(view.camera);
    drag_wheel(240);
    CameraView wheeled = view.camera->view;
    camera_reset_view(view.camera);
    drag_begin(DragMove, 0, 0);
    drag_update(0, 25);
    drag_end();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(view.camera->view.position[i], wheeled.position[i], 1e-12) << i;

    camera_reset_view(view.camera);
    drag_begin(DragTiltTurn, 10, 10);
    EXPECT_FALSE(drag_wheel(-120));
    EXPECT_TRUE(view_is(reference));
}

// Each mode ignores a move that leaves its own axis at 0 and keeps the view it had.
TEST_F(DragFixture, MovesThatLeaveTheModesAxisAtZeroDoNothing) {
    struct Case {
        DragMode mode;
        int dx, dy;
        bool changes;
    };
    const std::vector<Case> cases = {
        {DragTiltTurn, 0, 0, false}, {DragTiltTurn, 5, 0, true}, {DragTiltTurn, 0, 5, true},
        {DragTurn, 0, 7, false},     {DragTurn, 7, 0, true},     {DragTilt, 7, 0, false},
        {DragTilt, 0, 7, true},      {DragRoll, 0, 7, false},    {DragRoll, 7, 0, true},
        {DragMove, 7, 0, false},     {DragMove, 0, 7, true},
    };
    for (const Case &c : cases) {
        camera_reset_view(view.camera);
        drag_begin(c.mode, 30, 30);
        drag_update(33, 28);  // some earlier move of this drag
        ViewCamera before = *view.camera;
        drag_update(30 + c.dx, 30 + c.dy);
        bool changed = std::memcmp(&view.camera->view, &before.view, sizeof(CameraView)) != 0;
        EXPECT_EQ(changed, c.changes) << "mode " << c.mode << " by " << c.dx << "," << c.dy;
        drag_end();
    }
}

TEST_F(DragFixture, RollTurnsAboutTheViewingDirection) {
    const double k = 64 / view.render.xs;
    drag_begin(DragRoll, 0, 0);
    drag_update(40, 9);
    camera_roll(reference, 40 * k * kDegree, 3);
    EXPECT_TRUE(view_is(reference));
    drag_begin(DragTurn, 0, 0);  // a new drag starts from the current view
    *reference = *view.camera;
    drag_update(-25, 3);
    camera_turn(reference, -25 * k * kDegree, 3);
    EXPECT_TRUE(view_is(reference));
}

TEST_F(DragFixture, NoPictureSizeYetMeansNoTurning) {
    // A zero-width client area gives xs = 0; turning speed 64 / xs would make the camera
    // NaN for good.
    for (double xs : {0.0, std::nan("")}) {
        view.render.xs = xs;
        for (DragMode mode : {DragTiltTurn, DragTurn, DragTilt, DragRoll}) {
            camera_reset_view(view.camera);
            drag_begin(mode, 10, 10);
            drag_update(60, 70);
            EXPECT_TRUE(view_is(reference)) << "mode " << mode;
            drag_end();
        }
        drag_begin(DragMove, 10, 10);
        drag_update(10, 60);
        EXPECT_NEAR(view.camera->view.position[2], 4, 1e-15) << "moving needs no size";
        drag_end();
    }
}

}  // namespace
