// The timeline's snapshots, their schedule and thinning, and the timeline file.
//
// Storage: `snapshots` is an array of records in step order; each record owns one block of
// 3 * width * height doubles. Blocks of dropped snapshots go to `spare` and are taken again
// before anything new is allocated, so a timeline allocates only while it grows past the
// most it ever held, and what it holds (records' blocks plus spare blocks) is what the
// bound limits. The record array grows by doubling and is not counted against the bound
// beyond each snapshot's own record.

#include "core/timeline.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/grid.h"

namespace {

size_t weight_count(int32_t width, int32_t height) {
    return size_t(width) * size_t(height) * 3;
}

size_t weight_bytes(const Timeline *t) { return weight_count(t->width, t->height) * sizeof(double); }

void free_all(Timeline *t) {
    for (int32_t i = 0; i < t->count; ++i) std::free(t->snapshots[i].weights);
    for (int32_t i = 0; i < t->spare_count; ++i) std::free(t->spare[i]);
    std::free(t->snapshots);
    std::free(t->spare);
    const size_t bound = t->bound;
    *t = timeline_make(bound);
}

// Gives a block back for the next snapshot. The spare array has room for every block the
// timeline ever held, since it grows with the record array.
void drop_block(Timeline *t, double *block) { t->spare[t->spare_count++] = block; }

// Removes snapshot i, keeping its block.
void remove_at(Timeline *t, int32_t i) {
    drop_block(t, t->snapshots[i].weights);
    std::memmove(&t->snapshots[i], &t->snapshots[i + 1],
                 sizeof(TimelineSnapshot) * size_t(t->count - i - 1));
    --t->count;
    if (t->shown > i) --t->shown;
    else if (t->shown == i) t->shown = -1;
}

// The log-spaced part of the schedule: 1, 2, 5 times the powers of ten.
constexpr int64_t kLogSteps[] = {1, 2, 5};

bool on_log_part(int32_t step, int32_t spacing) {
    if (step <= 0 || step >= spacing) return false;
    int64_t decade = 1;
    while (decade * 10 <= step) decade *= 10;
    return step == decade || step == 2 * decade || step == 5 * decade;
}

// Drops, between the first and the latest snapshot, those the spacing no longer keeps, and
// returns how many went.
int32_t drop_off_schedule(Timeline *t) {
    int32_t dropped = 0;
    for (int32_t i = t->count - 2; i >= 1; --i) {
        const int32_t step = t->snapshots[i].step;
        if (on_log_part(step, t->spacing) || (step >= t->spacing && step % t->spacing == 0))
            continue;
        remove_at(t, i);
        ++dropped;
    }
    return dropped;
}

// Makes room for one more snapshot within the bound, thinning as the schedule says; when no
// spacing would drop anything, the oldest after the first goes. Stops at two snapshots.
void thin_for_one_more(Timeline *t) {
    const size_t one = timeline_snapshot_bytes(t->width, t->height);
    while (t->count >= 2 && (size_t(t->count) + 1) * one > t->bound) {
        if (t->spacing <= INT32_MAX / 2) {
            t->spacing *= 2;
            if (drop_off_schedule(t) > 0) continue;
        } else if (drop_off_schedule(t) > 0) {
            continue;
        }
        if (t->count > 2) remove_at(t, 1);
        else break;
    }
    // Blocks beyond what the bound allows are no use: the timeline never holds more.
    const size_t most = t->bound / one;
    const size_t keep = most > size_t(t->count) ? most - size_t(t->count) : 0;
    while (size_t(t->spare_count) > keep) std::free(t->spare[--t->spare_count]);
}

bool grow_records(Timeline *t) {
    if (t->count < t->capacity) return true;
    const int32_t capacity = t->capacity ? t->capacity * 2 : 16;
    void *records = std::realloc(t->snapshots, sizeof(TimelineSnapshot) * size_t(capacity));
    if (!records) return false;
    t->snapshots = static_cast<TimelineSnapshot *>(records);
    void *spare = std::realloc(t->spare, sizeof(double *) * size_t(capacity));
    if (!spare) return false;
    t->spare = static_cast<double **>(spare);
    t->capacity = capacity;
    return true;
}

// Appends a snapshot with a block of its own (weights unset), thinning first when the bound
// asks. None when memory ran out.
TimelineSnapshot *append(Timeline *t, int32_t step) {
    // A latest at or past the bound of two snapshots makes way for the newer one.
    const size_t one = timeline_snapshot_bytes(t->width, t->height);
    thin_for_one_more(t);
    if (t->count >= 2 && (size_t(t->count) + 1) * one > t->bound) remove_at(t, t->count - 1);
    if (!grow_records(t)) return nullptr;
    double *block = nullptr;
    if (t->spare_count > 0) {
        block = t->spare[--t->spare_count];
    } else {
        block = static_cast<double *>(std::malloc(weight_bytes(t)));
        if (!block) return nullptr;
    }
    TimelineSnapshot *s = &t->snapshots[t->count++];
    *s = TimelineSnapshot{step, 0, params_default(), block};
    return s;
}

void copy_from_app(TimelineSnapshot *s) {
    s->random_state = random_state();
    s->params = app.params;
    const MapNode *node = app.grid->rows[0];
    double *w = s->weights;
    const int64_t n = int64_t(app.grid->width) * app.grid->height;
    for (int64_t i = 0; i < n; ++i, w += 3) {
        w[0] = node[i].x;
        w[1] = node[i].y;
        w[2] = node[i].z;
    }
}

// Weights written outside training: the engine's compact copy of them must be told.
void weights_written(MapGrid *grid) { grid_weights_changed(grid); }

bool same_size(const Timeline *t, const MapGrid *grid) {
    return t->width == grid->width && t->height == grid->height;
}

}  // namespace

