// vank-train's command line: every option reaches its setting, values beyond the dialogs'
// limits are limited as the dialogs limit them (with a note naming what was typed), and
// everything else is refused with one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"
#include "core/grid.h"
#include "core/presets.h"
#include "vank_version.h"
#include "view/lattice.h"

namespace {

// Runs train_parse on a braced list of arguments, with no program name in front: index 0 is
// already the first option. The argv pointers borrow from the strings of `arguments`, which a
// caller's temporary list keeps alive only until the end of its statement, so results read later
// must own their text. An empty list gives a count of 0 and a data pointer that may be null.
TrainCommandLine parse(const std::vector<std::string> &arguments) {
    std::vector<const char *> argv;
    for (const std::string &a : arguments) argv.push_back(a.c_str());
    return train_parse(int(argv.size()), argv.data());
}

// One long line sets nearly everything to a value other than its default, so an option stored in
// the wrong field shows up. Later blocks parse shorter lines for switches, defaults and the
// options that depend on each other.
TEST(TrainParse, EveryOptionReachesItsSetting) {
    // Both spellings are mixed on purpose: `--size=37x250` carries its value after the equals
    // sign, `--rate 0.125` in the next argument. `--turn -12.5` shows that a following argument
    // with a leading minus is still taken as the value and not as an option.
    const TrainCommandLine ok = parse(
        {"--shape", "cosine", "--size=37x250", "--weight-range", "0.25", "--rate", "0.125",
         "--rate-decay", "0.999", "--neighborhood", "rect", "--radius", "7.5",
         "--radius-decay=-0.5", "--steps", "2147483647", "--seed", "4294967295", "--out",
         "out.som", "--png", "p.png", "--view", "640x480", "--tilt", "30", "--turn", "-12.5",
         "--roll", "1e1", "--tilt", "2", "--frames", "dir", "--every", "9", "--quiet"});
    // Stops the test here on a refusal, with the parser's own message, since the options of a
    // refused line mean nothing to the checks below.
    ASSERT_EQ(ok.action, TrainRun) << ok.error;
    // A reference into `ok`, which lives to the end of the test; the checks of `o` further down
    // still speak of this first line, not of the ones parsed in between.
    const TrainOptions &o = ok.options;
    EXPECT_EQ(o.params.shape, ShapeCosine);
    EXPECT_TRUE(o.shape_given);
    EXPECT_EQ(o.params.width, 37);
    EXPECT_EQ(o.params.height, 250) << "above the dialog's 100, within vank-train's bound";
    // Exact comparison of doubles is intended: the text typed and the literal here must convert to
    // the same nearest double, so even 0.999, which has no exact binary form, has to match.
    EXPECT_EQ(o.params.weight_range, 0.25);
    EXPECT_EQ(o.params.learning_rate, 0.125);
    EXPECT_EQ(o.params.learning_rate_decay, 0.999);
    EXPECT_EQ(o.params.neighborhood, NeighborhoodRectangular);
    EXPECT_EQ(o.params.radius, 7.5);
    EXPECT_EQ(o.params.radius_decay, -0.5);
    // The largest 32-bit signed count is accepted; the refusal test holds the next number,
    // 2147483648, so the two together pin the bound.
    EXPECT_EQ(o.steps, 2147483647);
    EXPECT_TRUE(o.seed_given);
    // The largest 32-bit unsigned value. A parser that went through a signed 32-bit integer could
    // not carry it.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.out, "out.som");
    EXPECT_EQ(o.png, "p.png");
    EXPECT_EQ(o.view_width, 640);
    EXPECT_EQ(o.view_height, 480);
    // Camera moves are a list in typed order, not one setting per kind: the second `--tilt` adds a
    // fourth move and does not replace the 30 of the first. The size is asserted because the loop
    // below indexes the list.
    ASSERT_EQ(o.camera.size(), 4u);
    const CameraMoveKind kinds[] = {CameraMoveTilt, CameraMoveTurn, CameraMoveRoll,
                                    CameraMoveTilt};
    // The third value is the `1e1` typed for `--roll`, so an exponent is read in degrees too.
    const double degrees[] = {30, -12.5, 10, 2};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(o.camera[i].kind, kinds[i]) << i;
        EXPECT_EQ(o.camera[i].degrees, degrees[i]) << i;
    }
    EXPECT_EQ(o.frames, "dir");
    EXPECT_EQ(o.every, 9);
    // Nothing on the first line names these, so this and the lattice checks below pin the defaults
    // even when many other options are present.
    EXPECT_FALSE(o.samples || o.thick || o.fit);
    EXPECT_EQ(o.lattice, "");
    EXPECT_EQ(o.lattice_view, LatticeUMatrix);
    EXPECT_EQ(o.lattice_width, 400);
    EXPECT_EQ(o.lattice_height, 460);
    const TrainCommandLine seeing =
        parse({"--samples", "--thick", "--fit", "--lattice", "l.png", "--lattice-view", "colour",
               "--lattice-size=90x70"});
    ASSERT_EQ(seeing.action, TrainRun) << seeing.error;
    EXPECT_TRUE(seeing.options.samples && seeing.options.thick && seeing.options.fit);
    EXPECT_EQ(seeing.options.lattice, "l.png");
    EXPECT_EQ(seeing.options.lattice_view, LatticeColour);
    EXPECT_EQ(seeing.options.lattice_width, 90);
    EXPECT_EQ(seeing.options.lattice_height, 70);
    EXPECT_EQ(o.stats, "");
    const TrainCommandLine stats = parse({"--stats", "q.csv", "--every=250"});
    ASSERT_EQ(stats.action, TrainRun) << stats.error << ": --every paces the statistics alone";
    EXPECT_EQ(stats.options.stats, "q.csv");
    EXPECT_EQ(stats.options.every, 250);
    // No frames directory is made up when `--every` serves `--stats`; with neither of them,
    // `--every 5` is refused in the test of errors.
    EXPECT_EQ(stats.options.frames, "");
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(ok.notes.empty());

