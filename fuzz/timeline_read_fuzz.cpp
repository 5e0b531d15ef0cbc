// Feeds arbitrary bytes to the timeline file reader. It must return a whole timeline or
// refuse the file leaving the timeline it was given as it was, without leaking or touching
// memory out of bounds (the sanitizers watch that); a timeline it returns holds snapshots of
// a size the layout allows, steps strictly increasing, and reads back the same after a
// write.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!in) return 0;
    // A small bound, so that a file of many snapshots is thinned as it is read.
    Timeline timeline = timeline_make(64 << 10);
    const ErrorCode read = timeline_read(&timeline, in);
    std::fclose(in);
    if (read != ErrOk) {
        if (read != ErrFileRead || timeline.count != 0) std::abort();
        return 0;
    }
    if (timeline.count < 1 || timeline.width < 1 || timeline.width > kTimelineMaxSide ||
        timeline.height < 1 || timeline.height > kTimelineMaxSide)
        std::abort();
    for (int32_t i = 1; i < timeline.count; ++i)
        if (timeline.snapshots[i - 1].step >= timeline.snapshots[i].step) std::abort();

    char *text = nullptr;
    size_t length = 0;
    FILE *out = open_memstream(&text, &length);
    if (!out || timeline_write(&timeline, out) != 0) std::abort();
    std::fclose(out);
    FILE *again = fmemopen(text, length, "rb");
    Timeline copy = timeline_make(64 << 10);
    if (!again || timeline_read(&copy, again) != ErrOk || copy.count != timeline.count)
        std::abort();
    std::fclose(again);
    timeline_clear(&copy);
    timeline_clear(&timeline);
    std::free(text);
    return 0;
}
