// The map grid, its initialisation and its training.
//
// Layout: one allocation holds the MapGrid header, its row table (height row pointers) and
// the training scratch: the Gaussian factors of a step and the batch's cell index
// (cells.h); a second holds every node, row r starting at node r * width, so rows[0] is the
// block and node (r, c) is also rows[0][r * width + c]. grid_delete frees exactly these
// two. Training keeps the index in step with the nodes; whoever else writes weights says so
// (grid_weights_changed), and only then does a batch compare the two.
//
// The default lattice (rectangular, open edges) takes the step's fast paths below; the other
// lattices take update_lattice, which asks core/lattice.h for every key and is checked
// against the plain reference step like them.
//
// Training keeps three things true: it never allocates; the winner is the node nearest to
// the pattern, the highest row and then the highest column among equal distances; and every
// weight is computed by the same operations in the same order on every path, so results
// are the same bit for bit wherever they run.

#include "core/grid.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/cells.h"
#include "core/exp_batch.h"
#include "core/pattern.h"
#include "core/winner.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define VANK_PULL_AVX 1
#include <immintrin.h>
#endif

namespace {

void *(*g_allocate)(size_t) = std::malloc;
RandomSource g_random = random_uniform;

// Above every distance that fits in a grid (a row or column offset stays below 2^31), and
// its square still fits in 64 bits, so comparing D with m * m keeps its meaning.
constexpr double kCutoffBound = 2147483648.0;

// The cut-off m for the reach e (3 radii or 1 radius). Converting a double outside the
// integer range, or NaN, to an integer is undefined, so e is clamped first. A NaN or
// negative reach counts as 0: the winner still moves, nothing else does.
int64_t cutoff_from_reach(double e) {
    if (!(e > 0.0)) return 0;
    if (e >= kCutoffBound) return static_cast<int64_t>(kCutoffBound);
    return static_cast<int64_t>(e);
}

int64_t step_cutoff(bool gaussian, double radius) {
    return cutoff_from_reach(gaussian ? 3 * radius : radius);
}

// The Gaussian factors of one step, one per distinct squared grid distance D, each from the
// same expression. A step first computes those of every D its disc holds, so that its update
// only looks them up; a D beyond the table (radii above 85) is computed where it is met.
// Entries stamped with an older step are stale, so no step clears the table. On the
// hexagonal lattice the table holds keys, 4 D (core/lattice.h), so it may be four times as
// long for the same radii.
constexpr int64_t kFactorTable = 65536;

struct FactorTable {
    int64_t size;  // entries: D from 0 to size - 1
    uint32_t current;  // the stamp of this step's entries
    double *value;
    uint32_t *stamp;
    int64_t *list;  // size + 1: the D a step computes
};

struct GridScratch {
    FactorTable factors;
    CellIndex cells;
};

double gaussian_compute(double denominator, int64_t d) {
    // A radius of 0, or one so small that its square underflows, would give exp(-0/0) for
    // the winner: the profile has shrunk to the winner alone.
    if (denominator == 0.0) return d == 0 ? 1.0 : 0.0;
    return std::exp(-static_cast<double>(d) / denominator);
}

// The largest b with b * b <= v, for 0 <= v < 2^63.
int64_t isqrt(int64_t v) {
    int64_t b = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (b > 0 && b * b > v) --b;
    while ((b + 1) * (b + 1) <= v) ++b;
    return b;
}

// Computes the factor of every D = a^2 + b^2 <= m2 with row offset a <= rows and column
// offset b <= columns: exactly the distances the step's clipped disc holds.
void factors_prepare(FactorTable &f, double denominator, int64_t rows, int64_t columns,
                     int64_t m2) {
    if (++f.current == 0) {
        std::memset(f.stamp, 0, static_cast<size_t>(f.size) * sizeof(uint32_t));
        f.current = 1;
    }
    int64_t n = 0;
    for (int64_t a = 0; a <= rows; ++a) {
        const int64_t a2 = a * a;
        int64_t last = isqrt(m2 - a2);
        if (last > columns) last = columns;
        // (a, b) with b < a gives the D of (b, a), which this loop meets too when a is
        // within the columns.
        for (int64_t b = a <= columns ? a : 0; b <= last; ++b) {
            const int64_t d = a2 + b * b;
            if (d >= f.size) break;
            // Without a branch: whether D is new this step is a coin toss at large radii.
            f.list[n] = d;
            n += f.stamp[d] != f.current;
            f.stamp[d] = f.current;
        }
    }
    if (denominator == 0.0) {
        for (int64_t j = 0; j < n; ++j)
            f.value[f.list[j]] = gaussian_compute(denominator, f.list[j]);
        return;
    }
    // gaussian_compute's expression for many D at once (every D is below the table's size).
    constexpr int32_t kChunk = 64;
    double factor[kChunk];
    for (int64_t j = 0; j < n; j += kChunk) {
        const int32_t k = n - j < kChunk ? static_cast<int32_t>(n - j) : kChunk;
        exp_batch_quotients(f.list + j, denominator, factor, k);
        for (int32_t i = 0; i < k; ++i) f.value[f.list[j + i]] = factor[i];
    }
}

// The factor of a lattice key k, D = k * unit exactly (core/lattice.h): on the rectangular
// lattice (unit 1) the very value of gaussian_compute.
double gaussian_compute_key(double denominator, double unit, int64_t k) {
    if (denominator == 0.0) return k == 0 ? 1.0 : 0.0;
    return std::exp(-(static_cast<double>(k) * unit) / denominator);
}

// Hexagonal lattice: the factor of every key x^2 + 3 y^2 <= reach with row offset y <= rows
// and half-node column offset x <= columns, x of y's parity (an odd row offset shifts the
// columns by half a node): a few more than the disc holds, never fewer. exp_batch gives
// std::exp's bits, so each is gaussian_compute_key's value.
void factors_prepare_hex(FactorTable &f, double denominator, int64_t rows, int64_t columns,
                         int64_t reach) {
    if (++f.current == 0) {
        std::memset(f.stamp, 0, static_cast<size_t>(f.size) * sizeof(uint32_t));
        f.current = 1;
    }
    int64_t n = 0;
    for (int64_t y = 0; y <= rows && 3 * y * y <= reach; ++y) {
        const int64_t y3 = 3 * y * y;
        int64_t last = isqrt(reach - y3);
        if (last > columns) last = columns;
        for (int64_t x = y & 1; x <= last; x += 2) {
            const int64_t k = x * x + y3;
            if (k >= f.size) break;
            // Without a branch, as factors_prepare.
            f.list[n] = k;
            n += f.stamp[k] != f.current;
            f.stamp[k] = f.current;
        }
    }
    if (denominator == 0.0) {
        for (int64_t j = 0; j < n; ++j)
            f.value[f.list[j]] = gaussian_compute_key(denominator, 0.25, f.list[j]);
        return;
    }
    constexpr int32_t kChunk = 64;
    double argument[kChunk], factor[kChunk];
    for (int64_t j = 0; j < n; j += kChunk) {
        const int32_t k = n - j < kChunk ? static_cast<int32_t>(n - j) : kChunk;
        for (int32_t i = 0; i < k; ++i)
            argument[i] = -(static_cast<double>(f.list[j + i]) * 0.25) / denominator;
        exp_batch(argument, factor, k);
        for (int32_t i = 0; i < k; ++i) f.value[f.list[j + i]] = factor[i];
    }
}

inline double factor_of_key(const FactorTable &f, double denominator, double unit, int64_t k) {
    return k < f.size ? f.value[k] : gaussian_compute_key(denominator, unit, k);
}

inline double factor_of(const FactorTable &f, double denominator, int64_t d) {
    return d < f.size ? f.value[d] : gaussian_compute(denominator, d);
}

// Notes a node the update is about to pull, before it moves.
void report_node(StepReport *report, int64_t r, int64_t c, const MapNode &node, double k) {
    if (report->moved_count < report->capacity) {
        MovedNode &m = report->moved[report->moved_count];
        m.row = static_cast<int32_t>(r);
        m.col = static_cast<int32_t>(c);
        m.factor = k;
        m.x = node.x;
        m.y = node.y;
        m.z = node.z;
    }
    ++report->moved_count;
}

// Pulls nodes first .. last of row r, dr2 its squared distance from the winner's row,
// toward p. With kCopy the weights are the batch's copy (cx, cy, cz, indexed like the row)
// and the nodes (`row`) receive the new ones too unless `row` is none; without, the nodes
// themselves. With kReport each node is noted in *report before it moves. The batch's
// instances have no trace of the report.
template <bool kGaussian, bool kCopy, bool kReport>
void row_pull(MapNode *row, double *cx, double *cy, double *cz, int64_t r, int64_t first,
              int64_t last, int64_t win_col, int64_t dr2, double px, double py, double pz,
              double rate, const FactorTable &factors, double denominator, StepReport *report) {
    for (int64_t c = first; c <= last; ++c) {
        double k = rate;
        if (kGaussian) {
            const int64_t d = (c - win_col) * (c - win_col) + dr2;
            k = rate * factor_of(factors, denominator, d);
        }
        if (kReport) report_node(report, r, c, row[c], k);
        const double ox = kCopy ? cx[c] : row[c].x;
        const double oy = kCopy ? cy[c] : row[c].y;
        const double oz = kCopy ? cz[c] : row[c].z;
        const double x = ox + k * (px - ox);
        const double y = oy + k * (py - oy);
        const double z = oz + k * (pz - oz);
        if (kCopy) {
            cx[c] = x;
            cy[c] = y;
            cz[c] = z;
        }
        if (!kCopy || row) {
            row[c].x = x;
            row[c].y = y;
            row[c].z = z;
        }
    }
}

#if VANK_PULL_AVX
// Nodes c .. c + 3 of the copy pulled by the factors k, each weight w + k (p - w) with one
// rounding per operation, and written back to the nodes too when there are nodes (row).
__attribute__((target("avx2"), always_inline)) inline void pull4_avx2(
    __m256d k, __m256d vpx, __m256d vpy, __m256d vpz, double *cx, double *cy, double *cz,
    MapNode *row) {
    const __m256d x = _mm256_loadu_pd(cx), y = _mm256_loadu_pd(cy), z = _mm256_loadu_pd(cz);
    const __m256d nx = _mm256_add_pd(x, _mm256_mul_pd(k, _mm256_sub_pd(vpx, x)));
    const __m256d ny = _mm256_add_pd(y, _mm256_mul_pd(k, _mm256_sub_pd(vpy, y)));
    const __m256d nz = _mm256_add_pd(z, _mm256_mul_pd(k, _mm256_sub_pd(vpz, z)));
    _mm256_storeu_pd(cx, nx);
    _mm256_storeu_pd(cy, ny);
    _mm256_storeu_pd(cz, nz);
    if (!row) return;
    const __m256d xy02 = _mm256_unpacklo_pd(nx, ny), xy13 = _mm256_unpackhi_pd(nx, ny);
    const __m128d z01 = _mm256_castpd256_pd128(nz), z23 = _mm256_extractf128_pd(nz, 1);
    _mm_storeu_pd(&row[0].x, _mm256_castpd256_pd128(xy02));
    _mm_storeu_pd(&row[1].x, _mm256_castpd256_pd128(xy13));
    _mm_storeu_pd(&row[2].x, _mm256_extractf128_pd(xy02, 1));
    _mm_storeu_pd(&row[3].x, _mm256_extractf128_pd(xy13, 1));
    _mm_storel_pd(&row[0].z, z01);
    _mm_storeh_pd(&row[1].z, z01);
    _mm_storel_pd(&row[2].z, z23);
    _mm_storeh_pd(&row[3].z, z23);
}

// row_pull<kGaussian, true, false> four nodes at a time, with the same subtraction, product
// and sum for every weight (the build forbids contracting them, and the target has no
// fused multiply-add).
template <bool kGaussian>
__attribute__((target("avx2"))) void row_pull_avx2(MapNode *row, double *cx, double *cy,
                                                   double *cz, int64_t r, int64_t first,
                                                   int64_t last, int64_t win_col, int64_t dr2,
                                                   double px, double py, double pz, double rate,
                                                   const FactorTable &factors,
                                                   double denominator) {
    int64_t c = first;
    const int64_t left = win_col - first, right = last - win_col;
    const int64_t far = left > right ? left : right;
    // Only rows whose every D is in the table, and offsets that fit the 32-bit products.
    if (!kGaussian || (far * far + dr2 < factors.size)) {
        const __m256d vpx = _mm256_set1_pd(px), vpy = _mm256_set1_pd(py),
                      vpz = _mm256_set1_pd(pz), vrate = _mm256_set1_pd(rate);
        const __m256i lanes = _mm256_setr_epi64x(0, 1, 2, 3), vdr2 = _mm256_set1_epi64x(dr2);
        for (; c + 3 <= last; c += 4) {
            __m256d k = vrate;
            if (kGaussian) {
                const __m256i col = _mm256_add_epi64(_mm256_set1_epi64x(c - win_col), lanes);
                const __m256i d = _mm256_add_epi64(_mm256_mul_epi32(col, col), vdr2);
                k = _mm256_mul_pd(vrate, _mm256_i64gather_pd(factors.value, d, 8));
            }
            pull4_avx2(k, vpx, vpy, vpz, cx + c, cy + c, cz + c, row ? row + c : nullptr);
        }
    }
    row_pull<kGaussian, true, false>(row, cx, cy, cz, r, c, last, win_col, dr2, px, py, pz,
                                     rate, factors, denominator, nullptr);
}
#endif

// Room for the largest key of either lattice: the hexagonal one's, (2 w + 1)^2 + 3 h^2 with
// w and h the largest column and row offsets, is the larger.
int64_t factor_entries(int32_t width, int32_t height) {
    constexpr int64_t most = 4 * kFactorTable;
    if (width > most || height > most) return most;
    const int64_t w = width - 1, h = height - 1;
    const int64_t largest = (2 * w + 1) * (2 * w + 1) + 3 * h * h;
    return largest + 1 < most ? largest + 1 : most;
}

size_t align8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }

