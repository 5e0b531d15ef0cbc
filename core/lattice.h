// The lattice's distances: the squared distance D between two nodes of a grid, on each of
// its lattices (grid.h states them as the grid's contract), and the neighbours that the
// topographic error counts. The training step, the quality measures and the tests all take
// D from here, so they cannot disagree about which node is how far from which.
//
// D is computed exactly, in integers: on the rectangular lattice D itself, on the hexagonal
// one K = 4 D = (2 dc + dp)^2 + 3 dr^2 (dp the difference of the rows' parities), because
// the hexagonal rows stand sqrt(3)/2 apart and only 4 D is a whole number. The double D is
// K * lattice_unit(), which is exact (K < 2^63, and a quarter only shifts the exponent),
// so every caller that turns a key into a factor gets the formula's value of D.
#pragma once

#include <cstdint>

enum LatticeType : int32_t {
    LatticeRectangular = 0,
    LatticeHexagonal = 1,
};

enum LatticeEdges : int32_t {
    EdgesOpen = 0,
    EdgesWrapped = 1,
};

constexpr int32_t kLatticeTypeCount = 2;
constexpr int32_t kLatticeEdgesCount = 2;

// The largest side of a hexagonal grid: its keys (4 D) stay below 2^63 up to there.
constexpr int32_t kLatticeHexMaxSide = 1 << 29;

// The geometry the distances need: a grid's size and lattice.
struct Lattice {
    int64_t width, height;
    int32_t type;   // LatticeType
    int32_t edges;  // LatticeEdges
};

// Whether a grid of this size can have this lattice: known type and edges, a hexagonal
// grid no wider or higher than kLatticeHexMaxSide, and a hexagonal torus of even height
// (the rows' shift by half a node must repeat when the rows wrap round).
inline bool lattice_valid(int32_t type, int32_t edges, int64_t width, int64_t height) {
    if (type < 0 || type >= kLatticeTypeCount || edges < 0 || edges >= kLatticeEdgesCount)
        return false;
    if (type != LatticeHexagonal) return true;
    if (width > kLatticeHexMaxSide || height > kLatticeHexMaxSide) return false;
    return edges == EdgesOpen || height % 2 == 0;
}

// D = key * lattice_unit(type).
inline double lattice_unit(int32_t type) { return type == LatticeHexagonal ? 0.25 : 1.0; }

// The key of a cut-off m: a node is within reach when its key is at most this. m must be
// at most width + height (every node is nearer than that).
inline int64_t lattice_reach_key(int32_t type, int64_t m) {
    return type == LatticeHexagonal ? 4 * m * m : m * m;
}

// |d| the short way round a cycle of n (0 <= |d| < n).
inline int64_t lattice_wrap(int64_t d, int64_t n) {
    const int64_t a = d < 0 ? -d : d;
    return a < n - a ? a : n - a;
}

// The row part of a key for the row difference dr = r - r0: dr^2, or 3 dr^2 on the
// hexagonal lattice, dr taken the short way on a torus.
inline int64_t lattice_row_term(const Lattice &l, int64_t dr) {
    const int64_t a = l.edges == EdgesWrapped ? lattice_wrap(dr, l.height) : dr;
    return l.type == LatticeHexagonal ? 3 * a * a : a * a;
}

// The column part of a key for the column difference dc = c - c0, with dp the row parity
// difference (r & 1) - (r0 & 1) (0 on the rectangular lattice): dc^2, or (2 dc + dp)^2 on
// the hexagonal lattice, the difference taken the short way on a torus (on the hexagonal
// one round 2 * width half-nodes).
inline int64_t lattice_column_term(const Lattice &l, int64_t dc, int64_t dp) {
    if (l.type == LatticeHexagonal) {
        const int64_t x = 2 * dc + dp;
        const int64_t a = l.edges == EdgesWrapped ? lattice_wrap(x, 2 * l.width) : x;
        return a * a;
    }
    const int64_t a = l.edges == EdgesWrapped ? lattice_wrap(dc, l.width) : dc;
    return a * a;
}

// The key of node (r, c) seen from node (r0, c0).
inline int64_t lattice_key(const Lattice &l, int64_t r, int64_t c, int64_t r0, int64_t c0) {
    const int64_t dp = l.type == LatticeHexagonal ? (r & 1) - (r0 & 1) : 0;
    return lattice_column_term(l, c - c0, dp) + lattice_row_term(l, r - r0);
}

// Whether two different nodes are neighbours for the topographic error: on the rectangular
// lattice rows and columns each differ by at most 1 (D is 1 or 2: up to 8 neighbours), on
// the hexagonal one D = 1 (6 neighbours); on a torus the short way round.
inline bool lattice_adjacent(const Lattice &l, int64_t r, int64_t c, int64_t r0, int64_t c0) {
    const int64_t k = lattice_key(l, r, c, r0, c0);
    return l.type == LatticeHexagonal ? k == 4 : k >= 1 && k <= 2;
}
