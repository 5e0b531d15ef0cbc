// vank-train's command line: the settings of the window's Grid/Shape and Parameters
// dialogs, the run (steps, seed, a map to start from) and what to write (the map file,
// pictures). Values outside a setting's limits are limited as the dialogs limit them,
// with a note saying so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/state.h"

// The largest map width and height vank-train makes (the window's dialog stops at 100):
// a 1000 x 1000 map takes about 48 MB, and every step still scans all its nodes.
constexpr int32_t kTrainMaxSide = 1000;

// The window's client size at start-up, the default size of a picture.
constexpr int kTrainDefaultView = 319;
// The lattice window's client size when it opens, the default size of a lattice picture.
constexpr int kTrainDefaultLatticeWidth = 400;
constexpr int kTrainDefaultLatticeHeight = 460;

// The most pictures per decade --every-log takes.
constexpr int32_t kEveryLogMost = 100;

// A turn, tilt or roll of the camera, in degrees, as one mouse drag would make it.
enum CameraMoveKind { CameraMoveTurn, CameraMoveTilt, CameraMoveRoll };
struct CameraMove {
    CameraMoveKind kind;
    double degrees;
};

struct TrainOptions {
    TrainingParameters params;  // the dialogs' settings, already limited
    bool shape_given;           // --shape: overrides the shape of a --load map
    bool size_given;
    int32_t steps;              // training steps, 0..INT32_MAX
    bool seed_given;            // otherwise the generator starts from the clock
    uint32_t seed;
    std::string load;           // a map file to start from, or empty
    std::string points;         // --points (or a data set's preset): the point file, or empty
    std::string load_timeline;  // a timeline file to continue, or empty
    std::string snapshots;      // the timeline file to write, or empty
    std::string out;            // the map file to write, or empty
    std::string png;            // the final picture, or empty
    int view_width, view_height;     // the client size pictures are drawn at
    std::vector<CameraMove> camera;  // applied to the reset view in this order
    bool depth_shading;         // every picture as with View > Depth Shading
    bool stretch;               // and with View > Colour by Stretch
    std::string frames;         // folder for a picture at step 0 and every `every` steps, or empty
    std::string stats;          // CSV file of the map's quality at the same steps, or empty
    int32_t every;              // 0: none
    int32_t every_log;          // that many steps per decade (1, 2, 5, 10, ... for 3); 0: none
    bool samples;               // --samples: the region's samples under the net
    bool thick;                 // --thick: lines and dots twice as wide
    bool fit;                   // --fit: a spatial map scaled by the picture's smaller side
    std::string lattice;        // the lattice picture to write, or empty
    int32_t lattice_view;       // a LatticeView
    int lattice_width, lattice_height;  // the lattice window's client size for it
    bool quiet;                 // no progress bar, no notes: errors only
};

enum TrainAction {
    TrainRun,
    TrainHelp,
    TrainVersion,
    TrainPresetList,  // --preset list: the presets' names, one a line
    TrainBad,         // `error` says why
};

struct TrainCommandLine {
    TrainAction action;
    TrainOptions options;
    std::vector<std::string> notes;  // one line each: values that were limited
    std::string error;               // TrainBad: the one line naming the problem
};

// Parses the arguments after the program's name. Options take their value as the next
// argument or after '=' (--steps=1000). The first --help, --version or --preset list wins
// over what follows it; an earlier bad argument makes the line bad. --preset NAME sets every
// setting and the steps; later options override them.
TrainCommandLine train_parse(int argc, const char *const *argv);

// The usage text and the version line, each ending in a newline.
const char *train_usage();
const char *train_version();
