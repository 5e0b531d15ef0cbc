// Loading a point file the user named, and finding the data sets that come with vank.
// Shared by the window (Load Points, the data sets' presets, Load Map of a points map) and
// the command-line trainer, so both read the same files and word failures the same way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/points.h"

// Reads the regular file at `path` as points, in pieces of about a megabyte, calling
// progress(context, bytes read, file size) after each when it is not none. Returns the set
// with its path set (owned by the caller), or none with the message the user sees in
// `message`: "cannot open file" and the path, or the reader's fault with path and line.
PointSet *point_file_load(const char *path, char *message, size_t size,
                          void (*progress)(void *context, int64_t bytes, int64_t total),
                          void *context);

// The path of the data set `name` ("ring.csv") where it is found: beside the program (the
// Windows folder's examples\data), in the installed share/vank/data next to the program's
// bin folder, or in the source tree the program was built from. False when none has it.
bool data_set_path(const char *name, char *out, size_t size);