Timeline timeline_make(size_t bound) {
    Timeline t = {};
    t.bound = bound ? bound : kTimelineDefaultBound;
    t.spacing = kTimelineFirstSpacing;
    t.shown = -1;
    return t;
}

void timeline_clear(Timeline *timeline) { free_all(timeline); }

int32_t timeline_first_spacing(int32_t width, int32_t height) {
    const int64_t wanted = int64_t(width) * height / kTimelineNodesPerSpacing;
    // 100, 200, 500, 1000, ...: the first that is at least `wanted` (below 5e8, as a map
    // has fewer than 2^31 nodes).
    for (int64_t decade = kTimelineFirstSpacing;; decade *= 10)
        for (const int64_t k : kLogSteps)
            if (k * decade >= wanted) return int32_t(k * decade);
}

size_t timeline_snapshot_bytes(int32_t width, int32_t height) {
    return weight_count(width, height) * sizeof(double) + sizeof(TimelineSnapshot);
}

size_t timeline_bytes(const Timeline *timeline) {
    return size_t(timeline->count + timeline->spare_count) *
           timeline_snapshot_bytes(timeline->width, timeline->height);
}

ErrorCode timeline_start(Timeline *timeline) {
    free_all(timeline);
    if (!app.grid) return ErrOk;
    timeline->width = app.grid->width;
    timeline->height = app.grid->height;
    timeline->spacing = timeline_first_spacing(app.grid->width, app.grid->height);
    TimelineSnapshot *s = append(timeline, app.steps);
    if (!s) {
        free_all(timeline);
        return ErrNoMemory;
    }
    copy_from_app(s);
    return ErrOk;
}

int32_t timeline_due_after(const Timeline *timeline, int32_t step) {
    if (step < 0) return 0;
    const int64_t spacing = timeline->spacing;
    int64_t next = (int64_t(step) / spacing + 1) * spacing;
    for (int64_t decade = 1; decade < spacing; decade *= 10) {
        for (const int64_t k : kLogSteps) {
            const int64_t s = k * decade;
            if (s > step && s < spacing && s < next) next = s;
        }
    }
    return next > INT32_MAX ? INT32_MAX : int32_t(next);
}

