// The text map file.
//
//   "%d "                  shape number
//   "%d %d\n"              width, height
//   then for every row from height - 1 down to 0:
//     "\n"
//     "%9.6f %9.6f %9.6f\n" per node, column 0 first
//   then, only for a grid that is not rectangular with open edges, one line:
//     "lattice %s %s\n"   "rectangular" or "hexagonal", "open" or "wrapped"
//
// The format's readers ignore what follows the last weight, so other readers load such a
// map as a rectangular one. This reader takes a line that begins with the word "lattice"
// as naming the grid's lattice, and fails on one that names none this grid can have;
// anything else after the last weight is still ignored.
//
// The reader reads numbers, not lines. Integers are parsed here rather than with scanf's
// "%i" and "%d", whose result is undefined when the number does not fit an int; the
// parser accepts the same text as glibc's conversions (including their one-character
// look-ahead on partial tokens such as "3abc" or "0xg") and reports a number that does not
// fit 32 bits as a failure instead of wrapping it. Weights are read as the text "%lf"
// accepts (same look-ahead) and converted by strtod, which rounds to the nearest double on
// every C library we build with; some scanf implementations (MinGW-w64's) put about one
// six-decimal weight in three thousand on the neighbouring double, so the same file would
// load to different numbers on Windows and Linux. Out of range gives +-HUGE_VAL.
//
// A file may start with a UTF-8 byte-order mark. Nothing is allocated for a header whose
// node count the rest of the file cannot hold, and the weights are gathered before the
// grid is made, so memory follows the numbers that are really there.

#include "core/mapfile.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/grid.h"

namespace {

bool is_space(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

int digit_value(int ch, int base) {
    int digit;
    if (ch >= '0' && ch <= '9') {
        digit = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
        digit = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
        digit = ch - 'A' + 10;
    } else {
        return -1;
    }
    return digit < base ? digit : -1;
}

// One integer as "%d" (decimal only) or, with any_base, as "%i" (a leading 0 means octal,
// 0x or 0X hexadecimal). Skips leading white space, takes an optional sign and every digit
// that follows, and pushes back the first character that is not part of the number. After
// "0x" without a hexadecimal digit the value is the 0 already read, as in glibc. Returns
// false when there is no digit or the value does not fit in 32 bits.
bool read_int(FILE *stream, bool any_base, int32_t *value) {
    int ch;
    do {
        ch = std::getc(stream);
    } while (is_space(ch));

    bool negative = false;
    if (ch == '+' || ch == '-') {
        negative = ch == '-';
        ch = std::getc(stream);
    }

    int base = 10;
    bool converted = false;
    if (any_base && ch == '0') {
        converted = true;
        ch = std::getc(stream);
        if (ch == 'x' || ch == 'X') {
            base = 16;
            ch = std::getc(stream);
        } else {
            base = 8;
        }
    }

    // Saturates just above the largest magnitude a 32-bit int can hold, while still
    // consuming every digit of the token.
    const uint64_t limit = static_cast<uint64_t>(INT32_MAX) + 1;
    uint64_t magnitude = 0;
    for (;; ch = std::getc(stream)) {
        const int digit = digit_value(ch, base);
        if (digit < 0) break;
        converted = true;
        if (magnitude <= limit) magnitude = magnitude * base + static_cast<uint64_t>(digit);
    }
    if (ch != EOF) std::ungetc(ch, stream);

    if (!converted) return false;
    if (negative) {
        if (magnitude > limit) return false;
        *value = static_cast<int32_t>(-static_cast<int64_t>(magnitude));
    } else {
        if (magnitude > static_cast<uint64_t>(INT32_MAX)) return false;
        *value = static_cast<int32_t>(magnitude);
    }
    return true;
}

// The text of one weight as scanf's "%lf" takes it, collected for strtod. The longest
// number this accepts is far longer than any weight: a longer one is a failure.
struct RealText {
    char text[1024];
    int length = 0;
    bool overflow = false;
    void add(int ch) {
        if (length + 1 < static_cast<int>(sizeof text))
            text[length++] = static_cast<char>(ch);
        else
            overflow = true;
    }
};

bool is_hex_digit(int ch) { return digit_value(ch, 16) >= 0; }
bool is_decimal_digit(int ch) { return ch >= '0' && ch <= '9'; }

// Takes the letters of `word` (lower case) from the stream, any case; `ch` holds the first
// character not yet matched. Returns false at the first letter that differs.
bool take_word(FILE *stream, int *ch, const char *word, RealText *real) {
    for (const char *w = word; *w != '\0'; ++w) {
        if (*ch == EOF || std::tolower(*ch) != *w) return false;
        real->add(*ch);
        *ch = std::getc(stream);
    }
    return true;
}

// One floating-point number as "%lf" reads it in glibc: optional sign, then decimal digits
// with an optional point and exponent, hexadecimal digits after 0x with an optional 'p'
// exponent, "inf", "infinity" or "nan" (any case). An exponent marker without digits is
// taken but leaves the value as it was ("1e" is 1). Pushes back the first character that
// is not part of the number. Returns false when there is no number.
bool read_real(FILE *stream, double *value) {
    RealText real;
    int ch;
    do {
        ch = std::getc(stream);
    } while (is_space(ch));

    if (ch == '+' || ch == '-') {
        real.add(ch);
        ch = std::getc(stream);
    }

    bool ok = false;
    if (ch == 'i' || ch == 'I') {
        ok = take_word(stream, &ch, "inf", &real);
        if (ok && (ch == 'i' || ch == 'I')) ok = take_word(stream, &ch, "inity", &real);
    } else if (ch == 'n' || ch == 'N') {
        ok = take_word(stream, &ch, "nan", &real);
    } else {
        bool hex = false;
        int digits = 0;
        if (ch == '0') {
            real.add(ch);
            ch = std::getc(stream);
            if (ch == 'x' || ch == 'X') {
                hex = true;
                real.add(ch);
                ch = std::getc(stream);
            } else {
                digits = 1;
            }
        }
        auto is_digit = hex ? is_hex_digit : is_decimal_digit;
        for (; is_digit(ch); ch = std::getc(stream), ++digits) real.add(ch);
        if (ch == '.') {
            real.add(ch);
            for (ch = std::getc(stream); is_digit(ch); ch = std::getc(stream), ++digits)
                real.add(ch);
        }
        ok = digits > 0;
        if (ok && (hex ? (ch == 'p' || ch == 'P') : (ch == 'e' || ch == 'E'))) {
            const int mantissa_length = real.length;
            real.add(ch);
            ch = std::getc(stream);
            if (ch == '+' || ch == '-') {
                real.add(ch);
                ch = std::getc(stream);
            }
            int exponent_digits = 0;
            for (; is_decimal_digit(ch); ch = std::getc(stream), ++exponent_digits) real.add(ch);
            if (exponent_digits == 0) real.length = mantissa_length;
        }
    }
    if (ch != EOF) std::ungetc(ch, stream);
    if (!ok || real.overflow) return false;

    real.text[real.length] = '\0';
    char *end = nullptr;
    *value = std::strtod(real.text, &end);
    return end == real.text + real.length;
}

const char *const kLatticeWords[kLatticeTypeCount] = {"rectangular", "hexagonal"};
const char *const kEdgesWords[kLatticeEdgesCount] = {"open", "wrapped"};

// One word of letters after white space, at most `size` - 1 of them; false when there is
// none or it is longer.
bool read_word(FILE *stream, char *word, int size) {
    int ch;
    do {
        ch = std::getc(stream);
    } while (is_space(ch));
    int n = 0;
    for (; std::isalpha(ch); ch = std::getc(stream)) {
        if (n + 1 >= size) return false;
        word[n++] = static_cast<char>(ch);
    }
    if (ch != EOF) std::ungetc(ch, stream);
    word[n] = '\0';
    return n > 0;
}

// The index of `word` in words[0 .. count - 1], or -1.
int word_index(const char *word, const char *const *words, int count) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(word, words[i]) == 0) return i;
    return -1;
}

