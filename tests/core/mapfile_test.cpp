// The map file: exact bytes written, round trips, and the reader on a table of good and bad
// texts.

#include <cmath>
#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "core/mapfile.h"
#include "support.h"

namespace {

using MapFileTest = EngineTest;

// Reads `text` as a map file. Returns the grid (or none); *shape is set only on success.
MapGrid *read_text(const std::string &text, PatternShape *shape) {
    // The text goes through a real stream, since the reader takes a FILE. The stream is closed
    // whether or not a grid came back, and the grid belongs to the caller, who frees it with
    // grid_delete.
    FILE *f = stream_with(text);
    if (!f) return nullptr;
    MapGrid *grid = map_file_read(f, shape);
    std::fclose(f);
    return grid;
}

// Joins n copies of s, and gives an empty string for n of 0 or less. It builds the long bodies,
// such as the 450 node lines of a 150 x 3 map.
std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST_F(MapFileTest, WritesTheExactLayoutWithRowsDescending) {
    MapGrid *grid = grid_create(2, 2);
    grid->rows[0][0] = MapNode{0.5, -0.25, 1, 0, 0, 0};
    // These numbers test the rounding to six decimals: 0.0000004 becomes 0.000000 and 0.1234567
    // becomes 0.123457, while -0.0000006 in the other row becomes -0.000001.
    grid->rows[0][1] = MapNode{-1, 0.0000004, 0.1234567, 0, 0, 0};
    grid->rows[1][0] = MapNode{1000.5, -1000.25, 0, 0, 0, 0};
    grid->rows[1][1] = MapNode{12.125, -0.0000006, 99.999, 0, 0, 0};
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(map_file_write(f, ShapeSphere, grid), 0);
    // The header holds the number of the shape, the width and the height, and a blank line stands
    // before each row. Numbers are padded to nine characters, so 0.5 gets a leading blank, and
    // longer ones such as 1000.500000 simply take more room.
    EXPECT_EQ(stream_contents(f),
              "3 2 2\n"
              "\n"
              "1000.500000 -1000.250000  0.000000\n"
              "12.125000 -0.000001 99.999000\n"
              "\n"
              " 0.500000 -0.250000  1.000000\n"
              "-1.000000  0.000000  0.123457\n");
    std::fclose(f);
    grid_delete(grid);
}

TEST_F(MapFileTest, RoundTripRestoresEveryNodeRoundedToMicros) {
    MapGrid *grid = grid_create(7, 4);
    random_seed(5);
    grid_randomize(grid, random_uniform, 3, 2, 1000);
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(map_file_write(f, ShapeCube, grid), 0);
    // The write left the stream at its end. Going back is also what the C library requires between
    // writing to a stream and reading from it.
    std::rewind(f);
    PatternShape shape = ShapeSquare;
    MapGrid *back = map_file_read(f, &shape);
    std::fclose(f);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(shape, ShapeCube);
    ASSERT_EQ(back->width, 7);
    ASSERT_EQ(back->height, 4);
    // Takes the value through the same text as the file does, six decimals and back. The reader
    // must then arrive at exactly this double, so the checks below need no tolerance.
    auto rounded = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", v);
        return std::strtod(text, nullptr);
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c) {
            const MapNode &a = grid->rows[r][c];
            const MapNode &b = back->rows[r][c];
            EXPECT_EQ(b.x, rounded(a.x)) << r << "," << c;
            EXPECT_EQ(b.y, rounded(a.y)) << r << "," << c;
            EXPECT_EQ(b.z, rounded(a.z)) << r << "," << c;
        }
    grid_delete(grid);
    grid_delete(back);
}

