// Feeds arbitrary bytes to the map file reader. The reader must return a complete grid or
// none without leaking or touching memory out of bounds (the sanitizers watch that), a grid
// it returns never has more nodes than the input has room for at six characters a node,
// and it must survive a write and a second read (also after a byte-order mark) with the
// same shape and size.
//
// Grids the file claims to be huge would make the reader ask for gigabytes, which libFuzzer
// reports as a failure of its own; an allocator that refuses large requests stands in for
// an exhausted heap, which the reader must handle anyway.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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
        int64_t(grid->width) * grid->height > INT32_MAX ||
        int64_t(grid->width) * grid->height * 6 > int64_t(size))
        std::abort();

    char *text = nullptr;
    size_t length = 0;
    FILE *out = open_memstream(&text, &length);
    if (!out) std::abort();
    if (map_file_write(out, shape, grid) != 0) std::abort();
    std::fclose(out);

    for (bool marked : {false, true}) {
        // Editors on Windows put EF BB BF before the text.
        char *bytes = static_cast<char *>(std::malloc(length + 3));
        if (!bytes) std::abort();
        std::memcpy(bytes, "\xEF\xBB\xBF", 3);
        std::memcpy(bytes + 3, text, length);
        FILE *again = marked ? fmemopen(bytes, length + 3, "rb") : fmemopen(text, length, "rb");
        PatternShape shape_again = PatternShape(-1);
        MapGrid *copy = again ? map_file_read(again, &shape_again) : nullptr;
        if (again) std::fclose(again);
        std::free(bytes);
        if (!copy || shape_again != shape || copy->width != grid->width ||
            copy->height != grid->height || copy->lattice != grid->lattice ||
            copy->edges != grid->edges)
            std::abort();
        grid_delete(copy);
    }
    grid_delete(grid);
    std::free(text);
    return 0;
}
