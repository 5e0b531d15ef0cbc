// File > Export Picture...: the PNG file is decoded again and compared with what the
// window shows, pixel for pixel; a failure leaves nothing behind and says so.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "shell/export_picture.h"
#include "tests/shell/shell_fixture.h"
#include "view/camera.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace fs = std::filesystem;

namespace {

// The filter's entries and the empty one that ends them.
constexpr char kFilter[] = "PNG pictures (*.png)\0*.png\0";

// Leaves errno as it was, unlike the two lambdas installed beside it below.
FILE *open_nothing(const char *, const char *) { return nullptr; }

// Gives each test its own temporary folder and a chooser that opens no dialog: it records the
// settings it was handed and returns `answer`. A test sets `answer`, sends the command, then
// checks the recorded fields, the messages and the files in `dir`.
class ExportPictureTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A writable array, because mkdtemp puts the folder's real name over the X's.
        char pattern[] = "/tmp/vank_export_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        headless_set_file_chooser([this](const OPENFILENAMEA *settings) {
            ++chooser_calls;
            title = settings->lpstrTitle ? settings->lpstrTitle : "";
            // The length is given because the filter has nulls inside it: 20 characters, a null, 5
            // more and a null make 27, where a plain assignment would stop after 20.
            filter.assign(settings->lpstrFilter, sizeof kFilter - 1);
            extension = settings->lpstrDefExt ? settings->lpstrDefExt : "";
            shown_name = settings->lpstrFile;
            return answer;
        });
    }

    void TearDown() override {
        // The installed lambda holds `this`, so it has to go before the fixture does.
        headless_set_file_chooser(nullptr);
        // With an error code remove_all reports a failure instead of throwing, so the base
        // TearDown still runs.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        ShellTest::TearDown();
    }

    // Whether the file holds, pixel for pixel, what the window shows now.
    ::testing::AssertionResult shows_the_window(const fs::path &path) {
        int width = 0, height = 0, channels = 0;
        // The last argument asks for three bytes a pixel whatever the file stores; `channels`
        // receives the file's own count.
        unsigned char *rgb = stbi_load(path.string().c_str(), &width, &height, &channels, 3);
        if (!rgb) return ::testing::AssertionFailure() << path << " is no PNG file";
        const PixelBuffer *shown = gdi_window_surface(view.window);
        ::testing::AssertionResult same = ::testing::AssertionSuccess();
        // The sizes are compared first, since the loop below uses one index for both buffers.
        if (width != shown->width || height != shown->height) {
            same = ::testing::AssertionFailure() << width << "x" << height << " against the window's "
                                                 << shown->width << "x" << shown->height;
        } else {
            for (int i = 0; i < width * height; ++i) {
                // Packs the bytes as the window's surface holds them, 0x00RRGGBB: 255, 128, 0
                // becomes 0xFF8000.
                const uint32_t p = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 |
                                   rgb[3 * i + 2];
                if (p != shown->pixels[size_t(i)]) {
                    // The index runs row by row, so at width 333 index 335 is named as pixel 2,1.
                    same = ::testing::AssertionFailure()
                           << "pixel " << i % width << "," << i / width << " differs";
                    break;
                }
            }
        }
        stbi_image_free(rgb);
        return same;
    }

    fs::path dir;
    // Without a value the chooser is cancelled, which is also how each test starts.
    std::optional<std::string> answer;
    int chooser_calls = 0;
    // These hold what the latest opening of the chooser was given.
    std::string title, filter, extension, shown_name;
};

