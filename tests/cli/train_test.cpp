// vank-train run in-process as its main() runs it: what it writes (read back with the
// engine's reader and stb's PNG reader), its frames, and every way a run can fail, each
// with one line on stderr, its exit code and no file left half written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/progress.h"
#include "cli/train.h"
#include "core/grid.h"
#include "core/mapfile.h"
#include "view/samples.h"
#include "core/presets.h"
#include "core/quality.h"
#include "io/file_save.h"
#include "view/camera.h"
#include "view/lattice.h"
#include "view/picture.h"
#include "vank_version.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace fs = std::filesystem;

namespace {

// What one run leaves for a test to check: train_main's return value and all it wrote on each
// stream. The streams are kept apart so a test can require standard output to be empty while it
// compares the error line in full.
struct TrainRunResult {
    int code;
    std::string out, err;
};

// Runs train_main in this process and gathers its result. The argument array holds options only,
// with no program name in front, so argv[0] is already the first option. Both streams are captured
// around the call, and reading them back ends the capture, which has to happen before the next run
// can start one.
TrainRunResult train(const std::vector<std::string> &arguments) {
    std::vector<const char *> argv;
    // The pointers borrow the strings in arguments, which outlive the call.
    for (const std::string &a : arguments) argv.push_back(a.c_str());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    TrainRunResult run;
    run.code = train_main(int(argv.size()), argv.data());
    run.out = ::testing::internal::GetCapturedStdout();
    run.err = ::testing::internal::GetCapturedStderr();
    return run;
}

// Gives a file's exact bytes; binary mode keeps a CR LF as two characters. A file that cannot be
// opened reads as an empty string, just as an empty one does.
std::string read_bytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const fs::path &path, const std::string &bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next run finds the whole file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The picture in a PNG file as 0x00RRGGBB pixels; empty when it is none.
std::vector<uint32_t> decode(const fs::path &path, int *width, int *height) {
    int channels = 0;
    // The last argument asks for three bytes a pixel whatever the file stores; channels receives
    // the file's own count, which is not used here.
    unsigned char *rgb = stbi_load(path.string().c_str(), width, height, &channels, 3);
    std::vector<uint32_t> pixels;
    if (!rgb) return pixels;
    // Three bytes make one pixel, red highest: 0x12, 0x34, 0x56 become 0x123456. That is the
    // layout the ScenePicture comparisons below rely on.
    for (int i = 0; i < *width * *height; ++i)
        pixels.push_back(uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 |
                         rgb[3 * i + 2]);
    stbi_image_free(rgb);
    return pixels;
}

// Gives each test a directory of its own under the system's temporary one. The random number in
// its name keeps tests that run at the same time out of each other's files.
class TrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir = fs::temp_directory_path() / ("vank_cli_" + std::to_string(random()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A test that ends early on an ASSERT may not have reached its own reset, so replaced file
        // calls are taken out here, before the next test runs.
        file_calls_set(nullptr);
        // With an error code remove_all reports a failure instead of throwing, so a directory that
        // cannot be removed does not fail the test.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string at(const char *name) const { return (dir / name).string(); }
    // The names directly inside dir, subdirectories included but not entered. A directory is
    // listed in no particular order, and the set makes the result comparable.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    fs::path dir;
};

TEST_F(TrainTest, WritesTheMapFileAndThePicture) {
    const TrainRunResult run = train({"--shape", "sphere", "--size", "8x6", "--steps", "500", "--seed", "3",
                           "--out", at("m.som"), "--png", at("p.png"), "--view", "120x90"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "") << "not a terminal: nothing but errors";
    EXPECT_EQ(files(), (std::set<std::string>{"m.som", "p.png"}));

    FILE *stream = std::fopen(at("m.som").c_str(), "r");
    ASSERT_NE(stream, nullptr);
    // Starts as a shape other than the expected one, so the check below passes only if the reader
    // stored the shape.
    PatternShape shape = ShapeSquare;
    MapGrid *grid = map_file_read(stream, &shape);
    std::fclose(stream);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(shape, ShapeSphere);
    EXPECT_EQ(grid->width, 8);
    EXPECT_EQ(grid->height, 6);
    grid_delete(grid);
    // The same shape, size and seed without --steps gives the untrained map; if the 500 steps had
    // changed nothing, the two files would be equal.
    ASSERT_EQ(train({"--shape", "sphere", "--size", "8x6", "--seed", "3", "--out",
                     at("fresh.som")}).code, 0);
    EXPECT_NE(read_bytes(dir / "m.som"), read_bytes(dir / "fresh.som")) << "it was trained";
    std::remove(at("fresh.som").c_str());

    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = decode(at("p.png"), &width, &height);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 90);
    // Counts the drawn pixels. The loop alone would accept an all-white picture, so more than 100
    // of the 120 x 90 = 10800 pixels must be black.
    int black = 0;
    for (uint32_t p : pixels) {
        ASSERT_TRUE(p == 0 || p == 0xffffff) << std::hex << p << ": a spatial map has no outline";
        black += p == 0;
    }
    EXPECT_GT(black, 100);
}

// Checks the frames' number and their content. Each frame is compared byte for byte with the --png
// of a separate run of the same seed that stops at that frame's step.
TEST_F(TrainTest, FramesArePicturesOfTheMapEveryNSteps) {
    const TrainRunResult run = train({"--shape", "parabola", "--size", "9x9", "--steps", "35", "--seed",
                           "11", "--frames", at("frames"), "--every", "10", "--view", "64x48"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::set<std::string> frames;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir / "frames"))
        frames.insert(entry.path().filename().string());
    // Frames are numbered by their order, not by step: 35 steps with --every 10 draw at 0, 10, 20
    // and 30, so the numbers go from 0 to 3 and the last five steps add no frame.
    EXPECT_EQ(frames, (std::set<std::string>{"frame-000000.png", "frame-000001.png",
                                             "frame-000002.png", "frame-000003.png"}));
    // The first frame is the map before training, as a run of no steps draws it.
    ASSERT_EQ(train({"--shape", "parabola", "--size", "9x9", "--seed", "11", "--png",
                     at("start.png"), "--view", "64x48"})
                  .code,
              0);
    EXPECT_EQ(read_bytes(dir / "frames" / "frame-000000.png"), read_bytes(dir / "start.png"));
    // The third frame is the map after 30 steps, as a run of 30 steps draws it.
    ASSERT_EQ(train({"--shape", "parabola", "--size", "9x9", "--steps", "30", "--seed", "11",
                     "--png", at("thirty.png"), "--view", "64x48"})
                  .code,
              0);
    EXPECT_EQ(read_bytes(dir / "frames" / "frame-000003.png"), read_bytes(dir / "thirty.png"));
    // The frame at step 20 must differ from the map at step 30; otherwise a run that drew one
    // unchanging picture could pass the checks above.
    EXPECT_NE(read_bytes(dir / "frames" / "frame-000002.png"), read_bytes(dir / "thirty.png"));
}

// The map a run wrote, read back.
MapGrid *read_map(const std::string &path, PatternShape *shape) {
    // Returns null when the file cannot be opened or read. Otherwise the caller owns the map and
    // frees it with grid_delete.
    FILE *stream = std::fopen(path.c_str(), "r");
    if (!stream) return nullptr;
    MapGrid *grid = map_file_read(stream, shape);
    std::fclose(stream);
    return grid;
}

bool same_pixels(const std::vector<uint32_t> &file, const ScenePicture &picture) {
    // The size is compared first because std::equal reads as many picture pixels as the file has.
    // A PNG that failed to decode is an empty vector and so never matches a picture that has
    // pixels.
    return file.size() == size_t(picture.width) * size_t(picture.height) &&
           std::equal(file.begin(), file.end(), picture.pixels.get());
}

// Draws each picture twice, once through vank-train into a PNG and once by calling the drawing
// functions here, and requires equal pixels. Both sides start from m.som, so the rounding of the
// stored weights is the same in both.
TEST_F(TrainTest, TheLatticeAndTheLayersAreThePicturesTheViewDraws) {
    // The map file holds six decimals; a map loaded from it is drawn from those weights.
    ASSERT_EQ(train({"--shape", "cube", "--size", "7x5", "--steps", "400", "--seed", "2",
                     "--out", at("m.som")})
                  .code,
              0);
    PatternShape shape = ShapeSquare;
    MapGrid *grid = read_map(at("m.som"), &shape);
    ASSERT_NE(grid, nullptr);
    // One entry for each quality sample. The scenes in the loop point into this buffer, so it has
    // to outlive them.
    std::vector<int32_t> winners(kQualitySamples);
    MapQuality q;
    ASSERT_EQ(map_quality_winners(grid, shape, kQualitySamples, &q, winners.data()), ErrOk);
    // Covers every lattice view by its number; lattice_view_key gives the word that the command
    // line takes for it.
    for (int32_t v = 0; v < kLatticeViewCount; ++v) {
        SCOPED_TRACE(lattice_view_key(v));
        const TrainRunResult run =
            train({"--load", at("m.som"), "--lattice", at("l.png"), "--lattice-view",
                   lattice_view_key(v), "--lattice-size", "150x170"});
        ASSERT_EQ(run.code, 0) << run.err;
        ScenePicture picture;
        const LatticeScene scene{grid, shape, v, winners.data(), kQualitySamples, -1, nullptr};
        // Width and height differ, so a picture with the two swapped could not match.
        ASSERT_EQ(lattice_picture(scene, 150, 170, nullptr, &picture), ErrOk);
        int width = 0, height = 0;
        EXPECT_TRUE(same_pixels(decode(at("l.png"), &width, &height), picture));
    }

    // --samples, --thick and --fit: the scene with those layers, seen from the reset view.
    ViewCamera *camera = camera_create();
    ASSERT_NE(camera, nullptr);
    // The run compared below is given no --tilt, --turn or --roll, so the camera must stand at the
    // reset view.
    camera_reset_view(camera);
    Scene scene{shape, grid, camera};
    // The three flags match --samples, --thick and --fit in the run below; a layer set on one side
    // only would make the pictures differ.
    scene.samples = scene.thick = scene.fit = true;
    ScenePicture picture;
    ASSERT_EQ(scene_picture(scene, 300, 160, nullptr, &picture), ErrOk);
    camera_delete(camera);
    ASSERT_EQ(train({"--load", at("m.som"), "--png", at("p.png"), "--view", "300x160",
                     "--samples", "--thick", "--fit"})
                  .code,
              0);
    int width = 0, height = 0;
    EXPECT_TRUE(same_pixels(decode(at("p.png"), &width, &height), picture));
    grid_delete(grid);
}

// With both --frames and --lattice the folder gets two series, and a number means the same step in
// both: 20 steps with --every 10 give 0, 1 and 2 for steps 0, 10 and 20.
TEST_F(TrainTest, LatticeFramesFollowTheNetFrames) {
    ASSERT_EQ(train({"--size", "6x6", "--steps", "20", "--seed", "5", "--frames", at("f"),
                     "--every", "10", "--view", "40x40", "--lattice", at("last.png"),
                     "--lattice-size", "60x80"})
                  .code,
              0);
    std::set<std::string> frames;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir / "f"))
        frames.insert(entry.path().filename().string());
    EXPECT_EQ(frames, (std::set<std::string>{"frame-000000.png", "frame-000001.png",
                                             "frame-000002.png", "lattice-000000.png",
                                             "lattice-000001.png", "lattice-000002.png"}));
    // This holds because 20 is a multiple of 10, so the last frame falls on the last step. With 25
    // steps the final lattice would be five steps ahead of it.
    EXPECT_EQ(read_bytes(dir / "f" / "lattice-000002.png"), read_bytes(dir / "last.png"))
        << "the last frame is the final map's lattice";
    EXPECT_NE(read_bytes(dir / "f" / "lattice-000001.png"), read_bytes(dir / "last.png"));
}

