// vank_about_picture OUT.bmp: draws the About box's picture, a map that has unfolded over
// the sphere, and writes it as the 100 x 101 pixel, 16-colour BMP the script names.
//
// The picture is the program's sphere picture (sphere_picture.h), drawn four times larger
// than needed and reduced by averaging; its colours are then chosen by k-means from what
// the reduced picture holds, which keeps the thin lines' soft edges within sixteen
// colours. Run by hand when the picture should change; the build only reads the committed
// file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "resources/sphere_picture.h"

namespace {

const int kWidth = 100, kHeight = 101, kScale = 4;
const int kColours = 16;

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

bool write_bmp4(const char *path, const std::vector<uint8_t> &index, const std::vector<Rgb> &palette) {
    const uint32_t stride = ((kWidth * 4 + 31) / 32) * 4;
    const uint32_t image = stride * kHeight, offset = 14 + 40 + 4 * kColours;
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    u32(offset + image);
    u32(0);
    u32(offset);
    u32(40);
    u32(kWidth);
    u32(kHeight);  // positive: rows bottom-up, as most readers expect
    u16(1);
    u16(4);
    u32(0);
    u32(image);
    u32(2835);  // 72 dpi
    u32(2835);
    u32(kColours);
    u32(kColours);
    for (const Rgb &c : palette) {
        b.push_back(uint8_t(std::lround(c.b * 255)));
        b.push_back(uint8_t(std::lround(c.g * 255)));
        b.push_back(uint8_t(std::lround(c.r * 255)));
        b.push_back(0);
    }
    for (int row = kHeight - 1; row >= 0; --row) {
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < kWidth; ++x)
            line[size_t(x / 2)] |= uint8_t(index[size_t(row * kWidth + x)] << (x % 2 ? 0 : 4));
        b.insert(b.end(), line.begin(), line.end());
    }
    FILE *f = std::fopen(path, "wb");
    if (!f) return false;
    const bool wrote = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && wrote;
}

double distance2(Rgb a, Rgb b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vank_about_picture OUT.bmp\n");
        return 2;
    }
    const SpherePictureStyle style = {12, 4.6, 3.0, false};
    std::vector<PictureRgba> canvas;
    if (!sphere_picture_draw(kWidth * kScale, kHeight * kScale, style, &canvas)) {
        std::fprintf(stderr, "vank_about_picture: out of memory\n");
        return 1;
    }

    // Reduce by averaging, then pick sixteen colours by k-means.
    std::vector<Rgb> small;
    for (const PictureRgba &p : picture_reduce(canvas, kWidth * kScale, kHeight * kScale, kScale))
        small.push_back({p.r, p.g, p.b});
    const Rgb paper{kSpherePicturePaper.r, kSpherePicturePaper.g, kSpherePicturePaper.b};
    const Rgb near_ink{kSpherePictureInk.r, kSpherePictureInk.g, kSpherePictureInk.b};
    std::vector<Rgb> palette(kColours);
    for (int k = 0; k < kColours; ++k) palette[size_t(k)] = mix(near_ink, paper, double(k) / (kColours - 1));
    std::vector<uint8_t> index(small.size(), 0);
    for (int round = 0; round < 40; ++round) {
        std::vector<Rgb> sum(kColours, Rgb{0, 0, 0});
        std::vector<int> count(kColours, 0);
        for (size_t p = 0; p < small.size(); ++p) {
            int best = 0;
            for (int k = 1; k < kColours; ++k)
                if (distance2(small[p], palette[size_t(k)]) < distance2(small[p], palette[size_t(best)])) best = k;
            index[p] = uint8_t(best);
            sum[size_t(best)] = {sum[size_t(best)].r + small[p].r, sum[size_t(best)].g + small[p].g,
                                 sum[size_t(best)].b + small[p].b};
            ++count[size_t(best)];
        }
        for (int k = 0; k < kColours; ++k)
            if (count[size_t(k)] > 0)
                palette[size_t(k)] = {sum[size_t(k)].r / count[size_t(k)], sum[size_t(k)].g / count[size_t(k)],
                                      sum[size_t(k)].b / count[size_t(k)]};
    }
    for (size_t p = 0; p < small.size(); ++p) {
        int best = 0;
        for (int k = 1; k < kColours; ++k)
            if (distance2(small[p], palette[size_t(k)]) < distance2(small[p], palette[size_t(best)])) best = k;
        index[p] = uint8_t(best);
    }
    if (!write_bmp4(argv[1], index, palette)) {
        std::fprintf(stderr, "vank_about_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
