// Points in the window: Load Points... with its chooser, a bad file refused with nothing
// changed, the points as Grid/Shape's ninth region, Save Map and Load Map keeping them, a
// data set's preset, and the title while a large file loads.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "core/points.h"
#include "core/presets.h"
#include "shell/measure.h"
#include "shell/stats_window.h"
#include "view/stats_render.h"
#include "tests/shell/shell_fixture.h"

namespace fs = std::filesystem;

namespace {

class PointsCommandsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        char pattern[] = "/tmp/vank_points_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        headless_set_file_chooser([this](const OPENFILENAMEA *settings) {
            title = settings->lpstrTitle ? settings->lpstrTitle : "";
            // The pairs up to the empty string that ends them.
            const char *end = settings->lpstrFilter;
            while (end[0] != '\0' || end[1] != '\0') ++end;
            filter.assign(settings->lpstrFilter, size_t(end - settings->lpstrFilter) + 2);
            return answer;
        });
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        ShellTest::TearDown();
    }
    void write(const std::string &name, const std::string &text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string read(const std::string &name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void answer_with(const std::string &name) { answer = (dir / name).string(); }

    fs::path dir;
    std::optional<std::string> answer;
    std::string title, filter;
};

std::vector<std::string> region_list() {
    std::vector<std::string> items;
    headless_set_dialog_handler([&](HWND dialog, int) {
        items = headless_combo_items(dialog, IDC_SHAPE);
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_SHAPE, CB_GETCURSEL, 0, 0),
                  app.params.shape == ShapePoints ? 8 : LRESULT(app.params.shape));
        headless_dialog_click(dialog, IDOK);
    });
    SendMessageA(view.window, WM_COMMAND, IDM_GRID_SHAPE, 0);
    headless_set_dialog_handler(nullptr);
    return items;
}

TEST_F(PointsCommandsTest, LoadPointsMakesTheFileTheRegionAndKeepsTheMap) {
    command(IDM_INITIALIZE);
    const MapGrid *grid = app.grid;
    write("ring.csv", "x,y\n0,1\n1,0\n0,-1\n-1,0\n");
    answer_with("ring.csv");
    command(IDM_LOAD_POINTS);
    EXPECT_EQ(title, "Load Points...");
    const char expected_filter[] =
        "Point files (*.csv;*.txt;*.tsv)\0*.csv;*.txt;*.tsv\0All files (*.*)\0*.*\0";
    EXPECT_EQ(filter, std::string(expected_filter, sizeof expected_filter));
    EXPECT_EQ(take_messages(), "");
    ASSERT_NE(app.points, nullptr);
    EXPECT_EQ(app.points->count, 4);
    EXPECT_EQ(app.params.shape, ShapePoints);
    EXPECT_FALSE(shape_is_spatial(app.params.shape));
    EXPECT_EQ(app.grid, grid);

    // Statistics names the file, its count and the scale, and measures on its points.
    command(IDM_STATISTICS);
    EXPECT_STREQ(stats.panel.value[5], "ring.csv: 4 pts, scale 1");
    EXPECT_EQ(measurement.quality.samples, 4);
    command(IDM_STATISTICS);

    const std::vector<std::string> regions = region_list();
    ASSERT_EQ(regions.size(), 9u);
    EXPECT_EQ(regions[8], "Points: ring.csv");
    EXPECT_EQ(app.params.shape, ShapePoints);  // OK kept the ninth entry

    command(IDM_START_TRAINING);
    command(IDM_STOP_TRAINING);
    EXPECT_GT(app.steps, 0);
}

TEST_F(PointsCommandsTest, ABadFileIsNamedWithItsLineAndChangesNothing) {
    command(IDM_INITIALIZE);
    const MapGrid *grid = app.grid;
    write("good.csv", "0 0 0\n1 1 1\n");
    answer_with("good.csv");
    command(IDM_LOAD_POINTS);
    const PointSet *points = app.points;
    ASSERT_NE(points, nullptr);
    app.params.shape = ShapeCube;

    write("bad.csv", "1 2\n3 4\n5 six\n");
    answer_with("bad.csv");
    command(IDM_LOAD_POINTS);
    EXPECT_EQ(take_messages(), "vank|" + (dir / "bad.csv").string() +
                                   ", line 3:\n\"six\" is not a number (the decimal point is "
                                   "\".\")\n");
    EXPECT_EQ(app.points, points);
    EXPECT_EQ(app.params.shape, ShapeCube);
    EXPECT_EQ(app.grid, grid);

    // Only a regular file is read: a FIFO would wait for a writer.
    ASSERT_EQ(mkfifo((dir / "fifo.csv").c_str(), 0600), 0);
    answer_with("fifo.csv");
    command(IDM_LOAD_POINTS);
    EXPECT_EQ(take_messages(), "vank|cannot open file\n" + (dir / "fifo.csv").string() + "\n");
    EXPECT_EQ(app.points, points);
}