    // An empty command line is a valid run, not a call for help. The expected settings come from
    // params_default() and not from literals, so a changed default does not break this test.
    const TrainCommandLine defaults = parse({});
    ASSERT_EQ(defaults.action, TrainRun);
    const TrainingParameters start = params_default();
    EXPECT_EQ(defaults.options.params.shape, start.shape);
    EXPECT_EQ(defaults.options.params.width, start.width);
    EXPECT_EQ(defaults.options.params.learning_rate, start.learning_rate);
    EXPECT_EQ(defaults.options.steps, 0);
    EXPECT_FALSE(defaults.options.seed_given);
    EXPECT_EQ(defaults.options.view_width, 319) << "the window's client size at start-up";
    EXPECT_EQ(defaults.options.view_height, 319);

    // A loaded map brings its own shape, so shape_given has to tell a typed `--shape` from the
    // default that sits in params.shape.
    EXPECT_EQ(parse({"--load", "in.som"}).options.load, "in.som");
    EXPECT_FALSE(parse({"--load", "in.som"}).options.shape_given);
    // A shape may be given by number, counted from 0 in the order square, triangle, circle,
    // sphere, parabola, cubic, so 5 is the cubic.
    EXPECT_EQ(parse({"--shape", "5"}).options.params.shape, ShapeCubic);
    EXPECT_EQ(parse({"--neighborhood=gauss"}).options.params.neighborhood, NeighborhoodGaussian);
    EXPECT_FALSE(defaults.options.depth_shading);
    EXPECT_FALSE(defaults.options.stretch);
    EXPECT_EQ(defaults.options.every_log, 0);
    // Copies the options out of the temporary result, which is gone after this statement. The
    // value 100 is the highest `--every-log` takes; 101 is refused below.
    const TrainOptions coloured =
        parse({"--depth-shading", "--stretch", "--stats", "q.csv", "--every-log", "100"}).options;
    EXPECT_TRUE(coloured.depth_shading);
    EXPECT_TRUE(coloured.stretch);
    EXPECT_EQ(coloured.every_log, 100);
    // The two paces are kept apart: a logarithmic one leaves the fixed interval at 0, which means
    // not given, as a typed 0 is refused.
    EXPECT_EQ(coloured.every, 0);
}