// Bytes of the header allocation: the record, the row table, the scratch record, the factor
// table and the cell index, each 8-byte aligned. 0 when that does not fit in a size_t.
size_t header_bytes(int32_t width, int32_t height) {
    const int32_t count = width * height;
    const size_t cells = cells_bytes(count);
    if (cells == 0) return 0;
    const uint64_t factors = static_cast<uint64_t>(factor_entries(width, height));
    const uint64_t total = align8(sizeof(MapGrid) + static_cast<uint64_t>(height) * sizeof(MapNode *)) +
                           align8(sizeof(GridScratch)) +
                           factors * (sizeof(double) + sizeof(uint32_t) + sizeof(int64_t)) +
                           sizeof(int64_t) + 8 + cells;
    if (total > SIZE_MAX) return 0;
    return static_cast<size_t>(total);
}

GridScratch *grid_scratch(const MapGrid *grid) {
    const size_t table = align8(sizeof(MapGrid) + static_cast<size_t>(grid->height) * sizeof(MapNode *));
    return reinterpret_cast<GridScratch *>(reinterpret_cast<char *>(const_cast<MapGrid *>(grid)) + table);
}

// Lays out the scratch after the row table (grid_create).
void scratch_init(MapGrid *grid) {
    GridScratch *s = grid_scratch(grid);
    char *at = reinterpret_cast<char *>(s) + align8(sizeof(GridScratch));
    FactorTable &f = s->factors;
    f.size = factor_entries(grid->width, grid->height);
    f.current = 0;
    f.value = reinterpret_cast<double *>(at);
    at += static_cast<size_t>(f.size) * sizeof(double);
    f.list = reinterpret_cast<int64_t *>(at);
    at += static_cast<size_t>(f.size + 1) * sizeof(int64_t);
    f.stamp = reinterpret_cast<uint32_t *>(at);
    at += static_cast<size_t>(f.size) * sizeof(uint32_t);
    std::memset(f.stamp, 0, static_cast<size_t>(f.size) * sizeof(uint32_t));
    at = reinterpret_cast<char *>(align8(reinterpret_cast<uintptr_t>(at)));
    s->cells = cells_at(at, grid->width * grid->height);
}

}  // namespace

