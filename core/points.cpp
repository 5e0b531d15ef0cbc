// Point files: the reader, the scaling into the regions' box, the draw a training step
// makes, and the map file's line that names the file.
//
// The reader sees the file as lines, whichever pieces it is fed in: bytes gather in a line
// buffer of bounded size until a line break, and each complete line is judged on its own,
// so a split anywhere gives the same result as the whole file. The first line that holds
// something (not blank, not a # comment) is a header when none of its values is a number.
// The first point's line fixes the file's form for every later line: 2 or 3 numbers, and a
// label after them when its last value is not a number. Points are kept as read (in a
// growing block) with the bounding box; finishing scales them in place.

#include "core/points.h"

#include <charconv>
#include <version>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/mapfile.h"

namespace {

constexpr int32_t kMaxFields = 5;  // 3 numbers and a label, and one more to tell "too many"
constexpr int32_t kFirstCapacity = 4096;

// The program's generator gives 32768 different values; one of them picks among n points
// with each index taken by 32768 / n of the values, rounded down or up, so the largest
// share exceeds the smallest by one value in 32768 / n. Up to 1024 points that is at most
// one in 32; a second draw makes it about n in 2^30 for larger sets.
constexpr int32_t kPointsOneDraw = 1024;

struct Field {
    const char *text;
    int32_t length;
};

}  // namespace

struct PointReader {
    char line[kPointLineMax + 2];
    int32_t length;
    int64_t line_number;  // of the line in the buffer
    bool content_seen;    // a line that is not blank or a comment came before
    bool failed;
    PointError error;

    int32_t columns;  // 0 until the first point
    bool labelled;
    int64_t form_line;  // the first point's line

    int32_t count, capacity;
    double *xyz;
    uint8_t *labels;
    int32_t label_count;
    char (*label_names)[kPointLabelLength + 1];
    double lo[3], hi[3];
};

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_separator(char c) { return c == ',' || c == ';'; }

void fail(PointReader *r, PointFault fault) {
    if (r->failed) return;
    r->failed = true;
    r->error.fault = fault;
    r->error.line = r->line_number;
}

void fail_value(PointReader *r, PointFault fault, const Field &f) {
    fail(r, fault);
    const size_t n = f.length < int32_t(sizeof r->error.value) ? size_t(f.length)
                                                                 : sizeof r->error.value - 1;
    std::memcpy(r->error.value, f.text, n);
    r->error.value[n] = '\0';
}

// 1 a finite number (in *value), 0 not a number, -1 a number beyond the doubles (or
// infinite, or NaN). Locale-independent: "." is the decimal point whatever the program's
// locale says.
#if !defined(VANK_POINTS_STRTOD) && defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
int parse_number(const Field &f, double *value) {
    const char *p = f.text;
    const char *end = f.text + f.length;
    if (p < end && *p == '+') ++p;
    if (p == end || (*p != '-' && *p != '.' && (*p < '0' || *p > '9'))) {
        // from_chars also takes "inf" and "nan": numbers, but none a point can have.
        double ignored;
        std::from_chars_result special = std::from_chars(p, end, ignored);
        return special.ec == std::errc() && special.ptr == end ? -1 : 0;
    }
    std::from_chars_result r = std::from_chars(p, end, *value);
    if (r.ptr != end) return 0;
    if (r.ec == std::errc::result_out_of_range) {
        // Too small is a number near 0, too large none at all: strtod tells which.
        char copy[kPointLineMax + 2];
        std::memcpy(copy, p, size_t(end - p));
        copy[end - p] = '\0';
        *value = std::strtod(copy, nullptr);
        return std::isfinite(*value) ? 1 : -1;
    }
    if (r.ec != std::errc()) return 0;
    return std::isfinite(*value) ? 1 : -1;
}
#else
// Where the library has no from_chars for doubles (the browser build's), strtod reads the
// same texts once the forms from_chars refuses are ruled out first: hexadecimal numbers
// and a sign after the one '+' we skip. The program never sets a numeric locale, so
// strtod's decimal point is ".". Both round to the nearest double.
int parse_number(const Field &f, double *value) {
    const char *p = f.text;
    const char *end = f.text + f.length;
    if (p < end && *p == '+') ++p;
    if (p == end || size_t(end - p) > kPointLineMax) return 0;
    char copy[kPointLineMax + 2];
    std::memcpy(copy, p, size_t(end - p));
    copy[end - p] = '\0';
    const char *digits = copy[0] == '-' ? copy + 1 : copy;
    if (*digits == '+' || *digits == '-' || *digits == ' ' || *digits == '\t') return 0;
    for (const char *q = digits; *q != '\0'; ++q) {
        if (*q == 'x' || *q == 'X') return 0;
    }
    char *stop = nullptr;
    const double v = std::strtod(copy, &stop);
    if (stop != copy + (end - p)) return 0;
    const bool numeric = *digits == '.' || (*digits >= '0' && *digits <= '9');
    if (!numeric) return -1;  // "inf", "nan" and their kin: numbers, but none a point can have
    *value = v;
    return std::isfinite(v) ? 1 : -1;
}
#endif

