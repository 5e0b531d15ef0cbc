// Feeds arbitrary bytes to the point file reader, whole and split in two at a place the
// input's first byte chooses. The reader must return a set or a fault without leaking or
// touching memory out of bounds (the sanitizers watch that); both feedings must agree, a
// set must lie in the regions' box with labels in range, and every fault must format.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/points.h"

namespace {

PointSet *read_split(const uint8_t *data, size_t size, size_t cut, PointError *error) {
    PointReader *reader = point_reader_create();
    if (!reader) std::abort();
    const char *text = reinterpret_cast<const char *>(data);
    if (point_reader_feed(reader, text, cut)) point_reader_feed(reader, text + cut, size - cut);
    return point_reader_finish(reader, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const size_t cut = size == 0 ? 0 : (data[0] * size) / 256;
    PointError whole_error, split_error;
    PointSet *whole = read_split(data, size, size, &whole_error);
    PointSet *split = read_split(data, size, cut, &split_error);
    if ((whole == nullptr) != (split == nullptr)) std::abort();
    if (!whole) {
        if (whole_error.fault != split_error.fault || whole_error.line != split_error.line)
            std::abort();
        char text[512];
        point_error_text(&whole_error, "fuzz.csv", text, sizeof text);
        if (std::strlen(text) == 0) std::abort();
        return 0;
    }
    if (whole->count != split->count || whole->columns != split->columns ||
        std::memcmp(whole->xyz, split->xyz, sizeof(double) * 3 * size_t(whole->count)) != 0)
        std::abort();
    if (whole->count < 1 || whole->count > kPointsMax ||
        (whole->columns != 2 && whole->columns != 3) || !(whole->scale > 0))
        std::abort();
    for (int32_t i = 0; i < 3 * whole->count; ++i)
        if (!(std::fabs(whole->xyz[i]) <= 1)) std::abort();
    for (int32_t i = 0; whole->label_count > 0 && i < whole->count; ++i)
        if (whole->labels[i] >= whole->label_count) std::abort();
    point_set_delete(whole);
    point_set_delete(split);
    return 0;
}
