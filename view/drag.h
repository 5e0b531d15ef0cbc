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
