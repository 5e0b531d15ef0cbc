// grid_draw through a recording plot callback: the order of the two passes, the indices
// that start polylines, and the breaks at nodes that have no point on the screen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "tests/view/grid_fixture.h"
#include "view/camera.h"
#include "view/draw.h"

namespace {

struct Call {
    double sx, sy;
    int index;
    bool operator==(const Call &o) const {
        // Bit-equal points: the plot must get exactly the node's stored position.
        return std::memcmp(&sx, &o.sx, sizeof sx) == 0 && std::memcmp(&sy, &o.sy, sizeof sy) == 0 &&
               index == o.index;
    }
};

std::ostream &operator<<(std::ostream &os, const Call &c) {
    return os << "(" << c.sx << ", " << c.sy << ", " << c.index << ")";
}

std::vector<Call> calls;

void record(double sx, double sy, int index) { calls.push_back({sx, sy, index}); }

// The calls expected for (row, column, index) triples, at the nodes' stored positions.
std::vector<Call> expected_calls(TestGrid &g, std::initializer_list<std::array<int, 3>> rci) {
    std::vector<Call> out;
    for (const auto &t : rci) {
        const MapNode &n = g.at(t[0], t[1]);
        out.push_back({n.sx, n.sy, t[2]});
    }
    return out;
}

TEST(GridDraw, FlatGridRowsThenColumnsFromLastToFirst) {
    TestGrid g(3, 2, [](int r, int c, MapNode &n) {
        n.x = c;
        n.y = r * 10;
    });
    calls.clear();
    grid_draw(&g.grid, nullptr, record);
    std::vector<Call> want = {
        // rows, last first; columns left to right
        {0, 10, 0}, {1, 10, 1}, {2, 10, 2}, {0, 0, 0}, {1, 0, 1}, {2, 0, 2},
        // columns, last first; rows bottom to top
        {2, 0, 0}, {2, 10, 1}, {1, 0, 0}, {1, 10, 1}, {0, 0, 0}, {0, 10, 1}};
    EXPECT_EQ(calls, want);
    for (const MapNode &n : g.nodes) EXPECT_EQ(n.code, 0);
}

// The hexagonal net: rows and columns as on the rectangular one, then the zigzags from the
// last (z = width) to the first, each up the rows through (r, z - (r & 1)): every node's
// link to its other upper neighbour. A zigzag breaks where it leaves the grid. A torus
// draws the same: no links round its edges.
TEST(GridDraw, HexagonalNetAddsTheZigzags) {
    for (int32_t edges : {EdgesOpen, EdgesWrapped}) {
        TestGrid g(3, 2, [](int r, int c, MapNode &n) {
            n.x = c + 0.5 * (r & 1);
            n.y = r * 10;
        });
        g.grid.lattice = LatticeHexagonal;
        g.grid.edges = edges;
        calls.clear();
        grid_draw(&g.grid, nullptr, record);
        const std::vector<Call> want = expected_calls(
            g, {// rows
                {1, 0, 0}, {1, 1, 1}, {1, 2, 2}, {0, 0, 0}, {0, 1, 1}, {0, 2, 2},
                // columns
                {0, 2, 0}, {1, 2, 1}, {0, 1, 0}, {1, 1, 1}, {0, 0, 0}, {1, 0, 1},
                // zigzags 3 (only row 1's last node), 2, 1 and 0 (only row 0's first)
                {1, 2, 0}, {0, 2, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 1}, {0, 0, 0}});
        EXPECT_EQ(calls, want) << "edges " << edges;
    }
}

TEST(GridDraw, ThroughTheCameraEveryNodeIsProjectedOnce) {
    ViewCamera *camera = camera_create();
    ASSERT_NE(camera, nullptr);
    camera_reset_view(camera);
    TestGrid g(2, 2, [](int r, int c, MapNode &n) {
        n.x = c - 0.5;
        n.y = r - 0.5;
        n.z = 0.25 * (r + c);
    });
    calls.clear();
    grid_draw(&g.grid, camera, record);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            MapNode &n = g.at(r, c);
            double sx, sy;
            int code = camera_project(camera, n.x, n.y, n.z, &sx, &sy);
            EXPECT_EQ(n.code, code);
            EXPECT_EQ(n.sx, sx);
            EXPECT_EQ(n.sy, sy);
        }
    EXPECT_EQ(calls, expected_calls(g, {{1, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 1, 1},
                                        {0, 1, 0}, {1, 1, 1}, {0, 0, 0}, {1, 0, 1}}));
    camera_delete(camera);
}

TEST(GridDraw, NodesBehindTheCameraBreakTheirLines) {
    ViewCamera *camera = camera_create();
    ASSERT_NE(camera, nullptr);
    camera_reset_view(camera);  // the eye is at height 5
    TestGrid g(3, 3, [](int r, int c, MapNode &n) {
        n.x = (c - 1) * 0.5;
        n.y = (r - 1) * 0.5;
        n.z = 0;
        n.sx = n.sy = 1e9;  // stale positions from an earlier drawing
    });
    g.at(1, 1).z = 6;  // behind the eye
    g.at(2, 0).z = 6;
    calls.clear();
    grid_draw(&g.grid, camera, record);
    EXPECT_EQ(g.at(1, 1).code, -1);
    EXPECT_EQ(g.at(2, 0).code, -1);
    EXPECT_EQ(calls, expected_calls(g, {
                                           {2, 1, 0}, {2, 2, 2},             // row 2
                                           {1, 0, 0}, {1, 2, 0},             // row 1
                                           {0, 0, 0}, {0, 1, 1}, {0, 2, 2},  // row 0
                                           {0, 2, 0}, {1, 2, 1}, {2, 2, 2},  // column 2
                                           {0, 1, 0}, {2, 1, 0},             // column 1
                                           {0, 0, 0}, {1, 0, 1},             // column 0
                                       }));
    for (const Call &c : calls) EXPECT_NE(c.sx, 1e9) << "a stale position was plotted";
    camera_delete(camera);
}