// A number that can be read but lies out of range does not stop the run: the action stays
// TrainRun, the setting is moved to its limit and one note says so.
TEST(TrainParse, LimitsAsTheDialogsDoAndSaysSo) {
    struct Case {
        std::vector<std::string> arguments;
        // A std::string and not a literal, because some expected notes are built around hundreds
        // of zeros.
        std::string note;
    };
    // `0x20` is read as width 0 and height 20, not as a hexadecimal number, hence the note about
    // the width. Shape 9 falls back to 0 and not to the nearest valid number, 7. The 250 zeros
    // before 2000 do not change the value, so that width is judged as 2000 and becomes 1000.
    const std::vector<Case> cases = {
        {{"--rate", "50"}, "vank-train: --rate 50 is above the limit; using 10"},
        {{"--rate", "0"}, "vank-train: --rate 0 is below the limit; using 1e-12"},
        {{"--radius", "-3"}, "vank-train: --radius -3 is below the limit; using 0"},
        {{"--weight-range", "250"}, "vank-train: --weight-range 250 is above the limit; using 100"},
        {{"--rate-decay", "1.5"}, "vank-train: --rate-decay 1.5 is above the limit; using 1"},
        {{"--radius-decay", "2"}, "vank-train: --radius-decay 2 is above the limit; using 1"},
        {{"--shape", "9"}, "vank-train: --shape 9 is not a shape number (0 to 7); using 0 (square)"},
        {{"--size", "0x20"}, "vank-train: --size 0x20: the width 0 is below the limit; using 1"},
        {{"--size", "20x1001"},
         "vank-train: --size 20x1001: the height 1001 is above the limit; using 1000"},
        // However long the value typed, the note gives all of it.
        {{"--rate", "50." + std::string(300, '0')},
         "vank-train: --rate 50." + std::string(300, '0') + " is above the limit; using 10"},
        {{"--size", std::string(250, '0') + "2000x5"},
         "vank-train: --size " + std::string(250, '0') +
             "2000x5: the width 2000 is above the limit; using 1000"},
    };
    for (const Case &c : cases) {
        const TrainCommandLine line = parse(c.arguments);
        ASSERT_EQ(line.action, TrainRun) << c.arguments[0];
        // Compares the whole list, so a second note or a repeated one fails as surely as a wrong
        // text.
        EXPECT_EQ(line.notes, std::vector<std::string>{c.note}) << c.arguments[0];
    }
    // The table above checks what is said, this line what is stored, with several limited options
    // at once. In `5000x0` each side is limited by itself: the width comes down to kTrainMaxSide,
    // the height goes up to 1.
    const TrainOptions limited =
        parse({"--rate", "50", "--radius", "-3", "--rate-decay", "-5", "--size", "5000x0",
               "--shape", "9"})
            .options;
    EXPECT_EQ(limited.params.learning_rate, 10);
    EXPECT_EQ(limited.params.radius, 0);
    EXPECT_EQ(limited.params.learning_rate_decay, -5) << "no lower limit";
    EXPECT_EQ(limited.params.width, kTrainMaxSide);
    EXPECT_EQ(limited.params.height, 1);
    EXPECT_EQ(limited.params.shape, ShapeSquare);
}