ErrorCode timeline_record(Timeline *timeline) {
    if (!app.grid) return ErrOk;
    timeline_branch(timeline);
    if (timeline->count == 0 || !same_size(timeline, app.grid)) return timeline_start(timeline);
    TimelineSnapshot *latest = &timeline->snapshots[timeline->count - 1];
    if (app.steps == latest->step && timeline->count > 1) {
        copy_from_app(latest);
        return ErrOk;
    }
    if (app.steps <= latest->step) return timeline_start(timeline);
    TimelineSnapshot *s = append(timeline, app.steps);
    if (!s) return ErrNoMemory;
    copy_from_app(s);
    return ErrOk;
}

void timeline_branch(Timeline *timeline) {
    if (timeline->shown < 0) return;
    // Training goes on with the settings in force now (changed since it was shown, maybe).
    timeline->snapshots[timeline->shown].params = app.params;
    while (timeline->count - 1 > timeline->shown) remove_at(timeline, timeline->count - 1);
    timeline->shown = -1;
}

bool timeline_batch(Timeline *timeline, int32_t steps) {
    if (app.training == 0 || !app.grid) return false;
    timeline_branch(timeline);
    if (timeline->count == 0 || !same_size(timeline, app.grid)) timeline_start(timeline);
    const int32_t full = app.params.patterns_per_redraw;
    int32_t left = steps > 0 ? steps : full;
    while (left > 0) {
        // A count that saturated stops moving: the remaining steps run unrecorded.
        int32_t part = left;
        int32_t due = INT32_MAX;
        if (app.steps < INT32_MAX) {
            due = timeline_due_after(timeline, app.steps);
            if (int64_t(due) - app.steps < part) part = due - app.steps;
        }
        app.params.patterns_per_redraw = part;
        training_batch();
        app.params.patterns_per_redraw = full;
        left -= part;
        if (app.steps == due && due < INT32_MAX) timeline_record(timeline);
    }
    return true;
}

void timeline_stepped(Timeline *timeline) {
    timeline_branch(timeline);
    if (timeline->count > 0 && app.steps == timeline_due_after(timeline, app.steps - 1))
        timeline_record(timeline);
}

void timeline_show(Timeline *timeline, int32_t index) {
    TimelineSnapshot *s = &timeline->snapshots[index];
    MapGrid *grid = app.grid;
    MapNode *node = grid->rows[0];
    const double *w = s->weights;
    const int64_t n = int64_t(grid->width) * grid->height;
    for (int64_t i = 0; i < n; ++i, w += 3) {
        node[i].x = w[0];
        node[i].y = w[1];
        node[i].z = w[2];
    }
    weights_written(grid);
    app.steps = s->step;
    app.params = s->params;
    // The size and the lattice are the map's, whatever Grid/Shape said when the snapshot was
    // taken.
    app.params.width = grid->width;
    app.params.height = grid->height;
    app.params.lattice = grid->lattice;
    app.params.edges = grid->edges;
    random_seed(s->random_state);
    timeline->shown = index;
}

int32_t timeline_nearest(const Timeline *timeline, int64_t step) {
    if (timeline->count == 0) return -1;
    int32_t lo = 0, hi = timeline->count - 1;
    // The last snapshot at or before `step` (or the first), then its successor if nearer.
    while (lo < hi) {
        const int32_t mid = (lo + hi + 1) / 2;
        if (timeline->snapshots[mid].step <= step) lo = mid;
        else hi = mid - 1;
    }
    if (lo + 1 < timeline->count && timeline->snapshots[lo].step <= step &&
        timeline->snapshots[lo + 1].step - step < step - timeline->snapshots[lo].step)
        return lo + 1;
    return lo;
}

