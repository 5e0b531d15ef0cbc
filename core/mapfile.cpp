// The text map file.
//
//   "%d "                  shape number
//   "%d %d\n"              width, height
//   then for every row from height - 1 down to 0:
//     "\n"
//     "%9.6f %9.6f %9.6f\n" per node, column 0 first
//
// The reader reads numbers, not lines. Integers are parsed here rather than with scanf's
// "%i" and "%d", whose result is undefined when the number does not fit an int; the
// parser accepts the same text as glibc's conversions (including their one-character
// look-ahead on partial tokens such as "3abc" or "0xg") and reports a number that does not
// fit 32 bits as a failure instead of wrapping it. Weights go through "%lf", which is
// defined for every input (out of range gives +-HUGE_VAL).

#include "core/mapfile.h"

#include <cstdint>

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

}  // namespace

int grid_write(const MapGrid *grid, FILE *stream) {
    std::fprintf(stream, "%d %d\n", grid->width, grid->height);
    for (int32_t r = grid->height - 1; r >= 0; --r) {
        std::fprintf(stream, "\n");
        const MapNode *row = grid->rows[r];
        for (int32_t c = 0; c < grid->width; ++c)
            std::fprintf(stream, "%9.6f %9.6f %9.6f\n", row[c].x, row[c].y, row[c].z);
    }
    return std::ferror(stream) ? -1 : 0;
}

MapGrid *grid_read(FILE *stream) {
    int32_t width, height;
    if (!read_int(stream, false, &width) || !read_int(stream, false, &height)) return nullptr;
    // Checked before anything is allocated: a grid is never smaller than its dimensions.
    if (width < 1 || height < 1) return nullptr;
    if (static_cast<int64_t>(width) * height > INT32_MAX) return nullptr;

    MapGrid *grid = grid_create(width, height);
    if (!grid) return nullptr;
    for (int32_t r = height - 1; r >= 0; --r) {
        MapNode *row = grid->rows[r];
        for (int32_t c = 0; c < width; ++c) {
            if (std::fscanf(stream, "%lf%lf%lf", &row[c].x, &row[c].y, &row[c].z) != 3)
                goto fail;
        }
    }
    return grid;

fail:
    grid_delete(grid);
    return nullptr;
}

int map_file_write(FILE *stream, PatternShape shape, const MapGrid *grid) {
    std::fprintf(stream, "%d ", static_cast<int>(shape));
    return grid_write(grid, stream);
}

MapGrid *map_file_read(FILE *stream, PatternShape *shape) {
    int32_t number;
    if (!read_int(stream, true, &number)) return nullptr;
    if (number < 0 || number >= kShapeCount) return nullptr;
    MapGrid *grid = grid_read(stream);
    if (grid) *shape = static_cast<PatternShape>(number);
    return grid;
}