TEST_F(MapFileTest, WriteReportsAStreamError) {
    // A stream opened for reading only: every write fails and sets the error indicator.
    const char *path = "vank_core_tests_readonly.som";
    // The file has to exist before it can be opened for reading, so it is created empty first.
    FILE *f = std::fopen(path, "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    f = std::fopen(path, "r");
    ASSERT_NE(f, nullptr);
    MapGrid *grid = grid_filled(2, 1, 0, 0, 0);
    EXPECT_EQ(map_file_write(f, ShapeSquare, grid), -1);
    std::fclose(f);
    std::remove(path);
    grid_delete(grid);
}

// One text and what the reader must make of it. The shape and the size are looked at only when ok
// is true; the rows to be refused fill them with ShapeSquare and 0.
struct ReadCase {
    const char *what;
    std::string text;
    bool ok;
    PatternShape shape;
    int32_t width, height;
};

// A complete map of 450 nodes, also used by the memory tests further down. It must stay above
// kReadCases, which copies it: objects in one source file are initialized in the order they are
// defined, so below the table it would be copied before it was constructed.
const std::string k150x3 = "0 150 3\n" + repeat("0.1 0.2 0.3\n", 450);

// The header's first number follows "%i", so 07 is 7, the last shape, and 010 is 8, one too many;
// width and height are decimal only. 46341 x 46341 is 2147488281 nodes, just over 2147483647. In
// the last two rows 12 characters follow the header for two nodes: signs, or the end of "nan",
// part the numbers without any blanks, which is how a node gets down to six characters.
const ReadCase kReadCases[] = {
    {"written layout", "1 1 2\n\n 0.100000  0.200000  0.300000\n\n 0.400000  0.500000  0.600000\n",
     true, ShapeTriangle, 1, 2},
    {"hexadecimal header", "0x3 1 1 1 2 3", true, ShapeSphere, 1, 1},
    {"octal header", "07 1 1 1 2 3", true, ShapeCube, 1, 1},
    {"signed header", "+5 1 1 1 2 3", true, ShapeCubic, 1, 1},
    {"all on one line", "2 2 2 1 2 3 4 5 6 7 8 9 10 11 12", true, ShapeCircle, 2, 2},
    {"any white space", " \t\r\n4\n\n2\v1\f 1 2 3\n\n\n4 5 6", true, ShapeParabola, 2, 1},
    {"content after the last weight is ignored", "6 1 1 1 2 3 garbage", true, ShapeCosine, 1, 1},
    {"weight of 1000.5", "0 1 1 1000.5 -1000.5 0", true, ShapeSquare, 1, 1},
    {"150 x 3 is accepted", k150x3, true, ShapeSquare, 150, 3},
    // "0x" without a digit is the 0 read so far, as with the C library's "%i".
    {"header 0x then blank", "0x 1 1 1 2 3", true, ShapeSquare, 1, 1},
    {"header 8", "8 1 1 1 2 3", false, ShapeSquare, 0, 0},
    {"header -1", "-1 1 1 1 2 3", false, ShapeSquare, 0, 0},
    {"header octal 010 is 8", "010 1 1 1 2 3", false, ShapeSquare, 0, 0},
    {"header 9", "9 1 1 1 2 3", false, ShapeSquare, 0, 0},
    {"empty file", "", false, ShapeSquare, 0, 0},
    {"blank file", " \n\n\t", false, ShapeSquare, 0, 0},
    {"header not a number", "abc 1 1 1 2 3", false, ShapeSquare, 0, 0},
    {"header only a sign", "- 1 1 1 2 3", false, ShapeSquare, 0, 0},
    {"header 3abc: the width fails", "3abc 1 1 1 2 3", false, ShapeSquare, 0, 0},
    {"header 0x7g: the width fails", "0x7g 1 1 1 2 3", false, ShapeSquare, 0, 0},
    {"header 2^32 + 3 does not wrap to 3", "4294967299 1 1 1 2 3", false, ShapeSquare, 0, 0},
    {"header 0x100000003 does not wrap to 3", "0x100000003 1 1 1 2 3", false, ShapeSquare, 0,
     0},
    {"no dimensions", "3", false, ShapeSquare, 0, 0},
    {"one dimension", "3 5", false, ShapeSquare, 0, 0},
    {"dimension not a number", "3 x 1 1 2 3", false, ShapeSquare, 0, 0},
    {"hexadecimal dimension is not decimal", "3 0x1 1 1 2 3", false, ShapeSquare, 0, 0},
    {"width 0", "0 0 5", false, ShapeSquare, 0, 0},
    {"height 0", "0 5 0", false, ShapeSquare, 0, 0},
    {"negative width", "0 -2 3 1 2 3", false, ShapeSquare, 0, 0},
    {"negative height", "0 2 -3 1 2 3", false, ShapeSquare, 0, 0},
    {"node count 2^32 overflows", "0 65536 65536 1 2 3", false, ShapeSquare, 0, 0},
    {"node count just above 2^31 - 1", "0 46341 46341 1 2 3", false, ShapeSquare, 0, 0},
    {"width 2^32 + 3 does not wrap to 3", "0 4294967299 1 1 2 3", false, ShapeSquare, 0, 0},
    {"height 2^32 + 1 does not wrap to 1", "0 1 4294967297 1 2 3", false, ShapeSquare, 0, 0},
    {"width far beyond 64 bits", "0 99999999999999999999999999 1 1 2 3", false, ShapeSquare, 0,
     0},
    {"one number missing", "2 2 2 1 2 3 4 5 6 7 8 9 10 11", false, ShapeSquare, 0, 0},
    {"no weights", "0 1 1", false, ShapeSquare, 0, 0},
    {"weight not a number", "0 1 1 1 x 3", false, ShapeSquare, 0, 0},
    {"150 x 3 one node short", "0 150 3\n" + repeat("0.1 0.2 0.3\n", 449), false, ShapeSquare,
     0, 0},
    // Editors on Windows start a UTF-8 file with a byte-order mark.
    {"a byte-order mark before the header", "\xEF\xBB\xBF" "3 1 1 1 2 3", true, ShapeSphere, 1,
     1},
    {"a byte-order mark cut short", "\xEF\xBB" "3 1 1 1 2 3", false, ShapeSquare, 0, 0},
    {"a byte-order mark after white space", " \xEF\xBB\xBF" "3 1 1 1 2 3", false, ShapeSquare,
     0, 0},
    // The fewest characters a node can take, which the header's count is held against.
    {"six characters a node, with signs", "0 2 1-1-2-3-4-5-6", true, ShapeSquare, 2, 1},
    {"six characters a node, after nan", "0 2 1nan0nan0nan0", true, ShapeSquare, 2, 1},
};

TEST_F(MapFileTest, ReaderAcceptsGoodTextsAndRejectsTheRest) {
    for (const ReadCase &c : kReadCases) {
        PatternShape shape = PatternShape(-5);  // must stay unless the read succeeds
        MapGrid *grid = read_text(c.text, &shape);
        if (!c.ok) {
            EXPECT_EQ(grid, nullptr) << c.what;
            EXPECT_EQ(shape, PatternShape(-5)) << c.what;
            // When the check above holds, grid is null here, so this relies on grid_delete taking
            // a null pointer. The call is there for a grid that came back against expectation.
            grid_delete(grid);
            continue;
        }
        ASSERT_NE(grid, nullptr) << c.what;
        EXPECT_EQ(shape, c.shape) << c.what;
        EXPECT_EQ(grid->width, c.width) << c.what;
        EXPECT_EQ(grid->height, c.height) << c.what;
        grid_delete(grid);
    }
}

TEST_F(MapFileTest, ReaderFillsRowsFromTheLastDown) {
    PatternShape shape;
    MapGrid *grid = read_text("2 2 2 1 2 3 4 5 6 7 8 9 10 11 12", &shape);
    ASSERT_NE(grid, nullptr);
    // The first six numbers of the file belong to row 1 and the last six to row 0. The index i
    // runs through both rows as one block, so i = 2 is rows[1][0], which holds 1, 2, 3.
    const double expected[4][3] = {{7, 8, 9}, {10, 11, 12}, {1, 2, 3}, {4, 5, 6}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid->rows[0][i].x, expected[i][0]) << i;
        EXPECT_EQ(grid->rows[0][i].y, expected[i][1]) << i;
        EXPECT_EQ(grid->rows[0][i].z, expected[i][2]) << i;
    }
    grid_delete(grid);

    grid = read_text("0 1 1 1000.5 -1000.5 0", &shape);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rows[0][0].x, 1000.5);
    EXPECT_EQ(grid->rows[0][0].y, -1000.5);
    grid_delete(grid);
}

