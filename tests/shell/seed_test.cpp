// The seed: the command line that gives it, the Random Seed dialog that changes it, and
// the promise that a seed, settings and commands give the same map again, bit for bit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "shell/command_line.h"
#include "shell/seed.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/window_run.h"
#include "vank_version.h"

namespace {

// One table drives the parser through accepted, informational and refused lines. The action and
// seed_given are compared for every row, while the seed and the message are compared only where
// they mean something, so a 0 or "" elsewhere in a row is filler and not an expectation.
TEST(CommandLineParse, SeedsHelpVersionAndWhatIsRefused) {
    struct Case {
        const char *line;
        CommandLineAction action;
        bool seed_given;
        uint32_t seed;
        std::string message;  // for CommandBad
    };
    // Needs a name of its own: the row below stores only its c_str() pointer, so the string must
    // outlive the loop that parses it.
    const std::string long_seed = "--seed " + std::string(300, '9');
    // The rows also fix the order of reading: of two seeds the later wins (3, then 9, gives 9),
    // and the first deciding option settles the line, so "--version --bogus" is a version request
    // but "--bogus --help" is refused. 4294967295 is the largest uint32_t, and one more must be
    // refused rather than wrap to 0.
    const std::vector<Case> cases = {
        {nullptr, CommandRun, false, 0, ""},
        {"", CommandRun, false, 0, ""},
        {"  --seed 7 ", CommandRun, true, 7, ""},
        {"--seed=4294967295", CommandRun, true, 4294967295u, ""},
        {"--seed 0", CommandRun, true, 0, ""},
        {"--seed 3 --seed 9", CommandRun, true, 9, ""},
        {"\"--seed\" \"12\"", CommandRun, true, 12, ""},
        {"--help", CommandHelp, false, 0, ""},
        {"--version --bogus", CommandVersion, false, 0, ""},
        {"--seed", CommandBad, false, 0,
         "vank: --seed needs a number from 0 to 4294967295 (vank --help lists the options)"},
        {"--seed 4294967296", CommandBad, false, 0,
         "vank: --seed '4294967296' is not a number from 0 to 4294967295 (vank --help lists "
         "the options)"},
        {"--seed=-1", CommandBad, false, 0,
         "vank: --seed '-1' is not a number from 0 to 4294967295 (vank --help lists the "
         "options)"},
        {"--bogus --help", CommandBad, false, 0,
         "vank: unknown option '--bogus' (vank --help lists the options)"},
        {"map.som", CommandBad, false, 0,
         "vank: unexpected argument 'map.som' (vank --help lists the options)"},
        // A line break typed into a value is shown, not obeyed; a long value is not cut.
        {"--seed 1\n2", CommandBad, false, 0,
         "vank: --seed '1\\n2' is not a number from 0 to 4294967295 (vank --help lists the "
         "options)"},
        {long_seed.c_str(), CommandBad, false, 0,
         "vank: --seed '" + std::string(300, '9') + "' is not a number from 0 to 4294967295 "
         "(vank --help lists the options)"},
    };
    for (const Case &c : cases) {
        const CommandLine parsed = command_line_parse(c.line);
        const char *line = c.line ? c.line : "(none)";
        EXPECT_EQ(parsed.action, c.action) << line;
        EXPECT_EQ(parsed.seed_given, c.seed_given) << line;
        if (c.seed_given) {
            EXPECT_EQ(parsed.seed, c.seed) << line;
        }
        if (c.action == CommandBad) {
            EXPECT_EQ(parsed.message, c.message) << line;
        }
    }
}

// Not built on ShellTest, whose SetUp already opens the main window: these tests go in through
// WinMain or window_run and need a state without one.
class SeedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        app_reset();
    }
    void TearDown() override {
        headless_reset();
        app_reset();
        // The tests here give seeds on the command line; this returns the startup choice to "none
        // given" so that later tests in the same process do not depend on them.
        seed_choose_startup(false, 0);
    }
};