// Splits a line (trimmed, not empty) into at most kMaxFields fields; returns how many it
// has (more than kMaxFields counts as kMaxFields + 1), or -1 for an empty value, whose
// place is then in *empty.
int32_t split_fields(const char *p, const char *end, Field *fields, Field *empty) {
    int32_t n = 0;
    for (;;) {
        Field f;
        if (p < end && *p == '"') {
            // A quoted value (as spreadsheets write labels) may hold separators.
            const char *close = static_cast<const char *>(std::memchr(p + 1, '"', size_t(end - p - 1)));
            if (close == nullptr) close = end;
            f = Field{p + 1, int32_t(close - p - 1)};
            p = close < end ? close + 1 : end;
        } else {
            const char *s = p;
            while (p < end && !is_blank(*p) && !is_separator(*p)) ++p;
            f = Field{s, int32_t(p - s)};
        }
        if (f.length == 0) {
            *empty = f;
            return -1;
        }
        if (n < kMaxFields) fields[n] = f;
        if (n <= kMaxFields) ++n;
        while (p < end && is_blank(*p)) ++p;
        if (p == end) return n;
        if (is_separator(*p)) {
            ++p;
            while (p < end && is_blank(*p)) ++p;
            if (p == end) {
                *empty = Field{p, 0};
                return -1;
            }
        }
    }
}

bool grow(PointReader *r) {
    const int32_t capacity = r->capacity == 0 ? kFirstCapacity
                             : r->capacity > kPointsMax / 2 ? kPointsMax
                                                            : r->capacity * 2;
    double *xyz = static_cast<double *>(std::realloc(r->xyz, sizeof(double) * 3 * size_t(capacity)));
    if (xyz == nullptr) return false;
    r->xyz = xyz;
    if (r->labelled) {
        uint8_t *labels = static_cast<uint8_t *>(std::realloc(r->labels, size_t(capacity)));
        if (labels == nullptr) return false;
        r->labels = labels;
    }
    r->capacity = capacity;
    return true;
}

// The label's index, adding it when new; -1 after a fault.
int32_t label_index(PointReader *r, const Field &f) {
    if (f.length > kPointLabelLength) {
        fail_value(r, PointFaultLabelLong, f);
        return -1;
    }
    for (int32_t i = r->label_count - 1; i >= 0; --i)
        if (std::strncmp(r->label_names[i], f.text, size_t(f.length)) == 0 &&
            r->label_names[i][f.length] == '\0')
            return i;
    if (r->label_count == kPointLabelsMax) {
        fail(r, PointFaultLabels);
        return -1;
    }
    if (r->label_names == nullptr) {
        r->label_names = static_cast<char (*)[kPointLabelLength + 1]>(
            std::calloc(kPointLabelsMax, kPointLabelLength + 1));
        if (r->label_names == nullptr) {
            fail(r, PointFaultNoMemory);
            return -1;
        }
    }
    std::memcpy(r->label_names[r->label_count], f.text, size_t(f.length));
    r->label_names[r->label_count][f.length] = '\0';
    return r->label_count++;
}