// Unlike a value out of range, these lines end in TrainBad with a single message. Options that
// clash or lack a partner are refused just as unreadable values are.
TEST(TrainParse, RefusesWhatItCannotFollowWithOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        const char *error;
    };
    // Ends each message and is added in the comparison, so the table holds only the part that
    // differs. Being a std::string, it also makes `c.error + hint` a concatenation.
    const std::string hint = " (vank-train --help lists the options)";
    // A case about a clash brings whatever else its options need, so that the expected refusal is
    // the one reached: `--rate-end` with `--rate-decay` also gives `--steps`, without which an end
    // value is refused for another reason. The two decay clashes come in opposite orders, the end
    // value first for the rate and last for the radius, so neither order slips through. The 0.6 in
    // the unreachable end value is the default initial rate, and 5 lies above it.
    const std::vector<Case> cases = {
        {{"--bogus"}, "vank-train: unknown option '--bogus'"},
        {{"map.som"}, "vank-train: unexpected argument 'map.som'"},
        {{"--steps"}, "vank-train: --steps needs a value"},
        {{"--quiet=yes"}, "vank-train: --quiet takes no value"},
        {{"--steps", "-1"}, "vank-train: --steps '-1' is not a number of steps from 0 to 2147483647"},
        {{"--steps", "2147483648"},
         "vank-train: --steps '2147483648' is not a number of steps from 0 to 2147483647"},
        {{"--rate", "fast"}, "vank-train: --rate 'fast' is not a number"},
        {{"--rate", "nan"}, "vank-train: --rate 'nan' is not a number"},
        {{"--radius", "1e999"}, "vank-train: --radius '1e999' is not a number"},
        {{"--radius", "2.5x"}, "vank-train: --radius '2.5x' is not a number"},
        {{"--size", "20"}, "vank-train: --size '20' is not a size WxH such as 20x20"},
        {{"--size", "-2x5"}, "vank-train: --size '-2x5' is not a size WxH such as 20x20"},
        {{"--shape", "blob"},
         "vank-train: --shape 'blob' is not a shape (square, triangle, circle, sphere, "
         "parabola, cubic, cosine, cube or 0 to 7)"},
        {{"--neighborhood", "round"}, "vank-train: --neighborhood 'round' is not rect or gauss"},
        {{"--seed", "4294967296"},
         "vank-train: --seed '4294967296' is not a number from 0 to 4294967295"},
        {{"--view", "0x10"}, "vank-train: --view '0x10' is not a size WxH from 1x1 to 8192x8192"},
        {{"--view", "8193x10"},
         "vank-train: --view '8193x10' is not a size WxH from 1x1 to 8192x8192"},
        {{"--turn", "left"}, "vank-train: --turn 'left' is not a number of degrees"},
        {{"--lattice-view", "u-matrix"},
         "vank-train: --lattice-view 'u-matrix' is not umatrix, hits, x, y, z, colour or labels"},
        {{"--lattice-size", "10x0"},
         "vank-train: --lattice-size '10x0' is not a size WxH from 1x1 to 8192x8192"},
        {{"--lattice", ""}, "vank-train: --lattice needs a file name"},
        {{"--samples=1"}, "vank-train: --samples takes no value"},
        {{"--out", ""}, "vank-train: --out needs a file name"},
        {{"--every", "0", "--frames", "d"},
         "vank-train: --every '0' is not a number of steps from 1 to 2147483647"},
        {{"--frames", "d"}, "vank-train: --frames needs --every N"},
        {{"--every", "5"}, "vank-train: --every needs --frames DIR"},
        {{"--stats", "s.csv"}, "vank-train: --stats needs --every N"},
        {{"--stats", "", "--every", "5"}, "vank-train: --stats needs a file name"},
        {{"--load", "a.som", "--size", "5x5"},
         "vank-train: --size and --load do not go together: a loaded map keeps its own size"},
        {{"--preset", "Sphere 20 x 20"},
         "vank-train: --preset 'Sphere 20 x 20' is not a preset (quick, sphere, cube, cosine, "
         "large, hexagonal, torus, ring, clusters, spiral, swissroll, iris; --preset list prints them)"},
        {{"--points", "p.csv", "--shape", "cube"},
         "vank-train: --shape and --points do not go together: the points are the region"},
        {{"--preset"}, "vank-train: --preset needs a value"},
        {{"--lattice-type", "tri"}, "vank-train: --lattice-type 'tri' is not rect or hex"},
        {{"--edges", "round"}, "vank-train: --edges 'round' is not open or wrapped"},
        {{"--lattice-type", "hex", "--edges", "wrapped", "--size", "10x9"},
         "vank-train: a hexagonal map with wrapped edges needs an even height (the size is "
         "10x9)"},
        {{"--load", "a.som", "--edges", "wrapped"},
         "vank-train: --lattice-type and --edges do not go together with --load: a loaded map "
         "keeps its own lattice"},
        {{"--rate-end", "0.01", "--steps", "100", "--rate-decay", "0.9"},
         "vank-train: --rate-end and --rate-decay do not go together: the end value sets the "
         "decay"},
        {{"--radius-decay", "-0.5", "--radius-end", "1", "--steps", "100"},
         "vank-train: --radius-end and --radius-decay do not go together: the end value sets "
         "the decay"},
        {{"--radius-end", "1"}, "vank-train: --radius-end needs --steps N"},
        {{"--rate-end", "5", "--steps", "10"},
         "vank-train: --rate-end 5 cannot be reached from 0.6 in 10 steps with a power law (it "
         "must be above 0 and at most the initial value)"},
        {{"--rate-end", "fast"}, "vank-train: --rate-end 'fast' is not a number"},
        {{"--every-log", "0", "--frames", "d"},
         "vank-train: --every-log '0' is not a number of steps per decade from 1 to 100"},
        {{"--every-log", "101", "--frames", "d"},
         "vank-train: --every-log '101' is not a number of steps per decade from 1 to 100"},
        {{"--every-log", "3"}, "vank-train: --every-log needs --frames DIR or --stats FILE"},
        // A line break typed into a value is shown, not obeyed.
        {{"--rate", "1\n2"}, "vank-train: --rate '1\\n2' is not a number"},
        {{"--a\tb"}, "vank-train: unknown option '--a\\tb'"},
        {{"\x1b[2J"}, "vank-train: unexpected argument '\\x1B[2J'"},
    };
    for (const Case &c : cases) {
        const TrainCommandLine line = parse(c.arguments);
        // EXPECT and not ASSERT, so one wrong message does not hide the cases after it.
        EXPECT_EQ(line.action, TrainBad) << c.arguments[0];
        EXPECT_EQ(line.error, c.error + hint) << c.arguments[0];
    }
}