// A weight's text and the double it must give. When ok is false the whole map must be refused, not
// just the one number.
struct WeightCase {
    const char *text;  // the first weight of a 1 x 1 map
    bool ok;
    double x;  // when ok; NaN for "not a number"
};

// Each weight is the double nearest to its text, whatever the C library's scanf does with
// it, and the text is taken as "%lf" takes it.
TEST_F(MapFileTest, WeightsAreTheNearestDoubleInScanfSyntax) {
    // The hexadecimal literals name one exact double each, so a result that is off in the last bit
    // fails.
    const WeightCase cases[] = {
        // Decimals that a scanf which is not correctly rounded puts one double off.
        {"0.814637", true, 0x1.a11819d2391d5p-1},
        {"0.226618", true, 0x1.d01d19157abb9p-3},
        {"-0.290131", true, -0x1.291819d2391d5p-2},
        {"-0.843528", true, -0x1.afe2e6ea85447p-1},
        {"-.5", true, -0.5},
        {"00012.5e-1", true, 1.25},
        {"1e", true, 1},  // an exponent marker without digits is taken and ignored
        {"1e+", true, 1},
        {"0x1.8p1", true, 3},
        {"0x1.8p", true, 1.5},
        {"1e999", true, HUGE_VAL},
        {"-INFINITY", true, -HUGE_VAL},
        {"nan", true, std::nan("")},
        {".", false, 0},
        {"+-1", false, 0},
        {"0x", false, 0},
        {"infin", false, 0},
        {"1.5x", false, 0},  // 1.5, then "x" is not the next weight
        {"e5", false, 0},
    };
    for (const WeightCase &c : cases) {
        PatternShape shape;
        // The weight stands directly before " 2 3", so the reader also has to stop at the right
        // character: "1e 2 3" must give 1, 2 and 3, with the 2 not taken as the exponent.
        MapGrid *grid = read_text(std::string("0 1 1 ") + c.text + " 2 3", &shape);
        if (!c.ok) {
            EXPECT_EQ(grid, nullptr) << c.text;
            grid_delete(grid);
            continue;
        }
        ASSERT_NE(grid, nullptr) << c.text;
        // A NaN compares unequal to everything, itself included, so it needs a check of its own.
        if (std::isnan(c.x))
            EXPECT_TRUE(std::isnan(grid->rows[0][0].x)) << c.text;
        else
            EXPECT_EQ(grid->rows[0][0].x, c.x) << c.text;
        EXPECT_EQ(grid->rows[0][0].y, 2) << c.text;
        EXPECT_EQ(grid->rows[0][0].z, 3) << c.text;
        grid_delete(grid);
    }

    // A number longer than any weight is refused rather than read in part.
    PatternShape shape;
    // The value is an ordinary one, close to 0.111; its 2002 characters alone make it unreadable.
    EXPECT_EQ(read_text("0 1 1 0." + std::string(2000, '1') + " 2 3", &shape), nullptr);
}

