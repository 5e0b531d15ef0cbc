// The options are the rows of one table, each with the routine that reads its value into
// the options record; a new option is a row, a routine and, where it needs one, a field.
// The dialogs' limits are applied afterwards by the engine's own params_limit, so the
// command line and the window limit every setting alike; only the map's size has vank-
// train's own bound.

#include "cli/options.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/grid.h"
#include "core/presets.h"
#include "io/point_load.h"
#include "core/seed.h"
#include "core/text.h"
#include "view/lattice.h"
#include "view/picture.h"
#include "vank_version.h"

namespace {

// The position in this list is the shape's number: opt_shape casts the index straight to
// PatternShape, so the order must follow that enumeration. "circle" stands at index 2, hence
// --shape circle and --shape 2 choose the same region.
const char *const kShapeNames[kShapeCount] = {"square",   "triangle", "circle", "sphere",
                                              "parabola", "cubic",    "cosine", "cube"};

// What the user typed for each setting that params_limit may change, for the notes.
struct Typed {
    // A field stays empty until its option is read, and a later --preset empties them all again.
    // When an option is repeated the last text stands, matching the value that stands in params.
    // The map's size has no field here because opt_size writes its own notes at once.
    std::string shape, range, rate, rate_decay, radius, radius_decay;
};

// What one call of train_parse must remember beyond the options record itself. The record holds
// final values, from which it cannot be told whether the user, a preset or the defaults set them;
// the flags keep that difference for the checks that follow the loop.
struct Parser {
    TrainCommandLine *line;
    Typed typed;
    bool every_given = false;
    bool lattice_given = false;        // --lattice-type or --edges
    bool rate_decay_given = false;     // --rate-decay, since the last --preset
    bool radius_decay_given = false;
    bool rate_end_given = false, radius_end_given = false;
    // Kept here and not in the options record: the run needs only the decay worked out from them,
    // and that has to wait for the final step count and the limited initial values.
    double rate_end = 0, radius_end = 0;
    bool every_log_given = false;
    bool points_given = false;  // --points itself, not a data set's preset
    std::vector<std::string> seen;  // the options given, in order
};

// A printf-formatted text of any length.
std::string formatted(const char *format, ...) {
    va_list args;
    va_start(args, format);
    // The arguments are walked twice, once to measure and once to write, and a va_list cannot be
    // used again after vsnprintf has consumed it; hence the copy, taken before the first pass.
    va_list again;
    va_copy(again, args);
    // With no buffer and size 0, vsnprintf writes nothing and returns the length the text needs,
    // without its terminator. A negative return means a formatting error, which gives an empty
    // text below.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    // The size passed includes the terminator, which lands on the null character std::string
    // already keeps after its last character.
    if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

// A note, whole and on one line however long the value the user typed.
void add_note(Parser *p, const std::string &text) {
    p->line->notes.push_back(text_one_line(text));
}

// Returns false so that an option's routine can record its message and give up in one statement,
// "return fail(...)". The line break check and the hint about --help are left to bad(), through
// which train_parse sends the failure.
bool fail(Parser *p, const std::string &text) {
    p->line->error = "vank-train: " + text;
    return false;
}

// A whole argument of decimal digits, saturating at UINT64_MAX / 10 and beyond.
bool parse_count(const std::string &text, uint64_t *value) {
    // Without this test an empty text would pass the loop and count as 0, so "x20" would be read
    // as a size of width 0.
    if (text.empty()) return false;
    uint64_t v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        // Once v reaches the bound, further digits are still checked but no longer added, so v *
        // 10 + 9 cannot overflow: the largest v let through is UINT64_MAX / 10 - 11. A number that
        // long comes out inexact, yet far above INT32_MAX, so the callers' own upper limits still
        // catch it.
        if (v < UINT64_MAX / 10 - 10) v = v * 10 + uint64_t(ch - '0');
    }
    *value = v;
    return true;
}

// A finite real number, the whole argument, as strtod reads it.
bool parse_real(const std::string &text, double *value) {
    if (text.empty()) return false;
    char *end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The end test refuses trailing text, as in "0.5abc", and text with no number in it at all.
    // The finite test refuses "inf" and "nan", and also "1e999", which strtod turns into infinity.
    // The caller's field is written only after both, so a refused text leaves it alone.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// "WxH" with two counts.
bool parse_size(const std::string &text, uint64_t *width, uint64_t *height) {
    // Only the first x splits the text. In "20x20x3" the second part is "20x3", which parse_count
    // refuses because of its letter. Signs and spaces fail the same way, since only digits pass.
    size_t x = text.find_first_of("xX");
    return x != std::string::npos && parse_count(text.substr(0, x), width) &&
           parse_count(text.substr(x + 1), height);
}

// Stores the number as given, even outside the setting's limits: params_limit corrects it once all
// the options are read. The typed text is kept beside it so that note_limits can quote what the
// user wrote and not a reformatted number.
bool real_option(Parser *p, const std::string &name, const std::string &value, double *field,
                 std::string *typed) {
    if (!parse_real(value, field)) return fail(p, name + " '" + value + "' is not a number");
    *typed = value;
    return true;
}

// Accepts a name from kShapeNames or a number. --shape after a data set's preset drops the
// preset's points, while points from --points are kept so that train_parse can report the two
// options as a conflict.
bool opt_shape(Parser *p, const std::string &name, const std::string &value) {
    // A region named after a data set's preset replaces its points.
    if (!p->points_given) p->line->options.points.clear();
    TrainOptions &o = p->line->options;
    for (int32_t s = 0; s < kShapeCount; ++s)
        if (value == kShapeNames[s]) {
            // The typed text is not kept for a name: the note that quotes it is about shape
            // numbers outside the list.
            o.params.shape = PatternShape(s);
            o.shape_given = true;
            return true;
        }
    // Reached only when no name matched, so anything but plain digits is an error here. "-1" is
    // refused for its sign, while "8" is a number and goes on to be limited.
    uint64_t number = 0;
    if (!parse_count(value, &number))
        return fail(p, name + " '" + value +
                           "' is not a shape (square, triangle, circle, sphere, parabola, "
                           "cubic, cosine, cube or 0 to 7)");
    // As the Grid/Shape list: an entry outside 0..7 is the square; params_limit says so.
    o.params.shape = PatternShape(number < uint64_t(kShapeCount) ? int32_t(number) : -1);
    // Set for a number outside the list as well, so --shape 9 conflicts with --points just as
    // --shape circle does.
    o.shape_given = true;
    p->typed.shape = value;
    return true;
}

// A size out of range is brought to the nearest limit with a note, while a text that is not WxH is
// an error. For --size 0x20 the width becomes 1 with a "below" note and the height stays 20
// without one.
bool opt_size(Parser *p, const std::string &name, const std::string &value) {
    uint64_t width = 0, height = 0;
    if (!parse_size(value, &width, &height))
        return fail(p, name + " '" + value + "' is not a size WxH such as 20x20");
    TrainOptions &o = p->line->options;
    auto limited = [&](uint64_t v, const char *what) {
        // The comparison is made in 64 bits before the cast, so a count too large for int32_t
        // becomes kTrainMaxSide and does not wrap to a small or negative side.
        int32_t side = v < 1 ? 1 : v > uint64_t(kTrainMaxSide) ? kTrainMaxSide : int32_t(v);
        if (uint64_t(side) != v)
            add_note(p, formatted("vank-train: %s %s: the %s %llu is %s the limit; using %d",
                                  name.c_str(), value.c_str(), what,
                                  static_cast<unsigned long long>(v), v < 1 ? "below" : "above",
                                  side));
        return side;
    };
    o.params.width = limited(width, "width");
    o.params.height = limited(height, "height");
    // Marks a size from --size itself. A preset also changes the width and height but leaves this
    // flag alone, so a preset can go with --load where --size cannot.
    o.size_given = true;
    return true;
}

bool opt_range(Parser *p, const std::string &n, const std::string &v) {
    return real_option(p, n, v, &p->line->options.params.weight_range, &p->typed.range);
}
bool opt_rate(Parser *p, const std::string &n, const std::string &v) {
    return real_option(p, n, v, &p->line->options.params.learning_rate, &p->typed.rate);
}
// The flag lets train_parse refuse this option together with --rate-end, which would overwrite the
// decay given here. A later --preset clears it, since the preset replaces the decay.
bool opt_rate_decay(Parser *p, const std::string &n, const std::string &v) {
    p->rate_decay_given = true;
    return real_option(p, n, v, &p->line->options.params.learning_rate_decay,
                       &p->typed.rate_decay);
}
bool opt_radius(Parser *p, const std::string &n, const std::string &v) {
    return real_option(p, n, v, &p->line->options.params.radius, &p->typed.radius);
}
bool opt_radius_decay(Parser *p, const std::string &n, const std::string &v) {
    p->radius_decay_given = true;
    return real_option(p, n, v, &p->line->options.params.radius_decay, &p->typed.radius_decay);
}

// --rate-end and --radius-end: the value the schedule reaches at the last step; the decay
// is worked out once every option is read.
bool end_option(Parser *p, const std::string &name, const std::string &value, double *field,
                bool *given) {
    // The range is not checked here: whether an end value can be reached depends on the initial
    // value, the step count and the kind of decay, and later options may still change all three.
    if (!parse_real(value, field)) return fail(p, name + " '" + value + "' is not a number");
    *given = true;
    return true;
}
bool opt_rate_end(Parser *p, const std::string &n, const std::string &v) {
    return end_option(p, n, v, &p->rate_end, &p->rate_end_given);
}
bool opt_radius_end(Parser *p, const std::string &n, const std::string &v) {
    return end_option(p, n, v, &p->radius_end, &p->radius_end_given);
}

// The choice goes into params at once, but whether it suits the map's size is tested only after
// the loop, so --lattice-type, --edges and --size may come in any order.
bool opt_lattice_type(Parser *p, const std::string &name, const std::string &value) {
    int32_t &field = p->line->options.params.lattice;
    if (value == "rect" || value == "rectangular") {
        field = LatticeRectangular;
    } else if (value == "hex" || value == "hexagonal") {
        field = LatticeHexagonal;
    } else {
        return fail(p, name + " '" + value + "' is not rect or hex");
    }
    // Marks a lattice the user asked for by option, which --load refuses. The lattice a preset
    // brings does not set it.
    p->lattice_given = true;
    return true;
}

bool opt_edges(Parser *p, const std::string &name, const std::string &value) {
    int32_t &field = p->line->options.params.edges;
    if (value == "open") {
        field = EdgesOpen;
    } else if (value == "wrapped") {
        field = EdgesWrapped;
    } else {
        return fail(p, name + " '" + value + "' is not open or wrapped");
    }
    p->lattice_given = true;
    return true;
}

// Takes the names and also the numbers 0 and 1. No flag is kept: the value either matches or is an
// error, so there is nothing for the limit notes to report.
bool opt_neighborhood(Parser *p, const std::string &name, const std::string &value) {
    int32_t &field = p->line->options.params.neighborhood;
    if (value == "rect" || value == "rectangular" || value == "0") {
        field = NeighborhoodRectangular;
    } else if (value == "gauss" || value == "gaussian" || value == "Gaussian" || value == "1") {
        field = NeighborhoodGaussian;
    } else {
        return fail(p, name + " '" + value + "' is not rect or gauss");
    }
    return true;
}

bool opt_steps(Parser *p, const std::string &name, const std::string &value) {
    uint64_t steps = 0;
    // The bound is tested on the 64-bit count, before the cast below could wrap it. 0 is allowed
    // and is also the default: the map is then made or loaded but not trained.
    if (!parse_count(value, &steps) || steps > uint64_t(INT32_MAX))
        return fail(p, name + " '" + value + "' is not a number of steps from 0 to 2147483647");
    p->line->options.steps = int32_t(steps);
    return true;
}

bool opt_every(Parser *p, const std::string &name, const std::string &value) {
    uint64_t every = 0;
    // 0 is refused because a picture after every 0 steps has no meaning, and because every = 0 is
    // the record's value when the option is absent.
    if (!parse_count(value, &every) || every < 1 || every > uint64_t(INT32_MAX))
        return fail(p, name + " '" + value + "' is not a number of steps from 1 to 2147483647");
    p->line->options.every = int32_t(every);
    p->every_given = true;
    return true;
}

// K pictures and lines per decade of steps: K = 3 gives 1, 2, 5, 10, 20, 50, ...
bool opt_every_log(Parser *p, const std::string &name, const std::string &value) {
    uint64_t per_decade = 0;
    if (!parse_count(value, &per_decade) || per_decade < 1 || per_decade > uint64_t(kEveryLogMost))
        return fail(p, name + " '" + value + "' is not a number of steps per decade from 1 to " +
                           std::to_string(kEveryLogMost));
    p->line->options.every_log = int32_t(per_decade);
    p->every_log_given = true;
    return true;
}

bool opt_seed(Parser *p, const std::string &name, const std::string &value) {
    TrainOptions &o = p->line->options;
    // seed_parse does the reading and the range check, so there is no count to compare here.
    // seed_given is needed beside the value because 0 is a seed the user may ask for, while the
    // record also starts with seed 0.
    if (!seed_parse(value.c_str(), &o.seed))
        return fail(p, name + " '" + value + "' is not a number from 0 to 4294967295");
    o.seed_given = true;
    return true;
}

// Unlike opt_size this refuses a size out of range and does not limit it. Both sides are checked
// before either field is written, so the casts to int cannot lose anything.
bool picture_size(Parser *p, const std::string &name, const std::string &value, int *w,
                  int *h) {
    uint64_t width = 0, height = 0;
    const uint64_t most = uint64_t(kPictureMaxSide);
    if (!parse_size(value, &width, &height) || width < 1 || height < 1 || width > most ||
        height > most)
        return fail(p, name + " '" + value + "' is not a size WxH from 1x1 to " +
                           std::to_string(most) + "x" + std::to_string(most));
    *w = int(width);
    *h = int(height);
    return true;
}
bool opt_view(Parser *p, const std::string &n, const std::string &v) {
    return picture_size(p, n, v, &p->line->options.view_width, &p->line->options.view_height);
}
bool opt_lattice_size(Parser *p, const std::string &n, const std::string &v) {
    return picture_size(p, n, v, &p->line->options.lattice_width,
                        &p->line->options.lattice_height);
}

bool opt_lattice_view(Parser *p, const std::string &name, const std::string &value) {
    // A negative index means that no view has this name; any other result is stored as the view
    // itself.
    const int32_t view = lattice_view_find(value.c_str());
    if (view < 0)
        return fail(p, name + " '" + value + "' is not umatrix, hits, x, y, z, colour or labels");
    p->line->options.lattice_view = view;
    return true;
}

bool camera_option(Parser *p, const std::string &name, const std::string &value,
                   CameraMoveKind kind) {
    double degrees = 0;
    if (!parse_real(value, &degrees))
        return fail(p, name + " '" + value + "' is not a number of degrees");
    // The three camera options add to one list and do not overwrite a field, because rotations
    // depend on their order: --turn 30 --tilt 20 and --tilt 20 --turn 30 give different views.
    // Giving --turn 30 twice turns by 30 degrees twice.
    p->line->options.camera.push_back(CameraMove{kind, degrees});
    return true;
}
bool opt_turn(Parser *p, const std::string &n, const std::string &v) {
    return camera_option(p, n, v, CameraMoveTurn);
}
bool opt_tilt(Parser *p, const std::string &n, const std::string &v) {
    return camera_option(p, n, v, CameraMoveTilt);
}
bool opt_roll(Parser *p, const std::string &n, const std::string &v) {
    return camera_option(p, n, v, CameraMoveRoll);
}

bool path_option(Parser *p, const std::string &name, const std::string &value,
                 std::string *field) {
    // An empty name has to be refused because an empty string in the options record means that the
    // option was not given. With "--frames=" accepted, the checks in train_parse would take the
    // frames as not asked for.
    if (value.empty()) return fail(p, name + " needs a file name");
    *field = value;
    return true;
}
bool opt_load(Parser *p, const std::string &n, const std::string &v) {
    return path_option(p, n, v, &p->line->options.load);
}
bool opt_points(Parser *p, const std::string &n, const std::string &v) {
    // Tells the user's own points from those of a data set's preset, which fill the same field.
    // Only the user's own conflict with --shape.
    p->points_given = true;
    return path_option(p, n, v, &p->line->options.points);
}
bool opt_load_timeline(Parser *p, const std::string &n, const std::string &v) {
    return path_option(p, n, v, &p->line->options.load_timeline);
}
bool opt_snapshots(Parser *p, const std::string &n, const std::string &v) {
    return path_option(p, n, v, &p->line->options.snapshots);
}
bool opt_out(Parser *p, const std::string &n, const std::string &v) {
    return path_option(p, n, v, &p->line->options.out);
}
bool opt_png(Parser *p, const std::string &n, const std::string &v) {
    return path_option(p, n, v, &p->line->options.png);
}
bool opt_frames(Parser *p, const std::string &n, const std::string &v) {
    return path_option(p, n, v, &p->line->options.frames);
}
bool opt_stats(Parser *p, const std::string &n, const std::string &v) {
    return path_option(p, n, v, &p->line->options.stats);
}
bool opt_lattice(Parser *p, const std::string &n, const std::string &v) {
    return path_option(p, n, v, &p->line->options.lattice);
}

// Every setting of the dialogs and the step count, from the table the window's Settings >
// Presets menu shows. Options that follow override them; those before are replaced.
// "list" names no preset: it asks for their names (train_main prints them).
bool opt_preset(Parser *p, const std::string &name, const std::string &value) {
    // Replaces the training parameters and the step count as a whole and leaves the rest of the
    // record, such as the seed, the file names and the camera moves. So --size 30x30 --preset NAME
    // trains at the preset's size, and --preset NAME --size 30x30 at 30x30.
    TrainOptions &o = p->line->options;
    if (value == "list") {
        // Success, not an error: train_parse sees the changed action right after this routine
        // returns and stops reading there.
        p->line->action = TrainPresetList;
        return true;
    }
    const TrainingPreset *preset = preset_find(value.c_str());
    if (!preset) {
        // The names are gathered from both preset tables for the message, so a new row in either
        // appears here without further change.
        std::string keys;
        for (int32_t i = 0; i < kPresetCount; ++i)
            keys += std::string(i == 0 ? "" : ", ") + kPresets[i].key;
        for (int32_t i = 0; i < kDataPresetCount; ++i) keys += std::string(", ") + kDataPresets[i].key;
        return fail(p, name + " '" + value + "' is not a preset (" + keys +
                           "; --preset list prints them)");
    }
    o.params = preset->params;
    o.steps = preset->steps;
    // Points from an earlier --points or preset must go even when this preset has no data set;
    // otherwise train_parse would still turn the shape into ShapePoints.
    o.points.clear();
    p->points_given = false;
    // Only a preset with a data set has a file to find. If it is not installed the whole command
    // line fails, so the run cannot quietly train on something else.
    if (preset->data != nullptr) {
        char path[4096];
        if (!data_set_path(preset->data, path, sizeof path))
            return fail(p, name + " " + value + ": its data set " + preset->data +
                               " is not installed");
        o.points = path;
    }
    // What the user typed before no longer stands; the preset's values are within limits.
    p->typed = Typed{};
    // The decays the user gave are gone, so they no longer stand against an end value:
    // --rate-decay 0.99 --preset NAME --rate-end 0.01 is accepted. An end value given before the
    // preset does remain, and is applied to the preset's rate and steps.
    p->rate_decay_given = p->radius_decay_given = false;
    return true;
}

// The options without a value ignore both texts; they have these parameters only to fit the
// table's common signature.
bool opt_quiet(Parser *p, const std::string &, const std::string &) {
    p->line->options.quiet = true;
    return true;
}
bool opt_depth_shading(Parser *p, const std::string &, const std::string &) {
    p->line->options.depth_shading = true;
    return true;
}
bool opt_stretch(Parser *p, const std::string &, const std::string &) {
    p->line->options.stretch = true;
    return true;
}
bool opt_samples(Parser *p, const std::string &, const std::string &) {
    p->line->options.samples = true;
    return true;
}
bool opt_thick(Parser *p, const std::string &, const std::string &) {
    p->line->options.thick = true;
    return true;
}
bool opt_fit(Parser *p, const std::string &, const std::string &) {
    p->line->options.fit = true;
    return true;
}

// One option. The routine gets the name as well as the value so that shared helpers can name the
// option in their messages; for an option without a value the value is an empty string. It returns
// false only after fail() has set the error.
struct OptionRow {
    const char *name;
    bool takes_value;
    bool (*apply)(Parser *p, const std::string &name, const std::string &value);
};

// Looked up by exact name, so there are no abbreviations and the order of the rows does not matter
// as long as the names are unique. --help and --version are not rows: train_parse tests for them
// before it searches here.
const OptionRow kOptions[] = {
    {"--preset", true, opt_preset},
    {"--shape", true, opt_shape},
    {"--size", true, opt_size},
    {"--weight-range", true, opt_range},
    {"--rate", true, opt_rate},
    {"--rate-decay", true, opt_rate_decay},
    {"--neighborhood", true, opt_neighborhood},
    {"--radius", true, opt_radius},
    {"--radius-decay", true, opt_radius_decay},
    {"--rate-end", true, opt_rate_end},
    {"--radius-end", true, opt_radius_end},
    {"--lattice-type", true, opt_lattice_type},
    {"--edges", true, opt_edges},
    {"--steps", true, opt_steps},
    {"--seed", true, opt_seed},
    {"--load", true, opt_load},
    {"--points", true, opt_points},
    {"--load-timeline", true, opt_load_timeline},
    {"--snapshots", true, opt_snapshots},
    {"--out", true, opt_out},
    {"--png", true, opt_png},
    {"--view", true, opt_view},
    {"--turn", true, opt_turn},
    {"--tilt", true, opt_tilt},
    {"--roll", true, opt_roll},
    {"--frames", true, opt_frames},
    {"--stats", true, opt_stats},
    {"--every", true, opt_every},
    {"--every-log", true, opt_every_log},
    {"--depth-shading", false, opt_depth_shading},
    {"--stretch", false, opt_stretch},
    {"--samples", false, opt_samples},
    {"--thick", false, opt_thick},
    {"--fit", false, opt_fit},
    {"--lattice", true, opt_lattice},
    {"--lattice-view", true, opt_lattice_view},
    {"--lattice-size", true, opt_lattice_size},
    {"--quiet", false, opt_quiet},
};

// Notes for the settings params_limit changed, naming what the user typed.
void note_limits(Parser *p, const TrainingParameters &before, const TrainingParameters &after) {
    auto note = [&](const char *name, const std::string &typed, double was, double now) {
        // Exact comparison is right here: both numbers are copies of the same field, before and
        // after params_limit, so they differ only if it changed the value.
        if (was == now) return;
        // With the limits of the help text, --rate 50 gives "--rate 50 is above the limit; using
        // 10": the first number is the user's text, the second the value in force.
        add_note(p, formatted("vank-train: %s %s is %s the limit; using %g", name, typed.c_str(),
                              was > now ? "above" : "below", now));
    };
    // The shape has a note of its own because the limit is not the nearest one: any number outside
    // the list becomes 0, the square, even one above 7.
    if (before.shape != after.shape)
        add_note(p, formatted("vank-train: --shape %s is not a shape number (0 to 7); using 0 "
                              "(square)",
                              p->typed.shape.c_str()));
    note("--weight-range", p->typed.range, before.weight_range, after.weight_range);
    note("--rate", p->typed.rate, before.learning_rate, after.learning_rate);
    note("--rate-decay", p->typed.rate_decay, before.learning_rate_decay,
         after.learning_rate_decay);
    note("--radius", p->typed.radius, before.radius, after.radius);
    note("--radius-decay", p->typed.radius_decay, before.radius_decay, after.radius_decay);
}

// Takes the record by value and hands back a copy marked as bad, so train_parse can end with
// "return bad(line)" wherever a check fails.
TrainCommandLine bad(TrainCommandLine line) {
    line.action = TrainBad;
    // What the user typed may hold a line break; the error stays one line.
    line.error = text_one_line(line.error) + " (vank-train --help lists the options)";
    return line;
}

}  // namespace

// Expects the arguments without the program's name, as main passes them. It works in three stages:
// the loop applies the options in order, the checks then refuse combinations that contradict each
// other, and last the limits are applied and the decays worked out from the end values. The first
// error ends the call. The checks wait for the end of the loop so that the order of the options
// does not decide whether they conflict.
TrainCommandLine train_parse(int argc, const char *const *argv) {
    TrainCommandLine line;
    line.action = TrainRun;
    TrainOptions &o = line.options;
    // The defaults go in before the loop, since each option overwrites only its own field.
    o.params = params_default();
    o.shape_given = o.size_given = o.seed_given = o.quiet = false;
    o.steps = 0;
    o.seed = 0;
    o.view_width = o.view_height = kTrainDefaultView;
    o.every = 0;
    o.every_log = 0;
    o.depth_shading = o.stretch = false;
    o.samples = o.thick = o.fit = false;
    o.lattice_view = LatticeUMatrix;
    o.lattice_width = kTrainDefaultLatticeWidth;
    o.lattice_height = kTrainDefaultLatticeHeight;
    Parser p{};
    p.line = &line;

    for (int i = 0; i < argc; ++i) {
        // A null entry is read as an empty argument, because std::string cannot be built from a
        // null pointer. An empty argument matches no row and is reported as unexpected.
        const std::string argument = argv[i] ? argv[i] : "";
        // Takes effect where it stands: a bad option before it is reported first, and what follows
        // is not read. The early return also skips the combination checks, so --help works beside
        // options that conflict.
        if (argument == "--help") {
            line.action = TrainHelp;
            return line;
        }
        if (argument == "--version") {
            line.action = TrainVersion;
            return line;
        }
        // Only the first '=' separates, so "--out=a=b.map" gives the value "a=b.map". Without one,
        // equals is npos and substr returns the whole argument as the name.
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionRow *row = nullptr;
        for (const OptionRow &r : kOptions)
            if (name == r.name) row = &r;
        if (!row) {
            // rfind with position 0 can match only at the start, so this asks whether the argument
            // begins with "-": "--sizes" is an unknown option, "map.txt" an unexpected argument.
            line.error = argument.rfind("-", 0) == 0
                             ? "vank-train: unknown option '" + name + "'"
                             : "vank-train: unexpected argument '" + argument + "'";
            return bad(line);
        }
        std::string value;
        if (equals != std::string::npos) {
            // Tested on the '=' and not on the text after it, so "--quiet=" is refused too.
            if (!row->takes_value) {
                line.error = "vank-train: " + name + " takes no value";
                return bad(line);
            }
            value = argument.substr(equals + 1);
        } else if (row->takes_value) {
            if (i + 1 >= argc) {
                line.error = "vank-train: " + name + " needs a value";
                return bad(line);
            }
            // The next argument is taken whatever it looks like, because a value may begin with a
            // minus sign, as in --rate-decay -0.1. It follows that --png --quiet writes to a file
            // named "--quiet". Advancing i here keeps the value from being read as an option.
            value = argv[++i] ? argv[i] : "";
        }
        if (!row->apply(&p, name, value)) return bad(line);
        p.seen.push_back(name);
        // As --help: the list wins over what follows it.
        if (line.action == TrainPresetList) return line;
    }

    // A timeline brings its map, count, generator and settings: none is to be given too.
    if (!o.load_timeline.empty()) {
        const char *const settings[] = {"--preset", "--shape", "--size", "--weight-range",
                                        "--rate", "--rate-decay", "--neighborhood", "--radius",
                                        "--radius-decay", "--seed", "--load"};
        // The outer loop runs over the options in the order given, so the message names the first
        // one the user typed that clashes. --steps is not in the list: it says how many more steps
        // to train.
        for (const std::string &given : p.seen)
            for (const char *setting : settings)
                if (given == setting) {
                    line.error = "vank-train: " + given +
                                 " and --load-timeline do not go together: the timeline "
                                 "brings its map, count, generator and settings";
                    return bad(line);
                }
    }
    if (!o.load.empty() && o.size_given) {
        line.error = "vank-train: --size and --load do not go together: a loaded map keeps "
                     "its own size";
        return bad(line);
    }
    if (p.points_given && o.shape_given) {
        line.error = "vank-train: --shape and --points do not go together: the points are "
                     "the region";
        return bad(line);
    }
    // --every and --every-log pace the frames and the statistics alike; with both, a step
    // either names is recorded.
    if (p.every_given && o.frames.empty() && o.stats.empty()) {
        line.error = "vank-train: --every needs --frames DIR";
        return bad(line);
    }
    if (p.every_log_given && o.frames.empty() && o.stats.empty()) {
        line.error = "vank-train: --every-log needs --frames DIR or --stats FILE";
        return bad(line);
    }
    if (!p.every_given && !p.every_log_given && !(o.frames.empty() && o.stats.empty())) {
        line.error = !o.frames.empty() ? "vank-train: --frames needs --every N"
                                       : "vank-train: --stats needs --every N";
        return bad(line);
    }

    if (!o.load.empty() && p.lattice_given) {
        line.error = "vank-train: --lattice-type and --edges do not go together with --load: a "
                     "loaded map keeps its own lattice";
        return bad(line);
    }
    // Joining the edges of a hexagonal lattice needs rows that alternate between shifted and
    // unshifted across the seam. With height 9 the last row, 8, is unshifted like row 0, so the
    // two do not fit; with height 10 row 9 is shifted. A loaded map is left out because it does
    // not use these settings.
    if (o.load.empty() &&
        !lattice_valid(o.params.lattice, o.params.edges, o.params.width, o.params.height)) {
        line.error = "vank-train: a hexagonal map with wrapped edges needs an even height (the "
                     "size is " + std::to_string(o.params.width) + "x" +
                     std::to_string(o.params.height) + ")";
        return bad(line);
    }

    // The dialogs' rules, then vank-train's own bound on the size.
    const int32_t width = o.params.width, height = o.params.height;
    // The points are read when the run starts; params_limit cannot know them yet.
    if (!o.points.empty()) o.params.shape = ShapePoints;
    // Copied after the shape is set to ShapePoints and before the limits, so the later comparison
    // shows only what params_limit did.
    const TrainingParameters before = o.params;
    params_limit(&o.params);
    // Set again in case params_limit replaced it, since the points are not loaded yet. With the
    // shape equal in both copies, note_limits writes no note about a shape the user did not type.
    if (!o.points.empty()) o.params.shape = ShapePoints;
    // Undoes whatever params_limit did to the size, whose limits are the dialogs'. The values put
    // back are already within vank-train's own bound, which opt_size applied.
    o.params.width = width;
    o.params.height = height;
    note_limits(&p, before, o.params);

    // The end values give the decays, from the limited initial values.
    const struct {
        // A row for each schedule. The initial value is copied, so this table must be built after
        // params_limit: with --rate 50 the decay has to start from the limited rate. The decay is
        // a pointer, so that the result goes straight into the options.
        const char *name, *decay_name;
        bool given, decay_given;
        double initial, end;
        double *decay;
    } ends[] = {
        {"--rate-end", "--rate-decay", p.rate_end_given, p.rate_decay_given,
         o.params.learning_rate, p.rate_end, &o.params.learning_rate_decay},
        {"--radius-end", "--radius-decay", p.radius_end_given, p.radius_decay_given,
         o.params.radius, p.radius_end, &o.params.radius_decay},
    };
    for (const auto &e : ends) {
        if (!e.given) continue;
        if (e.decay_given) {
            line.error = std::string("vank-train: ") + e.name + " and " + e.decay_name +
                         " do not go together: the end value sets the decay";
            return bad(line);
        }
        // A decay is spread over the run's steps, so without any there is nothing to work out. The
        // count may come from a preset as well as from --steps.
        if (o.steps < 1) {
            line.error = std::string("vank-train: ") + e.name + " needs --steps N";
            return bad(line);
        }
        // The kind of decay stays: a factor per step when the decay is one, else a power law.
        const bool factor = *e.decay > 0;
        // Writes the decay into the options on success. Failure ends the parse, so a run does not
        // start with a schedule that misses the end value asked for.
        if (!schedule_decay_for(e.initial, e.end, o.steps, factor, e.decay)) {
            char text[240];
            std::snprintf(text, sizeof text,
                          "vank-train: %s %g cannot be reached from %g in %d steps with a %s "
                          "(it must be above 0 and at most the initial value)",
                          e.name, e.end, e.initial, o.steps,
                          factor ? "factor per step" : "power law");
            line.error = text;
            return bad(line);
        }
    }
    // The action is still TrainRun here, and the notes hold one line for each value that was
    // limited.
    return line;
}

// One literal, joined from its lines. The defaults, limits and option names in it are written by
// hand, so a change to kOptions, to the default sizes or to a limit has to be made here as well.
const char *train_usage() {
    return "Usage: vank-train [options]\n"
           "Trains a self-organizing map as the vank window does, without a window, and\n"
           "writes the map file and pictures of it.\n"
           "\n"
           "Map and training (the window's Grid/Shape and Parameters dialogs):\n"
           "  --preset NAME        every setting below and --steps from the window's\n"
           "                       Settings > Presets; options after it override them.\n"
           "                       --preset list prints the names, one a line\n"
           "  --shape NAME|N       square, triangle, circle, sphere, parabola, cubic,\n"
           "                       cosine or cube, or its number 0 to 7 (default square)\n"
           "  --size WxH           nodes per row and rows, 1 to 1000 each (default 10x10)\n"
           "  --weight-range R     initial weights in [-R, R), 0 to 100 (default 0.5)\n"
           "  --rate R             initial learning rate, 1e-12 to 10 (default 0.6)\n"
           "  --rate-decay D       learning-rate decay: a factor per step in (0, 1], or the\n"
           "                       exponent of a power law when 0 or below (default -0.1)\n"
           "  --neighborhood rect|gauss   neighbourhood function (default gauss)\n"
           "  --radius R           initial neighbourhood radius, 0 to 100 (default 2.5)\n"
           "  --radius-decay D     radius decay, as --rate-decay (default -0.1)\n"
           "  --rate-end E, --radius-end E\n"
           "                       the learning rate or radius at the last of --steps N:\n"
           "                       sets its decay, of the kind it has (a factor per step,\n"
           "                       or a power law as by default); not with --rate-decay or\n"
           "                       --radius-decay\n"
           "  --lattice-type rect|hex   rectangular or hexagonal lattice, odd rows shifted\n"
           "                       by half a node (default rect)\n"
           "  --edges open|wrapped open edges, or wrapped round as a torus (default open;\n"
           "                       a hexagonal torus needs an even height)\n"
           "  --steps N            training steps, 0 to 2147483647 (default 0)\n"
           "  --seed N             start the random generator from N (0 to 4294967295)\n"
           "                       instead of the time\n"
           "  --load FILE          start from this map file instead of a new map; its shape\n"
           "                       is used unless --shape is given, the count starts at 0\n"
           "  --points FILE        train on the points of this text file (2 or 3 numbers a\n"
           "                       line, x y or x y z, and an optional label) instead of a\n"
           "                       region; not with --shape\n"
           "  --load-timeline FILE continue the run a timeline file holds (Save Timeline or\n"
           "                       --snapshots wrote it) from its last snapshot: its map,\n"
           "                       count, generator and settings; --steps N more steps\n"
           "\n"
           "Output:\n"
           "  --out FILE           write the map file, as the window's Save Map writes it\n"
           "  --snapshots FILE     write the run's timeline, the file the window's Open\n"
           "                       Timeline reads: snapshots at steps 0, 1, 2, 5, 10, ...,\n"
           "                       then evenly (every 100 steps, or a tenth of the node\n"
           "                       count on larger maps), within 64 MB, and the last step\n"
           "  --png FILE           draw the final map into a PNG picture, as the window\n"
           "                       would show it\n"
           "  --view WxH           the window's client size for pictures (default 319x319)\n"
           "  --turn DEG, --tilt DEG, --roll DEG\n"
           "                       move the camera from its reset view as a mouse drag\n"
           "                       would, in the order given\n"
           "  --depth-shading, --stretch\n"
           "                       draw the pictures as the View menu's Depth Shading and\n"
           "                       Colour by Stretch do\n"
           "  --samples            show the region's sample points under the net\n"
           "  --thick              lines and dots twice as wide (three times when the\n"
           "                       picture is wider than 1600 pixels)\n"
           "  --fit                scale a spatial map by the picture's smaller side, so\n"
           "                       the whole map shows\n"
           "  --lattice FILE       draw the map on its lattice into a PNG picture, as the\n"
           "                       window's View > Lattice shows it\n"
           "  --lattice-view V     umatrix, hits, x, y, z, colour or labels (default\n"
           "                       umatrix); labels: a --points file's labels\n"
           "  --lattice-size WxH   the lattice window's client size (default 400x460)\n"
           "  --frames DIR --every N\n"
           "                       a picture of the map before training and after every N\n"
           "                       steps: DIR/frame-000000.png, frame-000001.png, ...\n"
           "                       (with --lattice also DIR/lattice-000000.png, ...)\n"
           "  --stats FILE --every N\n"
           "                       the map's quality before training and every N steps, as\n"
           "                       CSV lines step,rate,radius,qe,te after a header line: the\n"
           "                       step, its learning rate and radius (for step 0, those of\n"
           "                       step 1), and the quantization and topographic errors as\n"
           "                       the window's Statistics measures them (with --frames too,\n"
           "                       both follow the same steps)\n"
           "  --every-log K        instead of or beside --every N: K frames or lines per\n"
           "                       decade of steps, 1 to 100 (3: steps 1, 2, 5, 10, 20, 50,\n"
           "                       ...), numbered in order\n"
           "  --quiet              no progress bar and no notes, only errors\n"
           "  --help               show this help and end\n"
           "  --version            show the version and end\n"
           "\n"
           "Values outside a setting's limits are set to the nearest limit, with a note on\n"
           "stderr. A progress bar is shown on stderr when it is a terminal. Exit code 0\n"
           "on success, 1 when a file cannot be read or written, 2 for a bad command line.\n";
}

// VANK_VERSION must be a macro for a string literal, since it is joined to its neighbours when
// compiled; a variable or a bare number would not build.
const char *train_version() { return "vank-train " VANK_VERSION "\n"; }