// Compares nine settings exactly, doubles included, as a preset's values should arrive unchanged.
// The lattice, the edges, the delay and the batch size are not compared, so equality here says
// nothing about them; a new setting that presets carry has to be added by hand.
bool same_settings(const TrainingParameters &a, const TrainingParameters &b) {
    return a.shape == b.shape && a.width == b.width && a.height == b.height &&
           a.weight_range == b.weight_range && a.learning_rate == b.learning_rate &&
           a.learning_rate_decay == b.learning_rate_decay && a.neighborhood == b.neighborhood &&
           a.radius == b.radius && a.radius_decay == b.radius_decay;
}

TEST(TrainParse, LatticesAndEndValues) {
    // The height of 20 is even, as a hexagonal map with wrapped edges requires; 10x9 is refused in
    // the test above.
    const TrainCommandLine hex = parse({"--lattice-type", "hex", "--edges=wrapped", "--size",
                                        "20x20"});
    ASSERT_EQ(hex.action, TrainRun) << hex.error;
    EXPECT_EQ(hex.options.params.lattice, LatticeHexagonal);
    EXPECT_EQ(hex.options.params.edges, EdgesWrapped);
    EXPECT_EQ(parse({}).options.params.lattice, LatticeRectangular);
    EXPECT_EQ(parse({}).options.params.edges, EdgesOpen);

    // The end values from the limited initial ones, of the decay's kind: a power law by
    // default, a factor per step after a preset that has one; a decay given before a
    // preset is replaced by it and does not clash.
    const struct {
        std::vector<std::string> arguments;
        // Whether the derived decay must be a factor per step, stored as a positive number, or a
        // power law, stored as a negative one.
        bool factor;
    } cases[] = {
        {{"--rate-end", "0.01", "--radius-end", "0.5", "--steps", "30000"}, false},
        {{"--rate-decay", "0.5", "--preset", "large", "--rate-end", "0.01", "--radius-end",
          "0.5", "--steps", "30000"},
         true},
        {{"--rate", "50", "--rate-end", "0.01", "--radius-end", "0.5", "--steps", "7"}, false},
    };
    for (const auto &c : cases) {
        const TrainCommandLine line = parse(c.arguments);
        ASSERT_EQ(line.action, TrainRun) << line.error;
        const TrainingParameters &p = line.options.params;
        // The sign alone tells the two kinds of decay apart, so this checks the kind and the lines
        // below check the amount.
        EXPECT_EQ(p.learning_rate_decay > 0, c.factor);
        EXPECT_EQ(p.radius_decay > 0, c.factor);
        const int32_t n = line.options.steps;
        // Runs the schedule forward from the stored initial value to the last step instead of
        // repeating the formula for the decay. In the third case the start is therefore 10, the
        // limit, and not the 50 typed: a decay derived from 50 would miss 0.01 after 7 steps. The
        // tolerances leave room for rounding only.
        EXPECT_NEAR(schedule_value(p.learning_rate, p.learning_rate_decay, n), 0.01, 1e-12);
        EXPECT_NEAR(schedule_value(p.radius, p.radius_decay, n), 0.5, 1e-11);
    }
}

