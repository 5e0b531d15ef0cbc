// Settings, their accepted ranges, the message table, the program's generator and the
// ownership of the grid by the program state.

#include <cfloat>
#include <cmath>
#include <string>

#include "support.h"

namespace {

// The fields that differ, by name; empty when the records are equal. (Not memcmp: the
// record has padding.)
std::string params_difference(const TrainingParameters &a, const TrainingParameters &b) {
    // Each differing field adds its name with a leading space, so records that differ in width and
    // radius give " width radius". The tests compare the result with "", so a failure prints the
    // names of the fields at fault.
    std::string diff;
    if (a.shape != b.shape) diff += " shape";
    if (a.width != b.width) diff += " width";
    if (a.height != b.height) diff += " height";
    // The doubles are compared exactly, with no tolerance: a limit has to give precisely the value
    // named in its case. NaN is unequal even to itself, so a NaN left in a record shows up as a
    // difference.
    if (a.weight_range != b.weight_range) diff += " weight_range";
    if (a.learning_rate != b.learning_rate) diff += " learning_rate";
    if (a.learning_rate_decay != b.learning_rate_decay) diff += " learning_rate_decay";
    if (a.neighborhood != b.neighborhood) diff += " neighborhood";
    if (a.radius != b.radius) diff += " radius";
    if (a.radius_decay != b.radius_decay) diff += " radius_decay";
    if (a.patterns_per_redraw != b.patterns_per_redraw) diff += " patterns_per_redraw";
    if (a.delay != b.delay) diff += " delay";
    return diff;
}

using StateTest = EngineTest;

// The fixture's SetUp has just run app_reset, so the values seen here are the ones a reset gives.
TEST_F(StateTest, StartsWithTheStartupValuesAndNoMap) {
    const TrainingParameters p = app.params;
    EXPECT_EQ(p.shape, ShapeSquare);
    EXPECT_EQ(p.width, 10);
    EXPECT_EQ(p.height, 10);
    EXPECT_EQ(p.weight_range, 0.5);
    // 0.6 has no exact binary form, but the same literal converts to the same double on both
    // sides, so exact equality holds.
    EXPECT_EQ(p.learning_rate, 0.6);
    EXPECT_EQ(p.learning_rate_decay, -0.1);
    EXPECT_EQ(p.neighborhood, NeighborhoodGaussian);
    EXPECT_EQ(p.radius, 2.5);
    EXPECT_EQ(p.radius_decay, -0.1);
    EXPECT_EQ(p.patterns_per_redraw, 1);
    EXPECT_EQ(p.delay, 0.05);
    EXPECT_EQ(app.grid, nullptr);
    EXPECT_EQ(app.steps, 0);
    EXPECT_EQ(app.training, 0);
    // The ParamsLimit tests start from params_default, so it has to agree with the state the
    // program starts in.
    const TrainingParameters d = params_default();
    EXPECT_EQ(params_difference(d, p), "");
}

// One field changed per case; every other field must come out as it went in.
struct LimitCase {
    // Printed when the case fails, since the two functions below can't be shown in a message.
    const char *what;
    // Applied to a fresh default record before params_limit. A lambda without captures converts to
    // a plain function pointer, so a case needs no state of its own.
    void (*set)(TrainingParameters &);
    // Applied to a second default record, not to the one changed by set. A value that should stay
    // must therefore be assigned here too: "rate decay -5 stays" sets -5 again, or the expected
    // record would hold the default -0.1.
    void (*expect)(TrainingParameters &);
};

// Numbers out of range move to the nearest limit, but the two choices fall back to a fixed value
// instead: shape 8 becomes square, not the cube next to it at 7, and neighbourhood -2 becomes 1
// although 0 is accepted.
const LimitCase kLimitCases[] = {
    {"shape 8 becomes square", [](TrainingParameters &p) { p.shape = PatternShape(8); },
     [](TrainingParameters &p) { p.shape = ShapeSquare; }},
    {"shape -1 becomes square", [](TrainingParameters &p) { p.shape = PatternShape(-1); },
     [](TrainingParameters &p) { p.shape = ShapeSquare; }},
    {"shape 7 stays", [](TrainingParameters &p) { p.shape = ShapeCube; },
     [](TrainingParameters &p) { p.shape = ShapeCube; }},
    {"width 0 becomes 1", [](TrainingParameters &p) { p.width = 0; },
     [](TrainingParameters &p) { p.width = 1; }},
    {"width 101 becomes 100", [](TrainingParameters &p) { p.width = 101; },
     [](TrainingParameters &p) { p.width = 100; }},
    {"height -5 becomes 1", [](TrainingParameters &p) { p.height = -5; },
     [](TrainingParameters &p) { p.height = 1; }},
    {"height 1000 becomes 100", [](TrainingParameters &p) { p.height = 1000; },
     [](TrainingParameters &p) { p.height = 100; }},
    {"weight range 250 becomes 100", [](TrainingParameters &p) { p.weight_range = 250; },
     [](TrainingParameters &p) { p.weight_range = 100; }},
    {"weight range -1 becomes 0", [](TrainingParameters &p) { p.weight_range = -1; },
     [](TrainingParameters &p) { p.weight_range = 0; }},
    {"learning rate 0 becomes 1e-12", [](TrainingParameters &p) { p.learning_rate = 0; },
     [](TrainingParameters &p) { p.learning_rate = 1e-12; }},
    {"learning rate 50 becomes 10", [](TrainingParameters &p) { p.learning_rate = 50; },
     [](TrainingParameters &p) { p.learning_rate = 10; }},
    {"rate decay -5 stays", [](TrainingParameters &p) { p.learning_rate_decay = -5; },
     [](TrainingParameters &p) { p.learning_rate_decay = -5; }},
    {"rate decay 1.5 becomes 1", [](TrainingParameters &p) { p.learning_rate_decay = 1.5; },
     [](TrainingParameters &p) { p.learning_rate_decay = 1; }},
    {"neighbourhood 0 stays", [](TrainingParameters &p) { p.neighborhood = 0; },
     [](TrainingParameters &p) { p.neighborhood = 0; }},
    {"neighbourhood 7 becomes 1", [](TrainingParameters &p) { p.neighborhood = 7; },
     [](TrainingParameters &p) { p.neighborhood = 1; }},
    {"neighbourhood -2 becomes 1", [](TrainingParameters &p) { p.neighborhood = -2; },
     [](TrainingParameters &p) { p.neighborhood = 1; }},
    {"radius -3 becomes 0", [](TrainingParameters &p) { p.radius = -3; },
     [](TrainingParameters &p) { p.radius = 0; }},
    {"radius 100.5 becomes 100", [](TrainingParameters &p) { p.radius = 100.5; },
     [](TrainingParameters &p) { p.radius = 100; }},
    {"radius decay -5 stays", [](TrainingParameters &p) { p.radius_decay = -5; },
     [](TrainingParameters &p) { p.radius_decay = -5; }},
    {"radius decay 1.5 becomes 1", [](TrainingParameters &p) { p.radius_decay = 1.5; },
     [](TrainingParameters &p) { p.radius_decay = 1; }},
    {"patterns 0 becomes 1", [](TrainingParameters &p) { p.patterns_per_redraw = 0; },
     [](TrainingParameters &p) { p.patterns_per_redraw = 1; }},
    {"patterns 5000 becomes 1000", [](TrainingParameters &p) { p.patterns_per_redraw = 5000; },
     [](TrainingParameters &p) { p.patterns_per_redraw = 1000; }},
    {"delay 0 becomes 0.001", [](TrainingParameters &p) { p.delay = 0; },
     [](TrainingParameters &p) { p.delay = 0.001; }},
    {"delay 11 becomes 10", [](TrainingParameters &p) { p.delay = 11; },
     [](TrainingParameters &p) { p.delay = 10; }},
    // "nan" typed into a field converts to NaN, which no limit would catch; it counts as
    // the 0 that other text that is not a number gives.
    {"NaN weight range becomes 0", [](TrainingParameters &p) { p.weight_range = NAN; },
     [](TrainingParameters &p) { p.weight_range = 0; }},
    {"NaN learning rate becomes 1e-12", [](TrainingParameters &p) { p.learning_rate = NAN; },
     [](TrainingParameters &p) { p.learning_rate = 1e-12; }},
    {"NaN rate decay becomes 0", [](TrainingParameters &p) { p.learning_rate_decay = NAN; },
     [](TrainingParameters &p) { p.learning_rate_decay = 0; }},
    {"NaN radius becomes 0", [](TrainingParameters &p) { p.radius = NAN; },
     [](TrainingParameters &p) { p.radius = 0; }},
    {"NaN radius decay becomes 0", [](TrainingParameters &p) { p.radius_decay = NAN; },
     [](TrainingParameters &p) { p.radius_decay = 0; }},
    {"NaN delay becomes 0.001", [](TrainingParameters &p) { p.delay = NAN; },
     [](TrainingParameters &p) { p.delay = 0.001; }},
    {"infinite learning rate becomes 10", [](TrainingParameters &p) { p.learning_rate = INFINITY; },
     [](TrainingParameters &p) { p.learning_rate = 10; }},
    {"limits themselves stay",
     [](TrainingParameters &p) {
         // Sets seven fields at once, some at their upper limit and some at their lower one, to
         // show that the limits are inclusive: width 100 must stay 100.
         p.width = 100;
         p.height = 1;
         p.weight_range = 0;
         p.learning_rate = 10;
         p.radius = 100;
         p.patterns_per_redraw = 1000;
         p.delay = 0.001;
     },
     [](TrainingParameters &p) {
         // The same values again, because this record also starts from the defaults.
         p.width = 100;
         p.height = 1;
         p.weight_range = 0;
         p.learning_rate = 10;
         p.radius = 100;
         p.patterns_per_redraw = 1000;
         p.delay = 0.001;
     }},
};

// For "width 101 becomes 100", given is the default record with width 101 and expected is the
// default record with width 100. After params_limit the two must match in all the compared fields,
// so a limit that also disturbed the height would be reported as " height".
TEST(ParamsLimit, AppliesEachFieldsRange) {
    for (const LimitCase &c : kLimitCases) {
        TrainingParameters given = params_default();
        c.set(given);
        TrainingParameters expected = params_default();
        c.expect(expected);
        params_limit(&given);
        EXPECT_EQ(params_difference(given, expected), "") << c.what;
    }
}

// An infinite value is too large like any other and gets the limit on its side; only NaN
// counts as 0. The decay exponents have no lower limit, and -infinity becomes the lowest
// finite double: the schedules give it the same numbers as any huge negative exponent (the
// initial value at step 1, then 0), and every later use of it stays defined.
TEST(ParamsLimit, InfinitiesGetTheNearestLimit) {
    const struct {
        const char *field;
        // A pointer to member lets one loop set the same field in both records; it is applied with
        // .* below.
        double TrainingParameters::*member;
        double from_plus, from_minus;
    } cases[] = {
        {"weight_range", &TrainingParameters::weight_range, 100, 0},
        {"learning_rate", &TrainingParameters::learning_rate, 10, 1e-12},
        {"learning_rate_decay", &TrainingParameters::learning_rate_decay, 1, -DBL_MAX},
        {"radius", &TrainingParameters::radius, 100, 0},
        {"radius_decay", &TrainingParameters::radius_decay, 1, -DBL_MAX},
        {"delay", &TrainingParameters::delay, 10, 0.001},
    };
    for (const auto &c : cases) {
        for (double sign : {1.0, -1.0}) {
            TrainingParameters given = params_default();
            given.*c.member = sign * INFINITY;
            TrainingParameters expected = params_default();
            // For radius, +infinity must give 100 and -infinity 0; for the decays, +infinity gives
            // 1 and -infinity gives -DBL_MAX.
            expected.*c.member = sign > 0 ? c.from_plus : c.from_minus;
            params_limit(&given);
            EXPECT_EQ(params_difference(given, expected), "") << c.field << ' ' << sign << "inf";
        }
        // The limit itself is kept, so limiting twice changes nothing.
        TrainingParameters twice = params_default();
        // The negative side is the telling one for the decays: the first call leaves -DBL_MAX, and
        // the second must accept that as an ordinary finite value.
        twice.*c.member = -INFINITY;
        params_limit(&twice);
        TrainingParameters again = twice;
        params_limit(&again);
        EXPECT_EQ(params_difference(again, twice), "") << c.field;
    }
}

// The cases above change one field of the default record and expect the rest untouched. A default
// outside its own range would be altered by params_limit and make them fail for a field they never
// set.
TEST(ParamsLimit, StartupValuesAreWithinTheirRanges) {
    TrainingParameters p = params_default();
    params_limit(&p);
    const TrainingParameters d = params_default();
    EXPECT_EQ(params_difference(p, d), "");
}

TEST(ErrorMessage, EveryCodeHasItsTextAndOthersAreUnknown) {
    // The texts with %s are formats that still need the file's name filled in; error_message
    // returns them unfilled.
    const struct {
        int32_t code;
        const char *text;
    } cases[] = {
        {ErrOk, "no error"},
        {ErrNoMemory, "not enough memory"},
        {ErrFileOpen, "cannot open file\n%s"},
        {ErrFileRead, "read error on file\n%s"},
        {ErrFileWrite, "write error on file\n%s"},
        {ErrInit, "initialization failed"},
        {ErrNoMap, "no self-organizing map created yet"},
        {ErrUnknown, "unknown error"},
        {ErrFileKept, "write error on file\n%s\n(its previous contents were put back)"},
        {ErrFileDamaged, "write error on file\n%s\n(its previous contents could not be put back)"},
        {ErrFileUnsafe, "cannot save over file\n%s\n(no new file can be made in its folder, and "
                        "writing over it could not be undone)"},
        {1, "unknown error"},
        {kErrLowest - 1, "unknown error"},
        {INT32_MAX, "unknown error"},
        {INT32_MIN, "unknown error"},
    };
    // EXPECT_STREQ compares the characters; EXPECT_EQ would compare the two pointers.
    for (const auto &c : cases) EXPECT_STREQ(error_message(c.code), c.text) << c.code;
}

TEST(Random, StaysInItsRangeAndRepeatsForTheSameSeed) {
    // With a fixed seed the 200000 draws are the same on every run, so whether both ends of the
    // range turn up doesn't vary from run to run.
    random_seed(12345);
    std::vector<int> first;
    bool saw_zero = false, saw_max = false;
    for (int i = 0; i < 200000; ++i) {
        const int v = random_next();
        // ASSERT stops at the first value out of range rather than reporting up to 200000 of them.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        saw_zero |= v == 0;
        saw_max |= v == 32767;
        if (i < 100) first.push_back(v);
    }
    EXPECT_TRUE(saw_zero);
    EXPECT_TRUE(saw_max);
    // Seeding again must restart the sequence from its beginning, whatever has been drawn in
    // between.
    random_seed(12345);
    for (int v : first) EXPECT_EQ(random_next(), v);
}

TEST(Random, UniformIsTheIntegerOver32768AndNeverOne) {
    random_seed(99);
    std::vector<int> ints;
    for (int i = 0; i < 1000; ++i) ints.push_back(random_next());
    // Back to the same seed, so that draw i of random_uniform meets draw i of random_next. This
    // holds only while random_uniform takes exactly one integer per call.
    random_seed(99);
    // Dividing by a power of two is exact for these integers, so no tolerance is needed: 16384
    // gives exactly 0.5.
    for (int v : ints) EXPECT_EQ(random_uniform(), v / 32768.0);
    random_seed(7);
    double largest = 0;
    for (int i = 0; i < 200000; ++i) largest = std::fmax(largest, random_uniform());
    // The largest integer, 32767, gives 0.999969482421875, the nearest the result comes to 1.
    // Equality also shows that this value is really reached.
    EXPECT_EQ(largest, 32767 / 32768.0);
}

TEST_F(StateTest, SettingTheGridFreesTheOldOneAndKeepsTheSameOne) {
    // The test never frees its grids itself: app_set_grid hands them over to app.
    MapGrid *first = grid_create(2, 2);
    app_set_grid(first);
    EXPECT_EQ(app.grid, first);
    app_set_grid(first);  // handing back the current grid must not free it
    // Reads through the pointer, so an address sanitizer would report a grid freed by the line
    // above.
    EXPECT_EQ(app.grid->width, 2);
    MapGrid *second = grid_create(3, 1);
    app_set_grid(second);  // the first one is freed here; the leak checker would tell
    EXPECT_EQ(app.grid, second);
    // Setting null frees the second grid and leaves app without a map.
    app_set_grid(nullptr);
    EXPECT_EQ(app.grid, nullptr);
}

TEST_F(StateTest, ResetFreesTheGridAndRestoresTheStartupState) {
    app_set_grid(grid_create(4, 4));
    // Each value differs from its startup value, so a field the reset forgot would be noticed.
    app.steps = 77;
    app.training = 1;
    app.params.width = 55;
    app_reset();
    // The pointer must be cleared as well as freed, because the fixture's TearDown calls app_reset
    // again and would otherwise meet the freed grid.
    EXPECT_EQ(app.grid, nullptr);
    EXPECT_EQ(app.steps, 0);
    EXPECT_EQ(app.training, 0);
    EXPECT_EQ(app.params.width, 10);
}

}  // namespace
