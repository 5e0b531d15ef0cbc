// exp over many arguments at once, equal bit for bit to the C library's own exp: training's
// Gaussian factors must not depend on how they were computed.
#pragma once

#include <cstdint>

// out[i] = std::exp(x[i]) for 0 <= i < n, the very bits the C library returns. On x86-64
// with the GNU C library and a CPU with AVX2 and FMA, four at a time by the library's own
// method, with its own table and coefficients read from the loaded library, once a check
// at first use has found them to agree with it; elsewhere, and for arguments outside the
// method's main range, by calling std::exp.
void exp_batch(const double *x, double *out, int32_t n);

// out[i] = std::exp(-static_cast<double>(d[i]) / denominator) for 0 <= i < n, each
// 0 <= d[i] < 2^52: exp_batch of those quotients, formed four at a time where it can be.
void exp_batch_quotients(const int64_t *d, double denominator, double *out, int32_t n);

// True when exp_batch uses the vector path on this machine.
bool exp_batch_vectorized();