TEST_F(SeedRunTest, HelpVersionAndBadOptionsEndBeforeAnyWindow) {
    struct Case {
        const char *line;
        int exit_code;
        const char *out;
        const char *err;
    };
    const std::vector<Case> cases = {
        {"--help", 0, command_line_usage(), ""},
        {"--version", 0, "vank " VANK_VERSION "\n", ""},
        {"--seed abc", 2, "",
         "vank: --seed 'abc' is not a number from 0 to 4294967295 (vank --help lists the "
         "options)\n"},
        {"-x", 2, "", "vank: unknown option '-x' (vank --help lists the options)\n"},
    };
    for (const Case &c : cases) {
        // WinMain takes a writable char *, so each literal is copied into a string that owns its
        // buffer.
        std::string line = c.line;
        // A run that gets as far as waiting for messages fails here, which an exit code alone
        // would not reveal.
        headless_set_idle_handler([] {
            ADD_FAILURE() << "the window's loop ran";
            return false;
        });
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = WinMain(nullptr, nullptr, &line[0], SW_SHOWDEFAULT);
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.exit_code) << c.line;
        EXPECT_EQ(out, c.out) << c.line;
        EXPECT_EQ(err, c.err) << c.line;
        EXPECT_EQ(view.window, nullptr) << c.line;
        headless_set_idle_handler(nullptr);
    }
}

TEST_F(SeedRunTest, TheSameSeedSettingsAndCommandsGiveTheSameMapBitForBit) {
    WindowUser user;
    user.shape = ShapeSphere;
    user.width = "12";
    user.height = "9";
    user.rate = "0.4";
    user.radius = "3";
    user.patterns = "25";
    user.steps = 500;

    const WindowRunResult first = window_run("--seed 4242", user);
    ASSERT_EQ(first.exit_code, 0);
    EXPECT_EQ(first.steps, 500);
    // Three weights for each of the 12 x 9 nodes, 324 in all. Asserting the size first keeps the
    // comparisons below from passing on two empty maps.
    ASSERT_EQ(first.weights.size(), size_t(12 * 9 * 3));
    EXPECT_EQ(first.boxes, std::vector<std::string>());

    const WindowRunResult again = window_run("--seed=4242", user);
    // Vector equality compares the weights exactly, with no tolerance, so even a difference in the
    // last place fails.
    EXPECT_EQ(again.weights, first.weights) << "the same seed on the command line";

    // The clock's seed, then 4242 typed into Random Seed... before Start Training.
    WindowUser typed = user;
    typed.seed = "4242";
    const WindowRunResult reseeded = window_run(nullptr, typed);
    EXPECT_EQ(reseeded.weights, first.weights) << "the same seed typed into the dialog";

    const WindowRunResult other = window_run("--seed 4243", user);
    // With equal sizes established, the inequality below can only come from the weights
    // themselves.
    ASSERT_EQ(other.weights.size(), first.weights.size());
    EXPECT_NE(other.weights, first.weights) << "another seed, another map";
}

// Random Seed... in the running window.
class SeedDialogTest : public ShellTest {
protected:
    void TearDown() override {
        ShellTest::TearDown();
        seed_choose_startup(false, 0);
    }

    // Opens Random Seed..., types `text` (unless none) and presses OK (or Cancel); returns
    // what the field showed when the dialog opened, and whether it ended.
    std::string play(const char *text, int button, bool *ended, INT_PTR *result) {
        std::string shown;
        *ended = false;
        // The handler runs within the command() call below, so the locals and pointers it captures
        // by reference are still alive.
        headless_set_dialog_handler([&](HWND dialog, int id) {
            EXPECT_EQ(id, IDD_RANDOM_SEED);
            char field[64] = "";
            GetDlgItemTextA(dialog, IDC_SEED, field, sizeof field);
            shown = field;
            // A null text leaves the field as the dialog filled it, while "" is typed and empties
            // it.
            if (text) headless_dialog_type(dialog, IDC_SEED, text);
            headless_dialog_click(dialog, button);
            *ended = headless_dialog_ended(dialog, result);
            // A refused OK leaves the dialog open, so it is cancelled here. This comes after
            // *ended is stored, so the caller still learns what its own button did.
            if (!*ended) headless_dialog_click(dialog, IDCANCEL);
        });
        command(IDM_RANDOM_SEED);
        headless_set_dialog_handler(nullptr);
        return shown;
    }