TEST(GridDraw, WeightsThatAreNotFiniteBreakTheLine) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double bad;
        int column;             // of the bad node in a row of four
        std::vector<int> plot;  // the indices the row pass gives the other nodes
    };
    const std::vector<Case> cases = {
        {nan, 1, {0, 0, 3}}, {inf, 0, {0, 2, 3}}, {-inf, 3, {0, 1, 2}}, {nan, 2, {0, 1, 0}}};
    ViewCamera *camera = camera_create();
    ASSERT_NE(camera, nullptr);
    camera_reset_view(camera);
    for (const Case &c : cases)
        for (const ViewCamera *through : {static_cast<const ViewCamera *>(nullptr),
                                          static_cast<const ViewCamera *>(camera)}) {
            TestGrid g(4, 1, [&](int, int col, MapNode &n) {
                n.x = col * 0.25;
                if (col == c.column) n.x = c.bad;
            });
            calls.clear();
            grid_draw(&g.grid, through, record);
            EXPECT_EQ(g.at(0, c.column).code, -1);
            ASSERT_EQ(calls.size(), 6u) << "three in the row pass, three one-node columns";
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(calls[size_t(i)].index, c.plot[size_t(i)]);
                EXPECT_TRUE(std::isfinite(calls[size_t(i)].sx));
            }
            for (int i = 3; i < 6; ++i) EXPECT_EQ(calls[size_t(i)].index, 0);
        }
    camera_delete(camera);
}

TEST(GridDraw, NothingToPlotWhenNoNodeCanBeProjected) {
    ViewCamera *camera = camera_create();
    ASSERT_NE(camera, nullptr);
    camera_reset_view(camera);
    TestGrid g(3, 2, [](int, int, MapNode &n) { n.z = 7; });
    calls.clear();
    grid_draw(&g.grid, camera, record);
    EXPECT_TRUE(calls.empty());
    camera_delete(camera);
}

// The projection of a whole grid gives every node the bits camera_project gives it, the
// code included, and leaves the stale sx and sy of a node that cannot be projected: over
// weights near and far, just inside and outside the depth range, behind the eye, not
// finite or overflowing, through turned and tilted cameras, and a node count that is no
// multiple of four.
TEST(GridDraw, ProjectionMatchesCameraProjectBitForBit) {
    ViewCamera *camera = camera_create();
    ASSERT_NE(camera, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::mt19937_64 random(99);
    auto weight = [&]() {
        switch (random() % 8) {
        case 0: return std::ldexp(double(int64_t(random() >> 11) - (int64_t(1) << 52)), -52);
        case 1: return std::ldexp(double(int64_t(random() % 2001) - 1000), int(random() % 40) - 20);
        case 2: return (random() % 2 ? 1.0 : -1.0) * std::ldexp(1.0, int(random() % 2000) - 1000);
        case 3: return random() % 3 == 0 ? nan : random() % 2 ? inf : -inf;
        case 4: return 5.0 + std::ldexp(double(int64_t(random() % 9) - 4), -50);  // the eye's height
        default: return std::ldexp(double(int64_t(random() >> 11)), -53) * 4 - 2;
        }
    };
    for (int view_kind = 0; view_kind < 4; ++view_kind) {
        camera_reset_view(camera);
        if (view_kind > 0) {
            camera_tilt(camera, 0.3 * view_kind, 3);
            camera_turn(camera, 0.7 * view_kind, 3);
        }
        if (view_kind == 3) camera_set_lens(camera, 1.1, 4.0, 6.0);  // nodes cross near and far
        TestGrid g(37, 11, [&](int, int, MapNode &n) {
            n.x = weight();
            n.y = weight();
            n.z = weight();
            n.sx = 1e9 + random() % 100;  // stale, from an earlier drawing
            n.sy = -1e9;
        });
        std::vector<MapNode> want = g.nodes;
        for (MapNode &n : want) {
            n.code = camera_project(camera, n.x, n.y, n.z, &n.sx, &n.sy);
            if (n.code != -1 && !(std::isfinite(n.sx) && std::isfinite(n.sy))) n.code = -1;
        }
        grid_project(&g.grid, camera);
        for (size_t k = 0; k < want.size(); ++k) {
            const MapNode &a = g.nodes[k], &b = want[k];
            ASSERT_EQ(a.code, b.code) << "view " << view_kind << ", node " << k;
            ASSERT_EQ(std::memcmp(&a.sx, &b.sx, sizeof a.sx), 0) << "view " << view_kind << ", node " << k;
            ASSERT_EQ(std::memcmp(&a.sy, &b.sy, sizeof a.sy), 0) << "view " << view_kind << ", node " << k;
        }
    }
    camera_delete(camera);
}

}  // namespace
