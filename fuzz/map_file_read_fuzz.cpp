// Feeds arbitrary bytes to the map file reader. The reader must return a complete grid or
// none without leaking or touching memory out of bounds (the sanitizers watch that), and a
// grid it returns must survive a write and a second read with the same shape and size.
//
// Grids the file claims to be huge would make the reader ask for gigabytes, which libFuzzer
// reports as a failure of its own; an allocator that refuses large requests stands in for
// an exhausted heap, which the reader must handle anyway.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/grid.h"
#include "core/mapfile.h"

namespace {

void *capped_allocate(size_t size) { return size > (64u << 20) ? nullptr : std::malloc(size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    grid_set_allocator(capped_allocate);
    FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!in) return 0;
    PatternShape shape = PatternShape(-1);
    MapGrid *grid = map_file_read(in, &shape);
    std::fclose(in);
    if (!grid) {
        if (shape != PatternShape(-1)) std::abort();  // set although the read failed
        return 0;
    }
    if (shape < 0 || shape >= kShapeCount || grid->width < 1 || grid->height < 1 ||
        int64_t(grid->width) * grid->height > INT32_MAX)
        std::abort();

    char *text = nullptr;
    size_t length = 0;
    FILE *out = open_memstream(&text, &length);
    if (!out) std::abort();
    if (map_file_write(out, shape, grid) != 0) std::abort();
    std::fclose(out);

    FILE *again = fmemopen(text, length, "rb");
    PatternShape shape_again = PatternShape(-1);
    MapGrid *copy = again ? map_file_read(again, &shape_again) : nullptr;
    if (again) std::fclose(again);
    if (!copy || shape_again != shape || copy->width != grid->width ||
        copy->height != grid->height || copy->lattice != grid->lattice ||
        copy->edges != grid->edges)
        std::abort();
    grid_delete(copy);
    grid_delete(grid);
    std::free(text);
    return 0;
}
