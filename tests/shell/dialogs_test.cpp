// The settings dialogs and the About box, opened from the menu and played through the
// headless dialog handler.

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "shell/dialogs.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Opens the dialog of `menu_command` with `play` as the user; returns the dialog's result
// as the handler saw it (the dialog must have ended), or -2 when it did not end.
INT_PTR play_dialog(UINT menu_command, std::function<void(HWND)> play) {
    // -2 lies apart from both results the dialogs give here, 0 for OK and -1 for Cancel, so a
    // dialog the player left open cannot pass for an ended one.
    INT_PTR result = -2;
    // The handler runs inside the SendMessageA call below and asks for the result as soon as
    // `play` returns. A dialog that is closed later by WM_CLOSE therefore still yields -2, so
    // tests that press nothing must look at the settings instead of the result.
    headless_set_dialog_handler([&](HWND dialog, int) {
        play(dialog);
        INT_PTR ended = 0;
        if (headless_dialog_ended(dialog, &ended)) result = ended;
    });
    SendMessageA(view.window, WM_COMMAND, menu_command, 0);
    // The handler holds references to `play` and `result`, which die when this function returns,
    // so it has to be taken out first.
    headless_set_dialog_handler(nullptr);
    return result;
}

// The doubles are compared exactly. A cancelled dialog must leave the settings untouched, so even
// a change from writing a value to a field and reading it back counts as a difference.
bool same_params(const TrainingParameters &a, const TrainingParameters &b) {
    return a.shape == b.shape && a.width == b.width && a.height == b.height &&
           a.weight_range == b.weight_range && a.learning_rate == b.learning_rate &&
           a.learning_rate_decay == b.learning_rate_decay &&
           a.neighborhood == b.neighborhood && a.radius == b.radius &&
           a.radius_decay == b.radius_decay &&
           a.patterns_per_redraw == b.patterns_per_redraw && a.delay == b.delay;
}

// Text beyond 255 characters would be cut to fit the buffer; the numbers these tests read are far
// shorter.
std::string field_text(HWND dialog, int id) {
    char text[256];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

}  // namespace

// The selected index is compared directly with the shape constant, so the order of the list is
// part of what is checked: moving an entry would make the dialog store another shape. No button is
// pressed, so the dialog is closed as a cancel.
TEST_F(ShellTest, GridShapeShowsTheSettings) {
    app.params.shape = ShapeCosine;
    app.params.width = 12;
    app.params.height = 34;
    play_dialog(IDM_GRID_SHAPE, [](HWND dialog) {
        EXPECT_EQ(headless_combo_items(dialog, IDC_SHAPE),
                  (std::vector<std::string>{"square", "triangle", "circle", "sphere",
                                            "parabola", "cubic", "cosine", "cube"}));
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_SHAPE, CB_GETCURSEL, 0, 0), ShapeCosine);
        EXPECT_EQ(field_text(dialog, IDC_WIDTH), "12");
        EXPECT_EQ(field_text(dialog, IDC_HEIGHT), "34");
    });
}

