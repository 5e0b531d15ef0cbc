// The map's last measurement (QE, TE and each sample's winner), shared by the Statistics
// and the Lattice windows: whichever measures, the other shows the same figures, so with
// both open the map is still measured once per update.
#pragma once

#include <cstdint>

#include "core/quality.h"

struct MapGrid;

struct Measurement {
    bool valid;           // holds a measurement of `grid` after `steps` steps of `shape`
    const MapGrid *grid;
    int32_t shape;
    int32_t steps;
    MapQuality quality;
    int32_t winners[kQualitySamples];  // each sample's best-matching node
    double start, end;    // when it ran, on measure_clock
};

extern Measurement measurement;

// The platform's steady clock in seconds, so that the headless tests' fake clock drives the
// windows' schedules.
double measure_clock();

// Measures app's map now. False, with `measurement` marked invalid, when there is no map or
// the measure's memory cannot be had.
bool measure_map();

// Whether `measurement` belongs to app's map and region as they are now (some steps ago at
// most: the count has not gone back).
bool measure_current();