void take_line(PointReader *r) {
    const char *p = r->line;
    const char *end = r->line + r->length;
    if (r->line_number == 1 && r->length >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;  // the byte-order mark some editors put before UTF-8 text
    for (const char *c = p; c < end; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u < 0x20 && u != '\t' && !(u == '\r' && c + 1 == end)) {
            fail(r, PointFaultBinary);
            return;
        }
    }
    if (end > p && end[-1] == '\r') --end;
    if (end - r->line > kPointLineMax) {
        fail(r, PointFaultLineLong);
        return;
    }
    while (p < end && is_blank(*p)) ++p;
    while (end > p && is_blank(end[-1])) --end;
    if (p == end || *p == '#') return;

    Field fields[kMaxFields], empty;
    const int32_t n = split_fields(p, end, fields, &empty);
    if (n < 0) {
        fail_value(r, PointFaultEmptyValue, empty);
        return;
    }
    double values[kMaxFields];
    int numbers[kMaxFields];
    const int32_t stored = n < kMaxFields ? n : kMaxFields;
    bool any_number = false;
    for (int32_t i = 0; i < stored; ++i) {
        numbers[i] = parse_number(fields[i], &values[i]);
        if (numbers[i] != 0) any_number = true;
    }
    if (!r->content_seen) {
        r->content_seen = true;
        if (!any_number) return;  // the header of names
    }
    if (r->columns == 0) {
        const bool labelled = n >= 3 && n <= kMaxFields && numbers[n - 1] == 0;
        const int32_t width = labelled ? n - 1 : n;
        if (width != 2 && width != 3) {
            fail(r, PointFaultPointWidth);
            r->error.values = n;
            return;
        }
        r->columns = width;
        r->labelled = labelled;
        r->form_line = r->line_number;
    } else if (n != r->columns + (r->labelled ? 1 : 0)) {
        fail(r, PointFaultColumns);
        r->error.values = n;
        r->error.expected = r->columns + (r->labelled ? 1 : 0);
        r->error.expected_line = r->form_line;
        return;
    }
    for (int32_t i = 0; i < r->columns; ++i) {
        if (numbers[i] == 0) {
            fail_value(r, PointFaultNotNumber, fields[i]);
            return;
        }
        if (numbers[i] < 0) {
            fail_value(r, PointFaultNotFinite, fields[i]);
            return;
        }
    }
    if (r->count == kPointsMax) {
        fail(r, PointFaultTooMany);
        return;
    }
    int32_t label = 0;
    if (r->labelled) {
        label = label_index(r, fields[r->columns]);
        if (label < 0) return;
    }
    if (r->count == r->capacity && !grow(r)) {
        fail(r, PointFaultNoMemory);
        return;
    }
    double *q = r->xyz + size_t(3) * size_t(r->count);
    q[0] = values[0];
    q[1] = values[1];
    q[2] = r->columns == 3 ? values[2] : 0.0;
    for (int a = 0; a < 3; ++a) {
        if (q[a] < r->lo[a]) r->lo[a] = q[a];
        if (q[a] > r->hi[a]) r->hi[a] = q[a];
    }
    if (r->labelled) r->labels[r->count] = uint8_t(label);
    ++r->count;
}

// Centred on the bounding box, divided by its largest half-width, so the points fill the
// box along their widest axis and keep their aspect. Halves are taken before the
// difference, so that values near the largest doubles do not overflow.
void scale_points(PointSet *set, const double lo[3], const double hi[3]) {
    double scale = 0;
    for (int a = 0; a < 3; ++a) {
        set->center[a] = lo[a] / 2 + hi[a] / 2;
        const double half = hi[a] / 2 - lo[a] / 2;
        if (half > scale) scale = half;
    }
    // Every point the same: they sit at the centre of the box.
    if (!(scale > 0)) scale = 1;
    set->scale = scale;
    double *p = set->xyz;
    for (size_t i = 0; i < size_t(3) * size_t(set->count); ++i) {
        double v = (p[i] - set->center[i % 3]) / scale;
        p[i] = v > 1 ? 1 : v < -1 ? -1 : v;
    }
}

void reader_free(PointReader *r) {
    std::free(r->xyz);
    std::free(r->labels);
    std::free(r->label_names);
    std::free(r);
}

}  // namespace

void point_set_delete(PointSet *set) {
    if (set == nullptr) return;
    std::free(set->xyz);
    std::free(set->labels);
    std::free(set->label_names);
    std::free(set->path);
    std::free(set);
}