MapGrid *grid_create(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return nullptr;
    const int64_t count = static_cast<int64_t>(width) * height;
    if (count > INT32_MAX) return nullptr;
    // Only a 32-bit size_t can overflow here.
    if (static_cast<uint64_t>(count) > SIZE_MAX / sizeof(MapNode)) return nullptr;
    const size_t header = header_bytes(width, height);
    if (header == 0) return nullptr;

    MapGrid *grid = static_cast<MapGrid *>(g_allocate(header));
    MapNode *nodes = nullptr;
    if (!grid) goto fail;
    nodes = static_cast<MapNode *>(g_allocate(static_cast<size_t>(count) * sizeof(MapNode)));
    if (!nodes) goto fail;

    grid->width = width;
    grid->height = height;
    grid->lattice = LatticeRectangular;
    grid->edges = EdgesOpen;
    // sizeof(MapGrid) is a multiple of a pointer's alignment, so the table right after the
    // header is aligned.
    grid->rows = reinterpret_cast<MapNode **>(grid + 1);
    for (int32_t r = 0; r < height; ++r) grid->rows[r] = nodes + static_cast<size_t>(r) * width;
    scratch_init(grid);
    return grid;

fail:
    std::free(grid);
    return nullptr;
}

void grid_delete(MapGrid *grid) {
    if (!grid) return;
    std::free(grid->rows[0]);
    std::free(grid);
}