// 46340 x 46340 is 2147395600 nodes, which still fits in an int32_t, so that text is refused for
// its length and not for its count. "0 2 2" needs 24 characters for four nodes and has 12 after
// the header. The last text needs 18 for three nodes and has 14, although the file as a whole,
// with its mark and header, is 22 bytes long.
TEST_F(MapFileTest, BadDimensionsFailBeforeAnythingIsAllocated) {
    // The last ones claim more nodes than the file has characters for, six a node.
    for (const char *text : {"0 0 5", "0 -2 3", "0 65536 65536", "0 46341 46341 1 2 3",
                             "0 4294967299 1 1 2 3", "3 46340 46340 1 2 3", "0 2 2 1 2 3 4 5 6",
                             "\xEF\xBB\xBF" "0 3 1 1 2 3 4 5 6 7"}) {
        // No allocation is made to fail here; the allocator only counts, and the count must stay
        // at 0.
        FailingAllocator::arm(0);
        FILE *f = stream_with(text);
        ASSERT_NE(f, nullptr);
        // Taken while the stream is open, as is the second reading, so the stream's own memory is
        // in both and cancels out.
        const long long before = heap_in_use();
        PatternShape shape;
        ErrorCode failure = ErrOk;
        EXPECT_EQ(map_file_read(f, &shape, &failure), nullptr) << text;
        EXPECT_EQ(failure, ErrFileRead) << text;
        EXPECT_EQ(FailingAllocator::calls, 0) << text;
        EXPECT_EQ(heap_in_use(), before) << text;
        std::fclose(f);
    }
}

