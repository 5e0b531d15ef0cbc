// PNG files through stb_image_write (Debian's libstb-dev), compiled into this file alone
// and kept private to it, so it never meets another copy of the library in a program.
#include "view/picture.h"

#include <new>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

// stb hands the file over in pieces; a failing write shows in the stream's error indicator.
void write_piece(void *stream, void *data, int size) {
    if (size > 0) std::fwrite(data, 1, size_t(size), static_cast<FILE *>(stream));
}

// file_save hands over a text stream, and a text stream on Windows writes every byte 10 as
// 13 10; a PNG file is bytes, so its stream is switched to binary before anything is
// written. Elsewhere text and binary streams are the same.
bool stream_to_binary(FILE *stream) {
#ifdef _WIN32
    return std::fflush(stream) == 0 && _setmode(_fileno(stream), _O_BINARY) != -1;
#else
    (void)stream;
    return true;
#endif
}

}  // namespace

int picture_write_png(FILE *stream, const void *context) {
    const ScenePicture &picture = *static_cast<const ScenePicture *>(context);
    const int width = picture.width, height = picture.height;
    if (width < 1 || height < 1 || !picture.pixels) return -1;
    const size_t count = size_t(width) * size_t(height);
    std::unique_ptr<unsigned char[]> rgb(new (std::nothrow) unsigned char[count * 3]);
    if (!rgb || !stream_to_binary(stream)) return -1;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = picture.pixels[i];
        rgb[3 * i] = static_cast<unsigned char>(p >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(p >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(p);
    }
    if (!stbi_write_png_to_func(write_piece, stream, width, height, 3, rgb.get(), width * 3))
        return -1;
    return std::ferror(stream) ? -1 : 0;
}
