// Decoding the BMP files a script names: the depths the About picture and other tools
// write, both row orders, and files that are damaged in each way the reader checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rc/rc_script.h"
#include "tests/platform/rc/rc_test_util.h"

namespace {

// Builds BMP files in memory, passes their bytes to rc_decode_bmp and checks the decoded size and
// pixels, or the exact error text. Good files come from bmp_file, except for one with the older
// 12-byte header, which is put together field by field. Nearly all the damaged files are one good
// 4-bit file with a few bytes overwritten or its end cut off. Expected pixels are worked out from
// the same palette and values that built the file, so each good case states its picture once.
std::vector<unsigned char> bytes_of(const std::string &s) { return {s.begin(), s.end()}; }

// Pixels expected from `values` (rows top to bottom) under `palette`.
std::vector<uint32_t> through(const std::vector<uint32_t> &palette, const std::vector<uint32_t> &values) {
    std::vector<uint32_t> out;
    // An empty palette marks the 24- and 32-bit cases, whose values are colours already. Otherwise
    // each value must be a valid index, since palette[v] is not range-checked.
    for (uint32_t v : values) out.push_back(palette.empty() ? v : palette[v]);
    return out;
}

std::vector<uint32_t> sixteen_colours() {
    std::vector<uint32_t> p;
    // Gives 16 different colours whose red differs from blue except in entry 0, so a wrong index
    // or swapped channels shows: entry 1 is 0x0f0f0f ^ 0x100000 = 0x1f0f0f.
    for (uint32_t i = 0; i < 16; ++i) p.push_back(i * 0x0f0f0fu ^ (i << 20));
    return p;
}

TEST(RcBmp, DecodesEachDepthAndRowOrder) {
    struct Case {
        const char *what;
        int bits, width, height;
        std::vector<uint32_t> palette;
        std::vector<uint32_t> values;
        bool top_down;
        uint32_t colours_used;
    };
    const std::vector<uint32_t> p16 = sixteen_colours();
    const Case cases[] = {
        // 3 pixels of 4 bits: 12 bits, padded to a 4-byte row.
        {"4 bits, bottom-up", 4, 3, 2, p16, {0, 15, 7, 8, 1, 14}, false, 0},
        {"4 bits, top-down", 4, 3, 2, p16, {0, 15, 7, 8, 1, 14}, true, 0},
        {"8 bits, short palette", 8, 5, 2, {0xff0000, 0x00ff00, 0x0000ff}, {0, 1, 2, 1, 0, 2, 2, 2, 0, 1},
         false, 3},
        {"1 bit", 1, 10, 1, {0x000000, 0xffffff}, {1, 0, 1, 1, 0, 0, 0, 1, 0, 1}, false, 0},
        // 3 pixels of 24 bits: 9 bytes, padded to 12.
        {"24 bits", 24, 3, 2, {}, {0x102030, 0x405060, 0x708090, 0xa0b0c0, 0xd0e0f0, 0x010203}, false, 0},
        {"32 bits", 32, 2, 2, {}, {0x102030, 0x405060, 0x708090, 0xa0b0c0}, true, 0},
    };
    for (const Case &c : cases) {
        const std::string file = bmp_file(c.bits, c.width, c.height, c.palette, c.values, c.top_down,
                                          c.colours_used);
        RcScriptBitmap b;
        std::string error;
        ASSERT_TRUE(rc_decode_bmp(bytes_of(file), &b, &error)) << c.what << ": " << error;
        EXPECT_EQ(b.width, c.width) << c.what;
        EXPECT_EQ(b.height, c.height) << c.what;
        // Expected rows run top to bottom for both row orders, so a decoder that forgot to turn
        // bottom-up files over would fail here.
        EXPECT_EQ(b.pixels, through(c.palette, c.values)) << c.what;
    }
}

TEST(RcBmp, DecodesTheOldCoreHeader) {
    // 12-byte header, 3-byte palette entries: 2 x 1 pixels at 1 bit.
    std::string b = "BM";
    put32(&b, 14 + 12 + 6 + 4);
    put32(&b, 0);
    put32(&b, 14 + 12 + 6);
    put32(&b, 12);
    put16(&b, 2);
    put16(&b, 1);
    put16(&b, 1);
    put16(&b, 1);
    b += std::string("\x30\x20\x10\xf0\xe0\xd0", 6);  // blue, green, red
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. 0x40 is binary 01000000: pixel 0, pixel 1, then padding to 4 bytes.
    b += std::string("\x40\0\0\0", 4);                // pixels 0, 1
    RcScriptBitmap bmp;
    std::string error;
    ASSERT_TRUE(rc_decode_bmp(bytes_of(b), &bmp, &error)) << error;
    EXPECT_EQ(bmp.pixels, (std::vector<uint32_t>{0x102030, 0xd0e0f0}));
}

TEST(RcBmp, RejectsDamagedFiles) {
    const std::vector<uint32_t> p16 = sixteen_colours();
    // 126 bytes: 14 + 40 of headers, 64 of palette and two 4-byte rows. The offsets patched below
    // count from the file's start, so width is at 18 and depth at 28.
    const std::string good4 = bmp_file(4, 3, 2, p16, {0, 1, 2, 3, 4, 5});
    // Takes the string by value, so good4 stays intact for the next case. Bytes are little-endian:
    // {0, 0, 1, 0} at 22 makes the height 65536.
    auto patched = [](std::string s, size_t at, std::vector<unsigned char> with) {
        for (size_t i = 0; i < with.size(); ++i) s[at + i] = char(with[i]);
        return s;
    };
    struct Case {
        const char *what;
        std::string file;
        const char *error;
    };
    const Case cases[] = {
        {"empty", "", "not a BMP file"},
        {"wrong mark", patched(good4, 0, {'P', 'K'}), "not a BMP file"},
        {"header cut", good4.substr(0, 30), "truncated header"},
        {"unknown header", patched(good4, 14, {20, 0, 0, 0}), "unknown header size 20"},
        {"zero width", patched(good4, 18, {0, 0, 0, 0}), "unsupported size 0 x 2"},
        {"huge height", patched(good4, 22, {0, 0, 1, 0}), "unsupported size 3 x 65536"},
        {"two planes", patched(good4, 26, {2, 0}), "plane count must be 1"},
        {"16 bits", patched(good4, 28, {16, 0}), "unsupported depth of 16 bits"},
        {"run-length coded", patched(good4, 30, {2, 0, 0, 0}), "compressed pixels are not supported"},
        {"palette larger than the depth", patched(good4, 46, {17, 0, 0, 0}),
         "palette of 17 colours for 4 bits"},
        {"palette cut", good4.substr(0, 14 + 40 + 30), "truncated palette"},
        {"pixels cut", good4.substr(0, good4.size() - 1), "truncated pixel data"},
        {"pixels before the headers", patched(good4, 10, {20, 0, 0, 0}), "truncated pixel data"},
        {"index beyond a short palette", bmp_file(8, 2, 1, {0, 0xffffff}, {1, 5}, false, 2),
         "pixel (1, 0) uses colour 5 of a palette of 2"},
    };
    for (const Case &c : cases) {
        RcScriptBitmap b;
        std::string error;
        EXPECT_FALSE(rc_decode_bmp(bytes_of(c.file), &b, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

}  // namespace