bool point_set_set_path(PointSet *set, const char *path) {
    const size_t n = std::strlen(path) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (copy == nullptr) return false;
    std::memcpy(copy, path, n);
    std::free(set->path);
    set->path = copy;
    return true;
}

const char *point_set_name(const PointSet *set) {
    if (set->path == nullptr) return "";
    const char *name = set->path;
    for (const char *p = set->path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

void point_error_text(const PointError *e, const char *path, char *out, size_t size) {
    char where[48] = "";
    if (e->line > 0) std::snprintf(where, sizeof where, ", line %lld", (long long)e->line);
    char what[160];
    switch (e->fault) {
    case PointFaultColumns:
        std::snprintf(what, sizeof what, "%d %s, but line %lld has %d", int(e->values),
                      e->values == 1 ? "value" : "values", (long long)e->expected_line,
                      int(e->expected));
        break;
    case PointFaultPointWidth:
        std::snprintf(what, sizeof what,
                      "%d %s; a point has 2 or 3 numbers (x y or x y z) and may end with a "
                      "label",
                      int(e->values), e->values == 1 ? "value" : "values");
        break;
    case PointFaultNotNumber:
        std::snprintf(what, sizeof what, "\"%s\" is not a number (the decimal point is \".\")",
                      e->value);
        break;
    case PointFaultNotFinite:
        std::snprintf(what, sizeof what, "\"%s\" is not a finite number", e->value);
        break;
    case PointFaultEmptyValue:
        std::snprintf(what, sizeof what, "an empty value between separators");
        break;
    case PointFaultNoPoints:
        std::snprintf(what, sizeof what, "no points in the file");
        break;
    case PointFaultTooMany:
        std::snprintf(what, sizeof what, "more than %d points", int(kPointsMax));
        break;
    case PointFaultBinary:
        std::snprintf(what, sizeof what, "a control character: this is not a text file");
        break;
    case PointFaultLineLong:
        std::snprintf(what, sizeof what, "a line longer than %d characters", int(kPointLineMax));
        break;
    case PointFaultLabels:
        std::snprintf(what, sizeof what, "more than %d different labels", int(kPointLabelsMax));
        break;
    case PointFaultLabelLong:
        std::snprintf(what, sizeof what, "the label \"%s...\" is longer than %d characters",
                      e->value, int(kPointLabelLength));
        break;
    case PointFaultNoMemory:
        std::snprintf(what, sizeof what, "not enough memory for the points");
        break;
    case PointFaultNone:
    default:
        std::snprintf(what, sizeof what, "unknown error");
        break;
    }
    std::snprintf(out, size, "%s%s:\n%s", path, where, what);
}

PointReader *point_reader_create() {
    PointReader *r = static_cast<PointReader *>(std::calloc(1, sizeof(PointReader)));
    if (r == nullptr) return nullptr;
    r->line_number = 1;
    for (int a = 0; a < 3; ++a) {
        r->lo[a] = HUGE_VAL;
        r->hi[a] = -HUGE_VAL;
    }
    return r;
}

bool point_reader_feed(PointReader *r, const char *data, size_t size) {
    while (size > 0 && !r->failed) {
        const char *brk = static_cast<const char *>(std::memchr(data, '\n', size));
        const size_t piece = brk ? size_t(brk - data) : size;
        // Room for one more byte than the longest line: a \r before the break.
        if (piece > size_t(kPointLineMax + 1 - r->length)) {
            fail(r, PointFaultLineLong);
            break;
        }
        std::memcpy(r->line + r->length, data, piece);
        r->length += int32_t(piece);
        if (!brk) break;
        take_line(r);
        r->length = 0;
        ++r->line_number;
        data = brk + 1;
        size -= piece + 1;
    }
    return !r->failed;
}

PointSet *point_reader_finish(PointReader *r, PointError *error) {
    if (!r->failed && r->length > 0) {
        take_line(r);
    }
    if (!r->failed && r->count == 0) {
        fail(r, PointFaultNoPoints);
        r->error.line = 0;
    }
    PointSet *set = nullptr;
    if (!r->failed) {
        set = static_cast<PointSet *>(std::calloc(1, sizeof(PointSet)));
        if (set == nullptr) fail(r, PointFaultNoMemory), r->error.line = 0;
    }
    if (r->failed) {
        *error = r->error;
        reader_free(r);
        return nullptr;
    }
    // The block is cut to the points it holds (a smaller realloc that fails keeps it).
    double *xyz = static_cast<double *>(std::realloc(r->xyz, sizeof(double) * 3 * size_t(r->count)));
    set->xyz = xyz ? xyz : r->xyz;
    set->count = r->count;
    set->columns = r->columns;
    set->labels = r->labels;
    set->label_count = r->labelled ? r->label_count : 0;
    set->label_names = r->label_names;
    scale_points(set, r->lo, r->hi);
    static uint32_t g_serial = 0;
    set->serial = ++g_serial == 0 ? ++g_serial : g_serial;
    r->xyz = nullptr;
    r->labels = nullptr;
    r->label_names = nullptr;
    reader_free(r);
    *error = PointError{};
    return set;
}

PointSet *point_file_read(FILE *stream, PointError *error, size_t piece,
                          void (*progress)(void *context, int64_t bytes), void *context) {
    if (piece == 0) piece = size_t(1) << 20;
    PointReader *reader = point_reader_create();
    char *buffer = static_cast<char *>(std::malloc(piece));
    if (reader == nullptr || buffer == nullptr) {
        std::free(buffer);
        if (reader) reader_free(reader);
        *error = PointError{};
        error->fault = PointFaultNoMemory;
        return nullptr;
    }
    int64_t total = 0;
    for (;;) {
        const size_t got = std::fread(buffer, 1, piece, stream);
        if (got == 0) break;
        total += int64_t(got);
        if (!point_reader_feed(reader, buffer, got)) break;
        if (progress) progress(context, total);
    }
    std::free(buffer);
    return point_reader_finish(reader, error);
}

void point_set_draw(const PointSet *set, RandomSource random, double *x, double *y,
                    double *z) {
    const int32_t n = set->count;
    double u = random();
    if (n > kPointsOneDraw) {
        // 15 bits from each draw of the program's generator: 2^30 steps.
        const double low = random();
        u = (std::floor(u * 32768) + low) / 32768;
    }
    int32_t i = static_cast<int32_t>(u * n);
    // A source value just below 1 may round up to n; a bad one may be out of [0, 1).
    if (!(i >= 0)) i = 0;
    if (i >= n) i = n - 1;
    const double *p = set->xyz + size_t(3) * size_t(i);
    *x = p[0];
    *y = p[1];
    *z = p[2];
}

int point_trailer_write(FILE *stream, const PointSet *set) {
    if (set->path == nullptr || std::strpbrk(set->path, "\r\n") != nullptr) return 0;
    std::fprintf(stream, "points %.17g %.17g %.17g %.17g %s\n", set->scale, set->center[0],
                 set->center[1], set->center[2], set->path);
    return std::ferror(stream) ? -1 : 0;
}

bool point_trailer_read(FILE *stream, char *path, size_t size, double *scale) {
    char line[kPointLineMax + 8];
    while (std::fgets(line, sizeof line, stream) != nullptr) {
        if (std::strncmp(line, "points ", 7) != 0) continue;
        double s, cx, cy, cz;
        int at = 0;
        if (std::sscanf(line, "points %lf %lf %lf %lf %n", &s, &cx, &cy, &cz, &at) != 4 ||
            at == 0)
            continue;
        char *name = line + at;
        name[std::strcspn(name, "\r\n")] = '\0';
        const size_t n = std::strlen(name);
        if (n == 0 || n >= size) return false;
        std::memcpy(path, name, n + 1);
        *scale = s;
        return true;
    }
    return false;
}

int point_map_file_write(FILE *stream, PatternShape shape, const MapGrid *grid,
                         const PointSet *points) {
    if (shape != ShapePoints || points == nullptr)
        return map_file_write(stream, shape == ShapePoints ? ShapeSquare : shape, grid);
    const PatternShape stored = points->columns == 3 ? ShapeCube : ShapeSquare;
    if (map_file_write(stream, stored, grid) != 0) return -1;
    return point_trailer_write(stream, points);
}