TEST_F(ShellTest, GridShapeLimitsTheSize) {
    struct Case {
        const char *typed;
        int32_t stored;
    };
    // Sizes are held to 1 to 100. "250" is cut to 100, and an empty field ends up as 1 just as "0"
    // does. "37" and "100" show that values inside the range, its upper end included, pass
    // unchanged.
    const Case cases[] = {{"0", 1}, {"250", 100}, {"", 1}, {"37", 37}, {"100", 100}};
    for (const Case &c : cases) {
        INT_PTR result = play_dialog(IDM_GRID_SHAPE, [&](HWND dialog) {
            headless_dialog_type(dialog, IDC_WIDTH, c.typed);
            headless_dialog_type(dialog, IDC_HEIGHT, c.typed);
            headless_dialog_click(dialog, IDOK);
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(app.params.width, c.stored) << '"' << c.typed << '"';
        EXPECT_EQ(app.params.height, c.stored) << '"' << c.typed << '"';
    }
}

TEST_F(ShellTest, GridShapeKeepsTheMapForANewShapeAndDropsItForANewSize) {
    command(IDM_INITIALIZE);
    const MapGrid *grid = app.grid;
    // Creating the map asks for a repaint. Pumping here uses it up, so the paint found pending
    // after the dialog must come from the dialog's OK.
    headless_pump();
    play_dialog(IDM_GRID_SHAPE, [](HWND dialog) {
        SendDlgItemMessageA(dialog, IDC_SHAPE, CB_SETCURSEL, ShapeSphere, 0);
        headless_dialog_click(dialog, IDOK);
    });
    EXPECT_EQ(app.params.shape, ShapeSphere);
    // Comparing pointers shows that the same map object was kept, not an equal one made anew.
    EXPECT_EQ(app.grid, grid);
    EXPECT_TRUE(headless_paint_pending(view.window));

    play_dialog(IDM_GRID_SHAPE, [](HWND dialog) {
        headless_dialog_type(dialog, IDC_WIDTH, "11");
        headless_dialog_click(dialog, IDOK);
    });
    // A new size does not resize the map or build another: the grid is null until the next
    // IDM_INITIALIZE, which then uses the stored size. Just the width was typed, so the new map is
    // 11 by 10.
    EXPECT_EQ(app.grid, nullptr);
    command(IDM_INITIALIZE);
    ASSERT_NE(app.grid, nullptr);
    EXPECT_EQ(app.grid->width, 11);
    EXPECT_EQ(app.grid->height, 10);
}

// Nothing is typed here, so the settings do not change. The map still goes because its own 5 by 5
// differs from the size in the dialog; comparing the old settings with the new ones would miss
// this case.
TEST_F(ShellTest, GridShapeDropsALoadedMapOfAnotherSizeOnOk) {
    app_set_grid(grid_create(5, 5));
    play_dialog(IDM_GRID_SHAPE, [](HWND dialog) { headless_dialog_click(dialog, IDOK); });
    EXPECT_EQ(app.grid, nullptr);
}

TEST_F(ShellTest, EscCancelsTheSettingsDialogsButNotTheAboutBox) {
    command(IDM_INITIALIZE);
    const MapGrid *grid = app.grid;
    TrainingParameters before = app.params;
    // Uses up the repaint left by IDM_INITIALIZE, so that the check for no pending paint below
    // speaks of the two cancelled dialogs alone.
    headless_pump();

    EXPECT_EQ(play_dialog(IDM_GRID_SHAPE, [](HWND dialog) {
                  headless_dialog_type(dialog, IDC_WIDTH, "3");
                  SendDlgItemMessageA(dialog, IDC_SHAPE, CB_SETCURSEL, ShapeCube, 0);
                  headless_dialog_key(dialog, VK_ESCAPE);
              }),
              -1);
    EXPECT_EQ(play_dialog(IDM_PARAMETERS, [](HWND dialog) {
                  headless_dialog_type(dialog, IDC_LEARNING_RATE, "0.25");
                  headless_dialog_type(dialog, IDC_PATTERNS, "17");
                  headless_dialog_key(dialog, VK_ESCAPE);
              }),
              -1);
    EXPECT_TRUE(same_params(before, app.params));
    EXPECT_EQ(app.grid, grid);
    EXPECT_FALSE(headless_paint_pending(view.window));

    // Starts as true so that the test fails if the player never runs and the About box is never
    // asked.
    bool ended_by_esc = true;
    EXPECT_EQ(play_dialog(IDM_ABOUT, [&](HWND dialog) {
                  headless_dialog_key(dialog, VK_ESCAPE);
                  ended_by_esc = headless_dialog_ended(dialog, nullptr);
                  // Esc has left the box open, so Return is needed to end it; the 0 expected below
                  // is the result of this key.
                  headless_dialog_key(dialog, VK_RETURN);
              }),
              0);
    EXPECT_FALSE(ended_by_esc);
}

// Each player types a valid value and then leaves, so a close that stored the fields would show up
// as a changed delay or width.
TEST_F(ShellTest, ClosingASettingsDialogCancelsIt) {
    TrainingParameters before = app.params;
    // The handler returns without pressing anything: the dialog gets WM_CLOSE.
    play_dialog(IDM_PARAMETERS, [](HWND dialog) {
        headless_dialog_type(dialog, IDC_DELAY, "3");
    });
    play_dialog(IDM_GRID_SHAPE, [](HWND dialog) {
        headless_dialog_type(dialog, IDC_WIDTH, "3");
    });
    EXPECT_TRUE(same_params(before, app.params));
}

// The fields show six significant digits, and OK reads them back even when nobody typed. Opening
// the dialog and pressing OK therefore rounds a longer value: 0.1234567 is shown as 0.123457 and
// stored as that.
TEST_F(ShellTest, ParametersShowTheSettings) {
    app.params.learning_rate = 0.1234567;  // seven significant digits
    app.params.neighborhood = NeighborhoodRectangular;
    app.params.patterns_per_redraw = 250;
    play_dialog(IDM_PARAMETERS, [](HWND dialog) {
        EXPECT_EQ(field_text(dialog, IDC_WEIGHT_RANGE), "0.5");
        EXPECT_EQ(field_text(dialog, IDC_LEARNING_RATE), "0.123457");
        EXPECT_EQ(field_text(dialog, IDC_LEARNING_RATE_DECAY), "-0.1");
        EXPECT_EQ(headless_combo_items(dialog, IDC_NEIGHBORHOOD),
                  (std::vector<std::string>{"rectangular", "Gaussian"}));
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_NEIGHBORHOOD, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(field_text(dialog, IDC_RADIUS), "2.5");
        EXPECT_EQ(field_text(dialog, IDC_RADIUS_DECAY), "-0.1");
        EXPECT_EQ(field_text(dialog, IDC_PATTERNS), "250");
        EXPECT_EQ(field_text(dialog, IDC_DELAY), "0.05");
        headless_dialog_click(dialog, IDOK);
    });
    // OK stores what the field showed.
    EXPECT_EQ(app.params.learning_rate, 0.123457);
    EXPECT_EQ(app.params.neighborhood, NeighborhoodRectangular);
}

TEST_F(ShellTest, ParametersStoreEachFieldWithinItsLimits) {
    struct Case {
        int id;
        const char *typed;
        // A pointer to member lets each row name the setting its control must change, so one loop
        // serves the different fields.
        double TrainingParameters::*field;
        double stored;
    };
    // Text is first turned into a number and then moved into the field's range. "abc" reads as 0,
    // which the learning rate raises to 1e-12; "0.0001" is raised to the shortest delay, 0.001;
    // "1.5" is lowered to the greatest decay, 1. Values inside the range, such as a delay of 2,
    // are stored as typed.
    const Case cases[] = {
        {IDC_LEARNING_RATE, "abc", &TrainingParameters::learning_rate, 1e-12},
        {IDC_LEARNING_RATE, "0", &TrainingParameters::learning_rate, 1e-12},
        {IDC_LEARNING_RATE, "50", &TrainingParameters::learning_rate, 10},
        {IDC_LEARNING_RATE, "nan", &TrainingParameters::learning_rate, 1e-12},
        {IDC_DELAY, "0.0001", &TrainingParameters::delay, 0.001},
        {IDC_DELAY, "inf", &TrainingParameters::delay, 10},
        {IDC_DELAY, "2", &TrainingParameters::delay, 2},
        {IDC_LEARNING_RATE_DECAY, "-5", &TrainingParameters::learning_rate_decay, -5},
        {IDC_LEARNING_RATE_DECAY, "-infinity", &TrainingParameters::learning_rate_decay, -DBL_MAX},
        {IDC_RADIUS_DECAY, "1.5", &TrainingParameters::radius_decay, 1},
        {IDC_RADIUS, "-3", &TrainingParameters::radius, 0},
        {IDC_WEIGHT_RANGE, "250", &TrainingParameters::weight_range, 100},
    };
    // The settings are not reset between rows, so earlier values stay in the other fields; each
    // round checks just the field it typed into.
    for (const Case &c : cases) {
        play_dialog(IDM_PARAMETERS, [&](HWND dialog) {
            headless_dialog_type(dialog, c.id, c.typed);
            // Return is pressed here where other tests click OK, so the keyboard's way of
            // accepting the dialog is covered too.
            headless_dialog_key(dialog, VK_RETURN);
        });
        EXPECT_EQ(app.params.*c.field, c.stored) << c.id << " \"" << c.typed << '"';
    }
}

// Text that overflows to infinity is as too large as any other number: it gets the limit
// on its side. Only NaN counts as 0 (and then gets the lower limit where 0 is below it).
TEST_F(ShellTest, ParametersGiveOverflowingNumbersTheNearestLimit) {
    const struct {
        int id;
        double TrainingParameters::*field;
        double high, low, nan;  // what "+infinity", "-infinity" and "nan" store
    } fields[] = {
        {IDC_WEIGHT_RANGE, &TrainingParameters::weight_range, 100, 0, 0},
        {IDC_LEARNING_RATE, &TrainingParameters::learning_rate, 10, 1e-12, 1e-12},
        {IDC_LEARNING_RATE_DECAY, &TrainingParameters::learning_rate_decay, 1, -DBL_MAX, 0},
        {IDC_RADIUS, &TrainingParameters::radius, 100, 0, 0},
        {IDC_RADIUS_DECAY, &TrainingParameters::radius_decay, 1, -DBL_MAX, 0},
        {IDC_DELAY, &TrainingParameters::delay, 10, 0.001, 0.001},
    };
    // The spellings differ on purpose: words in either case, numbers too large for a double, and
    // one with a leading blank, a plus sign and a trailing letter. " +1e400x" must still count as
    // plus infinity, because conversion stops at the x after the number has already overflowed.
    const struct {
        const char *typed;
        int side;  // +1 high, -1 low, 0 NaN
    } texts[] = {
        {"inf", 1}, {"INFINITY", 1}, {"1e999", 1}, {" +1e400x", 1},
        {"-inf", -1}, {"-1e999", -1}, {"-Infinity", -1},
        {"nan", 0}, {"-nan", 0},
    };
    for (const auto &f : fields) {
        for (const auto &t : texts) {
            // Without this reset a limit stored for one text could satisfy the next, as "inf" and
            // "1e999" expect the same value.
            app.params = params_default();
            play_dialog(IDM_PARAMETERS, [&](HWND dialog) {
                headless_dialog_type(dialog, f.id, t.typed);
                headless_dialog_click(dialog, IDOK);
            });
            // For the delay, "inf" has side 1 and expects 10, "-inf" has side -1 and expects
            // 0.001, and "nan" has side 0 and expects 0.001, since 0 lies below the delay's range.
            double expected = t.side > 0 ? f.high : t.side < 0 ? f.low : f.nan;
            EXPECT_EQ(app.params.*f.field, expected) << f.id << " \"" << t.typed << '"';
        }
    }
    // The lowest decay exponent is shown as a number and reads back as the same limit.
    app.params.radius_decay = -DBL_MAX;
    play_dialog(IDM_PARAMETERS, [](HWND dialog) {
        EXPECT_EQ(field_text(dialog, IDC_RADIUS_DECAY), "-1.79769e+308");
        headless_dialog_click(dialog, IDOK);
    });
    // Six digits cut the magnitude from 1.7976931...e+308 to 1.79769e+308, so the value read back
    // lies slightly nearer to zero than -DBL_MAX and stays finite. That is why this is a bound and
    // not an equality.
    EXPECT_LT(app.params.radius_decay, -1e308);
    EXPECT_TRUE(std::isfinite(app.params.radius_decay));
}

TEST_F(ShellTest, ParametersSetTheNeighborhoodAndTheBatchSize) {
    struct Case {
        int selection;  // -1: none
        const char *patterns;
        int32_t neighborhood;
        int32_t stored_patterns;
    };
    // The batch size is held to 1 to 1000: "5000" becomes 1000, while "0" and an empty field
    // become 1. The row without a selection expects Gaussian.
    const Case cases[] = {
        {0, "5", NeighborhoodRectangular, 5},
        {1, "0", NeighborhoodGaussian, 1},
        {-1, "5000", NeighborhoodGaussian, 1000},
        {0, "", NeighborhoodRectangular, 1},
    };
    for (const Case &c : cases) {
        play_dialog(IDM_PARAMETERS, [&](HWND dialog) {
            // An index of -1 clears the combo box's selection, which is how the row without a
            // choice is set up.
            SendDlgItemMessageA(dialog, IDC_NEIGHBORHOOD, CB_SETCURSEL, (WPARAM)c.selection, 0);
            headless_dialog_type(dialog, IDC_PATTERNS, c.patterns);
            headless_dialog_click(dialog, IDOK);
        });
        EXPECT_EQ(app.params.neighborhood, c.neighborhood) << c.selection;
        EXPECT_EQ(app.params.patterns_per_redraw, c.stored_patterns) << c.patterns;
    }
}

TEST_F(ShellTest, ANewDelayAppliesFromTheNextTimerSetting) {
    command(IDM_START_TRAINING);
    ASSERT_EQ(headless_timer_interval(view.window, 1), 50);
    play_dialog(IDM_PARAMETERS, [](HWND dialog) {
        // 0.0001 seconds is below the shortest delay, so 0.001 is stored, which makes a timer
        // interval of 1 ms.
        headless_dialog_type(dialog, IDC_DELAY, "0.0001");
        headless_dialog_click(dialog, IDOK);
    });
    // The timer running since the start of training has the old interval of 50 ms. Moving the
    // clock by that much and pumping lets it fire once, and the interval read afterwards is the
    // new one.
    headless_advance_clock(50);
    headless_pump();
    EXPECT_EQ(headless_timer_interval(view.window, 1), 1);
}

TEST_F(ShellTest, DialogGetRealConvertsLikeStrtodAndCountsOnlyNaNAsZero) {
    struct Case {
        std::string text;
        double value;
    };
    // In the last row 62 blanks and the 7 fill the 63 characters that are read, so the 5 is
    // dropped and the value is 7, not 75. "1e-999" is too small for a double and gives 0, unlike
    // "1e999", which gives infinity.
    const Case cases[] = {
        {"2.5", 2.5},
        {" 2.5x", 2.5},
        {"\t-0.75", -0.75},
        {"1e-3", 0.001},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"nan", 0},
        {"NaN(1)", 0},
        {"inf", INFINITY},
        {"-infinity", -INFINITY},
        {"1e999", INFINITY},
        {"-1e999", -INFINITY},
        {"1e-999", 0},
        // Only the first 63 characters are read: a one and 62 zeros.
        {"1" + std::string(70, '0'), 1e62},
        {std::string(62, ' ') + "7" + "5", 7},
    };
    // The conversion is called directly, without OK, so it is seen before the field's limits
    // apply: "1e999" gives infinity here, whereas OK would store a radius of 100.
    play_dialog(IDM_PARAMETERS, [&](HWND dialog) {
        for (const Case &c : cases) {
            SetDlgItemTextA(dialog, IDC_RADIUS, c.text.c_str());
            // Equal infinities compare equal, but NaN equals nothing, so a NaN let through would
            // fail this check.
            EXPECT_EQ(dialog_get_real(dialog, IDC_RADIUS), c.value) << '"' << c.text << '"';
        }
    });
}

TEST_F(ShellTest, DialogSetRealWritesSixSignificantDigits) {
    struct Case {
        double value;
        const char *text;
    };
    // 1234567 has seven digits before the point, more than the six kept, so it is rounded and
    // written with an exponent. 100 shows that no trailing zeros or decimal point are added.
    const Case cases[] = {
        {0.5, "0.5"}, {1e-12, "1e-12"}, {1234567, "1.23457e+06"}, {-0.1, "-0.1"}, {100, "100"},
    };
    play_dialog(IDM_PARAMETERS, [&](HWND dialog) {
        for (const Case &c : cases) {
            dialog_set_real(dialog, IDC_RADIUS, c.value);
            EXPECT_EQ(field_text(dialog, IDC_RADIUS), c.text);
        }
    });
}

// Every line of the About box stands clear of its picture, and all of it inside the box,
// as the box is laid out at Win32's classic font metrics.
TEST_F(ShellTest, AboutBoxLinesStandClearOfThePicture) {
    // Declared outside the player because the layout is examined after the box has closed.
    HeadlessDialogInfo info;
    play_dialog(IDM_ABOUT, [&](HWND dialog) {
        info = headless_dialog_info(dialog);
        headless_dialog_click(dialog, IDOK);
    });
    // Points into `info.controls`, so `info` must not be changed while it is in use.
    const HeadlessControl *picture = nullptr;
    for (const HeadlessControl &c : info.controls)
        if (c.is_bitmap) picture = &c;
    ASSERT_NE(picture, nullptr);
    for (const HeadlessControl &c : info.controls) {
        EXPECT_LE(c.x + c.cx, info.width) << c.text;
        EXPECT_LE(c.y + c.cy, info.height) << c.text;
        if (c.class_name != "STATIC" || c.is_bitmap) continue;
        // A line is clear when it ends left of the picture, starts below it or ends above it.
        // Touching edges count as clear: with the picture at x = 100, a line whose x + cx is 100
        // passes.
        bool apart = c.x + c.cx <= picture->x || c.y >= picture->y + picture->cy ||
                     c.y + c.cy <= picture->y;
        EXPECT_TRUE(apart) << "\"" << c.text << "\" runs into the picture";
    }
}

namespace {

// Opens Parameters..., presses Schedule..., plays `schedule` in the Schedule dialog, then
// `parameters` back in the Parameters dialog. Returns the Schedule dialog's result.
INT_PTR play_schedule(std::function<void(HWND)> schedule, std::function<void(HWND)> parameters) {
    INT_PTR result = -2;
    // One handler serves both dialogs and tells them apart by id. It is entered again while its
    // own click on Schedule... is still running, because that click opens the second dialog.
    headless_set_dialog_handler([&](HWND dialog, int id) {
        if (id == IDD_SCHEDULE) {
            schedule(dialog);
            INT_PTR ended = 0;
            if (headless_dialog_ended(dialog, &ended)) result = ended;
            return;
        }
        headless_dialog_click(dialog, IDC_SCHEDULE);
        // The Schedule dialog is over by now, so `parameters` sees the fields as it left them.
        parameters(dialog);
    });
    SendMessageA(view.window, WM_COMMAND, IDM_PARAMETERS, 0);
    headless_set_dialog_handler(nullptr);
    return result;
}

// Fills in the dialog and presses OK. Refused values leave it open, so a caller that expects a
// refusal must check for that and end the dialog itself. `kind` is the index in the list: 0 for a
// factor, 1 for a power law.
void type_schedule(HWND dialog, const char *rate, const char *radius, const char *steps,
                   int kind) {
    headless_dialog_type(dialog, IDC_FINAL_RATE, rate);
    headless_dialog_type(dialog, IDC_FINAL_RADIUS, radius);
    headless_dialog_type(dialog, IDC_SCHEDULE_STEPS, steps);
    SendDlgItemMessageA(dialog, IDC_DECAY_KIND, CB_SETCURSEL, kind, 0);
    headless_dialog_click(dialog, IDOK);
}

}  // namespace

TEST_F(ShellTest, GridShapeSetsTheLatticeAndDropsAMapOfAnother) {
    command(IDM_INITIALIZE);
    play_dialog(IDM_GRID_SHAPE, [](HWND dialog) {
        EXPECT_EQ(headless_combo_items(dialog, IDC_LATTICE),
                  (std::vector<std::string>{"rectangular", "hexagonal"}));
        EXPECT_EQ(headless_combo_items(dialog, IDC_EDGES),
                  (std::vector<std::string>{"open", "wrapped"}));
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_LATTICE, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_EDGES, CB_GETCURSEL, 0, 0), 0);
        SendDlgItemMessageA(dialog, IDC_LATTICE, CB_SETCURSEL, LatticeHexagonal, 0);
        headless_dialog_click(dialog, IDOK);
    });
    EXPECT_EQ(app.params.lattice, LatticeHexagonal);
    EXPECT_EQ(app.grid, nullptr) << "a new lattice discards the map, as a new size does";
    command(IDM_INITIALIZE);
    ASSERT_NE(app.grid, nullptr);
    EXPECT_EQ(app.grid->lattice, LatticeHexagonal);
    // Taken from the new map, since the first one was discarded with the change of lattice.
    const MapGrid *grid = app.grid;

    // The dialog shows the setting, and OK without a change keeps the map.
    play_dialog(IDM_GRID_SHAPE, [](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_LATTICE, CB_GETCURSEL, 0, 0), 1);
        headless_dialog_click(dialog, IDOK);
    });
    EXPECT_EQ(app.grid, grid);

    // The edges are changed alone here, with the lattice already hexagonal, so the loss of the map
    // can be put down to them.
    play_dialog(IDM_GRID_SHAPE, [](HWND dialog) {
        SendDlgItemMessageA(dialog, IDC_EDGES, CB_SETCURSEL, EdgesWrapped, 0);
        headless_dialog_click(dialog, IDOK);
    });
    EXPECT_EQ(app.params.edges, EdgesWrapped);
    EXPECT_EQ(app.grid, nullptr);
}

