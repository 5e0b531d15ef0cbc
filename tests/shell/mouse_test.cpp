// The main window and the pointer beyond its edges: drags that leave the window, the
// wheel, and the smallest size the window can be given.

#include <cmath>

#include "tests/shell/shell_fixture.h"
#include "view/camera.h"
#include "view/drag.h"

namespace {

bool same_view(const CameraView &a, const CameraView &b) {
    for (int i = 0; i < 3; ++i) {
        if (a.position[i] != b.position[i] || a.right[i] != b.right[i] ||
            a.forward[i] != b.forward[i] || a.up[i] != b.up[i])
            return false;
    }
    return true;
}

// The view after dragging with `button` from `from_x` to `to_x` (the release there too),
// starting from the reset view.
CameraView drag_view(UINT down, UINT up, WPARAM held, int from_x, int to_x, int y) {
    camera_reset_view(view.camera);
    headless_mouse(view.window, down, held, from_x, y);
    headless_mouse(view.window, WM_MOUSEMOVE, held, to_x, y);
    headless_mouse(view.window, up, 0, to_x, y);
    headless_pump();
    return view.camera->view;
}

}  // namespace

TEST_F(ShellTest, ADragThatLeavesTheWindowFollowsThePointerAndEndsAtTheReleaseOutside) {
    struct Case {
        const char *what;
        UINT down, up;
        WPARAM held;
    };
    const Case cases[] = {
        {"left", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
        {"right with Shift", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON | MK_SHIFT},
        {"middle", WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // 140 pixels to the left, once to a point inside and once out of the window.
        CameraView inside = drag_view(c.down, c.up, c.held, 300, 160, 120);
        CameraView outside = drag_view(c.down, c.up, c.held, 100, -40, 120);
        EXPECT_TRUE(same_view(inside, outside)) << "the pointer left of the window is at x < 0";
        EXPECT_EQ(view.drag.mode, DragNone) << "the release outside ended the drag";
        EXPECT_EQ(GetCapture(), nullptr);

        // Back over the window with no button held, the pointer moves the view no more.
        headless_mouse(view.window, WM_MOUSEMOVE, 0, 200, 200);
        headless_pump();
        EXPECT_TRUE(same_view(view.camera->view, outside));
    }
}

TEST_F(ShellTest, ADragEndsWhenAnotherWindowTakesTheMouse) {
    headless_mouse(view.window, WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    headless_pump();
    ASSERT_EQ(GetCapture(), view.window);
    ASSERT_NE(view.drag.mode, DragNone);
    ReleaseCapture();  // as when a modal window opens over it
    EXPECT_EQ(view.drag.mode, DragNone);
    CameraView before = view.camera->view;
    headless_mouse(view.window, WM_MOUSEMOVE, 0, 150, 150);
    headless_pump();
    EXPECT_TRUE(same_view(view.camera->view, before));
}

TEST_F(ShellTest, TheWheelMovesTheCameraAndRepaints) {
    struct Case {
        int notches;  // away from the user (up) positive, as WM_MOUSEWHEEL counts them
        double height;
    };
    const Case cases[] = {{1, 5 - kWheelStep}, {-2, 5 + 2 * kWheelStep}};
    for (const Case &c : cases) {
        camera_reset_view(view.camera);
        headless_pump();
        SendMessageA(view.window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(c.notches * WHEEL_DELTA)),
                     MAKELPARAM(200, 200));
        EXPECT_NEAR(view.camera->view.position[2], c.height, 1e-12) << c.notches;
        EXPECT_TRUE(headless_paint_pending(view.window)) << c.notches;
    }

    // While a drag is on the wheel does nothing.
    headless_pump();
    SendMessageA(view.window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    CameraView before = view.camera->view;
    SendMessageA(view.window, WM_MOUSEWHEEL, MAKEWPARAM(MK_RBUTTON, WORD(-WHEEL_DELTA)), 0);
    EXPECT_TRUE(same_view(view.camera->view, before));
    EXPECT_FALSE(headless_paint_pending(view.window));
    SendMessageA(view.window, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
}

TEST_F(ShellTest, TheWindowCannotBeMadeSmallerThanItsMinimum) {
    struct Case {
        int w, h;        // what the user tries
        int got_w, got_h;
    };
    const Case cases[] = {{1, 1, 200, 150}, {0, 400, 200, 400}, {640, 20, 640, 150},
                          {200, 150, 200, 150}, {319, 319, 319, 319}};
    for (const Case &c : cases) {
        headless_set_client_size(view.window, c.w, c.h);
        RECT client;
        ASSERT_TRUE(GetClientRect(view.window, &client));
        EXPECT_EQ(client.right, c.got_w) << c.w << " x " << c.h;
        EXPECT_EQ(client.bottom, c.got_h) << c.w << " x " << c.h;
    }
}