TEST_F(PointsCommandsTest, LoadPointsIsRefusedWhileTraining) {
    command(IDM_START_TRAINING);
    write("p.csv", "0 0\n1 1\n");
    answer_with("p.csv");
    title.clear();
    command(IDM_LOAD_POINTS);  // a command already on its way when training started
    EXPECT_EQ(title, "");
    EXPECT_EQ(app.points, nullptr);
    command(IDM_STOP_TRAINING);
}

TEST_F(PointsCommandsTest, SaveMapNamesThePointsAndLoadMapFindsThemBesideTheMap) {
    write("roll.csv", "0 0 0\n2 2 2\n");
    answer_with("roll.csv");
    command(IDM_LOAD_POINTS);
    app_set_grid(grid_create(1, 1));
    app.grid->rows[0][0] = MapNode{0.5, 0.25, -1, 0, 0, 0};
    answer_with("roll.som");
    command(IDM_SAVE_MAP);
    EXPECT_EQ(take_messages(), "");
    EXPECT_EQ(read("roll.som"), "7 1 1\n\n 0.500000  0.250000 -1.000000\npoints 1 1 1 1 " +
                                    (dir / "roll.csv").string() + "\n");

    // Both moved to another folder: the points are found beside the map.
    const fs::path moved = dir / "moved";
    fs::create_directory(moved);
    fs::rename(dir / "roll.csv", moved / "roll.csv");
    fs::rename(dir / "roll.som", moved / "roll.som");
    app_set_points(nullptr);
    app.params.shape = ShapeSquare;
    answer = (moved / "roll.som").string();
    command(IDM_LOAD_MAP);
    EXPECT_EQ(take_messages(), "");
    ASSERT_NE(app.points, nullptr);
    EXPECT_EQ(std::string(app.points->path), (moved / "roll.csv").string());
    EXPECT_EQ(app.params.shape, ShapePoints);

    // Neither beside the map nor where it was: one message, and the stored shape.
    fs::remove(moved / "roll.csv");
    app_set_points(nullptr);
    command(IDM_LOAD_MAP);
    EXPECT_EQ(take_messages(), "vank|the map's point file was not found, beside the map or "
                               "where it was:\n" +
                                   (dir / "roll.csv").string() +
                                   "\nThe map is loaded with its stored region.\n");
    EXPECT_EQ(app.points, nullptr);
    EXPECT_EQ(app.params.shape, ShapeCube);
    ASSERT_NE(app.grid, nullptr);

    // Found but not right: its message, and the map with its stored shape all the same.
    write("roll.csv", "0 0 0\n2 2\n");
    command(IDM_LOAD_MAP);
    EXPECT_EQ(take_messages(), "vank|" + (dir / "roll.csv").string() +
                                   ", line 2:\n2 values, but line 1 has 3"
                                   "\nThe map is loaded with its stored region.\n");
    EXPECT_EQ(app.points, nullptr);
    EXPECT_EQ(app.params.shape, ShapeCube);
    ASSERT_NE(app.grid, nullptr);
}

TEST_F(PointsCommandsTest, ADataSetsPresetLoadsItsFileAndItsSettings) {
    const TrainingPreset &ring = kDataPresets[0];
    command(IDM_DATA_PRESET_FIRST);
    EXPECT_EQ(take_messages(), "");
    ASSERT_NE(app.points, nullptr);
    EXPECT_STREQ(point_set_name(app.points), ring.data);
    EXPECT_EQ(app.params.shape, ShapePoints);
    EXPECT_EQ(app.params.width, ring.params.width);
    EXPECT_EQ(app.params.radius, ring.params.radius);
}

