// Points of a file as the region: File > Load Points..., the data sets' presets, and the
// points a loaded map names.
#pragma once

#include <cstddef>

#include "platform/win32.h"

// Load Points...: refused while training (the item is greyed then). Chooses a point file
// and makes its points the region, "Points: <file name>", keeping the map. While the file
// is read, the title shows how much of it is done and the windows keep painting. A file
// that cannot be opened or read is reported with its path, line and fault, and region and
// map stay as they were. Returns 0 on success, -1 otherwise (also when the user cancels).
int command_load_points();

// Settings > Presets, a data set's item: reads its file (examples/data) and applies the
// preset; training then stops at its step count, as for the other presets. Refused while
// training, as they are. Returns false for a command
// outside the data sets' ids.
bool data_preset_command(HWND window, WPARAM command);

// After Load Map has read a map whose file names a point file (`named`, as written): the
// file of that name beside the map file, else `named` itself, becomes the region. When
// neither can be read the user is told in one message and the map keeps its stored shape.
void points_restore_for_map(const char *map_path, const char *named);

// The points region's name, "Points: <file name>" ("" without points).
void points_region_name(char *out, size_t size);