// What follows the last weight: the lattice line, if there is one. True when there is
// none, or when it names a lattice the grid can have and the grid now has it. Text that is
// not a lattice line is left where it was for the next reader of the stream (the points'
// line, core/points.h), wherever the stream can go back.
bool read_lattice(FILE *stream, MapGrid *grid) {
    char word[16];
    const long start = std::ftell(stream);
    if (!read_word(stream, word, sizeof word) || std::strcmp(word, "lattice") != 0) {
        if (start >= 0) std::fseek(stream, start, SEEK_SET);
        return true;
    }
    if (!read_word(stream, word, sizeof word)) return false;
    const int lattice = word_index(word, kLatticeWords, kLatticeTypeCount);
    if (!read_word(stream, word, sizeof word)) return false;
    const int edges = word_index(word, kEdgesWords, kLatticeEdgesCount);
    return lattice >= 0 && edges >= 0 && grid_set_lattice(grid, lattice, edges);
}

// Bytes from the stream's position to its end, or -1 when it cannot tell (a pipe). Asked
// before anything is read or pushed back, so the position it returns to is exact.
long long bytes_left(FILE *stream) {
    const long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(stream);
    // Where the stream cannot go back, nothing it holds can be read in its place.
    if (std::fseek(stream, here, SEEK_SET) != 0) return 0;
    return end >= here ? static_cast<long long>(end) - here : -1;
}

// Every node takes at least six characters: each of its three numbers has a digit, and
// before it a blank or a sign, or a number that ends in a letter ("nan", "inf"), which is
// itself three characters long; so a stream of `bytes` holds at most bytes / 6 nodes.
constexpr long long kLeastNodeText = 6;

