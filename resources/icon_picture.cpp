// vank_icons FOLDER: draws the program's icon, the sphere picture (sphere_picture.h) on a
// clear background, at each size the desktops ask for, and writes FOLDER/vank-<size>.png
// for the Linux icon theme and FOLDER/vank.ico for the Windows resources. Run by the build.
//
// Small icons are not large icons scaled down: a 48-pixel icon gets a coarser map and
// relatively wider lines, so the net still reads as a net. The .ico holds the same pixels:
// the two smaller sizes as 32-bit bitmaps with an opacity mask (what every Windows version
// reads), the 256-pixel one as a PNG, as Windows expects at that size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/sphere_picture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

const int kScale = 4;  // the canvas is drawn this many times larger, then reduced

struct IconSize {
    int pixels;
    SpherePictureStyle style;  // line widths in pixels of the final icon
};

const IconSize kSizes[] = {
    {48, {8, 1.5, 1.0, true}},
    {128, {12, 2.0, 1.3, true}},
    {256, {12, 3.2, 2.1, true}},
};

// Straight (not premultiplied) 8-bit RGBA, rows top to bottom.
std::vector<uint8_t> draw_icon(const IconSize &size) {
    SpherePictureStyle style = size.style;
    style.front_width *= kScale;
    style.back_width *= kScale;
    const int canvas = size.pixels * kScale;
    std::vector<PictureRgba> big;
    if (!sphere_picture_draw(canvas, canvas, style, &big)) return {};
    std::vector<uint8_t> rgba;
    for (const PictureRgba &p : picture_reduce(big, canvas, canvas, kScale)) {
        const long alpha = std::lround(std::min(1.0, p.a) * 255);
        auto channel = [&](double premultiplied) {
            return alpha == 0 ? 0 : uint8_t(std::lround(std::min(1.0, premultiplied / p.a) * 255));
        };
        rgba.insert(rgba.end(), {uint8_t(channel(p.r)), uint8_t(channel(p.g)),
                                 uint8_t(channel(p.b)), uint8_t(alpha)});
    }
    return rgba;
}

void append_bytes(void *context, void *data, int size) {
    auto *out = static_cast<std::vector<uint8_t> *>(context);
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> png_of(const std::vector<uint8_t> &rgba, int pixels) {
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(append_bytes, &png, pixels, pixels, 4, rgba.data(), pixels * 4))
        png.clear();
    return png;
}

void put16(std::vector<uint8_t> *b, uint32_t v) {
    b->push_back(uint8_t(v));
    b->push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t> *b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// An icon image as a bitmap: the header says twice the height (colour rows, then the
// mask's), pixels bottom-up in BGRA, then the 1-bit mask with a set bit where nothing shows.
std::vector<uint8_t> dib_of(const std::vector<uint8_t> &rgba, int pixels) {
    const uint32_t mask_stride = uint32_t((pixels + 31) / 32 * 4);
    std::vector<uint8_t> b;
    put32(&b, 40);
    put32(&b, uint32_t(pixels));
    put32(&b, uint32_t(2 * pixels));
    put16(&b, 1);
    put16(&b, 32);
    put32(&b, 0);  // BI_RGB
    put32(&b, uint32_t(pixels * pixels * 4) + mask_stride * uint32_t(pixels));
    for (int i = 0; i < 4; ++i) put32(&b, 0);
    for (int row = pixels - 1; row >= 0; --row)
        for (int x = 0; x < pixels; ++x) {
            const uint8_t *p = &rgba[(size_t(row) * size_t(pixels) + size_t(x)) * 4];
            b.insert(b.end(), {p[2], p[1], p[0], p[3]});
        }
    for (int row = pixels - 1; row >= 0; --row) {
        std::vector<uint8_t> line(mask_stride, 0);
        for (int x = 0; x < pixels; ++x)
            if (rgba[(size_t(row) * size_t(pixels) + size_t(x)) * 4 + 3] == 0)
                line[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// The icon file: a directory of entries (a size of 256 is written as 0), then the images.
std::vector<uint8_t> ico_of(const std::vector<std::vector<uint8_t>> &images, const int *pixels) {
    std::vector<uint8_t> b;
    const uint32_t count = uint32_t(images.size());
    put16(&b, 0);
    put16(&b, 1);  // an icon, not a cursor
    put16(&b, uint16_t(count));
    uint32_t offset = 6 + 16 * count;
    for (uint32_t i = 0; i < count; ++i) {
        b.push_back(uint8_t(pixels[i] & 0xff));
        b.push_back(uint8_t(pixels[i] & 0xff));
        b.push_back(0);  // no palette
        b.push_back(0);
        put16(&b, 1);   // planes
        put16(&b, 32);  // bits per pixel
        put32(&b, uint32_t(images[i].size()));
        put32(&b, offset);
        offset += uint32_t(images[i].size());
    }
    for (const std::vector<uint8_t> &image : images) b.insert(b.end(), image.begin(), image.end());
    return b;
}

// Writes the whole file or, failing, removes what was written.
bool write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !wrote) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vank_icons FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<std::vector<uint8_t>> ico_images;
    std::vector<int> ico_pixels;
    for (const IconSize &size : kSizes) {
        const std::vector<uint8_t> rgba = draw_icon(size);
        const std::vector<uint8_t> png = rgba.empty() ? rgba : png_of(rgba, size.pixels);
        if (png.empty()) {
            std::fprintf(stderr, "vank_icons: out of memory drawing the %d-pixel icon\n", size.pixels);
            return 1;
        }
        const std::string path = folder + "/vank-" + std::to_string(size.pixels) + ".png";
        if (!write_file(path, png)) {
            std::fprintf(stderr, "vank_icons: cannot write %s\n", path.c_str());
            return 1;
        }
        ico_images.push_back(size.pixels >= 256 ? png : dib_of(rgba, size.pixels));
        ico_pixels.push_back(size.pixels);
    }
    const std::string ico = folder + "/vank.ico";
    if (!write_file(ico, ico_of(ico_images, ico_pixels.data()))) {
        std::fprintf(stderr, "vank_icons: cannot write %s\n", ico.c_str());
        return 1;
    }
    return 0;
}
