// Load Map and Save Map through the menu, with a test-installed file chooser and, for the
// failures a real disk produces, the file-call seam.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "core/mapfile.h"
#include "tests/fold_count.h"
#include "tests/shell/shell_fixture.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as "", so a comparison with expected text fails without an
// exception.
std::string read_text(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that ends with the statement, so the text is written and the file
// closed before the next line runs.
void write_text(const fs::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// --- file calls that fail as a full disk or a vanished file would -------------------
bool g_fail_open = false;
// The switches are globals because FileCalls holds plain function pointers, which cannot carry a
// fixture with them. `SetUp` clears them all.
bool g_temporary_on_full_disk = false;
bool g_fail_close = false;
bool g_fail_rename = false;
bool g_rename_refuses_existing = false;

// A stream on a full disk: every write fails with ENOSPC. Not /dev/full: the save gives the
// stream it writes the old file's mode and owner, and would give them to the device.
FILE *full_disk_stream() {
    // With just a write function set, the stream still buffers what it is given. A small map
    // therefore fails when the buffer is flushed at closing, a large one already while it is
    // written.
    cookie_io_functions_t calls = {};
    calls.write = [](void *, const char *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    return fopencookie(nullptr, "w", calls);
}

FileCalls g_system;  // the system's own calls, which the test calls change a little

// The dot is part of the match, so test paths below /tmp do not count as temporary by their folder
// alone.
bool is_temporary(const char *path) { return strstr(path, ".tmp") != nullptr; }

// The chosen file vanished after it was chosen, and its folder takes no new file.
FILE *test_open(const char *path, const char *mode) {
    if (g_fail_open && !is_temporary(path)) {
        errno = EACCES;
        return nullptr;
    }
    return g_system.open(path, mode);
}

FILE *test_open_existing(const char *path, bool for_writing, FileInfo *info) {
    if (g_fail_open && !is_temporary(path)) {
        errno = ENOENT;
        return nullptr;
    }
    return g_system.open_existing(path, for_writing, info);
}

// Unlike the two calls above, this one fails for temporary names too: a folder that takes no new
// file refuses those as well.
FILE *test_create(const char *path, unsigned mode) {
    if (g_fail_open) {
        errno = EACCES;
        return nullptr;
    }
    if (g_temporary_on_full_disk) return full_disk_stream();
    return g_system.create(path, mode);
}

int test_close(FILE *stream) {
    // The stream is really closed before the failure is reported; otherwise the file would stay
    // open and its text might never reach the disk.
    int result = fclose(stream);
    return g_fail_close ? EOF : result;
}

int test_rename(const char *from, const char *to) {
    // Fails before anything is moved, so both files are still there for the save to deal with.
    if (g_fail_rename) return -1;
    // As Windows' C library does.
    if (g_rename_refuses_existing && fs::exists(to)) return -1;
    return rename(from, to);
}

FileCalls test_calls() {
    FileCalls calls = {};
    calls.open = test_open;
    calls.open_existing = test_open_existing;
    calls.create = test_create;
    calls.close = test_close;
    calls.rename = test_rename;
    return calls;
}

class FileCommandsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        char pattern[] = "/tmp/vank_shell_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        g_fail_open = g_temporary_on_full_disk = g_fail_close = g_fail_rename = false;
        g_rename_refuses_existing = false;
        file_calls_set(nullptr);
        g_system = file_calls();
        FileCalls calls = test_calls();
        file_calls_set(&calls);
        headless_set_file_chooser([this](const OPENFILENAMEA *settings) {
            ++chooser_calls;
            title = settings->lpstrTitle ? settings->lpstrTitle : "";
            flags = settings->Flags;
            saving = headless_chooser_saves();
            shown_name = settings->lpstrFile ? settings->lpstrFile : "";
            return answer;
        });
        headless_set_message_box_answer([this](const HeadlessMessageBox &box) {
            return (box.type & 0xFu) == MB_YESNO ? replace_answer : IDOK;
        });
    }

    // The messages shown since the last call, as ShellTest's, without the save chooser's
    // questions before it replaces a file: those are added to `questions`.
    std::string take_messages() {
        std::string all;
        for (const HeadlessMessageBox &box : headless_message_boxes())
            ((box.type & 0xFu) == MB_YESNO ? questions : all) += box.caption + "|" + box.text + "\n";
        headless_clear_message_boxes();
        return all;
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        ShellTest::TearDown();
    }

    // The files in the test folder.
    std::set<std::string> files() const {
        // A set, because a directory is listed in no fixed order.
        std::set<std::string> names;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    void answer_with(const std::string &name) { answer = (dir / name).string(); }

    fs::path dir;
    std::optional<std::string> answer;
    int chooser_calls = 0;
    std::string title;
    DWORD flags = 0;
    bool saving = false;  // the chooser was GetSaveFileNameA's
    std::string shown_name;
    int replace_answer = IDYES;  // to "... already exists. Do you want to replace it?"
    std::string questions;
};

// Flattens the map row by row into x, y, z, so the value at index i belongs to axis i % 3. The
// caller must make sure that there is a map.
std::vector<double> weights() {
    std::vector<double> all;
    for (int r = 0; r < app.grid->height; ++r)
        for (int c = 0; c < app.grid->width; ++c) {
            const MapNode &node = app.grid->rows[r][c];
            all.insert(all.end(), {node.x, node.y, node.z});
        }
    return all;
}

}  // namespace

TEST_F(FileCommandsTest, TheChooserIsSetUpForEachCommandAndKeepsTheLastName) {
    command(IDM_INITIALIZE);
    answer_with("kept.som");
    command(IDM_SAVE_MAP);
    EXPECT_EQ(title, "Save Map...");
    EXPECT_TRUE(saving);
    EXPECT_EQ(flags, DWORD(OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY));
    EXPECT_EQ(shown_name, "");  // empty at start-up

    answer.reset();  // the user cancels
    EXPECT_EQ(command_load_map(), -1);
    EXPECT_EQ(title, "Load Map...");
    EXPECT_FALSE(saving);
    EXPECT_EQ(flags, (DWORD)OFN_FILEMUSTEXIST);
    EXPECT_EQ(shown_name, (dir / "kept.som").string());
    EXPECT_EQ(take_messages(), "");
}

TEST_F(FileCommandsTest, ChooserSettings) {
    OPENFILENAMEA seen = {};
    headless_set_file_chooser([&](const OPENFILENAMEA *settings) {
        // Copies the structure but not what it points to. The filter is read after `choose_file`
        // has returned, so it must still exist then.
        seen = *settings;
        return std::optional<std::string>();
    });
    EXPECT_EQ(choose_file("Load Map...", true), nullptr);
    EXPECT_EQ(seen.hwndOwner, view.window);
    static const char filter[] = "self-organizing maps (*.som)\0*.som\0all files (*.*)\0*.*\0";
    ASSERT_NE(seen.lpstrFilter, nullptr);
    // Compares by size because strcmp would stop at the first NUL. The size includes the literal's
    // own NUL, which makes the empty entry that ends the list.
    EXPECT_EQ(memcmp(seen.lpstrFilter, filter, sizeof filter), 0);
    EXPECT_EQ(seen.nFilterIndex, 1u);
    // Room for more than the 259 characters kept, so that a longer name can be named.
    EXPECT_GT(seen.nMaxFile, 260u);
    EXPECT_STREQ(seen.lpstrInitialDir, "");
    EXPECT_STREQ(seen.lpstrDefExt, "som");
}

TEST_F(FileCommandsTest, SaveAndLoadRestoreTheMap) {
    app.params.shape = ShapeSphere;
    command(IDM_START_TRAINING);
    headless_advance_clock(50);
    headless_pump();
    command(IDM_STOP_TRAINING);
    // Taken before saving, so a save that changed the map in memory could not hide it.
    std::vector<double> saved = weights();
    answer_with("round.som");
    command(IDM_SAVE_MAP);
    EXPECT_EQ(take_messages(), "");
    EXPECT_EQ(files(), std::set<std::string>{"round.som"});

    // Replaces shape and weights, so what is compared after the load can only come from the file.
    app.params.shape = ShapeSquare;
    command(IDM_INITIALIZE);
    command(IDM_LOAD_MAP);
    EXPECT_EQ(take_messages(), "");
    EXPECT_EQ(app.params.shape, ShapeSphere);
    EXPECT_EQ(app.steps, 0);
    std::vector<double> loaded = weights();
    ASSERT_EQ(loaded.size(), saved.size());
    // Weights are stored as decimal text and come back rounded. The tolerance allows for half a
    // unit in the sixth decimal, 5e-7, with a little to spare.
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_NEAR(loaded[i], saved[i], 6e-7);
}

TEST_F(FileCommandsTest, ANameWithoutExtensionIsSavedWithSom) {
    command(IDM_INITIALIZE);
    answer_with("test");
    command(IDM_SAVE_MAP);
    EXPECT_EQ(files(), std::set<std::string>{"test.som"});
}

TEST_F(FileCommandsTest, SavingOverwritesAnExistingFileAndLeavesOtherFilesAlone) {
    command(IDM_INITIALIZE);
    write_text(dir / "map.som", "old");
    write_text(dir / "map.som.tmp", "the user's own");
    answer_with("map.som");
    command(IDM_SAVE_MAP);
    EXPECT_EQ(take_messages(), "");
    EXPECT_EQ(questions, "Save Map...|map.som already exists. Do you want to replace it?\n");
    EXPECT_EQ(read_text(dir / "map.som").substr(0, 7), "0 10 10");
    EXPECT_EQ(read_text(dir / "map.som.tmp"), "the user's own");
    EXPECT_EQ(files(), (std::set<std::string>{"map.som", "map.som.tmp"}));
}

// Save Map and Export Picture ask before they replace a file; No goes back to the chooser,
// where the user may pick another name or cancel, and the file stays as it was. A new name
// and Load Map ask nothing.
TEST_F(FileCommandsTest, SavingOverAFileAsksFirstAndNoGoesBackToTheChooser) {
    struct Case {
        const char *what;
        UINT command;
        const char *chosen;
        int reply;                  // to the question, when one comes
        const char *second_choice;  // after No: another name, or none to cancel
        const char *question;       // "" for none
        bool replaced;              // old.som holds something new afterwards
        const char *also_written;   // a file the second choice made, or none
    };
    const std::string asks = "old.som already exists. Do you want to replace it?\n";
    const Case cases[] = {
        {"Yes replaces the map", IDM_SAVE_MAP, "old.som", IDYES, nullptr, "Save Map...|", true,
         nullptr},
        {"No, then Cancel, keeps it", IDM_SAVE_MAP, "old.som", IDNO, nullptr, "Save Map...|",
         false, nullptr},
        {"No, then another name, saves there", IDM_SAVE_MAP, "old.som", IDNO, "new.som",
         "Save Map...|", false, "new.som"},
        {"a new name asks nothing", IDM_SAVE_MAP, "fresh", IDNO, nullptr, "", false,
         "fresh.som"},
        {"a picture asks too", IDM_EXPORT_PICTURE, "old.som", IDNO, nullptr,
         "Export Picture...|", false, nullptr},
        {"and Yes replaces it", IDM_EXPORT_PICTURE, "old.som", IDYES, nullptr,
         "Export Picture...|", true, nullptr},
    };
    command(IDM_INITIALIZE);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string &name : files()) fs::remove(dir / name);
        write_text(dir / "old.som", "previous");
        questions.clear();
        chooser_calls = 0;
        replace_answer = c.reply;
        answer_with(c.chosen);
        // The second time the chooser opens (after No) it gets the second choice.
        headless_set_file_chooser([this, &c](const OPENFILENAMEA *settings) {
            shown_name = settings->lpstrFile;
            saving = headless_chooser_saves();
            if (++chooser_calls == 1) return answer;
            return c.second_choice ? std::optional<std::string>((dir / c.second_choice).string())
                                   : std::optional<std::string>();
        });
        command(c.command);
        EXPECT_TRUE(saving);
        EXPECT_EQ(take_messages(), "");
        EXPECT_EQ(questions, *c.question ? c.question + asks : "");
        const bool asked_no = *c.question && c.reply == IDNO;
        EXPECT_EQ(chooser_calls, asked_no ? 2 : 1);
        if (asked_no) {
            EXPECT_EQ(shown_name, (dir / "old.som").string()) << "opens with the name";
        }
        EXPECT_EQ(read_text(dir / "old.som") != "previous", c.replaced);
        std::set<std::string> expected = {"old.som"};
        if (c.also_written) expected.insert(c.also_written);
        EXPECT_EQ(files(), expected);
    }

    // Loading an existing map asks nothing.
    questions.clear();
    write_text(dir / "old.som", "3 1 1 0 0 1");
    headless_set_file_chooser([this](const OPENFILENAMEA *) {
        saving = headless_chooser_saves();
        return std::optional<std::string>((dir / "old.som").string());
    });
    EXPECT_EQ(command_load_map(), 0);
    EXPECT_FALSE(saving);
    EXPECT_EQ(questions, "");
}

