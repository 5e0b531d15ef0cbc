// One training step of a batch, for the parts of core/ that train step by step. Internal to
// core/.
#pragma once

#include <cstdint>

struct CellIndex;

// What a step did.
struct TrainingStep {
    double px, py, pz;  // the pattern
    int32_t t;          // the step's number (app.steps after counting it)
    double rate, radius;
    bool gaussian;
    int32_t winner;  // row * width + column
    int64_t reach;   // the cut-off m: the nodes within m grid steps of the winner moved
};

// The body of training_batch's loop: draws a pattern from the engine's source, counts the
// step, reads both schedules and the neighbourhood from app.params and trains app.grid
// (which must exist). With `cells`, the batch's index, the winner is found through it and
// the index is kept in step; without, by scanning every node. The weights come out the
// same bit for bit either way, so n calls equal one batch of n. Fills *step when not none.
void training_step(CellIndex *cells, TrainingStep *step);
