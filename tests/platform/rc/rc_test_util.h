// Fixtures for the translator's tests: a temporary folder of files, and BMP files built
// byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// A fresh folder under TMPDIR (or /tmp), removed with its files at the end of the test.
struct TempDir {
    std::string root;
    TempDir() {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vank_rc_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) ADD_FAILURE() << "cannot make a temporary folder";
        root = buf.data();
    }
    ~TempDir() {
        std::string command = "rm -rf '" + root + "'";
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << root;
    }
    std::string path(const std::string &name) const { return root + "/" + name; }
    void write(const std::string &name, const std::string &bytes) const {
        for (size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1))
            mkdir(path(name.substr(0, slash)).c_str(), 0700);
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) ADD_FAILURE() << "cannot write " << name;
    }
    bool exists(const std::string &name) const { return access(path(name).c_str(), F_OK) == 0; }
    std::string read(const std::string &name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

inline void put16(std::string *b, uint32_t v) {
    b->push_back(char(v & 0xff));
    b->push_back(char((v >> 8) & 0xff));
}
inline void put32(std::string *b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// A BMP file. `values` are rows top to bottom: palette indices for up to 8 bits, else
// 0x00RRGGBB. `palette` entries are 0x00RRGGBB; `colours_used` 0 means a full palette.
// The rows are written bottom-up unless `top_down`.
inline std::string bmp_file(int bits, int width, int height, const std::vector<uint32_t> &palette,
                            const std::vector<uint32_t> &values, bool top_down = false,
                            uint32_t colours_used = 0) {
    const size_t stride = size_t((width * bits + 31) / 32) * 4;
    std::string rows;
    for (int r = 0; r < height; ++r) {
        const int row = top_down ? r : height - 1 - r;
        std::string line(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const uint32_t v = values[size_t(row * width + x)];
            if (bits >= 24) {
                const size_t at = size_t(x) * size_t(bits / 8);
                line[at] = char(v & 0xff);
                line[at + 1] = char((v >> 8) & 0xff);
                line[at + 2] = char((v >> 16) & 0xff);
            } else {
                const size_t bit = size_t(x) * size_t(bits);
                line[bit / 8] = char((unsigned char)line[bit / 8] | (v << (8 - bits - bit % 8)));
            }
        }
        rows += line;
    }
    std::string pal;
    for (uint32_t c : palette) put32(&pal, c);  // blue, green, red, 0
    std::string b = "BM";
    const uint32_t offset = uint32_t(14 + 40 + pal.size());
    put32(&b, uint32_t(offset + rows.size()));
    put32(&b, 0);
    put32(&b, offset);
    put32(&b, 40);
    put32(&b, uint32_t(width));
    put32(&b, uint32_t(top_down ? -height : height));
    put16(&b, 1);
    put16(&b, uint32_t(bits));
    put32(&b, 0);  // no compression
    put32(&b, uint32_t(rows.size()));
    put32(&b, 2835);
    put32(&b, 2835);
    put32(&b, colours_used);
    put32(&b, 0);
    return b + pal + rows;
}

inline std::string bmp_24bit_2x1(uint32_t left, uint32_t right) {
    return bmp_file(24, 2, 1, {}, {left, right});
}
