// Layered-window surfaces: one 32-bit top-down DIB section per window in a
// memory device context, reused while the size holds, and presentation
// through UpdateLayeredWindow with per-pixel and constant alpha.
//
// Surface::handle points to a small record of the memory device context,
// the DIB and the bitmap it replaced in that context. A frame identical to
// the last one presented, with the same alpha and no move, is not handed
// to the window system again: the layered window keeps its last image, and
// an update costs far more than the copy (several milliseconds under Wine).
#include "platform/win32/win32.h"

#include <cstring>

namespace plat {

namespace {

struct Dib {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    bool presented = false;  // the DIB's pixels are on the window, with `alpha`
    uint8_t alpha = 0;
};

}  // namespace

bool ensureSurface(Surface& s, int32_t width, int32_t height) {
    if (s.handle && s.width == width && s.height == height) return true;
    freeSurface(s);
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    auto* d = new Dib;
    d->dc = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    d->bmp = d->dc ? CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    ReleaseDC(nullptr, screen);
    if (!d->bmp || !bits) {
        if (d->bmp) DeleteObject(d->bmp);
        if (d->dc) DeleteDC(d->dc);
        delete d;
        return false;
    }
    d->old = SelectObject(d->dc, d->bmp);
    s.handle = reinterpret_cast<uintptr_t>(d);
    s.width = width;
    s.height = height;
    s.bits = static_cast<uint8_t*>(bits);
    return true;
}

void freeSurface(Surface& s) {
    if (auto* d = reinterpret_cast<Dib*>(s.handle)) {
        if (d->old) SelectObject(d->dc, d->old);
        DeleteDC(d->dc);
        DeleteObject(d->bmp);
        delete d;
    }
    s = {};
}

void present(Window w, Surface& s, const uint8_t* rgba, int32_t width, int32_t height, uint8_t alpha,
             const Point* pos) {
    if (width <= 0 || height <= 0 || !rgba) return;
    if (!ensureSurface(s, width, height)) return;
    // Both sides are premultiplied: only red and blue trade places. Whole
    // pixels as 32-bit words, so the compiler can do several at a time; the
    // pixels the DIB held are compared on the way.
    const size_t n = size_t(width) * size_t(height);
    uint32_t changed = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t v, old;
        std::memcpy(&v, rgba + i * 4, 4);
        std::memcpy(&old, s.bits + i * 4, 4);
        v = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
        changed |= v ^ old;
        std::memcpy(s.bits + i * 4, &v, 4);
    }
    auto* d = reinterpret_cast<Dib*>(s.handle);
    if (!pos && !changed && d->presented && d->alpha == alpha) return;
    d->presented = true;
    d->alpha = alpha;
    HDC screen = GetDC(nullptr);
    POINT dstPos = pos ? POINT{pos->x, pos->y} : POINT{};
    SIZE size{width, height};
    POINT srcPos{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    UpdateLayeredWindow(win32::hwnd(w), screen, pos ? &dstPos : nullptr, &size, d->dc, &srcPos, 0, &blend, ULW_ALPHA);
    ReleaseDC(nullptr, screen);
}

}  // namespace plat
