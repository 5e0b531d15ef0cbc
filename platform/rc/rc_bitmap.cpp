// Reading the BMP files a script names into 0x00RRGGBB pixels, rows top to bottom.
//
// A BMP file is a 14-byte file header (the "BM" mark and the offset of the pixel rows), an
// info header (12 bytes in the old OS/2 form, 40 or more in the Windows form), a palette
// for depths up to 8 bits (4 bytes per entry, 3 in the old form), and the rows, each padded
// to a multiple of 4 bytes, stored bottom-up unless the height is negative. Every offset
// and size is checked against the file before it is used: the file comes from the source
// tree, but a truncated or hand-edited one must fail the build, not read out of bounds.
#include <cstdint>

#include "platform/rc/rc_script.h"

namespace {

const int64_t kMaxSide = 4096;  // the tables are compiled into the program

uint32_t u16(const std::vector<unsigned char> &b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8);
}
uint32_t u32(const std::vector<unsigned char> &b, size_t at) {
    return u16(b, at) | (u16(b, at + 2) << 16);
}

}  // namespace

bool rc_decode_bmp(const std::vector<unsigned char> &bytes, RcScriptBitmap *bitmap,
                   std::string *error) {
    const size_t size = bytes.size();
    if (size < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M') {
        *error = "not a BMP file";
        return false;
    }
    const uint32_t pixel_offset = u32(bytes, 10);
    const uint32_t header_size = u32(bytes, 14);
    int64_t width, height;
    uint32_t planes, bits, compression = 0, colours_used = 0;
    size_t palette_entry;
    if (header_size == 12) {
        width = int16_t(u16(bytes, 18));
        height = int16_t(u16(bytes, 20));
        planes = u16(bytes, 22);
        bits = u16(bytes, 24);
        palette_entry = 3;
    } else if (header_size >= 40 && header_size <= 1024) {
        if (size < 14 + size_t(header_size)) {
            *error = "truncated header";
            return false;
        }
        width = int32_t(u32(bytes, 18));
        height = int32_t(u32(bytes, 22));
        planes = u16(bytes, 26);
        bits = u16(bytes, 28);
        compression = u32(bytes, 30);
        colours_used = u32(bytes, 46);
        palette_entry = 4;
    } else {
        *error = "unknown header size " + std::to_string(header_size);
        return false;
    }
    const bool top_down = height < 0;
    if (top_down) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        *error = "unsupported size " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    if (planes != 1) {
        *error = "plane count must be 1";
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        *error = "unsupported depth of " + std::to_string(bits) + " bits";
        return false;
    }
    if (compression != 0) {
        *error = "compressed pixels are not supported";
        return false;
    }

    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        const uint32_t count = colours_used == 0 ? full : colours_used;
        if (count > full) {
            *error = "palette of " + std::to_string(count) + " colours for " + std::to_string(bits) +
                     " bits";
            return false;
        }
        const size_t start = 14 + size_t(header_size);
        if (start + size_t(count) * palette_entry > size) {
            *error = "truncated palette";
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            size_t at = start + size_t(i) * palette_entry;  // blue, green, red
            palette.push_back((uint32_t(bytes[at + 2]) << 16) | (uint32_t(bytes[at + 1]) << 8) |
                              bytes[at]);
        }
    }

    const size_t stride = size_t((width * bits + 31) / 32) * 4;
    if (pixel_offset < 14 + header_size || uint64_t(pixel_offset) + uint64_t(stride) * uint64_t(height) > size) {
        *error = "truncated pixel data";
        return false;
    }

    bitmap->width = int(width);
    bitmap->height = int(height);
    bitmap->pixels.assign(size_t(width * height), 0);
    for (int64_t row = 0; row < height; ++row) {
        const size_t line = pixel_offset + size_t(top_down ? row : height - 1 - row) * stride;
        uint32_t *out = &bitmap->pixels[size_t(row * width)];
        for (int64_t x = 0; x < width; ++x) {
            if (bits >= 24) {
                const size_t at = line + size_t(x) * (bits / 8);
                out[x] = (uint32_t(bytes[at + 2]) << 16) | (uint32_t(bytes[at + 1]) << 8) | bytes[at];
                continue;
            }
            const size_t bit = size_t(x) * bits;
            const unsigned byte = bytes[line + bit / 8];
            // The leftmost pixel sits in the byte's highest bits.
            const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            if (index >= palette.size()) {
                *error = "pixel (" + std::to_string(x) + ", " + std::to_string(row) +
                         ") uses colour " + std::to_string(index) + " of a palette of " +
                         std::to_string(palette.size());
                return false;
            }
            out[x] = palette[index];
        }
    }
    return true;
}
