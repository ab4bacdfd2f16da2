// Layered-window surfaces: one 32-bit top-down DIB section per window in a
// memory device context, reused while the size holds, and presentation
// through UpdateLayeredWindowIndirect with per-pixel and constant alpha.
//
// Surface::handle points to a small record of the memory device context,
// the DIB and the bitmap it replaced in that context. A frame identical to
// the last one presented, with the same alpha and no move, is not handed
// to the window system again: the layered window keeps its last image, and
// an update costs far more than the copy (several milliseconds under Wine).
// A frame that differs in part names the rectangle that changed, so that
// only that part is blended onto the screen again.
#include "platform/bgra.h"
#include "platform/win32/win32.h"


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
             const Point* pos, const IRect* changed) {
    if (width <= 0 || height <= 0 || !rgba) return;
    const bool sameSize = s.handle && s.width == width && s.height == height;
    if (!ensureSurface(s, width, height)) return;
    auto* d = reinterpret_cast<Dib*>(s.handle);
    // The window system applies the constant alpha itself, so the bits
    // outside `changed` are the last image's whatever its alpha.
    const bool hinted = changed && sameSize && d->presented;
    const PixelRect within = hinted ? PixelRect{changed->left, changed->top, changed->right, changed->bottom}
                                    : PixelRect{};
    const PixelRect converted = convertChanged(s.bits, rgba, width, height, 255, hinted ? &within : nullptr);
    RECT dirty{converted.left, converted.top, converted.right, converted.bottom};
    const bool same = dirty.left >= dirty.right;
    if (!pos && same && d->presented && d->alpha == alpha) return;
    // The window system redraws only the dirty part of a window that keeps
    // its place, size and alpha; anything else is drawn whole.
    const bool partial = !pos && !same && d->presented && d->alpha == alpha;
    if (!partial) dirty = RECT{0, 0, width, height};
    d->presented = true;
    d->alpha = alpha;
    POINT dstPos = pos ? POINT{pos->x, pos->y} : POINT{};
    SIZE size{width, height};
    POINT srcPos{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    UPDATELAYEREDWINDOWINFO info{};
    info.cbSize = sizeof info;
    info.hdcDst = nullptr;  // the screen's default palette: no device context to fetch and release
    info.pptDst = pos ? &dstPos : nullptr;
    info.psize = &size;
    info.hdcSrc = d->dc;
    info.pptSrc = &srcPos;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    info.prcDirty = &dirty;
    UpdateLayeredWindowIndirect(win32::hwnd(w), &info);
}

}  // namespace plat
