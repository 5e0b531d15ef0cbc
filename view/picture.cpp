// A picture is drawn by scene_draw into a bitmap one pixel larger each way than the client
// area, exactly as the window's redraw draws it; the client area's part of it, the part the
// redraw copies to the window, is read back with GetDIBits.
#include "view/picture.h"

#include <new>

#include "view/lattice.h"

namespace {

// What a picture shows, drawn into a DC whose bitmap is w x h; false when it could not be.
typedef bool (*PictureDraw)(HDC dc, int w, int h, const void *what);

bool scene_into(HDC dc, int w, int h, const void *what) {
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    if (!grey) return false;
    HGDIOBJ original_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    ScenePens pens{(HPEN)GetStockObject(BLACK_PEN), grey, (HBRUSH)GetStockObject(WHITE_BRUSH)};
    scene_draw(dc, w, h, *static_cast<const Scene *>(what), pens);
    // Nothing of ours stays selected, so the pen can be deleted.
    SelectObject(dc, original_pen);
    DeleteObject(grey);
    return true;
}

bool lattice_into(HDC dc, int w, int h, const void *what) {
    return lattice_render(dc, w, h, *static_cast<const LatticeScene *>(what));
}

// Draws into `bitmap` through a DC of its own and returns whether that worked; the bitmap
// is selected out again afterwards, as GetDIBits wants it.
bool draw_into(HBITMAP bitmap, int w, int h, PictureDraw draw, const void *what) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    HGDIOBJ original = SelectObject(dc, bitmap);
    const bool drawn = original && draw(dc, w, h, what);
    if (original) SelectObject(dc, original);
    DeleteDC(dc);
    return drawn;
}

// Rows of the bitmap (w pixels wide, top-down) into the picture's client-sized rows.
bool read_back(HBITMAP bitmap, int w, int h, HDC reference, ScenePicture *picture) {
    std::unique_ptr<uint32_t[]> rows(new (std::nothrow) uint32_t[size_t(w) * size_t(h)]);
    if (!rows) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = reference ? reference : CreateCompatibleDC(nullptr);
    if (!dc) return false;
    const int copied = GetDIBits(dc, bitmap, 0, UINT(h), rows.get(), &info, DIB_RGB_COLORS);
    if (!reference) DeleteDC(dc);
    if (copied != h) return false;
    const int width = picture->width, height = picture->height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            // The fourth byte of a 32-bit DIB pixel is not a colour; Win32 may leave it set.
            picture->pixels[size_t(y) * width + x] = rows[size_t(y) * w + x] & 0x00ffffffu;
    return true;
}

}  // namespace

namespace {

// A picture of width x height read from a bitmap of w x h (at least that large) that `draw`
// drew.
ErrorCode picture_make(int width, int height, int w, int h, HDC reference, PictureDraw draw,
                       const void *what, ScenePicture *picture) {
    picture->width = 0;
    picture->height = 0;
    picture->pixels.reset();
    if (width < 1 || height < 1 || width > kPictureMaxSide || height > kPictureMaxSide)
        return ErrNoMemory;
    std::unique_ptr<uint32_t[]> pixels(new (std::nothrow)
                                           uint32_t[size_t(width) * size_t(height)]);
    if (!pixels) return ErrNoMemory;

    // A bitmap compatible with a memory DC would be monochrome on Windows; the window's
    // own off-screen bitmap is compatible with its window DC, and this one is too, or
    // with the screen.
    HDC screen = reference ? nullptr : GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(reference ? reference : screen, w, h);
    if (screen) ReleaseDC(nullptr, screen);
    if (!bitmap) return ErrNoMemory;

    picture->width = width;
    picture->height = height;
    picture->pixels = std::move(pixels);
    const bool made =
        draw_into(bitmap, w, h, draw, what) && read_back(bitmap, w, h, reference, picture);
    DeleteObject(bitmap);
    if (!made) {
        picture->width = 0;
        picture->height = 0;
        picture->pixels.reset();
        return ErrNoMemory;
    }
    return ErrOk;
}

}  // namespace

ErrorCode scene_picture(const Scene &scene, int width, int height, HDC reference,
                        ScenePicture *picture) {
    // The scene's bitmap is one pixel larger each way, as the window's redraw makes it.
    return picture_make(width, height, width + 1, height + 1, reference, scene_into, &scene,
                        picture);
}

ErrorCode lattice_picture(const LatticeScene &scene, int width, int height, HDC reference,
                          ScenePicture *picture) {
    return picture_make(width, height, width, height, reference, lattice_into, &scene, picture);
}