bool grid_set_lattice(MapGrid *grid, int32_t lattice, int32_t edges) {
    if (!lattice_valid(lattice, edges, grid->width, grid->height)) return false;
    grid->lattice = lattice;
    grid->edges = edges;
    return true;
}

void grid_set_allocator(void *(*allocate)(size_t)) {
    g_allocate = allocate ? allocate : std::malloc;
}

void grid_weights_changed(MapGrid *grid) { grid_scratch(grid)->cells.stale = true; }

void grid_randomize(MapGrid *grid, RandomSource random, double rx, double ry, double rz) {
    grid_weights_changed(grid);
    for (int32_t r = grid->height - 1; r >= 0; --r) {
        MapNode *row = grid->rows[r];
        for (int32_t c = grid->width - 1; c >= 0; --c) {
            // Separate statements: the draws must happen in the order x, y, z.
            const double x = random() * (2 * rx) - rx;
            const double y = random() * (2 * ry) - ry;
            const double z = random() * (2 * rz) - rz;
            row[c].x = x;
            row[c].y = y;
            row[c].z = z;
        }
    }
}

namespace {

// What every node of one step's update shares.
struct Pull {
    double px, py, pz;
    double rate;
    const FactorTable *factors;
    double denominator;
    double unit;  // D = key * unit
    int64_t width;
    bool copy_only;  // the nodes are left for the batch to bring in step
    bool vector;     // the copy's rows four nodes at a time (AVX2)
    StepReport *report;
};

// Pulls nodes first .. last of row r toward p; row_term and dp (the rows' parity
// difference) are the row's share of every key (core/lattice.h), which on the lattice
// kType gives each node's D with the column difference c - win_col taken as it stands (on a
// torus the caller passes the winner's column shifted by a whole width where the short way
// goes round). With kCopy the weights are the batch's copy (cx, cy, cz, indexed like the
// row) and the nodes (`row`) receive the new ones too unless `row` is none; without, the
// nodes themselves. With kReport each node is noted in *report before it moves. The
// batch's instances have no trace of the report.
template <int32_t kType, bool kGaussian, bool kCopy, bool kReport>
void lattice_row_pull(const Pull &p, MapNode *row, double *cx, double *cy, double *cz, int64_t r,
              int64_t first, int64_t last, int64_t win_col, int64_t row_term, int64_t dp) {
    const Lattice lattice{p.width, 0, kType, EdgesOpen};
    // In locals: a store to a weight could otherwise be taken to change them.
    const double px = p.px, py = p.py, pz = p.pz, rate = p.rate;
    const double denominator = p.denominator, unit = p.unit;
    const FactorTable &factors = *p.factors;
    for (int64_t c = first; c <= last; ++c) {
        double k = rate;
        if (kGaussian) {
            const int64_t key = lattice_column_term(lattice, c - win_col, dp) + row_term;
            k = rate * factor_of_key(factors, denominator, unit, key);
        }
        if (kReport) report_node(p.report, r, c, row[c], k);
        const double ox = kCopy ? cx[c] : row[c].x;
        const double oy = kCopy ? cy[c] : row[c].y;
        const double oz = kCopy ? cz[c] : row[c].z;
        const double x = ox + k * (px - ox);
        const double y = oy + k * (py - oy);
        const double z = oz + k * (pz - oz);
        if (kCopy) {
            cx[c] = x;
            cy[c] = y;
            cz[c] = z;
        }
        if (!kCopy || row) {
            row[c].x = x;
            row[c].y = y;
            row[c].z = z;
        }
    }
}

// The runs of indices centre + lo .. centre + hi on a side of n nodes, ascending: clipped to
// the side when its edges are open; round the cycle when they are wrapped, every index at
// most once. A run that is not empty holds the centre (lo <= 0 <= hi). Returns the number
// of runs (0 to 2) written to run[].
int side_runs(int64_t centre, int64_t lo, int64_t hi, int64_t n, bool wrapped,
              int64_t run[2][2]) {
    if (lo > hi) return 0;
    int64_t a = centre + lo, b = centre + hi;
    if (!wrapped) {
        if (a < 0) a = 0;
        if (b >= n) b = n - 1;
        if (a > b) return 0;
        run[0][0] = a;
        run[0][1] = b;
        return 1;
    }
    if (b - a + 1 >= n) {
        run[0][0] = 0;
        run[0][1] = n - 1;
        return 1;
    }
    if (a < 0 || b >= n) {
        // The run reaches past one end (not both: it is shorter than the side); the part
        // beyond continues at the other end.
        run[0][0] = 0;
        run[0][1] = a < 0 ? b : b - n;
        run[1][0] = a < 0 ? a + n : a;
        run[1][1] = n - 1;
        return 2;
    }
    run[0][0] = a;
    run[0][1] = b;
    return 1;
}

// floor(a / 2) for any sign.
inline int64_t floor_half(int64_t a) { return a >= 0 ? a / 2 : -((1 - a) / 2); }

#if VANK_PULL_AVX
// lattice_row_pull<kType, kGaussian, true, false> four nodes at a time, as row_pull_avx2
// does it: the same subtraction, product and sum for every weight, and each lane's key
// (s (c - win_col) + dp)^2 + row_term, s = 2 on the hexagonal lattice and 1 otherwise,
// the column term of lattice_column_term with open edges.
template <int32_t kType, bool kGaussian>
__attribute__((target("avx2"))) void lattice_row_pull_avx2(const Pull &p, MapNode *row,
                                                           double *cx, double *cy, double *cz,
                                                           int64_t r, int64_t first,
                                                           int64_t last, int64_t win_col,
                                                           int64_t row_term, int64_t dp) {
    int64_t c = first;
    const int64_t s = kType == LatticeHexagonal ? 2 : 1;
    const int64_t a = s * (first - win_col) + dp, b = s * (last - win_col) + dp;
    const int64_t far = std::max(a < 0 ? -a : a, b < 0 ? -b : b);
    // Only rows whose every key is in the table, and offsets that fit the 32-bit products.
    if (!kGaussian || (far < 65536 && far * far + row_term < p.factors->size)) {
        const __m256d vpx = _mm256_set1_pd(p.px), vpy = _mm256_set1_pd(p.py),
                      vpz = _mm256_set1_pd(p.pz), vrate = _mm256_set1_pd(p.rate);
        const __m256i lanes = _mm256_setr_epi64x(0, s, 2 * s, 3 * s);
        const __m256i vrow = _mm256_set1_epi64x(row_term);
        const double *values = p.factors->value;
        for (; c + 3 <= last; c += 4) {
            __m256d k = vrate;
            if (kGaussian) {
                const __m256i col =
                    _mm256_add_epi64(_mm256_set1_epi64x(s * (c - win_col) + dp), lanes);
                const __m256i d = _mm256_add_epi64(_mm256_mul_epi32(col, col), vrow);
                k = _mm256_mul_pd(vrate, _mm256_i64gather_pd(values, d, 8));
            }
            pull4_avx2(k, vpx, vpy, vpz, cx + c, cy + c, cz + c, row ? row + c : nullptr);
        }
    }
    lattice_row_pull<kType, kGaussian, true, false>(p, row, cx, cy, cz, r, c, last, win_col,
                                                    row_term, dp);
}
#endif

// One row's nodes through row_pull in the mode the step asks for.
template <int32_t kType>
void lattice_row_dispatch(const Pull &p, MapNode *row, CellIndex *cells, bool gaussian, int64_t r,
                  int64_t first, int64_t last, int64_t win_col, int64_t row_term, int64_t dp) {
    if (p.report) {
        if (gaussian)
            lattice_row_pull<kType, true, false, true>(p, row, nullptr, nullptr, nullptr, r, first, last,
                                               win_col, row_term, dp);
        else
            lattice_row_pull<kType, false, false, true>(p, row, nullptr, nullptr, nullptr, r, first,
                                                last, win_col, row_term, dp);
        return;
    }
    if (!cells) {
        if (gaussian)
            lattice_row_pull<kType, true, false, false>(p, row, nullptr, nullptr, nullptr, r, first,
                                                last, win_col, row_term, dp);
        else
            lattice_row_pull<kType, false, false, false>(p, row, nullptr, nullptr, nullptr, r, first,
                                                 last, win_col, row_term, dp);
        return;
    }
    const int64_t at = r * p.width;
    if (p.copy_only) row = nullptr;
#if VANK_PULL_AVX
    if (p.vector) {
        if (gaussian)
            lattice_row_pull_avx2<kType, true>(p, row, cells->x + at, cells->y + at,
                                               cells->z + at, r, first, last, win_col, row_term,
                                               dp);
        else
            lattice_row_pull_avx2<kType, false>(p, row, cells->x + at, cells->y + at,
                                                cells->z + at, r, first, last, win_col,
                                                row_term, dp);
    } else
#endif
    if (gaussian)
        lattice_row_pull<kType, true, true, false>(p, row, cells->x + at, cells->y + at, cells->z + at, r,
                                           first, last, win_col, row_term, dp);
    else
        lattice_row_pull<kType, false, true, false>(p, row, cells->x + at, cells->y + at, cells->z + at,
                                            r, first, last, win_col, row_term, dp);
    if (cells->built)
        cells_moved(cells, static_cast<int32_t>(at + first), static_cast<int32_t>(at + last));
}

// Columns first .. last of row r on a torus, cut where the short way round changes side:
// in half-nodes the column difference is x = 2 (c - win_col) + dp (dp = 0 on the
// rectangular lattice, whose x is then twice its difference), and x < -width goes round
// to the right (the winner a width further left), x > width round to the left. Within
// each piece the key is the open lattice's, from the shifted winner column.
template <int32_t kType>
void torus_columns(const Pull &p, MapNode *row, CellIndex *cells, bool gaussian, int64_t r,
                   int64_t first, int64_t last, int64_t win_col, int64_t row_term, int64_t dp) {
    const int64_t w = p.width;
    // The last column with x < -w, and the first with x > w.
    const int64_t left_end = floor_half(2 * win_col - w - dp - 1);
    const int64_t right_start = floor_half(2 * win_col + w - dp) + 1;
    const int64_t piece[3][3] = {{first, left_end < last ? left_end : last, win_col - w},
                                 {left_end + 1 > first ? left_end + 1 : first,
                                  right_start - 1 < last ? right_start - 1 : last, win_col},
                                 {right_start > first ? right_start : first, last, win_col + w}};
    for (const auto &q : piece)
        if (q[0] <= q[1])
            lattice_row_dispatch<kType>(p, row, cells, gaussian, r, q[0], q[1], q[2], row_term, dp);
}

// The update on the lattice kType with edges kEdges: the rows within reach of the winner,
// ascending, and in each the run (or on a torus the runs) of columns within reach. On a
// torus a run that would go round the whole side is the whole side once, each node then
// taking its own short way; otherwise the run's nodes are all within reach the short way
// round (a node with a shorter way round would be in the run twice, so the run would be
// longer than the side).
template <int32_t kType, int32_t kEdges>
void update_rows(MapGrid *grid, const Pull &p, int64_t win_row, int64_t win_col,
                 int64_t reach, bool gaussian, CellIndex *cells) {
    const Lattice lattice{grid->width, grid->height, kType, kEdges};
    const bool wrapped = kEdges == EdgesWrapped;
    const bool hex = kType == LatticeHexagonal;
    // Rows whose own term is within reach: 3 dr^2 (hexagonal) or dr^2 <= reach.
    const int64_t dr_max = isqrt(hex ? reach / 3 : reach);
    int64_t rows[2][2];
    const int row_runs = side_runs(win_row, -dr_max, dr_max, grid->height, wrapped, rows);
    for (int i = 0; i < row_runs; ++i) {
        for (int64_t r = rows[i][0]; r <= rows[i][1]; ++r) {
            const int64_t row_term = lattice_row_term(lattice, r - win_row);
            if (row_term > reach) continue;
            const int64_t s = isqrt(reach - row_term);
            // Column offsets dc with the column term within s^2: |dc| <= s, or on the
            // hexagonal lattice |2 dc + dp| <= s.
            const int64_t dp = hex ? (r & 1) - (win_row & 1) : 0;
            const int64_t lo = hex ? -floor_half(s + dp) : -s;
            const int64_t hi = hex ? floor_half(s - dp) : s;
            int64_t columns[2][2];
            const int column_runs = side_runs(win_col, lo, hi, grid->width, wrapped, columns);
            for (int j = 0; j < column_runs; ++j) {
                if (wrapped)
                    torus_columns<kType>(p, grid->rows[r], cells, gaussian, r, columns[j][0],
                                         columns[j][1], win_col, row_term, dp);
                else
                    lattice_row_dispatch<kType>(p, grid->rows[r], cells, gaussian, r, columns[j][0],
                                        columns[j][1], win_col, row_term, dp);
            }
        }
    }
}

// train_update on any lattice but the rectangular one with open edges (its caller has
// filled the report's winner and cut-off).
void update_lattice(MapGrid *grid, int64_t win_row, int64_t win_col, double px, double py,
                    double pz, double rate, bool gaussian, double radius, int64_t m,
                    CellIndex *cells, bool copy_only, StepReport *report) {
    const int64_t width = grid->width;
    const int64_t height = grid->height;
    // Every node is nearer than width + height, so a larger cut-off reaches the same nodes;
    // below it the keys stay far from overflowing.
    const int64_t m_eff = m < width + height ? m : width + height;
    const int32_t type = grid->lattice;
    const bool wrapped = grid->edges == EdgesWrapped;
    const int64_t reach = lattice_reach_key(type, m_eff);

    FactorTable &factors = grid_scratch(grid)->factors;
    const double denominator = 2 * (radius * radius);
    const Pull p{px,
                 py,
                 pz,
                 rate,
                 &factors,
                 denominator,
                 lattice_unit(type),
                 width,
                 copy_only,
                 cells != nullptr && winner_search_vectorized(),
                 report};
    if (gaussian) {
        // The largest row and column offsets the step's reach meets.
        int64_t rows, columns;
        if (wrapped) {
            rows = height / 2;
            columns = type == LatticeHexagonal ? width : width / 2;
        } else {
            const int64_t up = win_row, down = height - 1 - win_row;
            const int64_t left = win_col, right = width - 1 - win_col;
            rows = up > down ? up : down;
            columns = left > right ? left : right;
            if (type == LatticeHexagonal) columns = 2 * columns + 1;
        }
        if (type == LatticeHexagonal) {
            factors_prepare_hex(factors, denominator, rows, columns, reach);
        } else {
            if (rows > m_eff) rows = m_eff;
            if (columns > m_eff) columns = m_eff;
            factors_prepare(factors, denominator, rows, columns, reach);
        }
    }
    if (type == LatticeHexagonal && wrapped)
        update_rows<LatticeHexagonal, EdgesWrapped>(grid, p, win_row, win_col, reach, gaussian,
                                                    cells);
    else if (type == LatticeHexagonal)
        update_rows<LatticeHexagonal, EdgesOpen>(grid, p, win_row, win_col, reach, gaussian,
                                                 cells);
    else
        update_rows<LatticeRectangular, EdgesWrapped>(grid, p, win_row, win_col, reach, gaussian,
                                                      cells);
}

// The update half of a training step: pulls the nodes within m grid steps of the winner
// (index into the node block) toward p, rows and then columns ascending. With `cells`, the
// weights are the copy's and the cells follow, and the nodes receive the new weights too
// unless `copy_only` (the batch then brings them in step at its end); with `report`, every
// node pulled is noted first (a reported step keeps no cells).
void train_update(MapGrid *grid, int32_t winner, double px, double py, double pz,
                  double rate, bool gaussian, double radius, int64_t m, CellIndex *cells,
                  bool copy_only, StepReport *report) {
    const int64_t width = grid->width;
    const int64_t height = grid->height;
    const int64_t win_row = winner / width;
    const int64_t win_col = winner % width;
    const int64_t m2 = m * m;
    const int64_t row_lo = win_row - m < 0 ? 0 : win_row - m;
    const int64_t row_hi = win_row + m >= height ? height - 1 : win_row + m;
    const int64_t col_lo = win_col - m < 0 ? 0 : win_col - m;
    const int64_t col_hi = win_col + m >= width ? width - 1 : win_col + m;
    if (report) {
        report->winner_row = static_cast<int32_t>(win_row);
        report->winner_col = static_cast<int32_t>(win_col);
        report->cutoff = m;
        report->moved_count = 0;
    }

    // A step without the batch's index leaves its copy behind.
    if (!cells) grid_scratch(grid)->cells.stale = true;
    if (grid->lattice != LatticeRectangular || grid->edges != EdgesOpen) {
        update_lattice(grid, win_row, win_col, px, py, pz, rate, gaussian, radius, m, cells,
                       copy_only, report);
        return;
    }
    FactorTable &factors = grid_scratch(grid)->factors;
    const double denominator = 2 * (radius * radius);
    if (gaussian) {
        const int64_t rows = win_row - row_lo > row_hi - win_row ? win_row - row_lo : row_hi - win_row;
        const int64_t columns =
            win_col - col_lo > col_hi - win_col ? win_col - col_lo : col_hi - win_col;
        factors_prepare(factors, denominator, rows, columns, m2);
    }
#if VANK_PULL_AVX
    const bool vector = cells && winner_search_vectorized();
#endif
    for (int64_t r = row_lo; r <= row_hi; ++r) {
        const int64_t dr2 = (r - win_row) * (r - win_row);
        // The disc's chord on this row: the columns with D <= m^2.
        const int64_t chord = isqrt(m2 - dr2);
        const int64_t first = win_col - chord > col_lo ? win_col - chord : col_lo;
        const int64_t last = win_col + chord < col_hi ? win_col + chord : col_hi;
        MapNode *row = grid->rows[r];
        if (report) {
            if (gaussian) {
                row_pull<true, false, true>(row, nullptr, nullptr, nullptr, r, first, last,
                                            win_col, dr2, px, py, pz, rate, factors,
                                            denominator, report);
            } else {
                row_pull<false, false, true>(row, nullptr, nullptr, nullptr, r, first, last,
                                             win_col, dr2, px, py, pz, rate, factors,
                                             denominator, report);
            }
            continue;
        }
        if (!cells) {
            if (gaussian) {
                row_pull<true, false, false>(row, nullptr, nullptr, nullptr, r, first, last,
                                             win_col, dr2, px, py, pz, rate, factors,
                                             denominator, nullptr);
            } else {
                row_pull<false, false, false>(row, nullptr, nullptr, nullptr, r, first, last,
                                              win_col, dr2, px, py, pz, rate, factors,
                                              denominator, nullptr);
            }
            continue;
        }
        const int64_t at = r * width;
        if (copy_only) row = nullptr;
#if VANK_PULL_AVX
        if (vector) {
            if (gaussian) {
                row_pull_avx2<true>(row, cells->x + at, cells->y + at, cells->z + at, r, first,
                                    last, win_col, dr2, px, py, pz, rate, factors, denominator);
            } else {
                row_pull_avx2<false>(row, cells->x + at, cells->y + at, cells->z + at, r, first,
                                     last, win_col, dr2, px, py, pz, rate, factors, denominator);
            }
        } else
#endif
        if (gaussian) {
            row_pull<true, true, false>(row, cells->x + at, cells->y + at, cells->z + at, r,
                                        first, last, win_col, dr2, px, py, pz, rate, factors,
                                        denominator, nullptr);
        } else {
            row_pull<false, true, false>(row, cells->x + at, cells->y + at, cells->z + at, r,
                                         first, last, win_col, dr2, px, py, pz, rate, factors,
                                         denominator, nullptr);
        }
        if (cells->built)
            cells_moved(cells, static_cast<int32_t>(at + first), static_cast<int32_t>(at + last));
    }
}

// A batch shorter than this, or a grid smaller, scans the nodes themselves: bringing the
// copy in step costs about two scans.
constexpr int32_t kIndexSteps = 8;
constexpr int32_t kIndexNodes = 256;

// A step whose square of reach holds more than 1/kDropShare of the nodes moves so many that
// keeping the cells costs more than scanning the copy (a node that changes cell costs some
// hundred times what scanning a node does); the cells are given up, and built again once
// a step's square holds less than 1/kBuildShare.
constexpr int64_t kDropShare = 64;
constexpr int64_t kBuildShare = 128;

// The cells read more than this many nodes per search on average when their lattice no
// longer suits the map (all nodes drawn into a few cells): then a scan is cheaper.
bool cells_crowded(const CellIndex &cells) {
    constexpr int64_t kJudgedAfter = 64;  // searches
    return cells.searches >= kJudgedAfter &&
           cells.visited > cells.searches * (cells.count / 8 + 64);
}

bool is_plus_zero(double v) { return v == 0 && !std::signbit(v); }

// Whether this step searches the cells (keeping them) or scans the copy.
bool step_uses_cells(CellIndex &cells, const MapGrid *grid, int64_t m) {
    const int64_t side = 2 * m + 1;
    const int64_t reach = (side < grid->height ? side : grid->height) *
                          (side < grid->width ? side : grid->width);
    const int64_t count = static_cast<int64_t>(grid->width) * grid->height;
    if (cells.built) {
        if (cells_crowded(cells)) cells.crowded = true;
        if (cells.crowded || reach * kDropShare > count) cells.built = false;
        return cells.built;
    }
    if (cells.crowded || reach * kBuildShare > count) return false;
    cells_build(&cells, grid->rows[0], shape_is_spatial(app.params.shape));
    return true;
}

// One training step on app: a pattern, the count, the schedules, the winner and the
// update. The batch and the single step both run this, so that n single steps leave the map
// exactly as one batch of n. With `cells` (the batch's, in step with the weights) the winner
// is found through them or the copy and they are kept in step; `report` (or none, and then
// no cells) receives what the step did, found by scanning every node. Every way finds the
// same winner and computes the same weights.
void step_run(MapGrid *grid, CellIndex *cells, StepReport *report) {
    double px, py, pz;
    pattern_generate(app.params.shape, g_random, &px, &py, &pz);
    // Saturates: past the last count the schedules keep their last value.
    if (app.steps < INT32_MAX) ++app.steps;
    const int32_t t = app.steps;
    const double rate = learning_rate(t);
    const double radius = neighborhood_radius(t);
    const bool gaussian = app.params.neighborhood != 0;
    const int64_t m = step_cutoff(gaussian, radius);
    if (report) {
        report->step = t;
        report->px = px;
        report->py = py;
        report->pz = pz;
        report->rate = rate;
        report->radius = radius;
    }

    const int32_t count = grid->width * grid->height;
    int32_t winner;
    // A step that scans the copy moves many nodes: it writes only the copy, and the batch
    // writes the nodes once at its end. One that keeps the cells writes the few it moves.
    bool scan = false;
    if (!cells) {
        winner = winner_search(grid->rows[0], count, px, py, pz);
    } else if (step_uses_cells(*cells, grid, m) && std::isfinite(px) && std::isfinite(py) &&
               std::isfinite(pz)) {
        winner = cells_search(cells, px, py, pz);
    } else {
        const bool flat = cells->flat && is_plus_zero(pz);
        winner = winner_search_copy(cells->x, cells->y, flat ? nullptr : cells->z, count, px,
                                    py, pz);
        scan = !cells->built;
    }
    train_update(grid, winner, px, py, pz, rate, gaussian, radius, m, cells, scan, report);
    if (!cells) return;
    if (scan) cells->nodes_behind = true;
    // z + k * (pz - z) is +0 again for z = pz = +0 and every finite k; the factors are
    // finite for every radius but NaN.
    if (!(is_plus_zero(pz) && std::isfinite(rate) && !std::isnan(radius))) cells->flat = false;
}

}  // namespace