// Makes two checks: a run with --stats ends with the same map file as one without, and each line
// of the statistics equals one computed here by repeating the training through the app state.
TEST_F(TrainTest, StatisticsAreTheQualityOfTheMapEveryNStepsAndChangeNothingOfIt) {
    const std::vector<std::string> common = {"--shape", "circle", "--size", "9x7", "--steps",
                                             "90",      "--seed",  "21",    "--rate-decay",
                                             "0.5"};
    std::vector<std::string> with = common, without = common;
    with.insert(with.end(), {"--stats", at("q.csv"), "--every", "30", "--out", at("with.som")});
    without.insert(without.end(), {"--out", at("without.som")});
    ASSERT_EQ(train(with).code, 0);
    ASSERT_EQ(train(without).code, 0);
    EXPECT_EQ(read_bytes(dir / "with.som"), read_bytes(dir / "without.som"))
        << "measuring took no draw from the training's generator";

    // Each line against the same run made here: after 30, 60 and 90 steps.
    app_reset();
    // These repeat the options in common. What is not set here, such as the starting rate, keeps
    // its value from app_reset, as the run keeps its default.
    app.params.shape = ShapeCircle;
    app.params.width = 9;
    app.params.height = 7;
    app.params.learning_rate_decay = 0.5;
    // Seeding comes before map_initialize so that making the map and training it draw the same
    // random numbers as the run with --seed 21.
    random_seed(21);
    ASSERT_EQ(map_initialize(), ErrOk);
    app.training = 1;
    // One training_batch then makes 30 steps, the spacing of --every 30.
    app.params.patterns_per_redraw = 30;
    std::string expected = "step,rate,radius,qe,te\n";
    // Four rounds for steps 0, 30, 60 and 90; round 0 measures the map without training it.
    for (int batch = 0; batch < 4; ++batch) {
        if (batch > 0) training_batch();
        MapQuality q;
        ASSERT_EQ(map_quality(app.grid, ShapeCircle, kQualitySamples, &q), ErrOk);
        char line[200];
        // Before training: the map as made, with the rate and radius of the first step.
        const int32_t step = app.steps > 0 ? app.steps : 1;
        std::snprintf(line, sizeof line, "%d,%.9g,%.9g,%.9g,%.9g\n", app.steps,
                      0.6 * std::pow(0.5, step), neighborhood_radius(step),
                      q.quantization_error, q.topographic_error);
        expected += line;
    }
    // The app state is shared by the whole process, so it is cleared before another test uses it.
    app_reset();
    std::string written = read_bytes(dir / "q.csv");
    // Drops the CR of Windows line ends, so the file can be compared with the plain newlines built
    // above.
    written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
    EXPECT_EQ(written, expected);
}

