// The camera is fifteen doubles of current view plus a saved copy. Every operation keeps the
// frame right-handed and orthonormal up to rounding: a rotation turns one axis about a
// second, renormalises it and rebuilds the third as a cross product, so errors do not pile
// up over the thousands of small turns a mouse drag makes. Formulas are evaluated in the
// order written, one rounding per operation, so every build sees the same view.
#include "view/camera.h"

#include <cmath>
#include <new>

namespace {

constexpr double kPi = 3.141592653589793;

void cross(const double a[3], const double b[3], double out[3]) {
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void normalise(double v[3]) {
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] = v[0] / length;
    v[1] = v[1] / length;
    v[2] = v[2] / length;
}

// M for the unit axis a and angle theta; rows r, columns k.
struct Rotation {
    double m[3][3];
};

Rotation rotation_make(const double a[3], double theta) {
    double c = std::cos(theta);
    double s = std::sin(theta);
    double t = 1 - c;
    double ax = a[0], ay = a[1], az = a[2];
    Rotation r;
    r.m[0][0] = t * ax * ax + c;
    r.m[0][1] = t * ax * ay - s * az;
    r.m[0][2] = t * ax * az + s * ay;
    r.m[1][0] = t * ax * ay + s * az;
    r.m[1][1] = t * ay * ay + c;
    r.m[1][2] = t * ay * az - s * ax;
    r.m[2][0] = t * ax * az - s * ay;
    r.m[2][1] = t * ay * az + s * ax;
    r.m[2][2] = t * az * az + c;
    return r;
}

// v' = M^T v, which turns v by -theta about the axis.
void rotation_apply(const Rotation &r, double v[3]) {
    double out[3];
    for (int k = 0; k < 3; ++k) out[k] = r.m[0][k] * v[0] + r.m[1][k] * v[1] + r.m[2][k] * v[2];
    v[0] = out[0];
    v[1] = out[1];
    v[2] = out[2];
}

// Rotates `moved` about `axis`, renormalises it and rebuilds `rebuilt` = first x second
// (the order each rotation names), then the position when asked.
void rotate_about(CameraView *v, const double axis[3], double *moved, const double *cross_a,
                  const double *cross_b, double *rebuilt, double angle, int what) {
    double fixed_axis[3] = {axis[0], axis[1], axis[2]};
    Rotation r = rotation_make(fixed_axis, angle);
    if (what & CameraRotateFrame) {
        rotation_apply(r, moved);
        normalise(moved);
        cross(cross_a, cross_b, rebuilt);
    }
    if (what & CameraRotatePosition) rotation_apply(r, v->position);
}

}  // namespace

ViewCamera *camera_create() {
    ViewCamera *camera = new (std::nothrow) ViewCamera();
    if (!camera) return nullptr;
    CameraView &v = camera->view;
    v.position[0] = 0;
    v.position[1] = -1;
    v.position[2] = 0;
    v.right[0] = 1;
    v.right[1] = 0;
    v.right[2] = 0;
    v.forward[0] = 0;
    v.forward[1] = 1;
    v.forward[2] = 0;
    v.up[0] = 0;
    v.up[1] = 0;
    v.up[2] = 1;
    v.near = 1e-6;
    v.far = 1e6;
    v.focal = 1 / std::tan(kPi / 8);
    return camera;
}

void camera_delete(ViewCamera *camera) { delete camera; }

void camera_set_position(ViewCamera *camera, double x, double y, double z) {
    camera->view.position[0] = x;
    camera->view.position[1] = y;
    camera->view.position[2] = z;
}

void camera_set_angles(ViewCamera *camera, double a, double b, double c) {
    double sa = std::sin(a), ca = std::cos(a);
    double sb = std::sin(b), cb = std::cos(b);
    double sc = std::sin(c), cc = std::cos(c);
    CameraView &v = camera->view;
    v.right[0] = ca * cc + sa * sb * sc;
    v.right[1] = sa * cc - ca * sb * sc;
    v.right[2] = cb * sc;
    v.forward[0] = -sa * cb;
    v.forward[1] = ca * cb;
    v.forward[2] = sb;
    v.up[0] = -ca * sc + sa * sb * cc;
    v.up[1] = -sa * sc - ca * sb * cc;
    v.up[2] = cb * cc;
}

void camera_set_lens(ViewCamera *camera, double fov, double near, double far) {
    camera->view.focal = 1 / std::tan(fov * 0.5);
    camera->view.near = near;
    camera->view.far = far;
}

void camera_reset_view(ViewCamera *camera) {
    camera_set_position(camera, 0, 0, 5);
    camera_set_angles(camera, 0, -kPi / 2, 0);
    camera_set_lens(camera, kPi / 6, 1e-6, 1e6);
}

void camera_move(ViewCamera *camera, double a, double b, double c) {
    CameraView &v = camera->view;
    for (int i = 0; i < 3; ++i) {
        if (a != 0) v.position[i] = v.position[i] + a * v.right[i];
        if (b != 0) v.position[i] = v.position[i] + b * v.forward[i];
        if (c != 0) v.position[i] = v.position[i] + c * v.up[i];
    }
}

void camera_turn(ViewCamera *camera, double angle, int what) {
    CameraView &v = camera->view;
    rotate_about(&v, v.up, v.right, v.up, v.right, v.forward, angle, what);
}

void camera_tilt(ViewCamera *camera, double angle, int what) {
    CameraView &v = camera->view;
    rotate_about(&v, v.right, v.forward, v.right, v.forward, v.up, angle, what);
}

void camera_roll(ViewCamera *camera, double angle, int what) {
    CameraView &v = camera->view;
    rotate_about(&v, v.forward, v.up, v.forward, v.up, v.right, angle, what);
}

void camera_save(ViewCamera *camera) { camera->saved = camera->view; }

void camera_restore(ViewCamera *camera) { camera->view = camera->saved; }

int camera_project(const ViewCamera *camera, double x, double y, double z, double *sx,
                   double *sy) {
    const CameraView &v = camera->view;
    double d[3] = {x - v.position[0], y - v.position[1], z - v.position[2]};
    double depth = dot(d, v.forward);
    if (depth < v.near || depth > v.far || std::isnan(depth)) return -1;
    double q[3];
    for (int i = 0; i < 3; ++i) q[i] = d[i] / depth - v.forward[i];
    double px = dot(q, v.right) * v.focal;
    double py = dot(q, v.up) * v.focal;
    *sx = px;
    *sy = py;
    return (std::fabs(px) > 1 || std::fabs(py) > 1) ? 1 : 0;
}
