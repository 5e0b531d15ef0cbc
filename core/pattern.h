// Random points of the eight pattern regions, all inside [-1, 1]^3 (flat ones at z = 0).
#pragma once

#include "core/state.h"

// Writes one point of the region `shape` (any value; unknown ones behave as the square).
// Every call draws u and then v from `random`; some shapes draw more, always in a fixed order.
// ShapePoints with app.points loaded is the exception: point_set_draw's one or two draws.
void pattern_generate(PatternShape shape, RandomSource random, double *x, double *y, double *z);