void grid_train(MapGrid *grid, double px, double py, double pz, double rate, bool gaussian,
                double radius) {
    const int32_t winner = winner_search(grid->rows[0], grid->width * grid->height, px, py, pz);
    train_update(grid, winner, px, py, pz, rate, gaussian, radius, step_cutoff(gaussian, radius),
                 nullptr, false, nullptr);
}

double schedule_value(double initial, double decay, int32_t t) {
    if (decay > 0.0) return initial * std::pow(decay, static_cast<double>(t));
    return initial * std::pow(static_cast<double>(t), decay);
}

double learning_rate(int32_t t) {
    return schedule_value(app.params.learning_rate, app.params.learning_rate_decay, t);
}

double neighborhood_radius(int32_t t) {
    return schedule_value(app.params.radius, app.params.radius_decay, t);
}

bool schedule_decay_for(double initial, double final_value, int32_t steps, bool per_step_factor,
                        double *decay) {
    if (!(initial > 0) || !std::isfinite(initial) || !(final_value > 0) ||
        !std::isfinite(final_value) || final_value > initial || steps < 1)
        return false;
    const double ratio = final_value / initial;
    if (!per_step_factor) {
        if (steps == 1) {
            if (final_value != initial) return false;
            *decay = 0;
            return true;
        }
        *decay = std::log(ratio) / std::log(static_cast<double>(steps));
        return true;
    }
    // pow(ratio, 1/steps) can be some ulps off, and the power of `steps` multiplies that:
    // of the doubles around it, the one whose schedule lands nearest the final value.
    double d = std::pow(ratio, 1.0 / steps);
    if (!(d > 0)) return false;
    const double t = static_cast<double>(steps);
    double best = d, best_error = std::fabs(initial * std::pow(d, t) - final_value);
    double below = d, above = d;
    for (int i = 0; i < 8; ++i) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 2.0);
        const double candidates[2] = {below, above};
        for (double c : candidates) {
            if (!(c > 0) || c > 1) continue;
            const double error = std::fabs(initial * std::pow(c, t) - final_value);
            if (error < best_error) {
                best = c;
                best_error = error;
            }
        }
    }
    *decay = best;
    return true;
}