TEST_F(FileCommandsTest, SavingReplacesAFileAlsoWhereRenameRefusesAnExistingTarget) {
    g_rename_refuses_existing = true;
    command(IDM_INITIALIZE);
    write_text(dir / "map.som", "old");
    answer_with("map.som");
    command(IDM_SAVE_MAP);
    EXPECT_EQ(take_messages(), "");
    EXPECT_EQ(read_text(dir / "map.som").substr(0, 7), "0 10 10");
    // Shows too that an old file moved out of the way, or a temporary one, is not left behind.
    EXPECT_EQ(files(), std::set<std::string>{"map.som"});
}

TEST_F(FileCommandsTest, AFailedSaveKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    struct Case {
        const char *name;
        // Points at the global switch, so the loop can turn on just this row's fault and turn it
        // off right after the save.
        bool *fault;
        int32_t size;  // a large map fills the stream's buffer, so the write itself fails
    };
    const Case cases[] = {
        {"disk full at close", &g_temporary_on_full_disk, 10},
        {"disk full while writing", &g_temporary_on_full_disk, 100},
        {"close fails", &g_fail_close, 10},
        {"rename fails", &g_fail_rename, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        app.params.width = app.params.height = c.size;
        // Removes the previous row's map, so Initialize makes one of the size just set.
        app_set_grid(nullptr);
        command(IDM_INITIALIZE);
        write_text(dir / "keep.som", "previous map");
        answer_with("keep.som");
        *c.fault = true;
        command(IDM_SAVE_MAP);
        *c.fault = false;
        // The message names the file the user chose, not the temporary one that failed.
        EXPECT_EQ(take_messages(), "vank|write error on file\n" + (dir / "keep.som").string() + "\n");
        EXPECT_EQ(read_text(dir / "keep.som"), "previous map");
        EXPECT_EQ(files(), std::set<std::string>{"keep.som"});
    }
}

// A folder that takes no new file: the chosen file is written over only where that can be
// undone, and where the disk has not the room for it the file is left alone, with words.
TEST_F(FileCommandsTest, SavingOverAFileInAFolderThatTakesNoNewFileIsSafeOrRefused) {
    command(IDM_INITIALIZE);
    write_text(dir / "shared.som", "previous map");
    answer_with("shared.som");
    FileCalls calls = test_calls();
    calls.create = [](const char *, unsigned) -> FILE * {
        errno = EACCES;
        return nullptr;
    };
    calls.free_space = [](const char *) -> long long { return 1000; };
    file_calls_set(&calls);
    command(IDM_SAVE_MAP);
    EXPECT_EQ(take_messages(), "vank|cannot save over file\n" + (dir / "shared.som").string() +
                                   "\n(no new file can be made in its folder, and writing over "
                                   "it could not be undone)\n");
    EXPECT_EQ(read_text(dir / "shared.som"), "previous map");

    calls.free_space = nullptr;  // the disk's own answer: room enough
    file_calls_set(&calls);
    command(IDM_SAVE_MAP);
    EXPECT_EQ(take_messages(), "");
    EXPECT_EQ(read_text(dir / "shared.som").substr(0, 7), "0 10 10");
    EXPECT_EQ(files(), std::set<std::string>{"shared.som"});
}

TEST_F(FileCommandsTest, SavingWithNoMapSaysSoWithoutAsking) {
    command(IDM_SAVE_MAP);
    EXPECT_EQ(take_messages(), "vank|no self-organizing map created yet\n");
    // Asking for a name would be pointless without a map, so the check comes before the chooser.
    EXPECT_EQ(chooser_calls, 0);
}

TEST_F(FileCommandsTest, AFileThatCannotBeOpenedIsNamed) {
    command(IDM_INITIALIZE);
    // A valid map of one node, shape 3 at (0, 0, 1), so nothing but the failing open can stop the
    // load.
    write_text(dir / "gone.som", "3 1 1 0 0 1");
    answer_with("gone.som");
    g_fail_open = true;  // the file vanished after it was chosen
    const MapGrid *grid = app.grid;
    command(IDM_LOAD_MAP);
    EXPECT_EQ(take_messages(), "vank|cannot open file\n" + (dir / "gone.som").string() + "\n");
    EXPECT_EQ(app.grid, grid);

    command(IDM_SAVE_MAP);  // the folder cannot take a new file
    EXPECT_EQ(take_messages(), "vank|cannot open file\n" + (dir / "gone.som").string() + "\n");
    // The refused save must not have touched the file that was there.
    EXPECT_EQ(read_text(dir / "gone.som"), "3 1 1 0 0 1");
}

TEST_F(FileCommandsTest, AFileThatCannotBeReadKeepsMapShapeAndCount) {
    // Shape numbers run from 0 to 7, so 9 names none. A 2 x 2 map needs 12 coordinates, and the
    // second text has 11.
    const char *const bad_files[] = {
        "9 2 2\n\n 0 0 0\n 0 0 0\n\n 0 0 0\n 0 0 0\n",  // no such shape
        "3 2 2\n\n 0 0 0\n 0 0 0\n\n 0 0 0\n 0 0\n",    // one number short
        "three 2 2",
        "",
    };
    // One batch of training brings the count to 1, so the loop can tell a kept count from one set
    // back to 0.
    command(IDM_START_TRAINING);
    command(IDM_STOP_TRAINING);
    const MapGrid *grid = app.grid;
    std::vector<double> before = weights();
    for (const char *text : bad_files) {
        write_text(dir / "bad.som", text);
        answer_with("bad.som");
        command(IDM_LOAD_MAP);
        EXPECT_EQ(take_messages(), "vank|read error on file\n" + (dir / "bad.som").string() + "\n")
            << text;
        EXPECT_EQ(app.grid, grid);
        // Checked besides the pointer, since a reader that filled the present map before meeting
        // the error would keep the address but spoil the weights.
        EXPECT_EQ(weights(), before);
        EXPECT_EQ(app.params.shape, ShapeSquare);
        EXPECT_EQ(app.steps, 1);
    }
}

// The file is good; the memory for its map is what is missing, and the message says so.
TEST_F(FileCommandsTest, ALoadWithoutMemoryForTheMapSaysSoAndKeepsTheMap) {
    command(IDM_INITIALIZE);
    const MapGrid *grid = app.grid;
    write_text(dir / "good.som", "3 1 1 0 0 1");
    answer_with("good.som");
    grid_set_allocator([](size_t) -> void * { return nullptr; });
    command(IDM_LOAD_MAP);
    grid_set_allocator(nullptr);
    EXPECT_EQ(take_messages(), "vank|not enough memory\n");
    EXPECT_EQ(app.grid, grid);
    EXPECT_EQ(app.params.shape, ShapeSquare);
}

TEST_F(FileCommandsTest, ASpatialMapLoadedOverAFlatShapeSwitchesTheShapeAndShowsCountZero) {
    app.params.patterns_per_redraw = 5;
    command(IDM_START_TRAINING);
    command(IDM_STOP_TRAINING);
    ASSERT_EQ(headless_window_title(view.window), "vank          5");

    // Shape 6, three nodes wide and two high, then 18 coordinates. The 0.5 belongs to the first
    // node of the file's first row and is looked for in `rows[1][0]` below.
    write_text(dir / "cosine.som", "6 3 2\n 0 0 0.5 0.1 0 0 0.2 0 0\n 0 0.1 0 0 0.2 0 0 0 0.3\n");
    answer_with("cosine.som");
    command(IDM_LOAD_MAP);
    EXPECT_EQ(take_messages(), "");
    EXPECT_EQ(app.params.shape, ShapeCosine);
    EXPECT_EQ(app.params.width, 10);  // the settings keep their size
    ASSERT_NE(app.grid, nullptr);
    EXPECT_EQ(app.grid->width, 3);
    EXPECT_EQ(app.grid->height, 2);
    EXPECT_EQ(app.grid->rows[1][0].z, 0.5);  // the file's first row is the last one
    EXPECT_EQ(app.steps, 0);
    EXPECT_EQ(headless_window_title(view.window), "vank          0");

    // Training goes on from step 1 on the loaded map.
    command(IDM_START_TRAINING);
    // The count went back to 0 with the load, so one batch of 5 gives 5 and not 10.
    EXPECT_EQ(app.steps, 5);
    EXPECT_EQ(app.grid->width, 3);
}

TEST_F(FileCommandsTest, ANameThatIsAFileAlreadyGetsNoExtension) {
    command(IDM_INITIALIZE);
    write_text(dir / "notes", "previous");
    // The two devices exist already, so their names must stay as chosen too. Writing to /dev/full
    // fails for want of space, while /dev/null takes whatever it gets.
    const struct {
        std::string chosen;
        std::string message;  // "" for none
        std::string stray;    // a file that must not appear
    } cases[] = {
        {(dir / "notes").string(), "", (dir / "notes.som").string()},
        {"/dev/full", "vank|write error on file\n/dev/full\n", "/dev/full.som"},
        {"/dev/null", "", "/dev/null.som"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        answer = c.chosen;
        command(IDM_SAVE_MAP);
        EXPECT_EQ(take_messages(), c.message);
        EXPECT_FALSE(fs::exists(c.stray));
    }
    EXPECT_EQ(read_text(dir / "notes").substr(0, 7), "0 10 10");
}

TEST_F(FileCommandsTest, ANameTooLongToKeepIsShownAndChangesNothing) {
    // Folders that bring the path near the limit: every case differs in its last part only.
    fs::path deep = dir / std::string(100, 'a') / std::string(100, 'b');
    fs::create_directories(deep);
    // Fills up with m's to exactly `total` characters: with a prefix of 225, a total of 260 and
    // ".som", that makes 31 of them. The total must exceed prefix and ending together, or the
    // unsigned subtraction wraps round to a huge count.
    auto name_of_length = [&](size_t total, const std::string &ending) {
        std::string prefix = deep.string() + "/";
        return prefix + std::string(total - prefix.size() - ending.size(), 'm') + ending;
    };
    const std::string too_long = "vank|file name too long (259 characters at most)\n";
    // The limit counts the name after the extension is added: 256 characters and ".som" make 260,
    // one too many. The last row overflows even the chooser's buffer, so its message has no name
    // to show.
    const struct {
        const char *what;
        UINT command;
        std::string chosen;
        std::string message;  // "" when the command goes ahead
    } cases[] = {
        {"259 characters are saved", IDM_SAVE_MAP, name_of_length(259, ".som"), ""},
        {"260 characters are not", IDM_SAVE_MAP, name_of_length(260, ".som"),
         too_long + name_of_length(260, ".som") + "\n"},
        {"256 that the extension makes 260", IDM_SAVE_MAP, name_of_length(256, ""),
         too_long + name_of_length(256, "") + ".som\n"},
        {"an existing file's long name is not loaded", IDM_LOAD_MAP, name_of_length(300, ".som"),
         too_long + name_of_length(300, ".som") + "\n"},
        {"a name longer than the chooser's buffer", IDM_SAVE_MAP,
         deep.string() + "/" + std::string(5000, 'x'), "vank|file name too long (259 characters at most)\n"},
    };
    // The file really exists, so the load is refused for the length of its name and not because
    // nothing is there.
    write_text(name_of_length(300, ".som"), "3 1 1 0 0 1");
    command(IDM_INITIALIZE);
    // Sets the name that must survive the refused ones.
    answer_with("kept.som");
    command(IDM_SAVE_MAP);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const MapGrid *grid = app.grid;
        answer = c.chosen;
        command(c.command);
        EXPECT_EQ(take_messages(), c.message);
        EXPECT_EQ(app.grid, grid);
        if (!c.message.empty()) {
            // Looking up a part of 5000 characters is itself an error; without the error code,
            // `exists` would throw.
            std::error_code too_long_to_look_up;
            if (c.command == IDM_SAVE_MAP) {
                EXPECT_FALSE(fs::exists(c.chosen, too_long_to_look_up)) << "nothing written";
            }
            // The chooser opens with the name kept before.
            answer.reset();
            // A cancelled save, made just to read the name the chooser offers.
            command(IDM_SAVE_MAP);
            EXPECT_EQ(shown_name, (dir / "kept.som").string());
        } else {
            EXPECT_EQ(read_text(c.chosen).substr(0, 7), "0 10 10");
            // This save went ahead and so replaced the kept name; it is set back for the rows that
            // follow.
            answer_with("kept.som");
            command(IDM_SAVE_MAP);
        }
    }
}

TEST_F(FileCommandsTest, OnlyARegularFileIsLoadedAndNothingWaits) {
    // A FIFO with a map waiting in it: a plain fopen would even read it, and one without a
    // writer would block the window until someone wrote.
    std::string pipe = (dir / "pipe.som").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // Opening both ends at once does not block on Linux and keeps a writer present, so the map
    // stays waiting in the pipe.
    int both_ends = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(both_ends, 0);
    // A valid map of shape 3: if it were read after all, both the map and the shape would change.
    const char map[] = "3 1 1\n 0 0 1\n";
    ASSERT_EQ(write(both_ends, map, sizeof map - 1), ssize_t(sizeof map - 1));

    command(IDM_INITIALIZE);
    const MapGrid *grid = app.grid;
    // The devices would open without trouble: /dev/null is empty and /dev/zero never ends. The
    // message must therefore be about opening, not about reading.
    for (const std::string &path : {pipe, std::string("/dev/null"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        answer = path;
        command(IDM_LOAD_MAP);
        EXPECT_EQ(take_messages(), "vank|cannot open file\n" + path + "\n");
        EXPECT_EQ(app.grid, grid);
        EXPECT_EQ(app.params.shape, ShapeSquare);
    }
    close(both_ends);
}

// The example maps the packages ship, trained by the build: each loads through the menu as
// a map of its region that has spread over it (the fresh weights span only -0.5 .. 0.5)
// without folds.
TEST_F(FileCommandsTest, EachExampleMapLoadsAsATrainedMapOfItsRegion) {
    const char *const regions[kShapeCount] = {"square", "triangle", "circle", "sphere",
                                              "parabola", "cubic", "cosine", "cube"};
    for (int32_t shape = kShapeCount - 1; shape >= 0; --shape) {
        SCOPED_TRACE(regions[shape]);
        answer = (fs::path(VANK_EXAMPLE_DIR) / (std::string(regions[shape]) + ".som")).string();
        command(IDM_LOAD_MAP);
        EXPECT_EQ(take_messages(), "");
        EXPECT_EQ(app.params.shape, shape);
        EXPECT_EQ(app.steps, 0);
        ASSERT_NE(app.grid, nullptr);
        double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
        const std::vector<double> all = weights();
        for (size_t i = 0; i < all.size(); ++i) {
            low[i % 3] = std::min(low[i % 3], all[i]);
            high[i % 3] = std::max(high[i % 3], all[i]);
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(low[axis], -1.0) << "axis " << axis;
            EXPECT_LE(high[axis], 1.0) << "axis " << axis;
        }
        EXPECT_GT(high[0] - low[0], 1.4);
        EXPECT_GT(high[1] - low[1], 1.4);
        if (!shape_is_spatial(shape)) {
            EXPECT_EQ(low[2], 0.0);
            EXPECT_EQ(high[2], 0.0);
        }
        // Unfolded, by the measure the presets' settings are held to (the cube's net
        // cannot lie flat in the solid).
        const QuadOrientation o = quad_orientation(app.grid, shape == ShapeSphere);
        if (shape == ShapeSphere) {
            EXPECT_LE(100 * o.minority, o.quads);
        } else if (shape != ShapeCube) {
            EXPECT_EQ(o.minority, 0);
        }
    }
}
