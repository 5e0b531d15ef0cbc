// A region made from the user's own points: a text file of 2 or 3 numbers a line (and an
// optional label), read into a PointSet scaled into the regions' box [-1, 1]^3. Training
// draws one of its points per step; the map file names the file in a line after the last
// weight, which other readers of the format ignore.
//
// The reader takes the file in pieces, so that a front end can show progress and keep its
// windows painted between them; fed whole or in any split, it gives the same result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/state.h"

// The most points a file may hold.
constexpr int32_t kPointsMax = 1000000;
// The most different labels, and the longest label in bytes: a legend lists every label,
// and a file with more is more likely a column of numbers in another notation.
constexpr int32_t kPointLabelsMax = 64;
constexpr int32_t kPointLabelLength = 63;
// The longest line in bytes (without its line break). Point lines are short; a longer one
// is no point file (or a binary one), and the cap keeps the reader's memory bounded.
constexpr int32_t kPointLineMax = 4096;

struct PointSet {
    int32_t count;    // 1..kPointsMax
    int32_t columns;  // 2 (flat, z = 0) or 3 (spatial)
    double *xyz;      // 3 * count: the points scaled into [-1, 1]^3, in file order
    // The file's point i is center + scale * (x, y, z) of point i here (up to rounding).
    double center[3];
    double scale;
    // Labels: none (0 labels) when the file has no label column; else one index a point
    // into `label_names`, which holds them in order of first appearance.
    int32_t label_count;
    uint8_t *labels;
    char (*label_names)[kPointLabelLength + 1];
    char *path;       // the file as the front end opened it (owned, none until set)
    // Different for every set read in one run (never 0), so that what is kept for a set
    // (the samples layer) knows it from a later set at the same address.
    uint32_t serial;
};

// Frees everything of the set. Accepts none.
void point_set_delete(PointSet *set);

// Sets the set's path (a copy). Returns false, keeping the old one, on no memory.
bool point_set_set_path(PointSet *set, const char *path);

// The last part of the set's path ("ring.csv" of "/data/ring.csv"); "" without a path.
const char *point_set_name(const PointSet *set);

// Why a file was refused, and where.
enum PointFault : int32_t {
    PointFaultNone = 0,
    PointFaultColumns,      // another number of values than the first point's line
    PointFaultPointWidth,   // not 2 or 3 numbers (plus the label)
    PointFaultNotNumber,    // a value that is not a number
    PointFaultNotFinite,    // a number out of range, infinite or NaN
    PointFaultEmptyValue,   // nothing between two separators
    PointFaultNoPoints,     // no point in the whole file
    PointFaultTooMany,      // more than kPointsMax points
    PointFaultBinary,       // a NUL or another control character: not a text file
    PointFaultLineLong,     // a line longer than kPointLineMax
    PointFaultLabels,       // more than kPointLabelsMax different labels
    PointFaultLabelLong,    // a label longer than kPointLabelLength
    PointFaultNoMemory,
};

struct PointError {
    PointFault fault;
    int64_t line;           // 1-based; 0 for the whole file (no points, no memory)
    int32_t values;         // PointFaultColumns/PointWidth: the values the line has
    int32_t expected;       // PointFaultColumns: the values of the first point's line
    int64_t expected_line;  // PointFaultColumns: that line
    char value[40];         // PointFaultNotNumber/NotFinite/LabelLong: the value, cut short
};

// Formats the message both front ends show for `error` on the file `path`: the path, the
// line and what is wrong, in at most `size` bytes.
void point_error_text(const PointError *error, const char *path, char *out, size_t size);

struct PointReader;

// A reader for one file. None on no memory.
PointReader *point_reader_create();

// Takes the next `size` bytes of the file. Returns false once the file is known to be bad
// (the rest need not be fed); finishing then reports the fault.
bool point_reader_feed(PointReader *reader, const char *data, size_t size);

// Ends the file: returns the scaled set (path unset, owned by the caller) or none with
// *error filled. Frees the reader in both cases.
PointSet *point_reader_finish(PointReader *reader, PointError *error);

// Reads a whole stream through a reader. After every piece of about `piece` bytes (0: one
// megabyte) calls progress(context, bytes so far) when it is not none. A read error of the
// stream counts as the end of the file.
PointSet *point_file_read(FILE *stream, PointError *error, size_t piece,
                          void (*progress)(void *context, int64_t bytes), void *context);

// One point of the set for a training step: one draw of `random` picks the index
// when the set has at most 1024 points; larger sets take a second draw for the low bits,
// since the program's generator gives only 32768 different values, too few to share out
// evenly among many points. Writes the scaled point.
void point_set_draw(const PointSet *set, RandomSource random, double *x, double *y,
                    double *z);

// The point of a set of `n` that stands as sample i of `count` (0 <= i < count): evenly
// spaced through the file, so that a file sorted by label gives every label its share;
// with count > n the points come round again. The measure's samples, the samples layer
// and the lattice's Labels view take their points, and so their labels, from here.
inline int32_t point_sample_index(int32_t n, int32_t i, int32_t count) {
    return int32_t((int64_t(i) * n / count) % n);
}

// The map file's line after the last weight that names the point file:
//   points <scale> <center x> <center y> <center z> <path to the end of the line>
// Writes it (with a line break before it); -1 when the stream reports an error, and
// nothing (0) when the path holds a line break, which the line could not keep.
int point_trailer_write(FILE *stream, const PointSet *set);

// Looks for that line in the rest of a map file. Returns true and fills the path (cut to
// `size` - 1 bytes, then false) and scale when found.
bool point_trailer_read(FILE *stream, char *path, size_t size, double *scale);

struct MapGrid;

// map_file_write for any shape setting: a points map (ShapePoints with `points`) is written
// as the flat square's (2 columns) or the cube's (3 columns) shape number, so any reader of
// the format loads it, followed by the line naming the file. Other shapes are written as
// map_file_write writes them, byte for byte. -1 when the stream reports an error.
int point_map_file_write(FILE *stream, PatternShape shape, const MapGrid *grid,
                         const PointSet *points);