void map_set_random(RandomSource random) { g_random = random ? random : random_uniform; }

ErrorCode map_initialize() {
    MapGrid *grid = app.grid;
    if (!grid) {
        const TrainingParameters &params = app.params;
        if (!lattice_valid(params.lattice, params.edges, params.width, params.height))
            return ErrInit;
        grid = grid_create(params.width, params.height);
        if (!grid) return ErrNoMemory;
        grid_set_lattice(grid, params.lattice, params.edges);
        app.grid = grid;
    }
    const double range = app.params.weight_range;
    grid_randomize(grid, g_random, range, range,
                   shape_is_spatial(app.params.shape) ? range : 0.0);
    app.steps = 0;
    return ErrOk;
}

bool training_batch() {
    if (app.training == 0 || !app.grid) return false;
    const int32_t n = app.params.patterns_per_redraw;
    MapGrid *grid = app.grid;
    CellIndex *cells = nullptr;
    if (n >= kIndexSteps && grid->width * grid->height >= kIndexNodes) {
        cells = &grid_scratch(grid)->cells;
        cells_sync(cells, grid->rows[0], shape_is_spatial(app.params.shape));
    }
    for (int32_t i = 0; i < n; ++i) step_run(grid, cells, nullptr);
    if (cells && cells->nodes_behind) {
        MapNode *nodes = grid->rows[0];
        for (int32_t i = 0; i < cells->count; ++i) {
            nodes[i].x = cells->x[i];
            nodes[i].y = cells->y[i];
            nodes[i].z = cells->z[i];
        }
        cells->nodes_behind = false;
    }
    return true;
}

bool training_single_step(StepReport *report) {
    if (!app.grid) return false;
    step_run(app.grid, nullptr, report);
    return true;
}
