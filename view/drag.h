// Mouse navigation: a drag turns, tilts, rolls or moves the camera, always measured from
// the point and the view where the button went down.
#pragma once

#include <cstdint>

enum DragMode : int32_t {
    DragNone = 0,
    DragTiltTurn = 1,
    DragTurn = 2,
    DragTilt = 3,
    DragRoll = 4,
    DragMove = 5,
};

struct DragState {
    DragMode mode;    // DragNone while no button is held
    int32_t start_x;  // client point where the button went down
    int32_t start_y;
};

// Starts a drag at (x, y) and saves the camera's view.
void drag_begin(DragMode mode, int x, int y);

// Restores the saved view and applies the whole displacement from the start point.
// Does nothing when no drag is active or the displacement leaves the mode's axis at 0.
void drag_update(int x, int y);

// Ends the drag.
void drag_end();

// The mouse wheel moves the camera along its view as a right drag does, by a fixed step per
// notch: `delta` counts 120 per notch, positive when the wheel turns away from the user,
// which moves forward, towards the map, as in map viewers and 3-D programs (turning it
// towards the user moves back).
// Does nothing while a drag is on, whose next move would restore its saved view anyway.
// Returns whether the camera moved.
bool drag_wheel(int delta);

// World units the camera moves per notch of the wheel (12.5 pixels of a right drag).
constexpr double kWheelStep = 0.25;
