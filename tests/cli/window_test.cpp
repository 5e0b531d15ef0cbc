// The promise between the two programs: for a seed and settings, vank-train --steps K
// writes the same map file, byte for byte, as the window does after Start Training, K
// steps, Stop Training and Save Map, and its --png picture is the window's Export Picture
// at the same client size after the same camera moves. The window is driven through WinMain
// on the headless backend, as a user drives it (tests/shell/window_run.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/train.h"
#include "tests/shell/window_run.h"

namespace fs = std::filesystem;

namespace {

std::string read_bytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A mouse drag's angle in degrees, written so that vank-train reads back the very double
// the drag computes: the drag turns by dx * (64 / xs) degrees, xs being 0.476 of the client
// width.
std::string drag_degrees(int pixels, int client_width) {
    const double k = 64 / (client_width * 0.476);
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", pixels * k);
    return text;
}

int train(const std::vector<std::string> &arguments) {
    std::vector<const char *> argv;
    for (const std::string &a : arguments) argv.push_back(a.c_str());
    return train_main(int(argv.size()), argv.data());
}

class WindowAndTrainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir = fs::temp_directory_path() / ("vank_cli_window_" + std::to_string(random()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        headless_reset();
        app_reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string at(const std::string &name) const { return (dir / name).string(); }
    fs::path dir;
};

struct Case {
    const char *name;
    WindowUser user;                     // save and export paths are filled in
    std::vector<std::string> arguments;  // vank-train's, without --out and --png
};

TEST_F(WindowAndTrainerTest, SameMapFileAndSamePicture) {
    std::vector<Case> cases;
    {
        Case c{"start-up settings, one step a batch", {}, {"--seed", "1", "--steps", "37"}};
        c.user.steps = 37;
        cases.push_back(c);
    }
    {
        Case c{"sphere, Gaussian, batches of 100, camera moved", {}, {}};
        WindowUser &u = c.user;
        u.shape = ShapeSphere;
        u.width = u.height = "20";
        u.rate = "0.5";
        u.radius = "4";
        u.radius_decay = "-0.3";
        u.patterns = "100";
        u.steps = 3000;
        u.client_width = 400;
        u.client_height = 300;
        u.drags = {{WM_LBUTTONDOWN, WM_LBUTTONUP, MK_SHIFT, 0, 30},   // tilt
                   {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_SHIFT, -20, 0},  // turn
                   {WM_MBUTTONDOWN, WM_MBUTTONUP, 0, 15, 0}};         // roll
        c.arguments = {"--seed", "7", "--shape", "sphere", "--size", "20x20", "--rate", "0.5",
                       "--radius", "4", "--radius-decay", "-0.3", "--steps", "3000", "--view",
                       "400x300", "--tilt", drag_degrees(30, 400), "--turn",
                       drag_degrees(-20, 400), "--roll", drag_degrees(15, 400)};
        cases.push_back(c);
    }
    {
        Case c{"triangle, rectangular, exponential decays", {}, {}};
        WindowUser &u = c.user;
        u.shape = ShapeTriangle;
        u.width = "13";
        u.height = "7";
        u.neighborhood = 0;
        u.rate_decay = "0.999";
        u.radius = "2";
        u.radius_decay = "0.9995";
        u.patterns = "7";
        u.steps = 700;
        u.client_width = 250;
        u.client_height = 180;
        c.arguments = {"--seed",       "4294967295", "--shape",  "1",      "--size",
                       "13x7",         "--neighborhood", "rect", "--rate-decay", "0.999",
                       "--radius",     "2",          "--radius-decay", "0.9995", "--steps",
                       "700",          "--view",     "250x180"};
        cases.push_back(c);
    }
    {
        // The View menu's colours, through the camera.
        Case c{"sphere with depth shading and colour by stretch", {}, {}};
        WindowUser &u = c.user;
        u.shape = ShapeSphere;
        u.radius = "4";
        u.patterns = "50";
        u.steps = 500;
        u.drags = {{WM_LBUTTONDOWN, WM_LBUTTONUP, MK_SHIFT, 0, 25}};
        u.view_items = {IDM_DEPTH_SHADING, IDM_COLOR_BY_STRETCH};
        c.arguments = {"--seed", "3", "--shape", "sphere", "--radius", "4", "--steps", "500",
                       "--tilt", drag_degrees(25, 319), "--depth-shading", "--stretch"};
        cases.push_back(c);
    }
    {
        Case c{"a flat map colour by stretch", {}, {}};
        WindowUser &u = c.user;
        u.patterns = "20";
        u.steps = 200;
        u.view_items = {IDM_COLOR_BY_STRETCH};
        c.arguments = {"--seed", "5", "--steps", "200", "--stretch"};
        cases.push_back(c);
    }
    {
        // Values beyond the dialogs' limits: the window and vank-train limit them alike.
        Case c{"cosine at the largest dialog size, limited values", {}, {}};
        WindowUser &u = c.user;
        u.shape = ShapeCosine;
        u.width = u.height = "100";
        u.weight_range = "250";
        u.rate = "50";
        u.radius = "-3";
        u.patterns = "50";
        u.steps = 100;
        c.arguments = {"--seed", "99", "--shape", "cosine", "--size", "100x100", "--weight-range",
                       "250", "--rate", "50", "--radius", "-3", "--steps", "100", "--quiet"};
        cases.push_back(c);
    }

    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string seed = c.arguments.empty() ? "7" : c.arguments[1];
        c.user.save_path = at("window.som");
        c.user.export_path = at("window.png");
        // Each run writes new files: over the last case's, the save chooser would ask first.
        std::remove(c.user.save_path.c_str());
        std::remove(c.user.export_path.c_str());
        const WindowRunResult window = window_run(("--seed " + seed).c_str(), c.user);
        ASSERT_EQ(window.exit_code, 0);
        ASSERT_EQ(window.steps, c.user.steps) << "the batches make exactly K steps";
        EXPECT_EQ(window.boxes, std::vector<std::string>());
        headless_reset();

        std::vector<std::string> arguments = c.arguments;
        if (arguments.empty()) arguments = {"--seed", "7"};
        arguments.insert(arguments.end(), {"--out", at("train.som"), "--png", at("train.png")});
        ASSERT_EQ(train(arguments), 0);

        const std::string window_map = read_bytes(dir / "window.som");
        ASSERT_FALSE(window_map.empty());
        EXPECT_TRUE(window_map == read_bytes(dir / "train.som")) << "the map files differ";
        const std::string window_picture = read_bytes(dir / "window.png");
        ASSERT_FALSE(window_picture.empty());
        EXPECT_TRUE(window_picture == read_bytes(dir / "train.png")) << "the pictures differ";
    }
}

TEST_F(WindowAndTrainerTest, TrainingALoadedMapGoesOnTheSameWay) {
    ASSERT_EQ(train({"--seed", "5", "--shape", "cube", "--size", "9x11", "--steps", "400",
                     "--out", at("start.som")}),
              0);
    WindowUser user;
    user.load_path = at("start.som");
    user.patterns = "20";
    user.steps = 600;
    user.save_path = at("window.som");
    ASSERT_EQ(window_run("--seed 6", user).exit_code, 0);
    headless_reset();
    ASSERT_EQ(train({"--seed", "6", "--load", at("start.som"), "--steps", "600", "--out",
                     at("train.som")}),
              0);
    const std::string window_map = read_bytes(dir / "window.som");
    ASSERT_EQ(window_map.substr(0, 7), "7 9 11\n") << "the loaded map's shape and size";
    EXPECT_TRUE(window_map == read_bytes(dir / "train.som")) << "the map files differ";
    EXPECT_FALSE(window_map == read_bytes(dir / "start.som")) << "the map was trained";
}

}  // namespace