// The steps of the frames and lines, from the statistics file's first column.
std::vector<long> stats_steps(const fs::path &path) {
    // std::stol stops at the first character that is no digit, so a line starting "30,0.3" gives
    // 30 and the other columns need no parsing. A line that does not start with a number would
    // throw.
    std::vector<long> steps;
    std::istringstream lines(read_bytes(path));
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) steps.push_back(std::stol(line));
    return steps;
}

// The statistics file tells at which steps the run stopped to measure; the frames are only
// counted, and there must be one for each line.
TEST_F(TrainTest, EveryLogSpacesFramesAndLinesByDecadesBesideEvery) {
    struct Case {
        std::vector<std::string> pacing;
        int steps;
        std::vector<long> expected;
    };
    // --every-log N gives the steps 10^(k/N), rounded, with repeats dropped. For N = 3, 2.15
    // becomes 2 and 4.64 becomes 5, hence 1, 2, 5, 10. For N = 10, 1.58 and 2.00 both give 2,
    // which appears once. --every adds its multiples to these, and a step in both, or the start,
    // is taken once. The last step is not added for its own sake: 120 is missing from the first
    // case and present in the fourth, as 4 * 30.
    const std::vector<Case> cases = {
        {{"--every-log", "3"}, 120, {0, 1, 2, 5, 10, 20, 50, 100}},
        {{"--every-log", "1"}, 1000, {0, 1, 10, 100, 1000}},
        {{"--every-log", "10"}, 40, {0, 1, 2, 3, 4, 5, 6, 8, 10, 13, 16, 20, 25, 32, 40}},
        {{"--every-log", "3", "--every", "30"}, 120,
         {0, 1, 2, 5, 10, 20, 30, 50, 60, 90, 100, 120}},
        {{"--every", "40"}, 100, {0, 40, 80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pacing[0] + " " + c.pacing[1]);
        // The frames are counted below, so those of the case before must be gone; the statistics
        // file is written anew by each run.
        fs::remove_all(dir / "frames");
        std::vector<std::string> arguments = {"--steps", std::to_string(c.steps), "--seed", "2",
                                              "--size", "4x4", "--view", "16x16", "--stats",
                                              at("q.csv"), "--frames", at("frames")};
        arguments.insert(arguments.end(), c.pacing.begin(), c.pacing.end());
        const TrainRunResult run = train(arguments);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(stats_steps(dir / "q.csv"), c.expected);
        size_t frames = 0;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir / "frames")) {
            (void)entry;
            ++frames;
        }
        EXPECT_EQ(frames, c.expected.size());
        EXPECT_TRUE(fs::exists(dir / "frames" / "frame-000000.png"));
    }
}