TEST_F(PointsCommandsTest, ALargeFileLoadsWithPaintsAndTheStepCountComesBackToTheTitle) {
    // Enough for several pieces of a megabyte.
    std::string text;
    for (int i = 0; i < 300000; ++i) text += std::to_string(i % 977) + ".25 " + std::to_string(i % 13) + "\n";
    write("big.txt", text);
    answer_with("big.txt");
    command(IDM_LOAD_POINTS);
    ASSERT_NE(app.points, nullptr);
    EXPECT_EQ(app.points->count, 300000);
    EXPECT_EQ(headless_window_title(view.window), "vank          0");

    // A paint that is pending when a load begins is dispatched during it (seen here after a
    // load that fails at its end, which asks for no redraw of its own).
    write("big.txt", text + "1 2 3\n");
    headless_pump();
    InvalidateRect(view.window, nullptr, FALSE);
    command(IDM_LOAD_POINTS);
    EXPECT_NE(take_messages(), "");
    EXPECT_FALSE(headless_paint_pending(view.window));
    EXPECT_EQ(headless_window_title(view.window), "vank          0");
}

}  // namespace

// A long file name in the Statistics window gives way with "..." so that the figures after
// it show whole, and no text runs past the figures' box into the window's edge.
TEST_F(PointsCommandsTest, StatisticsShortensALongFileNameAndKeepsItsFigures) {
    // The window open before the points come: it grows to show a name of some length whole.
    command(IDM_STATISTICS);
    RECT client;
    GetClientRect(stats.window, &client);
    const int before = client.right;
    write("swissroll_points.csv", "0 0\n25.1711 0\n0 1\n");
    answer_with("swissroll_points.csv");
    command(IDM_LOAD_POINTS);
    ASSERT_EQ(take_messages(), "");
    headless_pump();
    EXPECT_STREQ(stats.panel.value[5], "swissroll_points.csv: 3 pts, scale 12.5855");
    GetClientRect(stats.window, &client);
    EXPECT_GT(client.right, before);
    HDC dc = GetDC(stats.window);
    int fits = 0, fits_height = 0;
    stats_min_size(dc, stats.panel, stats.resources, &fits, &fits_height);
    EXPECT_GE(client.right, fits) << "the points' figures do not fit";
    ReleaseDC(stats.window, dc);

    write("a_rather_long_file_name_for_the_points_of_a_class.csv", "0 0\n246.9 0\n0 1\n");
    answer_with("a_rather_long_file_name_for_the_points_of_a_class.csv");
    command(IDM_LOAD_POINTS);
    ASSERT_EQ(take_messages(), "");
    headless_pump();
    EXPECT_STREQ(stats.panel.value[5],
                 "a_rather_long_file_name_for_the_points_of_a_class.csv: 3 pts, scale 123.45");

    GetClientRect(stats.window, &client);
    dc = GetDC(stats.window);
    HGDIOBJ old = SelectObject(dc, stats.resources.font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    const StatsLayout l = stats_layout(client.right, client.bottom, tm.tmHeight + 2);
    int beyond = 0;
    for (int y = l.figures.top; y < l.figures.bottom; ++y)
        for (int x = l.figures.right; x < client.right; ++x)
            beyond += GetRValue(GetPixel(dc, x, y)) < 100;
    EXPECT_EQ(beyond, 0) << "text past the figures' box";

    const struct {
        const char *text;
        int room;          // in widths of "M"
        const char *ends;  // how the fitted text ends
    } cases[] = {
        {"cube", 10, "cube"},
        {"long_name_of_a_file.csv: 3 pts, scale 2", 18, "...: 3 pts, scale 2"},
        {"a wide value without a name", 8, "..."},
    };
    SIZE m = {0, 0};
    GetTextExtentPoint32A(dc, "M", 1, &m);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        char out[96];
        const int room = c.room * m.cx;
        stats_fit_text(dc, c.text, room, out, sizeof out);
        const std::string fitted = out, ends = c.ends;
        SIZE size = {0, 0};
        GetTextExtentPoint32A(dc, out, int(fitted.size()), &size);
        EXPECT_LE(size.cx, room);
        ASSERT_GE(fitted.size(), ends.size());
        EXPECT_EQ(fitted.substr(fitted.size() - ends.size()), ends);
        const std::string kept = fitted.substr(0, fitted.find("..."));
        EXPECT_GT(kept.size(), 2u) << "the start shows";
        EXPECT_EQ(std::string(c.text).rfind(kept, 0), 0u) << fitted;
    }
    SelectObject(dc, old);
    ReleaseDC(stats.window, dc);
}