    // The next numbers of the generator, without disturbing the test's view of them.
    static std::vector<int> next_numbers() {
        std::vector<int> numbers;
        // Drawing moves the generator five numbers on, so a caller must seed it again before
        // comparing another sequence.
        for (int i = 0; i < 5; ++i) numbers.push_back(random_next());
        return numbers;
    }
};

TEST_F(SeedDialogTest, ShowsTheSeedInUseAndReseedsAtOnceOnOk) {
    seed_reseed(31337);
    bool ended = false;
    // Neither of the results the tests expect, 0 after OK and -1 after Cancel, so an unwritten
    // result shows.
    INT_PTR result = -2;
    EXPECT_EQ(play("808", IDOK, &ended, &result), "31337");
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(seed_in_use(), 808u);
    // Drawn straight after the dialog, before the test seeds the generator itself, so a match with
    // 808's first five numbers proves that OK reseeded it.
    const std::vector<int> after_ok = next_numbers();
    random_seed(808);
    EXPECT_EQ(next_numbers(), after_ok) << "the generator starts afresh from 808";

    EXPECT_EQ(play(nullptr, IDOK, &ended, &result), "808") << "the seed in use is shown";
    EXPECT_EQ(take_messages(), "");
}

TEST_F(SeedDialogTest, CancelAndTextThatIsNoSeedChangeNothing) {
    seed_reseed(5);
    // The generator has moved on from its seed; a refused dialog must not restart it.
    auto moved_on = [] {
        // Seeds with 5 and discards one number, so the expected sequence starts at the second. A
        // dialog that wrongly restarted from 5 would give the first number again and fail the
        // comparison.
        random_seed(5);
        random_next();
    };
    moved_on();
    const std::vector<int> expected = next_numbers();
    for (const char *text : {"4294967296", ""}) {
        moved_on();
        bool ended = true;
        INT_PTR result = -2;
        play(text, IDOK, &ended, &result);
        // play also leaves false if no dialog opened; the message expected next shows that one did
        // and refused the text.
        EXPECT_FALSE(ended) << '"' << text << "\": the dialog stays open";
        EXPECT_EQ(take_messages(), "vank|the seed must be a whole number from 0 to 4294967295\n")
            << '"' << text << '"';
        EXPECT_EQ(seed_in_use(), 5u);
        EXPECT_EQ(next_numbers(), expected) << '"' << text << "\": the generator is untouched";
    }
    // The loop's last next_numbers has advanced the generator, so it is put back to the same point
    // first.
    moved_on();
    bool ended = false;
    INT_PTR result = 0;
    // 77 is a valid seed, so only Cancel can be what keeps it from being used.
    play("77", IDCANCEL, &ended, &result);
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(seed_in_use(), 5u);
    EXPECT_EQ(next_numbers(), expected);
}

TEST_F(SeedDialogTest, IsGreyedAndRefusedWhileTraining) {
    command(IDM_START_TRAINING);
    bool opened = false;
    headless_set_dialog_handler([&](HWND, int) { opened = true; });
    // Two ways in are tried during training: the greyed menu item, and then the command sent
    // straight to the window, which bypasses the greying and must be refused by its handler. The
    // one flag covers both.
    EXPECT_FALSE(headless_choose_menu(view.window, IDM_RANDOM_SEED)) << "greyed";
    command(IDM_RANDOM_SEED);  // as if it came all the same
    EXPECT_FALSE(opened);
    command(IDM_STOP_TRAINING);
    EXPECT_TRUE(headless_choose_menu(view.window, IDM_RANDOM_SEED));
    // The pump handles what the menu choice set going before the flag is read; command() needs
    // none, since SendMessageA returns only when the message is handled.
    headless_pump();
    EXPECT_TRUE(opened);
    headless_set_dialog_handler(nullptr);
}

}  // namespace