// A run written with --snapshots and continued with --load-timeline ends with the map one
// run of the whole length gives, and the timeline the window opens holds both parts; on a
// hexagonal torus too, which the timeline names.
TEST_F(TrainTest, ARunContinuedFromItsTimelineIsTheWholeRun) {
    // Each case pairs the settings with the first lines its timeline must have. The plain lattice
    // is written as version 1 without a lattice line, the hexagonal wrapped one as version 2 with
    // it.
    const struct {
        std::vector<std::string> settings;
        std::string head;
    } cases[] = {
        {{"--shape", "circle", "--size", "12x9", "--radius", "4"}, "vank timeline 1\nsize 12 9\n"},
        {{"--shape", "circle", "--size", "12x8", "--radius", "4", "--lattice-type", "hex",
          "--edges", "wrapped"},
         "vank timeline 2\nsize 12 8\nlattice hexagonal wrapped\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.head);
        // Puts the case's settings in front of the given options in a new vector, so the case
        // itself stays unchanged for the next run.
        auto with = [&](std::vector<std::string> more) {
            std::vector<std::string> all = c.settings;
            all.insert(all.end(), more.begin(), more.end());
            return all;
        };
        // The reference run: 2500 steps in one go, against 1234 and then 1266 more with the same
        // seed.
        ASSERT_EQ(train(with({"--steps", "2500", "--seed", "8", "--out", at("whole.som")})).code, 0);
        ASSERT_EQ(train(with({"--steps", "1234", "--seed", "8", "--snapshots", at("a.vtl")})).code, 0);
        // Neither settings nor seed are passed, since the timeline brings them and refuses options
        // beside it. --steps counts the steps to add, not the total.
        const TrainRunResult more = train({"--load-timeline", at("a.vtl"), "--steps", "1266", "--out",
                                           at("b.som"), "--snapshots", at("b.vtl")});
        EXPECT_EQ(more.code, 0) << more.err;
        EXPECT_EQ(more.err, "");
        EXPECT_EQ(read_bytes(dir / "b.som"), read_bytes(dir / "whole.som"));
        const std::string timeline = read_bytes(dir / "b.vtl");
        // Windows writes its line ends as CR LF, which the reader takes too.
        std::string lines = timeline.substr(0, 100);
        lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
        EXPECT_EQ(lines.compare(0, c.head.size(), c.head), 0) << lines;
        // The names cover the start, the first part, the step where it stopped, the second part
        // and the end, so losing either part shows. The newline put in front ties a match to the
        // start of a line, and the space after the number keeps 50 from matching 500.
        for (const char *line : {"snapshot 0 ", "snapshot 50 ", "snapshot 1200 ", "snapshot 1234 ",
                                 "snapshot 2400 ", "snapshot 2500 "})
            EXPECT_NE(timeline.find(std::string("\n") + line), std::string::npos) << line;
        // Every snapshot keeps the settings' pace of one pattern a redraw, not the trainer's
        // batches: "params 2 1 1 " is the circle, Gaussian, 1.
        size_t params = 0, at = 0;
        // Visits each params line in turn. The 14 characters compared are the newline and "params
        // 2 1 1 ".
        while ((at = timeline.find("\nparams ", at)) != std::string::npos) {
            EXPECT_EQ(timeline.compare(at, 14, "\nparams 2 1 1 "), 0) << timeline.substr(at, 20);
            ++params;
            // Moves past the newline just matched; without it find would return the same place for
            // ever.
            ++at;
        }
        // The loop above checks nothing if it finds no line, so a good number of them is required.
        EXPECT_GT(params, 30u);
    }
}

TEST_F(TrainTest, ATimelineThatCannotBeReadOrSettingsBesideItAreRefused) {
    // The text stops after the size, so the reader fails on it. The refusals below use the same
    // file and still report the options, which shows that the command line is judged before the
    // timeline is read.
    write_bytes(dir / "bad.vtl", "vank timeline 1\nsize 3 3\n");
    // Exit code 1 is for a file that cannot be used and 2 for a command line that is refused. A
    // conflicting option is named whether it stands before or after --load-timeline.
    const struct {
        std::vector<std::string> arguments;
        int code;
        std::string err;
    } cases[] = {
        {{"--load-timeline", at("bad.vtl")}, 1, "vank-train: read error on file " + at("bad.vtl") + "\n"},
        {{"--load-timeline", at("none.vtl")}, 1, "vank-train: cannot open file " + at("none.vtl") + "\n"},
        {{"--load-timeline", at("bad.vtl"), "--seed", "3"}, 2,
         "vank-train: --seed and --load-timeline do not go together: the timeline brings its "
         "map, count, generator and settings (vank-train --help lists the options)\n"},
        {{"--size", "4x4", "--load-timeline", at("bad.vtl")}, 2,
         "vank-train: --size and --load-timeline do not go together: the timeline brings its "
         "map, count, generator and settings (vank-train --help lists the options)\n"},
        {{"--load-timeline", at("bad.vtl"), "--lattice-type", "hex"}, 2,
         "vank-train: --lattice-type and --load-timeline do not go together: the timeline "
         "brings its map, count, generator and settings (vank-train --help lists the options)\n"},
    };
    for (const auto &c : cases) {
        const TrainRunResult run = train(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.arguments[0];
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(TrainTest, ALoadedMapKeepsItsShapeUnlessOneIsGiven) {
    // A shape number, width 2 and height 1, then three weights for each of the two nodes. The
    // blank line shows that the reader takes any white space between numbers.
    write_bytes(dir / "in.som", "3 2 1\n\n 0.1 0.2 0.3\n-0.1 -0.2 0.3\n");
    // An empty name stands for a run without --shape, which must keep the file's 3; with cube the
    // saved file must start with 7.
    for (const auto &[shape, expected] :
         std::vector<std::pair<std::string, char>>{{"", '3'}, {"cube", '7'}}) {
        std::vector<std::string> arguments = {"--load", at("in.som"), "--steps", "20",
                                              "--out", at("out.som")};
        if (!shape.empty()) arguments.insert(arguments.end(), {"--shape", shape});
        ASSERT_EQ(train(arguments).code, 0);
        const std::string written = read_bytes(dir / "out.som");
        ASSERT_FALSE(written.empty());
        // (Text files: Windows ends the line with 13 10.)
        EXPECT_EQ(written.substr(0, 5), std::string(1, expected) + " 2 1") << shape;
    }
}

TEST_F(TrainTest, FailuresSayWhatFailedInOneLineAndLeaveNoFile) {
    // A first line with no weights after it, for the read error.
    write_bytes(dir / "nine.som", "9 2 2\n");
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string err;
    };
    // Code 1 goes with files and code 2 with the command line. Where a missing map is loaded and
    // the output is a folder, the error names the folder: outputs are checked before the map is
    // opened. "gone" is a directory that does not exist.
    std::vector<Case> cases = {
        {{"--load", at("missing.som"), "--out", at("o.som")}, 1,
         "vank-train: cannot open file " + at("missing.som") + "\n"},
        {{"--load", at("nine.som"), "--png", at("o.png")}, 1,
         "vank-train: read error on file " + at("nine.som") + "\n"},
        {{"--steps", "10", "--out", at("gone/o.som")}, 1,
         "vank-train: cannot open file " + at("gone/o.som") + "\n"},
        {{"--steps", "10", "--stats", at("gone/q.csv"), "--every", "5"}, 1,
         "vank-train: cannot open file " + at("gone/q.csv") + "\n"},
        {{"--out", at("o.som"), "--steps", "ten"}, 2,
         "vank-train: --steps 'ten' is not a number of steps from 0 to 2147483647 (vank-train "
         "--help lists the options)\n"},
        {{"--out", at("o.som"), "--rate"}, 2,
         "vank-train: --rate needs a value (vank-train --help lists the options)\n"},
        // Every output is checked before training, as its save will find it.
        {{"--steps", "10", "--out", at("folder")}, 1,
         "vank-train: cannot open file " + at("folder") + "\n"},
        {{"--load", at("missing.som"), "--out", at("folder")}, 1,
         "vank-train: cannot open file " + at("folder") + "\n"},
        {{"--steps", "10", "--png", at("folder")}, 1,
         "vank-train: cannot open file " + at("folder") + "\n"},
        {{"--steps", "10", "--stats", at("folder"), "--every", "5"}, 1,
         "vank-train: cannot open file " + at("folder") + "\n"},
        {{"--steps", "10", "--frames", dir.string(), "--every", "5"}, 1,
         "vank-train: cannot open file " + dir.string() + "/frame-000000.png\n"},
        // A folder is no map.
        {{"--load", at("folder"), "--out", at("o.som")}, 1,
         "vank-train: cannot open file " + at("folder") + "\n"},
        // What the user typed stays on the error's one line.
        {{"--steps", "1\n0"}, 2,
         "vank-train: --steps '1\\n0' is not a number of steps from 0 to 2147483647 "
         "(vank-train --help lists the options)\n"},
        {{"--load", at("new\nline.som")}, 1,
         "vank-train: cannot open file " + at("new\\nline.som") + "\n"},
    };
    // Directories under names that a run wants to write as files, so opening them fails. The
    // second one takes the name of the first frame, for the case whose --frames is dir itself.
    fs::create_directory(dir / "folder");
    fs::create_directory(dir / "frame-000000.png");
#ifndef _WIN32
    // A FIFO nobody writes into reads as empty at once.
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
    cases.push_back({{"--load", at("fifo"), "--out", at("o.som")}, 1,
                     "vank-train: read error on file " + at("fifo") + "\n"});
#endif
    // Taken once all inputs are in place. Each run must leave exactly this set, so an output that
    // was tried before the failure, or a temporary file, would show as an extra name.
    const std::set<std::string> before = files();
    for (const Case &c : cases) {
        const TrainRunResult run = train(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.arguments[0];
        // The whole text is compared, so a second line of error output would fail as well.
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(files(), before) << c.arguments[0];
    }
}

// --points trains on a file's points with the other options, writes the map as the window
// saves it (the stored shape and the line naming the file), and a bad file ends the run
// with the window's message on one line and no output file.
TEST_F(TrainTest, PointsAreTheRegionAndABadFileEndsTheRunWithItsMessage) {
    // Three points with two different labels, under a header line that names the columns.
    write_bytes(dir / "p.csv", "x y z label\n0 0 0 a\n4 0 2 b\n0 4 2 a\n");
    const TrainRunResult run = train({"--points", at("p.csv"), "--size", "3x2", "--steps", "200",
                                      "--seed", "2", "--out", at("p.som"), "--png", at("p.png"),
                                      "--stats", at("q.csv"), "--every", "100", "--lattice",
                                      at("l.png"), "--lattice-view", "labels"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // (Text files: Windows ends the line with 13 10.)
    std::string written = read_bytes(dir / "p.som");
    written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
    EXPECT_EQ(written.substr(0, 6), "7 3 2\n");
    EXPECT_NE(written.find("\npoints 2 2 2 1 " + at("p.csv") + "\n"), std::string::npos);
    // The header and steps 0, 100 and 200.
    const std::string stats = read_bytes(dir / "q.csv");
    // Only newlines are counted, so CR LF line ends give the same number.
    EXPECT_EQ(std::count(stats.begin(), stats.end(), '\n'), 4);
    // The lattice by label: the cells of the nodes that win "a" and "b" in their colours.
    int width = 0, height = 0;
    const std::vector<uint32_t> lattice = decode(at("l.png"), &width, &height);
    for (int label = 0; label < 2; ++label) {
        const COLORREF c = samples_label_colour(label);
        // A COLORREF keeps red in its lowest byte while decode puts red highest, so the bytes are
        // repacked: pure red is 0x0000ff in the first and 0xff0000 in the second.
        const uint32_t colour = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        EXPECT_GT(std::count(lattice.begin(), lattice.end(), colour), 100) << label;
    }

    // Two values and then three; the message has to name the second line and both counts.
    write_bytes(dir / "bad.csv", "1 2\n3 4 5\n");
    const TrainRunResult bad = train({"--points", at("bad.csv"), "--out", at("o.som")});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err, "vank-train: " + at("bad.csv") + ", line 2: 3 values, but line 1 has 2\n");
    EXPECT_FALSE(fs::exists(dir / "o.som"));
}

// The map file is good; the memory for its map is what is missing.
TEST_F(TrainTest, ALoadWithoutMemoryForTheMapSaysSo) {
    write_bytes(dir / "in.som", "3 1 1 0 0 1");
    // Every request for memory from the grid code now fails, so a well-formed file cannot become a
    // map.
    grid_set_allocator([](size_t) -> void * { return nullptr; });
    const TrainRunResult run = train({"--load", at("in.som"), "--out", at("o.som")});
    // Put back before anything is checked, because the replacement would otherwise stay for the
    // tests that follow.
    grid_set_allocator(nullptr);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "vank-train: not enough memory\n");
    EXPECT_EQ(files(), std::set<std::string>{"in.som"});
}

#ifndef _WIN32
// --load <(command): a pipe with a writer is read as a file is.
TEST_F(TrainTest, AMapFromAPipeLoads) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string map = "3 2 1 0.1 0.2 0.3 -0.1 -0.2 0.3";
    // The text is written before anyone reads. That works in one thread because its 31 bytes fit
    // in the pipe's buffer; a text larger than the buffer would block here.
    ASSERT_EQ(write(ends[1], map.data(), map.size()), ssize_t(map.size()));
    // The reader meets the end of the file only when no write end is open. This process holds the
    // only one, so leaving it open would make the load wait for ever.
    close(ends[1]);
    const TrainRunResult run =
        train({"--load", "/dev/fd/" + std::to_string(ends[0]), "--out", at("o.som")});
    // Closed before the check, which may leave the test.
    close(ends[0]);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(read_bytes(dir / "o.som").substr(0, 5), "3 2 1");
}
#endif

// A close that fails, as on a disk that filled up while the file was written.
int close_failing(FILE *stream) {
    // The stream is really closed, so nothing leaks and its file can be removed or renamed; only
    // the result is changed to the EOF with which fclose reports an error.
    std::fclose(stream);
    return EOF;
}

TEST_F(TrainTest, AWriteThatFailsKeepsThePreviousFile) {
    write_bytes(dir / "m.som", "previous");
    write_bytes(dir / "p.png", "previous");
    // Only close is replaced; the other members stay zero. The struct is declared outside the loop
    // because its address is handed over for each run.
    FileCalls failing = {};
    failing.close = close_failing;
    for (const char *option : {"--out", "--png"}) {
        // The third character tells the options apart: 'o' in --out, 'p' in --png.
        const std::string path = at(option[2] == 'o' ? "m.som" : "p.png");
        file_calls_set(&failing);
        const TrainRunResult run = train({"--steps", "5", option, path});
        // Removed right after the run, so the checks and the next round start with the usual
        // calls.
        file_calls_set(nullptr);
        EXPECT_EQ(run.code, 1) << option;
        EXPECT_EQ(run.err, "vank-train: write error on file " + path + "\n");
        // The old content has to survive although the new file was written up to its close, so a
        // save may replace the file only after the close has succeeded.
        EXPECT_EQ(read_bytes(path), "previous");
    }
    EXPECT_EQ(files(), (std::set<std::string>{"m.som", "p.png"})) << "no temporary file left";
}

// --preset list names the window's presets, one a line, for scripts to loop over; a run
// with --preset trains the preset's settings for its step count, as the same options written
// out do.
TEST_F(TrainTest, PresetsAreListedAndTrainTheirSettingsForTheirSteps) {
    const TrainRunResult list = train({"--preset", "list"});
    EXPECT_EQ(list.code, 0);
    std::string names;
    // The order counts too: the entries of kPresets come first, then those of kDataPresets, each
    // on its own line.
    for (int32_t i = 0; i < kPresetCount; ++i) names += std::string(kPresets[i].key) + "\n";
    for (int32_t i = 0; i < kDataPresetCount; ++i)
        names += std::string(kDataPresets[i].key) + "\n";
    EXPECT_EQ(list.out, names);
    EXPECT_EQ(list.err, "");

    const TrainingPreset &quick = *preset_find("quick");
    const TrainingParameters &q = quick.params;
    // Seventeen significant digits are enough for any double to be read back as the same value;
    // 0.1 is written 0.10000000000000001. With fewer, the spelled-out run could train with
    // slightly different settings and its file would differ.
    auto real = [](double v) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        return std::string(text);
    };
    const TrainRunResult preset = train({"--preset", "quick", "--seed", "5", "--quiet", "--out",
                                         at("preset.som")});
    ASSERT_EQ(preset.code, 0) << preset.err;
    // Spells the preset's settings out as options, with the shape given by its number, and uses
    // the same seed, so the two map files must be equal byte for byte.
    const TrainRunResult spelled = train(
        {"--shape", std::to_string(int(q.shape)),
         "--size", std::to_string(q.width) + "x" + std::to_string(q.height),
         "--weight-range", real(q.weight_range), "--rate", real(q.learning_rate),
         "--rate-decay", real(q.learning_rate_decay),
         "--neighborhood", q.neighborhood ? "gauss" : "rect", "--radius", real(q.radius),
         "--radius-decay", real(q.radius_decay), "--steps", std::to_string(quick.steps),
         "--seed", "5", "--quiet", "--out", at("spelled.som")});
    ASSERT_EQ(spelled.code, 0) << spelled.err;
    EXPECT_EQ(read_bytes(dir / "preset.som"), read_bytes(dir / "spelled.som"));
    // An explicit --steps takes the place of the preset's count. The seed is the same, so the step
    // count is the only difference between this run and the first.
    const TrainRunResult shorter = train({"--preset", "quick", "--steps", "4999", "--seed", "5",
                                          "--quiet", "--out", at("shorter.som")});
    EXPECT_NE(read_bytes(dir / "preset.som"), read_bytes(dir / "shorter.som"))
        << "the preset's own step count was trained";
}

// Asking for help or the version is a success: code 0, the text on standard output and, for help,
// nothing on the error stream.
TEST_F(TrainTest, HelpAndVersionGoToStandardOutput) {
    TrainRunResult help = train({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, train_usage());
    EXPECT_EQ(help.err, "");
    TrainRunResult version = train({"--version"});
    EXPECT_EQ(version.code, 0);
    // VANK_VERSION is a string literal that the compiler joins with the texts on either side.
    EXPECT_EQ(version.out, "vank-train " VANK_VERSION "\n");
}

TEST(Progress, TheLineTellsCountSpeedAndTimeLeft) {
    struct Case {
        int64_t done, total;
        double seconds;
        const char *line;
    };
    // The bar has 30 cells and fills whole ones only: 52% is 15.6 cells and shows 15. At 520000
    // steps in 2 seconds the speed is 260k, and the other 480000 take 1.85 seconds, shown as 0:02.
    // With 100 steps a second, 3999900 left take 39999 seconds, or 11:06:39. A finished run shows
    // no time left, a run at 0 seconds shows no speed, and a total of 0 counts as 100%.
    const std::vector<Case> cases = {
        {0, 1000000, 0, "  0% [..............................] 0/1000000 steps"},
        {520000, 1000000, 2, " 52% [###############...............] 520000/1000000 steps  260k "
                             "steps/s  0:02 left"},
        {3000, 9000, 1, " 33% [##########....................] 3000/9000 steps  3000 steps/s  "
                        "0:02 left"},
        {7200000, 10000000, 4.5, " 72% [#####################.........] 7200000/10000000 steps  "
                                 "1.60M steps/s  0:02 left"},
        {100, 4000000, 1, "  0% [..............................] 100/4000000 steps  100 "
                          "steps/s  11:06:39 left"},
        {50, 50, 0.5, "100% [##############################] 50/50 steps  100 steps/s"},
        {0, 0, 0, "100% [##############################] 0/0 steps"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(progress_line(c.done, c.total, c.seconds), c.line) << c.done;
}

}  // namespace
