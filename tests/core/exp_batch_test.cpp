// The batched exp against the C library's own, bit for bit: every grid distance the factor
// table holds over a sweep of radii, and random arguments over the whole number range.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/exp_batch.h"

namespace {

uint64_t bits_of(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Index of the first argument whose result differs from std::exp's, or -1.
int64_t first_difference(const std::vector<double> &x, const std::vector<double> &got) {
    for (size_t i = 0; i < x.size(); ++i)
        if (bits_of(got[i]) != bits_of(std::exp(x[i]))) return static_cast<int64_t>(i);
    return -1;
}

// Every D below 2^16 (the factor table's reach) at radii from 0.05 to 500, the way the
// training step forms them: -D / (2 r^2).
TEST(ExpBatchTest, EveryGridDistanceOverASweepOfRadiiGivesTheLibrarysBits) {
    constexpr int32_t kDistances = 65536;
    std::vector<int64_t> d(kDistances);
    for (int32_t i = 0; i < kDistances; ++i) d[i] = i;
    std::vector<double> x(kDistances), got(kDistances), quotient(kDistances);
    for (int step = 0; step <= 80; ++step) {
        const double radius = 0.05 * std::pow(10000.0, step / 80.0);
        const double denominator = 2 * (radius * radius);
        for (int32_t i = 0; i < kDistances; ++i) x[i] = -static_cast<double>(d[i]) / denominator;
        exp_batch(x.data(), got.data(), kDistances);
        const int64_t at = first_difference(x, got);
        EXPECT_EQ(at, -1) << "radius " << radius << ", D " << at;
        exp_batch_quotients(d.data(), denominator, quotient.data(), kDistances);
        EXPECT_EQ(std::memcmp(quotient.data(), got.data(), kDistances * sizeof(double)), 0)
            << "radius " << radius;
    }
}

// Random bit patterns (every exponent, both signs, NaNs and infinities among them), random
// arguments within [-745, 710] where results are neither 0 nor infinite, the edges of the
// fast path's range, and lengths that leave a remainder after groups of four.
TEST(ExpBatchTest, RandomArgumentsGiveTheLibrarysBits) {
    uint64_t state = 12345;
    auto next = [&state]() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state;
    };
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> x = {0.0,     -0.0,     0x1p-54, -0x1p-54, 0x1.fffffffffffffp-55,
                             512.0,   -512.0,   std::nextafter(512.0, 0.0),
                             -std::nextafter(512.0, 0.0), 709.78, -745.2, 1024.0, inf, -inf,
                             std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 1000000; ++i) {
        const uint64_t r = next();
        double v;
        if (i % 2) {
            std::memcpy(&v, &r, sizeof v);
        } else {
            v = -745 + 1455 * (static_cast<double>(r >> 11) * 0x1p-53);
        }
        x.push_back(v);
    }
    for (size_t n : {x.size(), size_t(1), size_t(3), size_t(6)}) {
        std::vector<double> part(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
        std::vector<double> got(n);
        exp_batch(part.data(), got.data(), static_cast<int32_t>(n));
        const int64_t at = first_difference(part, got);
        EXPECT_EQ(at, -1) << "argument " << (at >= 0 ? part[at] : 0.0);
    }
}

}  // namespace