TEST_F(ExportPictureTest, WritesWhatTheWindowShowsAtItsSize) {
    // A row of 333 three-byte pixels is 999 bytes, no multiple of four, so padding slipped into
    // the rows would show as a difference.
    headless_set_client_size(view.window, 333, 201);
    app.params.shape = ShapeCosine;
    app.params.width = 15;
    app.params.height = 11;
    command(IDM_INITIALIZE);
    camera_tilt(view.camera, 0.6, 3);
    camera_turn(view.camera, 0.3, 3);
    headless_pump();

    // Chosen without an extension, so the file has to turn up as picture.png.
    answer = (dir / "picture").string();
    EXPECT_TRUE(headless_choose_menu(view.window, IDM_EXPORT_PICTURE));
    headless_pump();
    EXPECT_EQ(chooser_calls, 1);
    EXPECT_EQ(title, "Export Picture...");
    EXPECT_EQ(filter, std::string(kFilter, sizeof kFilter - 1)) << "one entry, ended by an empty one";
    EXPECT_EQ(extension, "png");
    EXPECT_TRUE(shows_the_window(dir / "picture.png")) << "the default extension is added";
    EXPECT_EQ(take_messages(), "");

    // The chooser keeps its own last name, apart from the map files'.
    answer.reset();
    // Cancelled at once; the chooser is opened only to record the name it starts with, which now
    // includes the added extension.
    command(IDM_EXPORT_PICTURE);
    EXPECT_EQ(shown_name, (dir / "picture.png").string());
}

TEST_F(ExportPictureTest, WorksWhileTraining) {
    app.params.patterns_per_redraw = 50;
    command(IDM_START_TRAINING);
    headless_advance_clock(60);
    headless_pump();
    // More than one redraw's worth of patterns, so training has gone on past its first batch when
    // the picture is taken.
    ASSERT_GT(app.steps, 50);
    answer = (dir / "training.png").string();
    EXPECT_TRUE(headless_choose_menu(view.window, IDM_EXPORT_PICTURE));
    headless_pump();
    EXPECT_EQ(app.training, 1);
    // The comparison is with the window as it is now, not as it was at the export, so the clock
    // must not be advanced in between.
    EXPECT_TRUE(shows_the_window(dir / "training.png"));
    EXPECT_EQ(take_messages(), "");
}

TEST_F(ExportPictureTest, AFileThatCannotBeOpenedIsReportedAndCancelWritesNothing) {
    command(IDM_INITIALIZE);
    const std::string path = (dir / "p.png").string();
    answer = path;
    FileCalls no_files = {};
    // Opening and creating are all refused, which leaves the export no way to the file.
    no_files.open = open_nothing;
    no_files.open_existing = [](const char *, bool, FileInfo *) -> FILE * {
        errno = EACCES;
        return nullptr;
    };
    no_files.create = [](const char *, unsigned) -> FILE * {
        errno = EACCES;
        return nullptr;
    };
    file_calls_set(&no_files);
    command(IDM_EXPORT_PICTURE);
    // The system's calls are back before the cancelled export, so an empty folder at the end is
    // not owed to the refusing ones.
    file_calls_set(nullptr);
    EXPECT_EQ(take_messages(), "vank|cannot open file\n" + path + "\n");

    answer.reset();
    command(IDM_EXPORT_PICTURE);
    EXPECT_EQ(take_messages(), "");
    EXPECT_TRUE(fs::is_empty(dir));
}

// The picture chooser refuses what the map chooser refuses, and takes an existing file's
// name as it stands.
TEST_F(ExportPictureTest, ALongNameIsShownAndAnExistingNameGetsNoExtension) {
    command(IDM_INITIALIZE);
    const std::string long_name = (dir / std::string(300, 'p')).string();
    answer = long_name;
    command(IDM_EXPORT_PICTURE);
    // The name is reported with the extension already added to it.
    EXPECT_EQ(take_messages(),
              "vank|file name too long (259 characters at most)\n" + long_name + ".png\n");
    EXPECT_TRUE(fs::is_empty(dir));

    const fs::path existing = dir / "slide";
    // An empty file is enough: what counts is that the name exists when it is chosen.
    FILE *made = fopen(existing.string().c_str(), "w");
    ASSERT_NE(made, nullptr);
    fclose(made);
    answer = existing.string();
    command(IDM_EXPORT_PICTURE);
    // The question appears among the messages here, and as no answer to it is installed, the
    // headless default lets the export go ahead.
    EXPECT_EQ(take_messages(),
              "Export Picture...|slide already exists. Do you want to replace it?\n");
    EXPECT_TRUE(shows_the_window(existing)) << "written under the name chosen";
    EXPECT_FALSE(fs::exists(dir / "slide.png"));
}

}  // namespace
