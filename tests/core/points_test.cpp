// Point files: the reader on a table of good and bad texts (with the message each gives),
// any split of the input reading the same, the scaling, the draw a step makes, the points
// region in training and measuring, and the map file's line naming the file.

#include <cmath>
#include <cstring>
#include <string>

#include "core/mapfile.h"
#include "core/pattern.h"
#include "core/points.h"
#include "core/quality.h"
#include "support.h"

namespace {

using PointsTest = EngineTest;

// Runs the reader's whole life in one call: create, one feed holding all of the text, finish.
// Finish takes the reader, which isn't touched again. The caller owns the returned set and frees
// it with point_set_delete; for refused text the result is null and *error says why.
PointSet *read_text(const std::string &text, PointError *error) {
    PointReader *reader = point_reader_create();
    point_reader_feed(reader, text.data(), text.size());
    return point_reader_finish(reader, error);
}

// Returns "" for accepted text, so a row that expects a message also fails when the reader wrongly
// takes the text. The name "d.csv" is given only here, when the error is put into words; the
// reader itself never sees a file name.
std::string message_of(const std::string &text) {
    PointError error;
    PointSet *set = read_text(text, &error);
    point_set_delete(set);
    if (set) return "";
    char out[256];
    point_error_text(&error, "d.csv", out, sizeof out);
    return out;
}

// The expected point is in scaled coordinates. For "0 0\n4 2\n" x spans 0 .. 4 and y 0 .. 2, so
// the center is (2, 1), the widest half-width is 2, and the first point becomes (-1, -0.5). The
// third value is 0 for two-column text.
struct GoodCase {
    const char *what;
    std::string text;
    // labels counts different labels, not labelled points: three rows marked "a b", b, "a b" give
    // 2.
    int32_t count, columns, labels;
    double first[3];  // the first point, scaled
};

TEST_F(PointsTest, ReadsEveryAcceptedForm) {
    const GoodCase cases[] = {
        {"blanks, two columns", "0 0\n4 2\n", 2, 2, 0, {-1, -0.5, 0}},
        {"commas, header, comment, blank lines, CRLF",
         "x,y,z\r\n# a comment\r\n\r\n0,0,0\r\n2,4,8\r\n", 2, 3, 0, {-0.25, -0.5, -1}},
        {"semicolons and tabs, no final line break", "1;1\t\n3 ; 1\n1\t3", 3, 2, 0,
         {-1, -1, 0}},
        {"labels after three numbers, quoted", "1 1 1 \"a b\"\n3 3 3 b\n1 3 3 \"a b\"\n", 3,
         3, 2, {-1, -1, -1}},
        {"a label after two numbers", "0 0 setosa\n2 2 virginica\n", 2, 2, 2, {-1, -1, 0}},
        {"one point, signs and exponents", "+1e2 -2.5E-1\n", 1, 2, 0, {0, 0, 0}},
        {"byte-order mark", "\xEF\xBB\xBFu v\n0 0\n0 2\n", 2, 2, 0, {0, -1, 0}},
        {"a tiny number is near 0", "1e-400 0\n1 1\n", 2, 2, 0, {-1, -1, 0}},
    };
    for (const GoodCase &c : cases) {
        SCOPED_TRACE(c.what);
        PointError error;
        PointSet *set = read_text(c.text, &error);
        // On failure the text is read a second time, only to show the reader's own message.
        ASSERT_NE(set, nullptr) << message_of(c.text);
        EXPECT_EQ(set->count, c.count);
        EXPECT_EQ(set->columns, c.columns);
        EXPECT_EQ(set->label_count, c.labels);
        // xyz has three values for each point even when the file has two columns, so z can be
        // checked in every row.
        for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(set->xyz[a], c.first[a]);
        point_set_delete(set);
    }
}

TEST_F(PointsTest, RefusesBadFilesNamingTheLineAndTheFault) {
    const struct {
        // A std::string, because one row has a zero byte inside it; built with its length of 9, it
        // keeps the bytes after the zero, which a plain C string would lose.
        std::string text;
        std::string message;
    } cases[] = {
        {"1 2\n1 2 3\n", "d.csv, line 2:\n3 values, but line 1 has 2"},
        {"x y\n1 2 a\n1 2\n", "d.csv, line 3:\n2 values, but line 2 has 3"},
        {"1 2\n3\n", "d.csv, line 2:\n1 value, but line 1 has 2"},
        {"1\n", "d.csv, line 1:\n1 value; a point has 2 or 3 numbers (x y or x y z) and may "
                "end with a label"},
        {"1 2 3 4\n", "d.csv, line 1:\n4 values; a point has 2 or 3 numbers (x y or x y z) "
                      "and may end with a label"},
        {"1,5;2,5;3,5\n", "d.csv, line 1:\n6 values; a point has 2 or 3 numbers (x y or x y "
                          "z) and may end with a label"},
        {"1 2\n1 x2\n", "d.csv, line 2:\n\"x2\" is not a number (the decimal point is \".\")"},
        {"1 2\n0x10 1\n", "d.csv, line 2:\n\"0x10\" is not a number (the decimal point is \".\")"},
        {"1 2\n1 nan\n", "d.csv, line 2:\n\"nan\" is not a finite number"},
        {"1 -inf\n", "d.csv, line 1:\n\"-inf\" is not a finite number"},
        {"1 1e999\n", "d.csv, line 1:\n\"1e999\" is not a finite number"},
        {"1,,2\n", "d.csv, line 1:\nan empty value between separators"},
        {"1,2,\n", "d.csv, line 1:\nan empty value between separators"},
        {"", "d.csv:\nno points in the file"},
        {"x y\n# only names\n\n", "d.csv:\nno points in the file"},
        {"1 2\n\x01\x02\x03 4\n", "d.csv, line 2:\na control character: this is not a text file"},
        {std::string("1 2\n3\0 4\n", 9), "d.csv, line 2:\na control character: this is not a "
                                         "text file"},
        {"1 2\n" + std::string(kPointLineMax + 1, '1') + "\n",
         "d.csv, line 2:\na line longer than 4096 characters"},
        {"1 2 " + std::string(64, 'a') + "\n", "d.csv, line 1:\nthe label "
                                               "\"" + std::string(39, 'a') +
                                                   "...\" is longer than 63 characters"},
    };
    for (const auto &c : cases) {
        // Cut to 40 characters, since one row holds a line of more than 4096.
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(message_of(c.text), c.message);
    }
}

TEST_F(PointsTest, RefusesTooManyPointsAndTooManyLabels) {
    std::string labels;
    for (int i = 0; i <= kPointLabelsMax; ++i) labels += "1 2 l" + std::to_string(i) + "\n";
    EXPECT_EQ(message_of(labels), "d.csv, line 65:\nmore than 64 different labels");

    std::string many;
    many.reserve(size_t(kPointsMax + 1) * 4);
    for (int i = 0; i <= kPointsMax; ++i) many += "1 2\n";
    EXPECT_EQ(message_of(many), "d.csv, line 1000001:\nmore than 1000000 points");
    // Drops the last line, four bytes of "1 2\n", which leaves exactly the largest number of
    // points that is accepted.
    many.resize(many.size() - 4);
    PointError error;
    PointSet *set = read_text(many, &error);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, kPointsMax);
    point_set_delete(set);
}

