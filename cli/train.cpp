// A run is the window's run without the window: the generator seeded once, the map made as
// Initialize makes it (or read as Load Map reads it), then training_batch, the window's
// own batch, for every step. Batch sizes differ from the window's, which leaves the map
// the same: a batch of n steps and n batches of one step give the same weights bit for bit.
// Batches are sized to take about a twentieth of a second, so the progress bar moves and
// the batches' set-up stays a negligible part of the time.

#include "cli/train.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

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
#include "io/file_save.h"
#include "io/point_load.h"
#include "view/camera.h"
#include "view/picture.h"

namespace {

constexpr double kDegree = 0.017453292519943295;  // as the mouse drags convert
constexpr double kBatchSeconds = 0.05;
constexpr int32_t kFirstBatch = 64;
constexpr int32_t kLargestBatch = 1 << 20;

// A failure as the window words it, on one line: "cannot open file map.som".
void report(int32_t code, const std::string &path = std::string()) {
    char text[1200];
    std::snprintf(text, sizeof text, error_message(code), path.c_str());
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

// Whether the folder a file is to be written in exists, so that a run does not train for
// an hour only to find it cannot write its result; the writing itself checks the rest.
bool folder_exists_for(const std::string &path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return true;
    return slash == 0 || is_folder(path.substr(0, slash));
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
    char line[200];
    std::snprintf(line, sizeof line, "%ld,%.9g,%.9g,%.9g,%.9g\n", static_cast<long>(app.steps),
                  learning_rate(app.steps), neighborhood_radius(app.steps),
                  q.quantization_error, q.topographic_error);
    csv->append(line);
    return true;
}

// The map made (fresh, as Initialize makes it) or read (as Load Map reads it).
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
    FILE *stream = file_calls().open(o.load.c_str(), "r");
    if (!stream) {
        report(ErrFileOpen, o.load);
        return false;
    }
    PatternShape shape = app.params.shape;
    MapGrid *grid = map_file_read(stream, &shape);
    file_calls().close(stream);
    if (!grid) {
        report(ErrFileRead, o.load);
        return false;
    }
    app_set_grid(grid);
    if (!o.shape_given && o.points.empty()) app.params.shape = shape;
    app.steps = 0;
    return true;
}

struct Pictures {
    ViewCamera *camera;
    ScenePicture picture;
};

// Draws the current map as the window shows it and saves it at `path`.
bool picture_save(Pictures *p, const TrainOptions &o, const std::string &path) {
    const bool spatial = shape_is_spatial(app.params.shape);
    ErrorCode made = scene_picture(Scene{app.params.shape, app.grid, spatial ? p->camera : nullptr},
                                   o.view_width, o.view_height, nullptr, &p->picture);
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

std::string frame_path(const std::string &folder, int64_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(number));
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

// Trains o.steps steps, writing a frame and a statistics line after every o.every of them.
bool train_steps(const TrainOptions &o, Pictures *pictures, Progress *progress,
                 std::string *csv) {
    app.training = 1;
    int32_t batch = kFirstBatch;
    int64_t done = 0, frames = 0;
    while (done < o.steps) {
        int64_t n = std::min<int64_t>(batch, o.steps - done);
        if (o.every > 0) n = std::min<int64_t>(n, o.every - done % o.every);
        app.params.patterns_per_redraw = int32_t(n);
        const auto started = std::chrono::steady_clock::now();
        training_batch();
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        done += n;
        // The next batch sized from this one's speed.
        if (n == batch) {
            const double wanted = took > 0 ? double(n) * kBatchSeconds / took : kLargestBatch;
            batch = int32_t(std::max(16.0, std::min(wanted, double(kLargestBatch))));
        }
        if (o.every > 0 && done % o.every == 0) {
            if (!o.frames.empty() && !picture_save(pictures, o, frame_path(o.frames, ++frames)))
                return false;
            if (!o.stats.empty() && !stats_line(csv)) return false;
        }
        progress_update(progress, done);
    }
    app.training = 0;
    return true;
}

bool run(const TrainOptions &o, Pictures *pictures) {
    app.params = o.params;
    const uint32_t seed = o.seed_given ? o.seed : static_cast<uint32_t>(time(nullptr));
    random_seed(seed);
    for (const std::string *path : {&o.out, &o.png, &o.stats})
        if (!path->empty() && !folder_exists_for(*path)) {
            report(ErrFileOpen, *path);
            return false;
        }
    if (!map_start(o)) return false;
    if (!o.frames.empty() && !make_folder(o.frames)) {
        std::fprintf(stderr, "vank-train: cannot make the folder %s\n", o.frames.c_str());
        return false;
    }
    if ((!o.png.empty() || !o.frames.empty()) && !camera_start(pictures, o)) return false;

    std::string csv = kStatsHeader;
    Progress progress;
    progress_begin(&progress, o.steps, !o.quiet && progress_terminal());
    if (!train_steps(o, pictures, &progress, &csv)) {
        progress_end(&progress, "");
        return false;
    }
    const double seconds = progress_seconds(progress);
    char summary[160];
    std::snprintf(summary, sizeof summary, "vank-train: %ld steps in %.1f s (%s steps/s), seed %lu",
                  static_cast<long>(o.steps), seconds,
                  progress_rate(seconds > 0 ? o.steps / seconds : 0).c_str(),
                  static_cast<unsigned long>(seed));
    progress_end(&progress, summary);

    if (!o.out.empty()) {
        ErrorCode saved = file_save(o.out.c_str(), write_map, nullptr);
        if (saved != ErrOk) {
            report(saved, o.out);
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
    return o.png.empty() || picture_save(pictures, o, o.png);
}

}  // namespace

int train_run(const TrainOptions &options) {
    app_reset();
    Pictures pictures{nullptr, {}};
    const bool ok = run(options, &pictures);
    camera_delete(pictures.camera);
    app_reset();
    return ok ? kTrainOk : kTrainFailed;
}

int train_main(int argc, const char *const *argv) {
    const TrainCommandLine line = train_parse(argc, argv);
    switch (line.action) {
    case TrainHelp:
        std::fputs(train_usage(), stdout);
        return std::fflush(stdout) == 0 ? kTrainOk : kTrainFailed;
    case TrainVersion:
        std::fputs(train_version(), stdout);
        return std::fflush(stdout) == 0 ? kTrainOk : kTrainFailed;
    case TrainPresetList:
        for (int32_t i = 0; i < kPresetCount; ++i) std::printf("%s\n", kPresets[i].key);
        for (int32_t i = 0; i < kDataPresetCount; ++i) std::printf("%s\n", kDataPresets[i].key);
        return std::fflush(stdout) == 0 ? kTrainOk : kTrainFailed;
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
