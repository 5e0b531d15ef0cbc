// exp over many arguments, bit for bit the C library's.
//
// The GNU C library's exp (since 2.28) reduces x to k ln2 / 128 + r, looks up 2^(k/128) as a
// scale and a tail in a table of 128 pairs, and evaluates a polynomial of degree 5 in r; on
// a CPU with FMA it runs a build of that code in which the compiler fused nine of its
// products and sums. The vector path performs the same operations in the same order, fused
// where the library's are, and reads the constants and the table from the loaded library
// itself, so nothing here restates them. Its arguments of 2^-54 <= |x| < 512 take that
// path; the library handles the others (0, tiny, huge, not finite) separately, and so
// exp_batch hands them to std::exp. Whether the library in the process really is that
// method is not taken on trust: the data must be found where that method keeps it, and at
// first use the vector path must agree with std::exp on some thousands of arguments,
// every grid distance of a range of radii among them; otherwise std::exp does all the work.

#include "core/exp_batch.h"

#include <cmath>
#include <cstring>

#if defined(__GLIBC__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VANK_EXP_VECTOR 1
#include <immintrin.h>
#include <link.h>
#endif

#if VANK_EXP_VECTOR

namespace {

// The library's record, as its exp reads it: N / ln2, -ln2 / N in two parts, the
// polynomial's coefficients of r^2 .. r^5, the rounding shift, and (after exp2's data) 128
// pairs: the tail of 2^(k/N) and its scale's bits less k << 45.
struct ExpData {
    double inv_ln2_n, neg_ln2_hi_n, neg_ln2_lo_n;
    double poly[4];
    double shift;
    const uint64_t *table;
};

constexpr int kTableOffset = 14;  // doubles from the record's start to the table

bool bits_equal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

double double_at(const unsigned char *p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether the record starts at p: N / ln2 at the start, the shift seven doubles on, the
// first pair of the table (2^0 = 1, no tail) and -ln2 / N where they belong.
bool record_at(const unsigned char *p, ExpData *data) {
    const double inv_ln2_n = 128 * 1.4426950408889634;  // 128 log2(e), exact scaling
    if (!bits_equal(double_at(p), inv_ln2_n) || !bits_equal(double_at(p + 56), 0x1.8p52))
        return false;
    uint64_t first[2];
    std::memcpy(first, p + 8 * kTableOffset, sizeof first);
    if (first[0] != 0 || first[1] != 0x3ff0000000000000u) return false;
    const double hi = double_at(p + 8), lo = double_at(p + 16);
    if (!(std::fabs(hi * 128 / -0.6931471805599453 - 1) < 1e-9) || !(std::fabs(lo) < 1e-12))
        return false;
    data->inv_ln2_n = inv_ln2_n;
    data->neg_ln2_hi_n = hi;
    data->neg_ln2_lo_n = lo;
    for (int j = 0; j < 4; ++j) data->poly[j] = double_at(p + 24 + 8 * j);
    data->shift = 0x1.8p52;
    data->table = reinterpret_cast<const uint64_t *>(p + 8 * kTableOffset);
    return true;
}

// Searches the read-only segments of the loaded libm for the record.
int find_in_object(dl_phdr_info *info, size_t, void *out) {
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libm.so")) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_R) || (ph.p_flags & PF_W)) continue;
        const unsigned char *start =
            reinterpret_cast<const unsigned char *>(info->dlpi_addr + ph.p_vaddr);
        const size_t size = ph.p_memsz;
        const size_t record = 8 * (kTableOffset + 256);
        for (size_t at = (8 - reinterpret_cast<uintptr_t>(start) % 8) % 8; at + record <= size;
             at += 8)
            if (record_at(start + at, static_cast<ExpData *>(out))) return 1;
    }
    return 0;
}

// The library's main path for four arguments, operation for operation.
__attribute__((target("avx2,fma"))) __m256d exp4(__m256d x, const ExpData &e) {
    const __m256d shift = _mm256_set1_pd(e.shift);
    const __m256d kd_shifted = _mm256_fmadd_pd(x, _mm256_set1_pd(e.inv_ln2_n), shift);
    const __m256i ki = _mm256_castpd_si256(kd_shifted);
    const __m256d kd = _mm256_sub_pd(kd_shifted, shift);
    __m256d r = _mm256_fmadd_pd(kd, _mm256_set1_pd(e.neg_ln2_hi_n), x);
    r = _mm256_fmadd_pd(kd, _mm256_set1_pd(e.neg_ln2_lo_n), r);
    const __m256i index = _mm256_slli_epi64(_mm256_and_si256(ki, _mm256_set1_epi64x(127)), 1);
    const __m256d tail =
        _mm256_i64gather_pd(reinterpret_cast<const double *>(e.table), index, 8);
    const __m256i scale_bits = _mm256_add_epi64(
        _mm256_i64gather_epi64(reinterpret_cast<const long long *>(e.table + 1), index, 8),
        _mm256_slli_epi64(ki, 45));
    const __m256d p23 = _mm256_fmadd_pd(r, _mm256_set1_pd(e.poly[1]), _mm256_set1_pd(e.poly[0]));
    const __m256d p45 = _mm256_fmadd_pd(r, _mm256_set1_pd(e.poly[3]), _mm256_set1_pd(e.poly[2]));
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d low = _mm256_fmadd_pd(p23, r2, _mm256_add_pd(r, tail));
    const __m256d tmp = _mm256_fmadd_pd(_mm256_mul_pd(r2, r2), p45, low);
    const __m256d scale = _mm256_castsi256_pd(scale_bits);
    return _mm256_fmadd_pd(scale, tmp, scale);
}

// x and out may be the same array. Arguments outside the main path's range, 2^-54 <= |x|
// < 512 (biased exponents 0x3c9 to 0x407), go to std::exp.
__attribute__((target("avx2,fma"))) void exp_vector(const ExpData &e, const double *x,
                                                    double *out, int32_t n) {
    const __m256i exponent_mask = _mm256_set1_epi64x(0x7ff);
    const __m256i below = _mm256_set1_epi64x(0x3c8), above = _mm256_set1_epi64x(0x408);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_loadu_pd(x + i);
        const __m256i top =
            _mm256_and_si256(_mm256_srli_epi64(_mm256_castpd_si256(v), 52), exponent_mask);
        const __m256i inside =
            _mm256_and_si256(_mm256_cmpgt_epi64(top, below), _mm256_cmpgt_epi64(above, top));
        const int mask = _mm256_movemask_pd(_mm256_castsi256_pd(inside));
        const __m256d y = exp4(v, e);
        if (mask == 0xf) {
            _mm256_storeu_pd(out + i, y);
            continue;
        }
        double in[4], fast[4];
        _mm256_storeu_pd(in, v);
        _mm256_storeu_pd(fast, y);
        for (int j = 0; j < 4; ++j) out[i + j] = mask >> j & 1 ? fast[j] : std::exp(in[j]);
    }
    for (; i < n; ++i) out[i] = std::exp(x[i]);
}