TEST_F(PointsTest, AnySplitOfTheInputReadsTheSame) {
    const std::string text = "a;b;c\r\n# c\r\n-1.5;2;3;x\r\n4;5;6e1;y\r\n7;8;9;x";
    PointError whole_error;
    PointSet *whole = read_text(text, &whole_error);
    ASSERT_NE(whole, nullptr);
    // Both ends are included, so one of the two feeds is empty at the first and last cut. The cuts
    // between fall inside "\r\n", inside numbers such as 6e1, inside the comment, and before the
    // last line, which has no line break.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        PointReader *reader = point_reader_create();
        point_reader_feed(reader, text.data(), cut);
        point_reader_feed(reader, text.data() + cut, text.size() - cut);
        PointError error;
        PointSet *set = point_reader_finish(reader, &error);
        ASSERT_NE(set, nullptr) << cut;
        // Must stop the test on a difference: the comparisons below read as many values from both
        // sets as this count says.
        ASSERT_EQ(set->count, whole->count);
        EXPECT_EQ(std::memcmp(set->xyz, whole->xyz, sizeof(double) * 3 * set->count), 0);
        EXPECT_EQ(std::memcmp(set->labels, whole->labels, set->count), 0);
        point_set_delete(set);
    }
    point_set_delete(whole);
}