int32_t timeline_current(const Timeline *timeline) {
    if (timeline->shown >= 0) return timeline->shown;
    if (timeline->count == 0) return -1;
    int32_t i = timeline_nearest(timeline, app.steps);
    if (i > 0 && timeline->snapshots[i].step > app.steps) --i;
    return i;
}

ErrorCode timeline_resume(Timeline *timeline) {
    MapGrid *grid = app.grid;
    // The lattice the run trained on, where its size can have it.
    const TrainingParameters &last = timeline->snapshots[timeline->count - 1].params;
    if (!grid || !same_size(timeline, grid) || grid->lattice != last.lattice ||
        grid->edges != last.edges) {
        grid = grid_create(timeline->width, timeline->height);
        if (!grid) return ErrNoMemory;
        grid_set_lattice(grid, last.lattice, last.edges);
        app_set_grid(grid);
    }
    timeline_show(timeline, timeline->count - 1);
    timeline->shown = -1;
    return ErrOk;
}

// --- The file ----------------------------------------------------------------------------

namespace {

constexpr int32_t kMaxSnapshotsInFile = 1000000;

uint64_t bits_of(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double double_of(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void put_hex(FILE *stream, double value, char after) {
    std::fprintf(stream, "%016llx%c", static_cast<unsigned long long>(bits_of(value)), after);
}

// A reader of the layout's tokens: words separated by single spaces, lines by line feeds.
// Everything is checked, so a damaged file fails with ErrFileRead and nothing read stays.
struct Reader {
    FILE *stream;
    bool ok;
};

// The next token into buffer (at most size - 1 characters), which must be followed by
// `end` (' ' or '\n').
bool token(Reader *r, char *buffer, size_t size, char end) {
    if (!r->ok) return false;
    size_t n = 0;
    for (;;) {
        const int c = std::fgetc(r->stream);
        if (c == EOF) return r->ok = false;
        if (c == ' ' || c == '\n' || c == '\r') {
            if (c == '\r' && std::fgetc(r->stream) != '\n') return r->ok = false;
            if ((c == ' ') != (end == ' ') || n == 0) return r->ok = false;
            buffer[n] = '\0';
            return true;
        }
        if (n + 1 >= size) return r->ok = false;
        buffer[n++] = char(c);
    }
}

bool word(Reader *r, const char *expected, char end) {
    char buffer[32];
    if (!token(r, buffer, sizeof buffer, end)) return false;
    if (std::strcmp(buffer, expected) != 0) return r->ok = false;
    return true;
}

// A decimal count from low to high: digits only, no sign.
int64_t count(Reader *r, int64_t low, int64_t high, char end) {
    char buffer[32];
    if (!token(r, buffer, sizeof buffer, end)) return low;
    int64_t value = 0;
    for (const char *p = buffer; *p; ++p) {
        if (*p < '0' || *p > '9' || value > (INT64_MAX - 9) / 10) {
            r->ok = false;
            return low;
        }
        value = value * 10 + (*p - '0');
    }
    if (value < low || value > high) {
        r->ok = false;
        return low;
    }
    return value;
}

uint64_t hex(Reader *r, int digits, char end) {
    char buffer[32];
    if (!token(r, buffer, sizeof buffer, end)) return 0;
    if (int(std::strlen(buffer)) != digits) {
        r->ok = false;
        return 0;
    }
    uint64_t value = 0;
    for (const char *p = buffer; *p; ++p) {
        int d;
        if (*p >= '0' && *p <= '9') d = *p - '0';
        else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
        else return r->ok = false, 0;
        value = value << 4 | uint64_t(d);
    }
    return value;
}

double real(Reader *r, char end) { return double_of(hex(r, 16, end)); }

}  // namespace

int timeline_write(const Timeline *timeline, FILE *stream) {
    if (timeline->count == 0) return -1;
    std::fprintf(stream, "vank timeline 1\nsize %ld %ld\nspacing %ld\nsnapshots %ld\n",
                 long(timeline->width), long(timeline->height), long(timeline->spacing),
                 long(timeline->count));
    const size_t n = size_t(timeline->width) * size_t(timeline->height);
    for (int32_t i = 0; i < timeline->count && !std::ferror(stream); ++i) {
        const TimelineSnapshot &s = timeline->snapshots[i];
        const TrainingParameters &p = s.params;
        std::fprintf(stream, "snapshot %ld %08lx\nparams %ld %ld %ld ", long(s.step),
                     static_cast<unsigned long>(s.random_state), long(p.shape),
                     long(p.neighborhood), long(p.patterns_per_redraw));
        put_hex(stream, p.weight_range, ' ');
        put_hex(stream, p.learning_rate, ' ');
        put_hex(stream, p.learning_rate_decay, ' ');
        put_hex(stream, p.radius, ' ');
        put_hex(stream, p.radius_decay, ' ');
        put_hex(stream, p.delay, '\n');
        const double *w = s.weights;
        for (size_t k = 0; k < n; ++k, w += 3) {
            put_hex(stream, w[0], ' ');
            put_hex(stream, w[1], ' ');
            put_hex(stream, w[2], '\n');
        }
    }
    std::fputs("end\n", stream);
    return std::ferror(stream) ? -1 : 0;
}

ErrorCode timeline_read(Timeline *timeline, FILE *stream) {
    Reader r = {stream, true};
    Timeline t = timeline_make(timeline->bound);
    word(&r, "vank", ' ');
    word(&r, "timeline", ' ');
    word(&r, "1", '\n');
    word(&r, "size", ' ');
    t.width = int32_t(count(&r, 1, kTimelineMaxSide, ' '));
    t.height = int32_t(count(&r, 1, kTimelineMaxSide, '\n'));
    word(&r, "spacing", ' ');
    t.spacing = int32_t(count(&r, 1, INT32_MAX, '\n'));
    word(&r, "snapshots", ' ');
    const int64_t snapshots = count(&r, 1, kMaxSnapshotsInFile, '\n');
    const size_t n = size_t(t.width) * size_t(t.height);
    int64_t last_step = -1;
    for (int64_t i = 0; i < snapshots && r.ok; ++i) {
        word(&r, "snapshot", ' ');
        const int32_t step = int32_t(count(&r, 0, INT32_MAX, ' '));
        const uint32_t state = uint32_t(hex(&r, 8, '\n'));
        if (step <= last_step) r.ok = false;
        last_step = step;
        TrainingParameters p = params_default();
        word(&r, "params", ' ');
        // The points region too: its file is not part of the timeline, as of a map file.
        p.shape = PatternShape(count(&r, 0, ShapePoints, ' '));
        p.neighborhood = int32_t(count(&r, 0, 1, ' '));
        p.patterns_per_redraw = int32_t(count(&r, 1, INT32_MAX, ' '));
        p.weight_range = real(&r, ' ');
        p.learning_rate = real(&r, ' ');
        p.learning_rate_decay = real(&r, ' ');
        p.radius = real(&r, ' ');
        p.radius_decay = real(&r, ' ');
        p.delay = real(&r, '\n');
        p.width = t.width;
        p.height = t.height;
        params_limit(&p);
        if (!r.ok) break;
        // The file's snapshots are the schedule's own; appending thins them to the bound.
        TimelineSnapshot *s = append(&t, step);
        if (!s) {
            free_all(&t);
            return ErrNoMemory;
        }
        s->random_state = state;
        s->params = p;
        double *w = s->weights;
        for (size_t k = 0; k < n && r.ok; ++k, w += 3) {
            w[0] = real(&r, ' ');
            w[1] = real(&r, ' ');
            w[2] = real(&r, '\n');
        }
    }
    word(&r, "end", '\n');
    if (r.ok && std::fgetc(stream) != EOF) r.ok = false;
    if (!r.ok || std::ferror(stream)) {
        free_all(&t);
        return ErrFileRead;
    }
    free_all(timeline);
    *timeline = t;
    return ErrOk;
}