// --preset takes the window's table: every setting and the steps; what comes after it
// overrides, what came before is replaced.
TEST(TrainParse, PresetsSetEverySettingAndTheStepsAndLaterOptionsOverride) {
    // Walks the whole table, so a preset added to kPresets is covered without a change here; the
    // data sets' presets are in another table and are not visited.
    for (int32_t i = 0; i < kPresetCount; ++i) {
        const TrainingPreset &preset = kPresets[i];
        const TrainCommandLine line = parse({"--preset", preset.key});
        ASSERT_EQ(line.action, TrainRun) << line.error;
        EXPECT_TRUE(same_settings(line.options.params, preset.params)) << preset.key;
        EXPECT_EQ(line.options.steps, preset.steps) << preset.key;
        // A preset fills in shape and size without marking them as typed. The marks matter with
        // `--load`, where a typed `--size` is refused.
        EXPECT_FALSE(line.options.shape_given) << "a loaded map keeps its shape";
        EXPECT_FALSE(line.options.size_given) << "and its size";
        EXPECT_TRUE(line.notes.empty());
    }
    // Dereferenced without a check, so the test depends on the keys "cube" and "large" staying in
    // the table.
    const TrainingPreset &cube = *preset_find("cube");
    // Rate 50, 7 steps and the circle come before the preset and are lost to it; radius 3 and 99
    // steps come after it and stay. The radius decay is typed nowhere and must be the preset's.
    const TrainCommandLine mixed = parse({"--rate", "50", "--steps", "7", "--shape", "circle",
                                          "--preset=cube", "--radius", "3", "--steps", "99"});
    ASSERT_EQ(mixed.action, TrainRun) << mixed.error;
    const TrainingParameters &p = mixed.options.params;
    EXPECT_EQ(p.learning_rate, cube.params.learning_rate) << "replaced by the preset";
    EXPECT_EQ(p.shape, ShapeCube);
    EXPECT_EQ(p.radius, 3) << "overridden after it";
    EXPECT_EQ(p.radius_decay, cube.params.radius_decay);
    EXPECT_EQ(mixed.options.steps, 99);
    // This holds only if limits are applied once the whole line is read: limiting each value as it
    // is met would already have left a note about the 50.
    EXPECT_TRUE(mixed.notes.empty()) << "the replaced --rate 50 is no longer limited";
    // Overriding one setting must not disturb the rest: the size changes and the preset's decay
    // remains.
    const TrainCommandLine sized = parse({"--preset", "large", "--size", "5x7"});
    EXPECT_EQ(sized.options.params.width, 5);
    EXPECT_EQ(sized.options.params.height, 7);
    EXPECT_EQ(sized.options.params.radius_decay, preset_find("large")->params.radius_decay);
}

// Arguments are taken from left to right and the first that settles the outcome ends the reading.
// `--bogus` after `--help` is never looked at, while before it the line is refused; `--steps 9`
// settles nothing, so the list request after it still counts.
TEST(TrainParse, HelpAndVersionWinOverWhatFollows) {
    EXPECT_EQ(parse({"--preset", "list", "--bogus"}).action, TrainPresetList);
    EXPECT_EQ(parse({"--steps", "9", "--preset=list"}).action, TrainPresetList);
    EXPECT_EQ(parse({"--bogus", "--preset", "list"}).action, TrainBad);
    EXPECT_EQ(parse({"--help", "--bogus"}).action, TrainHelp);
    EXPECT_EQ(parse({"--steps", "5", "--version", "x"}).action, TrainVersion);
    EXPECT_EQ(parse({"--bogus", "--help"}).action, TrainBad);
    // The text is joined at compile time, so VANK_VERSION has to be a string literal; the line
    // break at the end is part of what is expected.
    EXPECT_EQ(std::string(train_version()), "vank-train " VANK_VERSION "\n");
}

}  // namespace