TEST_F(PointsTest, ScalesIntoTheBoxKeepingTheAspect) {
    PointError error;
    // x spans 10 .. 30, y 0 .. 5, z 100 .. 104: the widest half-width is 10.
    PointSet *set = read_text("10 0 100\n30 5 104\n20 5 102\n", &error);
    ASSERT_NE(set, nullptr);
    EXPECT_DOUBLE_EQ(set->scale, 10);
    EXPECT_DOUBLE_EQ(set->center[0], 20);
    EXPECT_DOUBLE_EQ(set->center[1], 2.5);
    EXPECT_DOUBLE_EQ(set->center[2], 102);
    // Each value is (value - center) / 10, with the one scale for all three axes: y = 0 gives (0 -
    // 2.5) / 10 = -0.25 and z = 100 gives (100 - 102) / 10 = -0.2.
    const double expected[9] = {-1, -0.25, -0.2, 1, 0.25, 0.2, 0, 0.25, 0};
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(set->xyz[i], expected[i]) << i;
    point_set_delete(set);

    // Values near the largest doubles, and all points the same.
    set = read_text("-1.7e308 0\n1.7e308 0\n", &error);
    ASSERT_NE(set, nullptr);
    // The span here is 3.4e308, beyond the largest double (about 1.8e308), so a plain maximum
    // minus minimum would be infinite and the result would not be -1 and 1.
    EXPECT_DOUBLE_EQ(set->xyz[0], -1);
    EXPECT_DOUBLE_EQ(set->xyz[3], 1);
    point_set_delete(set);
    set = read_text("5 5\n5 5\n", &error);
    ASSERT_NE(set, nullptr);
    // With no width on any axis the scale is 1 instead of 0, so the division gives (5 - 5) / 1 = 0
    // and not NaN.
    EXPECT_EQ(set->scale, 1);
    EXPECT_EQ(set->xyz[0], 0);
    point_set_delete(set);
}

// Points (0, 0) to (n - 1, 0), so the scaled x tells which index was drawn: x = (i - h) / h with h
// = (n - 1) / 2. For n = 5, index 1 gives (1 - 2) / 2 = -0.5. The caller deletes the set.
PointSet *numbered(int32_t n) {
    std::string text;
    for (int32_t i = 0; i < n; ++i) text += std::to_string(i) + " 0\n";
    PointError error;
    return read_text(text, &error);
}

TEST_F(PointsTest, ADrawPicksAnIndexWithOneNumberOrTwoForLargeSets) {
    PointSet *set = numbered(5);  // x = -1, -0.5, 0, 0.5, 1
    const struct {
        double u;
        double x;
    } draws[] = {{0, -1}, {0.199, -1}, {0.2, -0.5}, {0.5, 0}, {0.99999, 1}, {1.0, 1}, {-0.5, -1}};
    // The index is floor(u * 5), held within 0 .. 4: 0.199 gives 0.995 and so index 0, 0.2 gives
    // index 1. A u of 1.0 would give 5 and is held at 4; -0.5 is held at 0.
    for (const auto &d : draws) {
        Script::set({d.u});
        double x, y, z;
        point_set_draw(set, Script::next, &x, &y, &z);
        EXPECT_EQ(Script::calls, 1u);
        EXPECT_DOUBLE_EQ(x, d.x) << d.u;
    }
    point_set_delete(set);

    // 2000 points: index floor((floor(u * 32768) + v) / 32768 * 2000).
    set = numbered(2000);
    Script::set({0.5, 0.75});
    double x, y, z;
    point_set_draw(set, Script::next, &x, &y, &z);
    EXPECT_EQ(Script::calls, 2u);
    // Works out as 16384.75 / 32768 * 2000 = 1000.05, so index 1000. The count of calls above
    // shows that the second number was drawn.
    const int32_t index = int32_t((16384 + 0.75) / 32768 * 2000);
    EXPECT_DOUBLE_EQ(x, (index - 999.5) / 999.5);
    point_set_delete(set);
}

