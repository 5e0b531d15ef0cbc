// Pictures of the scene through whichever GDI the build has (the software one here, the
// real one on Windows), and their PNG files decoded again with stb's reader and compared
// with the picture in memory, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/state.h"
#include "io/file_save.h"
#include "view/picture.h"
#include "view/scene.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "grid_fixture.h"
#include "view/camera.h"

namespace {

const uint32_t kWhite = 0x00ffffff, kGrey = 0x00c0c0c0, kBlack = 0;

std::string temp_path(const char *name) { return ::testing::TempDir() + name; }

uint32_t at(const ScenePicture &p, int x, int y) { return p.pixels[size_t(y) * p.width + x]; }

// The file decoded as 8-bit RGB, as 0x00RRGGBB pixels; empty when it is no PNG.
std::vector<uint32_t> decode(const std::string &path, int *width, int *height) {
    int channels = 0;
    unsigned char *rgb = stbi_load(path.c_str(), width, height, &channels, 3);
    std::vector<uint32_t> pixels;
    if (!rgb) return pixels;
    for (int i = 0; i < *width * *height; ++i)
        pixels.push_back(uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 |
                         rgb[3 * i + 2]);
    stbi_image_free(rgb);
    return pixels;
}

TEST(ScenePicture, TheTriangleStandsUprightInTheWindowsColours) {
    ScenePicture picture;
    ASSERT_EQ(scene_picture(Scene{ShapeTriangle, nullptr, nullptr}, 319, 319, nullptr, &picture),
              ErrOk);
    ASSERT_EQ(picture.width, 319);
    ASSERT_EQ(picture.height, 319);
    // The apex at the top middle, the base at the bottom: a picture read upside down or
    // from the wrong rows shows otherwise.
    EXPECT_EQ(at(picture, 160, 8), kGrey);
    EXPECT_EQ(at(picture, 8, 311), kGrey);
    EXPECT_EQ(at(picture, 311, 311), kGrey);
    EXPECT_EQ(at(picture, 8, 8), kWhite);
    EXPECT_EQ(at(picture, 160, 311), kGrey);
    EXPECT_EQ(at(picture, 160, 160), kWhite);
    for (int i = 0; i < picture.width * picture.height; ++i)
        ASSERT_TRUE(picture.pixels[i] == kWhite || picture.pixels[i] == kGrey) << i;
}

TEST(ScenePicture, ASpatialMapIsSeenThroughTheCamera) {
    // A 3 x 3 net spanning the pattern square, seen from the reset view: its black lines
    // lie within the square's projection, centred.
    TestGrid grid(3, 3, [](int r, int c, MapNode &n) {
        n.x = c - 1.0;
        n.y = r - 1.0;
    });
    ViewCamera *camera = camera_create();
    ASSERT_NE(camera, nullptr);
    camera_reset_view(camera);
    ScenePicture picture;
    ASSERT_EQ(scene_picture(Scene{ShapeCube, &grid.grid, camera}, 200, 200, nullptr, &picture),
              ErrOk);
    EXPECT_EQ(at(picture, 100, 100), kBlack) << "the middle row and column cross there";
    EXPECT_EQ(at(picture, 2, 2), kWhite);
    EXPECT_EQ(grid.at(1, 1).code, 0);

    ScenePicture without_camera;
    ASSERT_EQ(scene_picture(Scene{ShapeCube, &grid.grid, nullptr}, 200, 200, nullptr,
                            &without_camera),
              ErrOk);
    EXPECT_EQ(at(without_camera, 100, 100), kWhite) << "a spatial map needs the camera";
    camera_delete(camera);
}

TEST(PicturePng, DecodesToTheSamePixels) {
    ScenePicture colours;
    colours.width = 5;
    colours.height = 3;
    colours.pixels.reset(new uint32_t[15]);
    // Distinct channels in every pixel, so an exchange of red and blue or of rows shows.
    for (int i = 0; i < 15; ++i) colours.pixels[i] = uint32_t(0x102030 * (i + 1)) & 0xffffff;

    TestGrid grid(10, 7, [](int r, int c, MapNode &n) {
        n.x = c / 4.5 - 1 + r * 0.03;
        n.y = r / 3.0 - 1;
    });
    ScenePicture scene;
    ASSERT_EQ(scene_picture(Scene{ShapeCircle, &grid.grid, nullptr}, 177, 95, nullptr, &scene),
              ErrOk);

    for (const ScenePicture *picture : {&colours, &scene}) {
        const std::string path = temp_path("vank_picture.png");
        ASSERT_EQ(file_save(path.c_str(), picture_write_png, picture), ErrOk);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = decode(path, &width, &height);
        ASSERT_EQ(width, picture->width);
        ASSERT_EQ(height, picture->height);
        ASSERT_EQ(pixels.size(), size_t(width) * height);
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], picture->pixels[i]) << "pixel " << i << " of " << width << "x"
                                                     << height;
        std::remove(path.c_str());
    }
}

TEST(PicturePng, AStreamThatCannotBeWrittenIsAFailure) {
    ScenePicture picture;
    ASSERT_EQ(scene_picture(Scene{ShapeSquare, nullptr, nullptr}, 20, 20, nullptr, &picture),
              ErrOk);
    const std::string path = temp_path("vank_read_only.png");
    FILE *make = std::fopen(path.c_str(), "w");
    ASSERT_NE(make, nullptr);
    std::fclose(make);
    FILE *reading = std::fopen(path.c_str(), "r");
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(picture_write_png(reading, &picture), -1);
    std::fclose(reading);
    std::remove(path.c_str());

    ScenePicture empty;
    FILE *sink = std::fopen(path.c_str(), "wb");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(picture_write_png(sink, &empty), -1);
    std::fclose(sink);
    std::remove(path.c_str());
}

}  // namespace
