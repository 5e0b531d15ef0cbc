// The perspective camera through which spatial maps are seen: an eye position, a
// right-handed orthonormal frame (right x forward = up), a depth range and a focal factor,
// plus the view saved at the start of a mouse drag. Platform-free.
#pragma once

struct CameraView {
    double position[3];  // eye point in world coordinates
    double right[3];     // unit vector of the screen's x direction
    double forward[3];   // unit viewing direction (depth)
    double up[3];        // unit vector of the screen's y direction
    double near;         // smallest depth that is drawn
    double far;          // largest depth that is drawn
    double focal;        // 1 / tan(field of view / 2)
};

struct ViewCamera {
    CameraView view;   // the current view
    CameraView saved;  // the view at the start of the current drag; unset until camera_save
};

// Bits of the `what` argument of the rotations.
enum : int {
    CameraRotateFrame = 1,     // rotate the frame
    CameraRotatePosition = 2,  // rotate the eye position about the world origin
};

// Allocates a camera at (0, -1, 0) looking along +y with z up, near 1e-6, far 1e6, a 45
// degree field of view. Returns none when out of memory. Free it with camera_delete.
ViewCamera *camera_create();
void camera_delete(ViewCamera *camera);

void camera_set_position(ViewCamera *camera, double x, double y, double z);

// Sets the frame from three angles in radians: a turns about the world z axis, b raises
// the view, c rolls it.
void camera_set_angles(ViewCamera *camera, double a, double b, double c);

// focal = 1 / tan(fov / 2); stores near and far.
void camera_set_lens(ViewCamera *camera, double fov, double near, double far);

// Looks straight down from (0, 0, 5) with a 30 degree field of view: the start-up view.
void camera_reset_view(ViewCamera *camera);

// position += a*right + b*forward + c*up (each term only when its coefficient is non-zero).
void camera_move(ViewCamera *camera, double a, double b, double c);

// Rotations about the camera's own up, right and forward axis; `what` is a set of the
// CameraRotate bits. The axis stays fixed, one other axis is rotated and renormalised, the
// third rebuilt as a cross product.
void camera_turn(ViewCamera *camera, double angle, int what);
void camera_tilt(ViewCamera *camera, double angle, int what);
void camera_roll(ViewCamera *camera, double angle, int what);

void camera_save(ViewCamera *camera);
void camera_restore(ViewCamera *camera);

// Perspective projection of a world point onto the view plane (+-1 at the edges of the
// field of view). Returns -1 when the depth is below near, above far or not a number (then
// *sx, *sy are untouched), 1 when the point lies outside the field of view, else 0.
int camera_project(const ViewCamera *camera, double x, double y, double z, double *sx,
                   double *sy);