TEST_F(PointsTest, ThePointsRegionTrainsAndMeasuresOnTheFile) {
    PointError error;
    // The program's state takes over the set, so this test never deletes it.
    app_set_points(read_text("0 0 0\n1 2 3\n", &error));
    ASSERT_NE(app.points, nullptr);
    app.params.shape = ShapePoints;
    EXPECT_TRUE(shape_is_spatial(ShapePoints));
    params_limit(&app.params);
    EXPECT_EQ(app.params.shape, ShapePoints);

    // With two points 0.75 picks index floor(1.5) = 1. Its z of 3 is the top of the span 0 .. 3
    // and scales to 1.
    Script::set({0.75});
    double x, y, z;
    pattern_generate(ShapePoints, Script::next, &x, &y, &z);
    EXPECT_EQ(Script::calls, 1u);
    EXPECT_DOUBLE_EQ(z, 1);

    // Two points: measured on both, not on a thousand.
    MapGrid *grid = grid_filled(2, 1, 0, 0, 0);
    MapQuality q;
    ASSERT_EQ(map_quality(grid, ShapePoints, kQualitySamples, &q), ErrOk);
    EXPECT_EQ(q.samples, 2);
    // Both nodes lie at the origin. The center is (0.5, 1, 1.5) and the scale 1.5, so the points
    // become plus and minus (1/3, 2/3, 1), equally far from the nodes; the mean is that one
    // distance.
    EXPECT_DOUBLE_EQ(q.quantization_error, std::sqrt(1.0 / 9 + 4.0 / 9 + 1));
    grid_delete(grid);

    // Without the points the setting falls back to the square.
    app_set_points(nullptr);
    EXPECT_EQ(app.params.shape, ShapeSquare);
    EXPECT_FALSE(shape_is_spatial(ShapePoints));
    app.params.shape = ShapePoints;
    params_limit(&app.params);
    EXPECT_EQ(app.params.shape, ShapeSquare);
}

TEST_F(PointsTest, AMapOfPointsIsWrittenAsAFixedShapeWithTheFileAfterTheWeights) {
    PointError error;
    PointSet *set = read_text("0 0\n4 2\n", &error);
    // The space in the name matters: the path ends its line in the map file and has to come back
    // whole.
    ASSERT_TRUE(point_set_set_path(set, "/data/my ring.csv"));
    EXPECT_STREQ(point_set_name(set), "my ring.csv");
    MapGrid *grid = grid_filled(1, 1, 0.5, -0.5, 0);
    FILE *f = std::tmpfile();
    ASSERT_EQ(point_map_file_write(f, ShapePoints, grid, set), 0);
    EXPECT_EQ(stream_contents(f),
              "0 1 1\n\n 0.500000 -0.500000  0.000000\npoints 2 2 1 0 /data/my ring.csv\n");
    // The format's reader loads it as the square; the line names the file again.
    std::rewind(f);
    // Starts as a shape the file doesn't hold, so the square found below must have come from
    // reading.
    PatternShape shape = ShapeCube;
    MapGrid *again = map_file_read(f, &shape);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(shape, ShapeSquare);
    char path[64];
    double scale = 0;
    // Called on the same stream after map_file_read, as the points line follows the weights.
    ASSERT_TRUE(point_trailer_read(f, path, sizeof path, &scale));
    EXPECT_STREQ(path, "/data/my ring.csv");
    EXPECT_EQ(scale, 2);
    std::fclose(f);
    grid_delete(again);

    // Other shapes are written exactly as before.
    f = std::tmpfile();
    // The set is passed here too, but for a shape other than ShapePoints it must leave no trace:
    // the output has to equal map_file_write's byte for byte.
    ASSERT_EQ(point_map_file_write(f, ShapeSphere, grid, set), 0);
    FILE *plain = std::tmpfile();
    map_file_write(plain, ShapeSphere, grid);
    EXPECT_EQ(stream_contents(f), stream_contents(plain));
    std::fclose(f);
    std::fclose(plain);

    // A map file without the line has none to find.
    f = stream_with("0 1 1 0 0 0\n");
    shape = ShapeCube;
    again = map_file_read(f, &shape);
    // Only the result counts here; path and scale were filled by the earlier read.
    EXPECT_FALSE(point_trailer_read(f, path, sizeof path, &scale));
    std::fclose(f);
    grid_delete(again);
    grid_delete(grid);
    point_set_delete(set);
}

}  // namespace
