// How well a map fits its region: the quantization error (QE) and the topographic error
// (TE), measured against a fixed set of sample points of the region. Measuring reads the
// map and nothing else of the program's state, and draws its samples from a generator of
// its own, so it never changes what training does next.
#pragma once

#include <cstdint>

#include "core/state.h"

struct MapGrid;

// The samples a measurement uses unless told otherwise.
constexpr int32_t kQualitySamples = 1000;

struct MapQuality {
    // The mean Euclidean distance from a sample to its best-matching node.
    double quantization_error;
    // The share of samples whose best and second-best matching nodes are not neighbours
    // on the grid's lattice (lattice_adjacent: on the rectangular lattice rows and columns
    // each differ by at most 1, so a node has up to 8; on the hexagonal one 6; on a torus
    // the short way round). A grid of one node has no second-best node; its TE is 0.
    double topographic_error;
    int32_t samples;
};

// Writes `count` points of the region `shape` into xyz (3 * count doubles: x, y, z of the
// first point, then of the next...). The points come from the measure's own generator,
// started from the same fixed seed on every call: the same shape and count always give the
// same points, and the program's random generator is never drawn from. For ShapePoints with
// points loaded: `count` of the file's points, evenly spaced through it.
void quality_samples(PatternShape shape, int32_t count, double *xyz);

// The best and second-best matching nodes of p (indices row * width + column), in the
// order the training's winner search ranks them: the smaller distance
// ((x - px)^2 + (y - py)^2) + (z - pz)^2 first, the higher index among equal ones, only
// distances below the largest finite double counting. *best is 0 when no node counts, as
// the winner search's is; *second is -1 when fewer than two nodes count.
// This is the plain scan over every node; map_quality gets the same answer faster.
void quality_best_two(const MapGrid *grid, double px, double py, double pz, int32_t *best,
                      int32_t *second);

// Measures `grid` against quality_samples(shape, count), for ShapePoints with fewer points
// loaded than `count` against all of them (quality->samples says how many). Returns ErrOk and fills *quality,
// or ErrNoMemory (nothing written) when its scratch cannot be allocated. `count` must be at
// least 1; the grid is only read.
ErrorCode map_quality(const MapGrid *grid, PatternShape shape, int32_t count,
                      MapQuality *quality);

// map_quality, also writing each sample's best-matching node (the index quality_best_two
// gives as *best) into winners[0 .. count) when `winners` is given: the hit counts and the
// lattice views take them from here rather than searching again. Nothing is written to
// `winners` on failure.
ErrorCode map_quality_winners(const MapGrid *grid, PatternShape shape, int32_t count,
                              MapQuality *quality, int32_t *winners);
