// A compact copy of the weights and the nodes sorted into cells of weight space, so that a
// batch of training steps finds each winner by reading little memory: the whole copy when
// most nodes move every step, only the cells near the pattern otherwise. Used only inside
// core/: training_batch keeps the index in step with the weights while it trains; whoever
// else writes weights marks it stale (grid_weights_changed), and the next batch compares
// copy and nodes then, and only then.
//
// The cells split a box around the weights (and the patterns' region) into a lattice of
// equal cells, at most kCellsPerAxis along each axis; the outermost cells reach on to
// infinity, so every finite point lies in a cell. Pairs of cells along each axis form the
// cells of the next level, up to a single cell covering everything; each level counts the
// nodes it holds, so a search skips empty space a level at a time. A node whose weights are
// not all finite is in no cell: its distance is never below the largest finite double, so
// it can never win.
#pragma once

#include <cstddef>
#include <cstdint>

struct MapNode;

constexpr int32_t kCellsPerAxis = 1024;  // coordinates take 10 bits each
constexpr int32_t kCellLevels = 11;      // levels 0 (the cells) .. 10 at most
constexpr uint32_t kCellNone = 0xFFFFFFFFu;

// A node's place in the lattice, kept together so that moving a node touches few cache
// lines.
struct CellLink {
    int32_t next;   // the next node of the same cell, -1 after the last
    int32_t prev;   // the previous node of the same cell, -1 for the first
    uint32_t cell;  // x | y << 10 | z << 20, or kCellNone
};

struct CellIndex {
    int32_t count;  // nodes
    bool copied;    // x, y, z hold every node's weights
    bool built;     // the cells are valid too (never without copied)
    bool stale;     // weights may have been written behind the copy's back since the last sync
    bool nodes_behind;  // within a batch: the copy holds newer weights than the nodes
    bool flat;          // every z of the copy is +0 (the bits), as on a flat shape's map
    // Storage laid out by cells_at; the grid owns it.
    double *x, *y, *z;  // the copy, in node order
    CellLink *link;     // one per node
    int32_t *slots;     // level 0: the first node of each cell (-1: empty); levels above:
                        // the number of nodes in each of their cells
    int64_t slot_capacity;
    // The lattice, valid while built. Along axis a, cell k spans [edges[a][k],
    // edges[a][k + 1]], with edges[a][0] = -inf, edges[a][g[a]] = +inf and
    // lo[a] + k * step[a] between them.
    double lo[3], step[3], inv[3];
    int32_t g[3];
    double edges[3][kCellsPerAxis + 1];
    int32_t levels;                // levels above the cells; the top one is a single cell
    int32_t dims[kCellLevels][3];  // cells per axis of each level
    int64_t offset[kCellLevels];   // where each level's slots begin
    // Searches and the nodes they read since the cells were last built or synced, to notice
    // a lattice that holds too many nodes in too few cells (a map drawn together into a
    // point); the batch then sets `crowded` and scans the copy until the next batch.
    int64_t searches, visited;
    bool crowded;
};

// Bytes of storage an index for `count` nodes needs, or 0 when that does not fit in a
// size_t.
size_t cells_bytes(int32_t count);

// An index for `count` nodes in `storage` (cells_bytes(count) bytes, 8-byte aligned), with
// neither copy nor cells.
CellIndex cells_at(void *storage, int32_t count);

// At the start of a batch: when `stale`, brings the copy in step with the nodes (and the
// cells with it, building them anew when the weights have left the lattice or many have
// changed) and clears `stale`; otherwise reads no node (builds with NDEBUG defined) or
// stops the program when a node differs from the copy (other builds: someone wrote weights
// without saying so). Either way gives up cells whose lattice no longer suits the weights
// (judged from the cells' counts when not stale), and clears the search counts and
// `crowded`.
void cells_sync(CellIndex *index, const MapNode *nodes, bool spatial);

// Sorts the nodes into a lattice made for their weights (copying them first when the index
// has no copy; a copy it has must be in step);
// `spatial` says whether the patterns fill [-1, 1]^3 (else the square of [-1, 1]^2 at z = 0).
void cells_build(CellIndex *index, const MapNode *nodes, bool spatial);

// Nodes first .. last (inclusive) have new weights, already written into the copy: their
// cells follow them. Only while built.
void cells_moved(CellIndex *index, int32_t first, int32_t last);

// The same winner as winner_search (winner.h) for a finite pattern, found through the
// cells: the smallest distance below the largest finite double, the highest index among
// equal ones, node 0 when there is none. The index must be built and in step.
int32_t cells_search(CellIndex *index, double px, double py, double pz);
