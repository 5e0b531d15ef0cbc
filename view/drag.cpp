// A drag is measured from the point where the button went down and applied to the view
// saved at that moment: every mouse move restores that view and applies the whole
// displacement again, so the result depends only on where the mouse is, not on how many
// move messages arrived on the way.
#include "view/drag.h"

#include <cmath>

#include "view/camera.h"
#include "view/render.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace

void drag_begin(DragMode mode, int x, int y) {
    view.drag.mode = mode;
    view.drag.start_x = x;
    view.drag.start_y = y;
    if (view.camera) camera_save(view.camera);
}

void drag_update(int x, int y) {
    ViewCamera *camera = view.camera;
    DragMode mode = view.drag.mode;
    if (mode == DragNone || !camera) return;
    int dx = x - view.drag.start_x;
    int dy = y - view.drag.start_y;

    if (mode == DragMove) {
        if (dy == 0) return;
        camera_restore(camera);
        camera_move(camera, 0, dy * 0.02, 0);
        return;
    }

    // The turning speed follows the size of the picture (64 degrees per half width of the
    // pattern square). Before the first redraw, or with a zero-width client area, there is
    // no such size: k would be infinite and the camera NaN from then on, so the drag waits.
    double xs = view.render.xs;
    if (!(xs > 0) || !std::isfinite(xs)) return;
    double k = 64 / xs;
    double alpha = dx * k * kRadiansPerDegree;
    double beta = dy * k * kRadiansPerDegree;

    switch (mode) {
    case DragTiltTurn:
        if (dx == 0 && dy == 0) return;
        camera_restore(camera);
        camera_tilt(camera, beta, CameraRotateFrame | CameraRotatePosition);
        camera_turn(camera, alpha, CameraRotateFrame | CameraRotatePosition);
        break;
    case DragTurn:
        if (dx == 0) return;
        camera_restore(camera);
        camera_turn(camera, alpha, CameraRotateFrame | CameraRotatePosition);
        break;
    case DragTilt:
        if (dy == 0) return;
        camera_restore(camera);
        camera_tilt(camera, beta, CameraRotateFrame | CameraRotatePosition);
        break;
    case DragRoll:
        if (dx == 0) return;
        camera_restore(camera);
        camera_roll(camera, alpha, CameraRotateFrame | CameraRotatePosition);
        break;
    default:
        break;
    }
}

void drag_end() { view.drag.mode = DragNone; }

bool drag_wheel(int delta) {
    if (view.drag.mode != DragNone || !view.camera || delta == 0) return false;
    // Partial notches (fine-grained wheels send less than 120) move in proportion.
    camera_move(view.camera, 0, delta / 120.0 * kWheelStep, 0);
    return true;
}
