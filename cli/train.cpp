// A run is the window's run without the window: the generator seeded once, the map made as
// Initialize makes it (or read as Load Map reads it), then training_batch, the window's
// own batch, for every step. Batch sizes differ from the window's, which leaves the map
// the same: a batch of n steps and n batches of one step give the same weights bit for bit.
// Batches are sized to take about a twentieth of a second, so the progress bar moves and
// the batches' set-up stays a negligible part of the time.

#include "cli/train.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#endif

#include "cli/progress.h"
#include "core/grid.h"
#include "core/mapfile.h"
#include "core/points.h"
#include "core/presets.h"
#include "core/quality.h"
#include "core/state.h"
#include "core/text.h"
#include "core/timeline.h"
#include "io/file_save.h"
#include "io/point_load.h"
#include "view/camera.h"
#include "view/lattice.h"
#include "view/picture.h"

namespace {

constexpr double kDegree = 0.017453292519943295;  // as the mouse drags convert
constexpr double kBatchSeconds = 0.05;
constexpr int32_t kFirstBatch = 64;
constexpr int32_t kLargestBatch = 1 << 20;

// A failure as the window words it, on one line: "cannot open file map.som".
void report(int32_t code, const std::string &path = std::string()) {
    char text[1200];
    std::snprintf(text, sizeof text, error_message(code), text_one_line(path).c_str());
    for (char *p = text; *p != '\0'; ++p)
        if (*p == '\n') *p = ' ';
    std::fprintf(stderr, "vank-train: %s\n", text);
}

bool is_folder(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == S_IFDIR;
}

// The frames' folder, made when it is not there yet (one level, as mkdir makes it).
bool make_folder(const std::string &path) {
    if (is_folder(path)) return true;
#ifdef _WIN32
    if (_mkdir(path.c_str()) == 0) return true;
#else
    if (mkdir(path.c_str(), 0777) == 0) return true;
#endif
    return is_folder(path);
}

int write_map(FILE *stream, const void *) {
    return point_map_file_write(stream, app.params.shape, app.grid, app.points);
}

int write_text(FILE *stream, const void *context) {
    const std::string &text = *static_cast<const std::string *>(context);
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? 0 : -1;
}

// The statistics file's lines are kept until the run ends and then saved as Save Map saves
// a map, so a run that fails leaves no half-written file; a line is some 60 bytes.
constexpr const char *kStatsHeader = "step,rate,radius,qe,te\n";

// A line of the statistics file for the map after app.steps steps: the rate and radius of
// that step, QE and TE measured as the window's Statistics measures them (which never draws
// from the training's generator, so the run trains the same map as without it).
bool stats_line(std::string *csv) {
    MapQuality q;
    if (map_quality(app.grid, app.params.shape, kQualitySamples, &q) != ErrOk) {
        report(ErrNoMemory);
        return false;
    }
    // Step 0 has no rate of its own: it shows the first step's, as the window does.
    const int32_t step = app.steps > 0 ? app.steps : 1;
    char line[200];
    std::snprintf(line, sizeof line, "%ld,%.9g,%.9g,%.9g,%.9g\n", static_cast<long>(app.steps),
                  learning_rate(step), neighborhood_radius(step), q.quantization_error,
                  q.topographic_error);
    csv->append(line);
    return true;
}

// The map made (fresh, as Initialize makes it) or read (as Load Map reads it).
int write_timeline(FILE *stream, const void *context) {
    return timeline_write(static_cast<const Timeline *>(context), stream);
}

// The run a timeline file holds, continued from its last snapshot into app; `timeline`
// receives the file's snapshots.
bool timeline_start_from(const TrainOptions &o, Timeline *timeline) {
    FILE *stream = file_open_stream(o.load_timeline.c_str());
    if (!stream) {
        report(ErrFileOpen, o.load_timeline);
        return false;
    }
    const ErrorCode read = timeline_read(timeline, stream);
    file_calls().close(stream);
    if (read != ErrOk) {
        report(read, o.load_timeline);
        return false;
    }
    const ErrorCode resumed = timeline_resume(timeline);
    if (resumed != ErrOk) {
        report(resumed);
        return false;
    }
    return true;
}

bool map_start(const TrainOptions &o) {
    // The points first: whether the region is spatial decides the map's initial z range.
    if (!o.points.empty()) {
        char message[1200];
        PointSet *points = point_file_load(o.points.c_str(), message, sizeof message, nullptr,
                                           nullptr);
        if (points == nullptr) {
            for (char *p = message; *p != '\0'; ++p)
                if (*p == '\n') *p = ' ';
            std::fprintf(stderr, "vank-train: %s\n", message);
            return false;
        }
        app_set_points(points);
        app.params.shape = ShapePoints;
    }
    if (o.load.empty()) {
        if (map_initialize() != ErrOk) {
            report(ErrNoMemory);
            return false;
        }
        return true;
    }
    // Never waits: a FIFO nobody writes reads as empty, while <(command) works as a file.
    FILE *stream = file_open_stream(o.load.c_str());
    if (!stream) {
        report(ErrFileOpen, o.load);
        return false;
    }
    PatternShape shape = app.params.shape;
    ErrorCode failure = ErrOk;
    MapGrid *grid = map_file_read(stream, &shape, &failure);
    file_calls().close(stream);
    if (!grid) {
        report(failure, o.load);
        return false;
    }
    app_set_grid(grid);
    if (!o.shape_given && o.points.empty()) app.params.shape = shape;
    app.params.lattice = grid->lattice;
    app.params.edges = grid->edges;
    app.steps = 0;
    return true;
}

struct Pictures {
    ViewCamera *camera;
    ScenePicture picture;
    int32_t winners[kQualitySamples];
};

// Draws the current map as the window shows it and saves it at `path`.
bool picture_save(Pictures *p, const TrainOptions &o, const std::string &path) {
    const bool spatial = shape_is_spatial(app.params.shape);
    Scene scene{app.params.shape, app.grid, spatial ? p->camera : nullptr};
    scene.samples = o.samples;
    scene.thick = o.thick;
    scene.fit = o.fit;
    scene.style = NetStyle{o.depth_shading, o.stretch};
    ErrorCode made = scene_picture(scene, o.view_width, o.view_height, nullptr, &p->picture);
    if (made != ErrOk) {
        report(made);
        return false;
    }
    ErrorCode saved = file_save(path.c_str(), picture_write_png, &p->picture);
    if (saved != ErrOk) {
        report(saved, path);
        return false;
    }
    return true;
}

// The lattice of the current map as the window's View > Lattice shows it, its Hits from
// the same measurement the window's Statistics makes, saved at `path`.
bool lattice_save(Pictures *p, const TrainOptions &o, const std::string &path) {
    MapQuality q;
    if (map_quality_winners(app.grid, app.params.shape, kQualitySamples, &q, p->winners) !=
        ErrOk) {
        report(ErrNoMemory);
        return false;
    }
    // A file of fewer points than kQualitySamples is measured on each of them once.
    const LatticeScene scene{app.grid, app.params.shape, o.lattice_view, p->winners,
                             q.samples, -1, nullptr};
    ErrorCode made =
        lattice_picture(scene, o.lattice_width, o.lattice_height, nullptr, &p->picture);
    if (made != ErrOk) {
        report(made);
        return false;
    }
    ErrorCode saved = file_save(path.c_str(), picture_write_png, &p->picture);
    if (saved != ErrOk) {
        report(saved, path);
        return false;
    }
    return true;
}

std::string frame_path(const std::string &folder, int64_t number, const char *kind = "frame") {
    char name[40];
    std::snprintf(name, sizeof name, "%s-%06lld.png", kind, static_cast<long long>(number));
    const char last = folder.empty() ? '/' : folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

bool camera_start(Pictures *p, const TrainOptions &o) {
    p->camera = camera_create();
    if (!p->camera) {
        report(ErrNoMemory);
        return false;
    }
    camera_reset_view(p->camera);
    // Each as one drag from the view the previous one left: a left drag with Shift tilts,
    // a right drag with Shift turns, a middle drag rolls, all turning the eye about the
    // origin as well.
    for (const CameraMove &move : o.camera) {
        const double angle = move.degrees * kDegree;
        switch (move.kind) {
        case CameraMoveTurn:
            camera_turn(p->camera, angle, CameraRotateFrame | CameraRotatePosition);
            break;
        case CameraMoveTilt:
            camera_tilt(p->camera, angle, CameraRotateFrame | CameraRotatePosition);
            break;
        case CameraMoveRoll:
            camera_roll(p->camera, angle, CameraRotateFrame | CameraRotatePosition);
            break;
        }
    }
    return true;
}

// The steps --every-log K names up to `last`: K a decade, each decade's K values the
// powers 10^(j/K) rounded to the fewest significant digits that keep them apart (K = 3:
// 1, 2, 5; K = 10: 1.0, 1.3, 1.6, 2.0, 2.5, ...), then rounded to whole steps once
// scaled, duplicates dropped.
std::vector<int64_t> log_steps(int32_t per_decade, int64_t last) {
    std::vector<double> mantissas;
    double scale = 1;
    for (;; scale *= 10) {
        mantissas.clear();
        for (int32_t j = 0; j < per_decade; ++j) {
            const double m = std::floor(std::pow(10.0, double(j) / per_decade) * scale + 0.5);
            if (!mantissas.empty() && m == mantissas.back()) break;
            mantissas.push_back(m);
        }
        if (int32_t(mantissas.size()) == per_decade) break;
    }
    std::vector<int64_t> steps;
    for (double decade = 1;; decade *= 10)
        for (double m : mantissas) {
            const double step = std::floor(m * decade / scale + 0.5);
            if (step > double(last)) return steps;
            if (step >= 1 && (steps.empty() || int64_t(step) > steps.back()))
                steps.push_back(int64_t(step));
        }
}

// The steps after which a frame and a statistics line are written.
struct Marks {
    int32_t every;               // every so many steps; 0: none
    std::vector<int64_t> log;    // and these
    size_t next_log = 0;
    // The first step after `done` either names; past the run when none.
    int64_t after(int64_t done) {
        int64_t next = every > 0 ? (done / every + 1) * every : INT64_MAX;
        while (next_log < log.size() && log[next_log] <= done) ++next_log;
        if (next_log < log.size()) next = std::min(next, log[next_log]);
        return next;
    }
};

// A frame and a statistics line for the map after app.steps steps.
bool record(const TrainOptions &o, Pictures *pictures, int64_t *frames, std::string *csv) {
    const int64_t number = (*frames)++;
    if (!o.frames.empty() && !picture_save(pictures, o, frame_path(o.frames, number)))
        return false;
    // The lattice frame beside the net's, under the same number.
    if (!o.frames.empty() && !o.lattice.empty() &&
        !lattice_save(pictures, o, frame_path(o.frames, number, "lattice")))
        return false;
    return o.stats.empty() || stats_line(csv);
}

// Trains o.steps steps, writing a frame and a statistics line before the first and after
// every step --every and --every-log name.
bool train_steps(const TrainOptions &o, Pictures *pictures, Progress *progress,
                 std::string *csv, Timeline *timeline) {
    Marks marks{o.every, o.every_log > 0 ? log_steps(o.every_log, o.steps) : std::vector<int64_t>()};
    const bool recording = o.every > 0 || o.every_log > 0;
    int64_t frames = 0;
    if (recording && !record(o, pictures, &frames, csv)) return false;
    app.training = 1;
    int32_t batch = kFirstBatch;
    int64_t done = 0;
    int64_t mark = marks.after(0);
    while (done < o.steps) {
        int64_t n = std::min<int64_t>(batch, o.steps - done);
        if (recording) n = std::min<int64_t>(n, mark - done);
        const auto started = std::chrono::steady_clock::now();
        // The snapshots keep the pace of the settings (the trainer's batches are its own).
        if (timeline) {
            timeline_batch(timeline, int32_t(n));
        } else {
            app.params.patterns_per_redraw = int32_t(n);
            training_batch();
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        done += n;
        // The next batch sized from this one's speed.
        if (n == batch) {
            const double wanted = took > 0 ? double(n) * kBatchSeconds / took : kLargestBatch;
            batch = int32_t(std::max(16.0, std::min(wanted, double(kLargestBatch))));
        }
        if (recording && done == mark) {
            if (!record(o, pictures, &frames, csv)) return false;
            mark = marks.after(done);
        }
        progress_update(progress, done);
    }
    app.training = 0;
    return true;
}

bool run(const TrainOptions &o, Pictures *pictures, Timeline *timeline) {
    app.params = o.params;
    const uint32_t seed = o.seed_given ? o.seed : static_cast<uint32_t>(time(nullptr));
    random_seed(seed);
    // Every output is checked as its save will find it, so that a long run does not end
    // in a file it cannot write.
    for (const std::string *path : {&o.out, &o.png, &o.stats, &o.lattice, &o.snapshots}) {
        const ErrorCode check = path->empty() ? ErrOk : file_save_check(path->c_str());
        if (check != ErrOk) {
            report(check, *path);
            return false;
        }
    }
    if (!o.load_timeline.empty()) {
        if (!timeline_start_from(o, timeline)) return false;
    } else if (!map_start(o)) {
        return false;
    }
    // Snapshots are kept only for a file that wants them.
    const bool keeping = !o.snapshots.empty();
    if (keeping && o.load_timeline.empty() && timeline_start(timeline) != ErrOk) {
        report(ErrNoMemory);
        return false;
    }
    if (!o.frames.empty()) {
        if (!make_folder(o.frames)) {
            std::fprintf(stderr, "vank-train: cannot make the folder %s\n",
                         text_one_line(o.frames).c_str());
            return false;
        }
        const std::string first = frame_path(o.frames, 0);
        const ErrorCode check = file_save_check(first.c_str());
        if (check != ErrOk) {
            report(check, first);
            return false;
        }
    }
    if ((!o.png.empty() || !o.frames.empty()) && !camera_start(pictures, o)) return false;

    std::string csv = kStatsHeader;
    Progress progress;
    progress_begin(&progress, o.steps, !o.quiet && progress_terminal());
    if (!train_steps(o, pictures, &progress, &csv, keeping ? timeline : nullptr)) {
        progress_end(&progress, "");
        return false;
    }
    const double seconds = progress_seconds(progress);
    char summary[160];
    if (o.load_timeline.empty())
        std::snprintf(summary, sizeof summary,
                      "vank-train: %ld steps in %.1f s (%s steps/s), seed %lu",
                      static_cast<long>(o.steps), seconds,
                      progress_rate(seconds > 0 ? o.steps / seconds : 0).c_str(),
                      static_cast<unsigned long>(seed));
    else  // the seed plays no part: the generator is the timeline's
        std::snprintf(summary, sizeof summary,
                      "vank-train: %ld steps in %.1f s (%s steps/s), up to step %ld",
                      static_cast<long>(o.steps), seconds,
                      progress_rate(seconds > 0 ? o.steps / seconds : 0).c_str(),
                      static_cast<long>(app.steps));
    progress_end(&progress, summary);

    if (!o.out.empty()) {
        ErrorCode saved = file_save(o.out.c_str(), write_map, nullptr);
        if (saved != ErrOk) {
            report(saved, o.out);
            return false;
        }
    }
    if (keeping) {
        // The last step is kept too, so that --load-timeline goes on from it.
        if (timeline_record(timeline) != ErrOk) {
            report(ErrNoMemory);
            return false;
        }
        ErrorCode saved = file_save(o.snapshots.c_str(), write_timeline, timeline);
        if (saved != ErrOk) {
            report(saved, o.snapshots);
            return false;
        }
    }
    if (!o.stats.empty()) {
        ErrorCode saved = file_save(o.stats.c_str(), write_text, &csv);
        if (saved != ErrOk) {
            report(saved, o.stats);
            return false;
        }
    }
    if (!o.lattice.empty() && !lattice_save(pictures, o, o.lattice)) return false;
    return o.png.empty() || picture_save(pictures, o, o.png);
}

}  // namespace

int train_run(const TrainOptions &options) {
    app_reset();
    static Pictures pictures;
    pictures.camera = nullptr;
    Timeline timeline = timeline_make();
    const bool ok = run(options, &pictures, &timeline);
    timeline_clear(&timeline);
    camera_delete(pictures.camera);
    app_reset();
    return ok ? kTrainOk : kTrainFailed;
}

namespace {

// Ends a text printed on standard output: a full disk or a closed output is said, not
// passed over.
int output_end() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kTrainOk;
    std::fprintf(stderr, "vank-train: cannot write to standard output (%s)\n",
                 std::strerror(errno));
    return kTrainFailed;
}

}  // namespace

int train_main(int argc, const char *const *argv) {
    const TrainCommandLine line = train_parse(argc, argv);
    switch (line.action) {
    case TrainHelp:
        std::fputs(train_usage(), stdout);
        return output_end();
    case TrainVersion:
        std::fputs(train_version(), stdout);
        return output_end();
    case TrainPresetList:
        for (int32_t i = 0; i < kPresetCount; ++i) std::printf("%s\n", kPresets[i].key);
        for (int32_t i = 0; i < kDataPresetCount; ++i) std::printf("%s\n", kDataPresets[i].key);
        return output_end();
    case TrainBad:
        std::fprintf(stderr, "%s\n", line.error.c_str());
        return kTrainBadLine;
    case TrainRun:
        break;
    }
    if (!line.options.quiet)
        for (const std::string &note : line.notes) std::fprintf(stderr, "%s\n", note.c_str());
    return train_run(line.options);
}