#ifndef _WIN32
// A stream whose length is unknown (a pipe) cannot be held against the header: the memory
// then grows only with the numbers that really come.
TEST_F(MapFileTest, AHeaderOnAPipeCostsOnlyWhatItsNumbersTake) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string text = "3 46340 46340 1 2 3 4 5 6";
    // These few bytes fit in the pipe's buffer, so the write finishes although nobody reads yet.
    ASSERT_EQ(write(ends[1], text.data(), text.size()), ssize_t(text.size()));
    // The reader meets the end of the input only once the writing end is closed; with it open, the
    // read below would wait forever for more numbers.
    close(ends[1]);
    // From here the stream owns the descriptor, and the fclose at the end closes both.
    FILE *f = fdopen(ends[0], "r");
    ASSERT_NE(f, nullptr);
    FailingAllocator::arm(0);
    PatternShape shape;
    ErrorCode failure = ErrOk;
    EXPECT_EQ(map_file_read(f, &shape, &failure), nullptr);
    EXPECT_EQ(failure, ErrFileRead) << "too few numbers, not too little memory";
    // The header passes the check of the node count, and six numbers arrive, enough for two nodes.
    // The numbers run out before any memory is asked for the grid itself.
    EXPECT_EQ(FailingAllocator::calls, 0);
    std::fclose(f);
}
#endif

// Running out of memory is told apart from a bad file, so the user hears the real cause.
TEST_F(MapFileTest, FailuresSayWhetherTheFileOrTheMemoryFailed) {
    // The grid takes two allocations, first itself and then its nodes, and either can be made to
    // fail. The short file has 26 of the 27 numbers that 3 x 3 nodes need.
    const struct {
        const char *what;
        std::string text;
        int fail_at;  // the grid's allocation that fails, from 1; 0: none
        ErrorCode failure;
    } cases[] = {
        {"a complete file, no memory for the grid", k150x3, 1, ErrNoMemory},
        {"a complete file, no memory for its nodes", k150x3, 2, ErrNoMemory},
        {"a short file", "0 3 3 " + repeat("1 2 3 ", 8) + "1 2", 0, ErrFileRead},
        {"a bad header", "9 1 1 1 2 3", 0, ErrFileRead},
        {"a good file", "0 1 1 1 2 3", 0, ErrOk},
    };
    for (const auto &c : cases) {
        FailingAllocator::arm(c.fail_at);
        FILE *f = stream_with(c.text);
        ASSERT_NE(f, nullptr);
        PatternShape shape;
        // Starts with a code that no case expects, so the reader has to set it every time, to
        // ErrOk on success as well.
        ErrorCode failure = ErrUnknown;
        MapGrid *grid = map_file_read(f, &shape, &failure);
        EXPECT_EQ(grid != nullptr, c.failure == ErrOk) << c.what;
        EXPECT_EQ(failure, c.failure) << c.what;
        grid_delete(grid);
        std::fclose(f);
    }
}

TEST_F(MapFileTest, ShortFilesAndFailedAllocationsLeaveNothingAllocated) {
    const std::string short_file = "0 3 3 " + repeat("1 2 3 ", 8) + "1 2";
    // 0 reads the short file with memory to spare; 1 and 2 read the complete one and fail the
    // grid's first or second allocation. In the last case the first allocation has already
    // succeeded and must be given back.
    for (int fail_at : {0, 1, 2}) {
        FailingAllocator::arm(fail_at);
        const std::string &text = fail_at == 0 ? short_file : k150x3;
        FILE *f = stream_with(text);
        ASSERT_NE(f, nullptr);
        const long long before = heap_in_use();
        PatternShape shape;
        // Called without the third argument: the reason for a failure is optional.
        EXPECT_EQ(map_file_read(f, &shape), nullptr) << fail_at;
        EXPECT_EQ(heap_in_use(), before) << fail_at;
        std::fclose(f);
    }
}

}  // namespace

