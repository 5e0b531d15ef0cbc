// The icon the build draws: each PNG of the icon theme is a square picture on a clear
// background with soft edges and a dark net, and vank.ico holds the same pixels at the
// same sizes, as bitmaps with their opacity mask and, at 256, as the PNG itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb_image.h>

namespace {

// Reads the built PNGs and vank.ico from VANK_ICON_DIR and checks them byte by byte and pixel by
// pixel. theme_icon loads one PNG and decodes it to RGBA; the first test judges those pixels
// directly, and the second takes them as the reference for the matching entry in the .ico. A
// helper that fails records a non-fatal failure and returns an empty Picture, so the tests assert
// on size before they index pixels. The order of the sizes here is also the order in which the
// .ico has to list its entries.
const int kSizes[] = {48, 128, 256};

struct Picture {
    int size = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
};

// A file that cannot be opened yields an empty vector, not an error, so callers check the length
// before reading.
std::vector<uint8_t> read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Picture decode_png(const uint8_t *bytes, size_t length) {
    Picture p;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file stores, so the alpha byte is there to read even
    // if the PNG has none of its own.
    uint8_t *pixels = stbi_load_from_memory(bytes, int(length), &w, &h, &channels, 4);
    if (!pixels) {
        ADD_FAILURE() << "not a PNG: " << stbi_failure_reason();
        return p;
    }
    EXPECT_EQ(w, h);
    // Only the width is kept, so size describes both sides just when the check above holds.
    p.size = w;
    p.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return p;
}

Picture theme_icon(int size) {
    const std::vector<uint8_t> bytes =
        read_bytes(std::string(VANK_ICON_DIR) + "/vank-" + std::to_string(size) + ".png");
    if (bytes.empty()) {
        ADD_FAILURE() << "no vank-" << size << ".png";
        return Picture();
    }
    return decode_png(bytes.data(), bytes.size());
}

// Little-endian reads without a range check: at + 1 (at + 3 for u32) must lie inside b. Bytes 20
// 00 give 32.
uint32_t u16(const std::vector<uint8_t> &b, size_t at) { return b[at] | uint32_t(b[at + 1]) << 8; }
uint32_t u32(const std::vector<uint8_t> &b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

TEST(Icon, EachSizeIsTheNetOnTheSphereOnAClearBackground) {
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        const Picture p = theme_icon(size);
        ASSERT_EQ(p.size, size);
        // Alpha is the fourth byte of a pixel: at 48 the centre (24, 24) is byte (24 * 48 + 24) *
        // 4 + 3 = 4707.
        auto alpha = [&](int x, int y) { return p.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3]; };
        for (int corner : {0, size - 1}) {
            EXPECT_EQ(alpha(corner, 0), 0);
            EXPECT_EQ(alpha(corner, size - 1), 0);
        }
        EXPECT_EQ(alpha(size / 2, size / 2), 255);
        int soft = 0, dark = 0, light = 0;
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            // The sum runs from 0 to 765, so dark means below about 83 a channel and light above
            // about 183. Only opaque pixels count for either, which keeps the blended rim out of
            // both.
            const int sum = p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2];
            if (p.rgba[i + 3] > 0 && p.rgba[i + 3] < 255) ++soft;
            if (p.rgba[i + 3] == 255 && sum < 250) ++dark;
            if (p.rgba[i + 3] == 255 && sum > 550) ++light;
        }
        EXPECT_GT(soft, size) << "a soft rim all round";
        EXPECT_GT(dark, size) << "the net's near side";
        EXPECT_GT(light, size) << "the lit sphere";
    }
}

TEST(Icon, TheWindowsIconHoldsTheSamePictures) {
    const std::vector<uint8_t> ico = read_bytes(std::string(VANK_ICON_DIR) + "/vank.ico");
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(u16(ico, 0), 0u);
    EXPECT_EQ(u16(ico, 2), 1u);  // an icon
    // Fatal, because the loop below reads exactly three directory entries.
    ASSERT_EQ(u16(ico, 4), 3u);
    for (int i = 0; i < 3; ++i) {
        const int size = kSizes[i];
        SCOPED_TRACE(size);
        // The 16-byte entries follow the 6-byte header, so they start at 6, 22 and 38.
        const size_t entry = 6 + 16 * size_t(i);
        ASSERT_LE(entry + 16, ico.size());
        EXPECT_EQ(ico[entry], size & 0xff);  // 256 is written as 0
        EXPECT_EQ(ico[entry + 1], size & 0xff);
        EXPECT_EQ(u16(ico, entry + 4), 1u);
        EXPECT_EQ(u16(ico, entry + 6), 32u);
        // The offset counts from the start of the file, not from the directory.
        const size_t length = u32(ico, entry + 8), at = u32(ico, entry + 12);
        // Guards the reads of the picture data below.
        ASSERT_LE(at + length, ico.size());
        const Picture expected = theme_icon(size);
        ASSERT_EQ(expected.size, size);

        if (size == 256) {
            // The pixels are compared after decoding, so the two PNGs may be compressed
            // differently and still pass.
            const Picture png = decode_png(&ico[at], length);
            EXPECT_EQ(png.size, size);
            EXPECT_TRUE(png.rgba == expected.rgba) << "the 256-pixel PNG differs from the theme's";
            continue;
        }
        // A 40-byte bitmap header opens the entry: width at 4, height at 8, bits per pixel at 14.
        ASSERT_EQ(u32(ico, at), 40u);
        EXPECT_EQ(u32(ico, at + 4), uint32_t(size));
        EXPECT_EQ(u32(ico, at + 8), uint32_t(2 * size));  // colour rows and mask rows
        EXPECT_EQ(u16(ico, at + 14), 32u);
        // A mask row has one bit per pixel and is padded to a multiple of 4 bytes: 48 pixels take
        // 79 / 32 * 4 = 8 bytes, 128 take 16.
        const size_t mask_stride = size_t(size + 31) / 32 * 4;
        // At 48 this is 40 + 9216 + 384 = 9640 bytes. It also keeps the pixel loop below inside
        // the entry.
        ASSERT_EQ(length, 40 + size_t(size) * size_t(size) * 4 + mask_stride * size_t(size));
        int differing = 0, wrong_mask = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const size_t row = size_t(size - 1 - y);  // bottom-up
                const uint8_t *bgra = &ico[at + 40 + (row * size_t(size) + size_t(x)) * 4];
                const uint8_t *rgba = &expected.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
                // The bitmap stores blue first, so bytes 0 and 2 change places against the PNG's
                // RGBA.
                if (bgra[2] != rgba[0] || bgra[1] != rgba[1] || bgra[0] != rgba[2] || bgra[3] != rgba[3])
                    ++differing;
                // The mask follows the colour rows and is bottom-up as well. The leftmost pixel is
                // the top bit: x = 10 is byte 1, shifted right by 5.
                const uint8_t mask = ico[at + 40 + size_t(size) * size_t(size) * 4 + row * mask_stride + size_t(x / 8)];
                const bool clear = (mask >> (7 - x % 8)) & 1;
                // A set bit means fully transparent. A soft rim pixel, even with alpha 1, must
                // have its bit clear.
                if (clear != (rgba[3] == 0)) ++wrong_mask;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(wrong_mask, 0);
    }
}

}  // namespace