TEST_F(ShellTest, GridShapeRefusesAHexagonalTorusOfOddHeight) {
    command(IDM_INITIALIZE);
    const MapGrid *grid = app.grid;
    const TrainingParameters before = app.params;
    // Starts as false, so a player that never got as far as the first OK fails the test.
    bool open_after_ok = false;
    INT_PTR result = play_dialog(IDM_GRID_SHAPE, [&](HWND dialog) {
        SendDlgItemMessageA(dialog, IDC_LATTICE, CB_SETCURSEL, LatticeHexagonal, 0);
        SendDlgItemMessageA(dialog, IDC_EDGES, CB_SETCURSEL, EdgesWrapped, 0);
        headless_dialog_type(dialog, IDC_HEIGHT, "9");
        headless_dialog_click(dialog, IDOK);
        INT_PTR ended = 0;
        open_after_ok = !headless_dialog_ended(dialog, &ended);
        EXPECT_EQ(take_messages(), "vank|a hexagonal map with wrapped edges needs an even height\n");
        // The refusal leaves the dialog usable: correcting the height alone and pressing OK again
        // is enough, with the lattice and edges still as chosen.
        headless_dialog_type(dialog, IDC_HEIGHT, "8");
        headless_dialog_click(dialog, IDOK);
    });
    EXPECT_TRUE(open_after_ok);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(app.params.height, 8);
    EXPECT_EQ(app.params.edges, EdgesWrapped);
    EXPECT_NE(before.edges, app.params.edges);
    EXPECT_EQ(app.grid, nullptr);
    (void)grid;
}

