// Helpers shared by the engine tests: scripted random sources, an allocator that fails on
// request, a probe of the heap in use, and a fixture that puts the engine's global state
// back after every test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/grid.h"
#include "core/state.h"

#if defined(__SANITIZE_ADDRESS__)
#define VANK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANK_TEST_ASAN 1
#endif
#endif
#ifdef VANK_TEST_ASAN
// From the sanitizer runtime (its header is not installed with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

// A random source that returns the scripted values in order (and 0.5 once they run out),
// counting the calls.
struct Script {
    static inline std::vector<double> values;
    static inline size_t calls = 0;
    static void set(std::vector<double> v) {
        values = std::move(v);
        calls = 0;
    }
    static double next() {
        const double v = calls < values.size() ? values[calls] : 0.5;
        ++calls;
        return v;
    }
};

// Fails the allocation numbered fail_at (1 = the first one after arm), counting them all.
struct FailingAllocator {
    static inline int calls = 0;
    static inline int fail_at = 0;
    static void arm(int n) {
        calls = 0;
        fail_at = n;
        grid_set_allocator(allocate);
    }
    static void *allocate(size_t size) {
        ++calls;
        return calls == fail_at ? nullptr : std::malloc(size);
    }
};

// Bytes the heap hands out right now, or -1 when this build cannot tell.
inline long long heap_in_use() {
#ifdef VANK_TEST_ASAN
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return static_cast<long long>(mallinfo2().uordblks);
#else
    return -1;
#endif
}

// Puts app, the allocator and the engine's random source back to their start-up state.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        app_reset();
        grid_set_allocator(nullptr);
        map_set_random(nullptr);
        random_seed(1);
    }
};

// A grid with every weight set to (x, y, z).
inline MapGrid *grid_filled(int32_t width, int32_t height, double x, double y, double z) {
    MapGrid *grid = grid_create(width, height);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            grid->rows[r][c].x = x;
            grid->rows[r][c].y = y;
            grid->rows[r][c].z = z;
        }
    return grid;
}

// A stream holding `text`, positioned at its start; tmpfile works the same on every
// platform the tests run on.
inline FILE *stream_with(const std::string &text) {
    FILE *f = std::tmpfile();
    if (!f) return nullptr;
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

// Everything written to `f` so far.
inline std::string stream_contents(FILE *f) {
    std::string text;
    std::rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}