// The weights in file order, in a block that grows with what was read: a header that
// claims more nodes than the stream has numbers for costs no more memory than the numbers
// it has, also where the stream's length cannot be known.
struct Weights {
    double *values = nullptr;
    int64_t count = 0, capacity = 0;
    ~Weights() { std::free(values); }
    // False when the memory for one more node cannot be had.
    bool make_room(int64_t most) {
        if (count + 3 <= capacity) return true;
        int64_t larger = capacity == 0 ? 3 * 1024 : capacity * 2;
        if (larger > most) larger = most;
        if (static_cast<uint64_t>(larger) > SIZE_MAX / sizeof(double)) return false;
        void *grown = std::realloc(values, static_cast<size_t>(larger) * sizeof(double));
        if (!grown) return false;
        values = static_cast<double *>(grown);
        capacity = larger;
        return true;
    }
};

// The dimensions and the weights, into a new grid; `bytes` is what the stream held when
// reading began (-1: unknown). *failure as grid_read's.
MapGrid *read_grid(FILE *stream, long long bytes, ErrorCode *failure) {
    *failure = ErrFileRead;
    int32_t width, height;
    if (!read_int(stream, false, &width) || !read_int(stream, false, &height)) return nullptr;
    // Checked before anything is allocated: a grid is never smaller than its dimensions,
    // and never larger than the stream has text for.
    if (width < 1 || height < 1) return nullptr;
    const int64_t nodes = static_cast<int64_t>(width) * height;
    if (nodes > INT32_MAX) return nullptr;
    if (bytes >= 0 && nodes > bytes / kLeastNodeText) return nullptr;

    Weights weights;
    for (int64_t n = 0; n < nodes; ++n) {
        if (!weights.make_room(3 * nodes)) {
            *failure = ErrNoMemory;
            return nullptr;
        }
        double *node = weights.values + weights.count;
        if (!read_real(stream, &node[0]) || !read_real(stream, &node[1]) ||
            !read_real(stream, &node[2]))
            return nullptr;
        weights.count += 3;
    }
    MapGrid *grid = grid_create(width, height);
    if (!grid) {
        *failure = ErrNoMemory;
        return nullptr;
    }
    const double *next = weights.values;
    for (int32_t r = height - 1; r >= 0; --r) {
        MapNode *row = grid->rows[r];
        for (int32_t c = 0; c < width; ++c, next += 3) {
            row[c].x = next[0];
            row[c].y = next[1];
            row[c].z = next[2];
        }
    }
    if (!read_lattice(stream, grid)) {
        grid_delete(grid);
        return nullptr;
    }
    *failure = ErrOk;
    return grid;
}

// Editors on Windows start a UTF-8 text with the byte-order mark EF BB BF.
bool skip_byte_order_mark(FILE *stream) {
    const int first = std::getc(stream);
    if (first != 0xEF) {
        if (first != EOF) std::ungetc(first, stream);
        return true;
    }
    return std::getc(stream) == 0xBB && std::getc(stream) == 0xBF;
}

}  // namespace

int grid_write(const MapGrid *grid, FILE *stream) {
    std::fprintf(stream, "%d %d\n", grid->width, grid->height);
    for (int32_t r = grid->height - 1; r >= 0; --r) {
        std::fprintf(stream, "\n");
        const MapNode *row = grid->rows[r];
        for (int32_t c = 0; c < grid->width; ++c)
            std::fprintf(stream, "%9.6f %9.6f %9.6f\n", row[c].x, row[c].y, row[c].z);
    }
    if (grid->lattice != LatticeRectangular || grid->edges != EdgesOpen)
        std::fprintf(stream, "lattice %s %s\n", kLatticeWords[grid->lattice],
                     kEdgesWords[grid->edges]);
    return std::ferror(stream) ? -1 : 0;
}

MapGrid *grid_read(FILE *stream, ErrorCode *failure) {
    ErrorCode ignored;
    return read_grid(stream, bytes_left(stream), failure ? failure : &ignored);
}

int map_file_write(FILE *stream, PatternShape shape, const MapGrid *grid) {
    std::fprintf(stream, "%d ", static_cast<int>(shape));
    return grid_write(grid, stream);
}

MapGrid *map_file_read(FILE *stream, PatternShape *shape, ErrorCode *failure) {
    ErrorCode ignored;
    if (!failure) failure = &ignored;
    *failure = ErrFileRead;
    const long long bytes = bytes_left(stream);
    int32_t number;
    if (!skip_byte_order_mark(stream) || !read_int(stream, true, &number)) return nullptr;
    if (number < 0 || number >= kShapeCount) return nullptr;
    MapGrid *grid = read_grid(stream, bytes, failure);
    if (grid) *shape = static_cast<PatternShape>(number);
    return grid;
}