// The decays the Schedule dialog works out take the Parameters dialog's initial values to
// the final ones at the step given (the rate within 1e-12), for both kinds of decay; they go into
// the decay fields with every digit they need, and apply at once.
TEST_F(ShellTest, TheScheduleReachesItsFinalValuesAtItsStep) {
    // In the first row the rate's factor is (0.01 / 0.6) to the power 1/30000, about 0.999864. In
    // the second, the power law needs the exponent ln(0.01 / 0.6) / ln(30000), about -0.397.
    const struct {
        const char *rate, *radius, *steps;
        int kind;  // 0 factor, 1 power law
        double final_rate, final_radius;
        int32_t n;
    } cases[] = {
        {"0.01", "1", "30000", 0, 0.01, 1, 30000},
        {"0.01", "1", "30000", 1, 0.01, 1, 30000},
        {"0.6", "2.5", "1", 0, 0.6, 2.5, 1},       // already there: factor 1
        {"1e-6", "0.001", "1000000", 0, 1e-6, 0.001, 1000000},
        {"0.3", "0.5", "7", 1, 0.3, 0.5, 7},
    };
    for (const auto &c : cases) {
        // The decays depend on the initial values as well as the final ones, so both are fixed
        // here. The third row repeats them as its targets to get a factor of exactly 1.
        app.params.learning_rate = 0.6;
        app.params.radius = 2.5;
        std::string rate_field, radius_field;
        INT_PTR result = play_schedule(
            [&](HWND dialog) { type_schedule(dialog, c.rate, c.radius, c.steps, c.kind); },
            [&](HWND dialog) {
                rate_field = field_text(dialog, IDC_LEARNING_RATE_DECAY);
                radius_field = field_text(dialog, IDC_RADIUS_DECAY);
                headless_dialog_click(dialog, IDOK);
            });
        EXPECT_EQ(result, 0) << c.rate;
        // What the fields say is what is stored.
        EXPECT_EQ(std::strtod(rate_field.c_str(), nullptr), app.params.learning_rate_decay);
        // Exact equality needs more than the six digits other fields show. Over 30000 steps an
        // error in the factor's seventh digit would grow far beyond the tolerances below.
        EXPECT_EQ(std::strtod(radius_field.c_str(), nullptr), app.params.radius_decay);
        // The sign of the stored decay tells the kinds apart: a factor is above 0, while the
        // exponent of a falling power law is below it.
        EXPECT_EQ(app.params.learning_rate_decay > 0, c.kind == 0);
        EXPECT_NEAR(learning_rate(c.n), c.final_rate, 1e-12) << c.rate << " kind " << c.kind;
        // A factor's next double moves its n-th power by about n ulps (3e-12 of the value at
        // 30,000 steps), so the radius is as near as a double factor gets: within n ulps.
        EXPECT_NEAR(neighborhood_radius(c.n), c.final_radius, c.final_radius * c.n * 1e-16)
            << c.radius;
    }
}

