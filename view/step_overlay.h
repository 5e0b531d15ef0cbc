// The explanation of one training step, drawn over the net after a Single Step: the
// pattern point (a small filled red disc), the winner (circled in red), every node the step
// pulled (a dot coloured by how strongly it was pulled, pale to strong green, and a line in
// the same colour from where it was before the step to where it is now), and one line of
// text at the bottom of the picture. It stays on every redraw until the shell clears it
// (the next batch, Initialize, Load Map, a map discarded for a new size, a window of
// another size).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/grid.h"
#include "platform/win32.h"

struct ViewCamera;

struct StepOverlay {
    bool shown;          // a step is explained on the picture
    StepReport report;   // what it did; report.moved points into `buffer`
    MovedNode *buffer;   // owned: room for the moved nodes of the last prepared step
    size_t buffer_size;  // entries in `buffer`
};

extern StepOverlay step_overlay;

// The report for the next step on `grid`, its moved-node room grown to the grid's nodes so
// every node fits. When that memory cannot be had the room is what it was (possibly none):
// the step is still explained, with the moved nodes that fit. Hides the old explanation.
StepReport *step_overlay_prepare(const MapGrid *grid);

// The prepared report now holds a step: explain it from the next redraw on.
void step_overlay_show();

// Hides the explanation; the room stays for the next step.
void step_overlay_clear();

// Frees the room and the caption's font. At exit, after the DCs.
void step_overlay_release();

// Whether the explanation belongs to `grid` as it is now: shown, for this many steps, with
// a winner inside the grid. A map changed some other way is never explained wrongly.
bool step_overlay_current(const MapGrid *grid);

// Draws the explanation (when current) into `target` through `camera` (none for a flat
// map), node positions mapped to pixels as scene_render maps them, so it runs inside
// scene_render after the net; the line of text goes at the bottom of the `width` x `height`
// pixels the window shows, in a smaller font when the GUI font would not fit across. Leaves
// the stock black pen and white brush selected, and the DC's font and text settings as they
// were.
void step_overlay_draw(HDC target, const MapGrid *grid, const ViewCamera *camera, int width,
                       int height);

// The line of text: "step 1234: rate 0.31, radius 1.8, winner (4, 7), 13 nodes moved",
// rate and radius with two significant digits. Returns what snprintf returns.
int step_overlay_caption(const StepReport &report, char *text, size_t size);

// The colour of a node pulled by `factor` in a step of learning rate `rate` (the winner's
// factor): pale for a slight pull, strong green for the winner's.
COLORREF step_overlay_pull_colour(double factor, double rate);

// The overlay's other colours.
constexpr COLORREF kStepPatternColour = RGB(255, 0, 0);
constexpr COLORREF kStepWinnerColour = RGB(255, 0, 0);