namespace {

// Every lattice but the default one writes one line after the last weight, and reads back
// into a grid of the same lattice; the default one writes today's bytes exactly (the
// layout test above).
TEST_F(MapFileTest, ALatticeLineFollowsTheLastWeightAndReadsBack) {
    const struct {
        int32_t lattice, edges;
        const char *line;
    } cases[] = {
        {LatticeRectangular, EdgesOpen, ""},
        {LatticeRectangular, EdgesWrapped, "lattice rectangular wrapped\n"},
        {LatticeHexagonal, EdgesOpen, "lattice hexagonal open\n"},
        {LatticeHexagonal, EdgesWrapped, "lattice hexagonal wrapped\n"},
    };
    for (const auto &c : cases) {
        MapGrid *grid = grid_filled(2, 2, 0.5, -0.25, 1);
        // A height of 2 is even, so the grid can take all four combinations.
        ASSERT_TRUE(grid_set_lattice(grid, c.lattice, c.edges));
        FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(map_file_write(f, ShapeCube, grid), 0);
        const std::string weights = repeat(" 0.500000 -0.250000  1.000000\n", 2);
        // Both rows hold the same weights, so one text serves for the two. The lattice line
        // follows the last weight directly, without the blank line that parts the rows.
        EXPECT_EQ(stream_contents(f), "7 2 2\n\n" + weights + "\n" + weights + c.line);
        std::rewind(f);
        PatternShape shape = ShapeSquare;
        MapGrid *back = map_file_read(f, &shape);
        std::fclose(f);
        ASSERT_NE(back, nullptr) << c.line;
        EXPECT_EQ(back->lattice, c.lattice) << c.line;
        EXPECT_EQ(back->edges, c.edges) << c.line;
        grid_delete(back);
        grid_delete(grid);
    }
}

TEST_F(MapFileTest, ALatticeLineMustNameALatticeTheGridCanHave) {
    const std::string map = "0 2 2 1 2 3 4 5 6 7 8 9 10 11 12";
    // What counts is the first word after the last weight. If it is not "lattice", the rest is
    // ignored and the grid is rectangular and open. If it is, two known words must follow, in
    // lower case and with any white space between them, or the whole map is refused; words after
    // those are ignored.
    const struct {
        const char *after;
        bool ok;
        int32_t lattice, edges;
    } cases[] = {
        {"", true, LatticeRectangular, EdgesOpen},
        {"\nsomething else entirely", true, LatticeRectangular, EdgesOpen},
        {" 13 14 15", true, LatticeRectangular, EdgesOpen},
        {"\nlattice hexagonal wrapped", true, LatticeHexagonal, EdgesWrapped},
        {"\n\n  lattice   rectangular\twrapped\n", true, LatticeRectangular, EdgesWrapped},
        {"\nlattice hexagonal open trailing words", true, LatticeHexagonal, EdgesOpen},
        {"\nlattice hexagonal", false, 0, 0},
        {"\nlattice triangular open", false, 0, 0},
        {"\nlattice hexagonal round", false, 0, 0},
        {"\nlattice Hexagonal open", false, 0, 0},
        {"\nlattice", false, 0, 0},
    };
    for (const auto &c : cases) {
        PatternShape shape = PatternShape(-5);
        MapGrid *grid = read_text(map + c.after, &shape);
        EXPECT_EQ(grid != nullptr, c.ok) << '"' << c.after << '"';
        if (grid) {
            EXPECT_EQ(grid->lattice, c.lattice) << c.after;
            EXPECT_EQ(grid->edges, c.edges) << c.after;
        } else {
            // The lattice line comes after all the weights, so even a failure this late must leave
            // the caller's shape untouched.
            EXPECT_EQ(shape, PatternShape(-5));
        }
        grid_delete(grid);
    }
    // A hexagonal torus needs an even height.
    EXPECT_EQ(read_text("0 1 3 1 2 3 4 5 6 7 8 9\nlattice hexagonal wrapped\n", nullptr), nullptr);
    PatternShape shape;
    // The same line with two rows instead of three is accepted, which shows that the refusal above
    // is due to the height and not to the width of 1.
    MapGrid *even = read_text("0 1 2 1 2 3 4 5 6\nlattice hexagonal wrapped\n", &shape);
    ASSERT_NE(even, nullptr);
    grid_delete(even);
}

}  // namespace