TEST_F(ShellTest, TheScheduleRefusesValuesItCannotReachAndCancelPutsItBack) {
    const TrainingParameters before = app.params;
    const struct {
        const char *rate, *radius, *steps;
        int kind;
    } refused[] = {
        {"0.7", "1", "100", 0},   // above the initial rate
        {"0.1", "0", "100", 0},   // 0
        {"-0.1", "1", "100", 1},  // negative
        {"0.1", "1", "1", 1},     // a power law changes nothing in one step
        {"abc", "1", "100", 0},
    };
    for (const auto &c : refused) {
        bool stayed = false;
        std::string messages;
        play_schedule(
            [&](HWND dialog) {
                type_schedule(dialog, c.rate, c.radius, c.steps, c.kind);
                INT_PTR ended = 0;
                stayed = !headless_dialog_ended(dialog, &ended);
                // Taken in each round, so that a message from one refusal cannot stand in for a
                // missing one in the next.
                messages = take_messages();
                headless_dialog_click(dialog, IDCANCEL);
            },
            [](HWND dialog) { headless_dialog_click(dialog, IDOK); });
        EXPECT_TRUE(stayed) << c.rate << " " << c.radius;
        EXPECT_NE(messages.find("cannot be reached"), std::string::npos) << messages;
        EXPECT_TRUE(same_params(app.params, before)) << c.rate;
    }

    // Applied at once by the Schedule dialog's OK, put back by the Parameters dialog's Cancel.
    double applied = 0;
    play_schedule([](HWND dialog) { type_schedule(dialog, "0.01", "1", "1000", 0); },
                  [&](HWND dialog) {
                      // Read while the Parameters dialog is still open and before its Cancel,
                      // which shows that the schedule's OK wrote to the settings directly.
                      applied = app.params.learning_rate_decay;
                      headless_dialog_click(dialog, IDCANCEL);
                  });
    // The targets lie below the initial values, so the factor must fall between 0 and 1. The
    // starting 0 of `applied` fails here if the second player never ran.
    EXPECT_GT(applied, 0);
    EXPECT_LT(applied, 1);
    EXPECT_TRUE(same_params(app.params, before));
}