// Arguments for the check at first use: every -D / (2 r^2) a grid meets for D below 4096
// at a range of radii, and pseudo-random ones over the whole main range, both signs.
bool agrees_with_library(const ExpData &e) {
    constexpr int32_t kCount = 4096;
    static double x[kCount], got[kCount];
    const double radii[] = {0.3, 0.9, 1.7, 2.5, 4.1, 10, 23.7, 50, 141.4};
    for (double radius : radii) {
        const double denominator = 2 * (radius * radius);
        for (int32_t d = 0; d < kCount; ++d) x[d] = -static_cast<double>(d) / denominator;
        exp_vector(e, x, got, kCount);
        for (int32_t d = 0; d < kCount; ++d)
            if (!bits_equal(got[d], std::exp(x[d]))) return false;
    }
    uint64_t state = 0x9e3779b97f4a7c15u;
    for (int32_t i = 0; i < kCount; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double unit = static_cast<double>(state >> 11) * 0x1p-53;
        x[i] = (i % 2 ? -1 : 1) * std::ldexp(1 + unit, static_cast<int>(state % 63) - 54);
    }
    exp_vector(e, x, got, kCount);
    for (int32_t i = 0; i < kCount; ++i)
        if (!bits_equal(got[i], std::exp(x[i]))) return false;
    return true;
}

const ExpData *vector_data() {
    static ExpData data;
    static const bool usable = [] {
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return false;
        if (!dl_iterate_phdr(find_in_object, &data)) return false;
        return agrees_with_library(data);
    }();
    return usable ? &data : nullptr;
}

// The quotients for exp_batch_quotients: each D made a double exactly (below 2^52 its bits
// joined to those of 2^52, less 2^52), negated and divided, as the scalar expression does.
__attribute__((target("avx2"))) void quotients_vector(const int64_t *d, double denominator,
                                                      double *out, int32_t n) {
    const __m256d two52 = _mm256_set1_pd(0x1p52), divisor = _mm256_set1_pd(denominator);
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256i two52_bits = _mm256_castpd_si256(two52);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + i));
        const __m256d value =
            _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(v, two52_bits)), two52);
        _mm256_storeu_pd(out + i, _mm256_div_pd(_mm256_xor_pd(value, sign), divisor));
    }
    for (; i < n; ++i) out[i] = -static_cast<double>(d[i]) / denominator;
}

}  // namespace

void exp_batch_quotients(const int64_t *d, double denominator, double *out, int32_t n) {
    if (const ExpData *e = vector_data()) {
        quotients_vector(d, denominator, out, n);
        exp_vector(*e, out, out, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i) out[i] = std::exp(-static_cast<double>(d[i]) / denominator);
}

void exp_batch(const double *x, double *out, int32_t n) {
    if (const ExpData *e = vector_data()) {
        exp_vector(*e, x, out, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i) out[i] = std::exp(x[i]);
}

bool exp_batch_vectorized() { return vector_data() != nullptr; }

#else

void exp_batch(const double *x, double *out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) out[i] = std::exp(x[i]);
}

void exp_batch_quotients(const int64_t *d, double denominator, double *out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) out[i] = std::exp(-static_cast<double>(d[i]) / denominator);
}

bool exp_batch_vectorized() { return false; }

#endif
