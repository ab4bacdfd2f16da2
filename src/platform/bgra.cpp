#include "platform/bgra.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

constexpr int32_t kRun = 8;

// Red and blue trade places; green and alpha stay.
inline uint32_t swapRedBlue(uint32_t v) { return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu); }

// Every channel times k / 255, rounded: two channels at a time in 16-bit
// lanes, where (t + (t >> 8)) >> 8 with t = c * k + 128 is exactly
// round(c * k / 255) for bytes.
inline uint32_t scale(uint32_t v, uint32_t k) {
    uint32_t rb = (v & 0x00FF00FFu) * k + 0x00800080u;
    uint32_t ag = ((v >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// One row: converts and returns the half-open span of runs that changed
// (first >= last when none did). The pixel function is a template
// argument so each loop is straight-line code the compiler can widen.
template <typename Pixel>
void convertRow(uint8_t* to, const uint8_t* from, int32_t width, Pixel pixel, int32_t& first, int32_t& last) {
    first = width;
    last = 0;
    for (int32_t x0 = 0; x0 < width; x0 += kRun) {
        const int32_t x1 = std::min(width, x0 + kRun);
        uint32_t changed = 0;
        for (int32_t x = x0; x < x1; ++x) {
            uint32_t v, old;
            std::memcpy(&v, from + size_t(x) * 4, 4);
            std::memcpy(&old, to + size_t(x) * 4, 4);
            v = pixel(v);
            changed |= v ^ old;
            std::memcpy(to + size_t(x) * 4, &v, 4);
        }
        if (changed) {
            first = std::min(first, x0);
            last = x1;
        }
    }
}

template <typename Pixel>
PixelRect convertImage(uint8_t* dst, const uint8_t* rgba, int32_t width, int32_t height, Pixel pixel) {
    PixelRect dirty{width, height, 0, 0};
    for (int32_t y = 0; y < height; ++y) {
        int32_t first, last;
        const size_t row = size_t(y) * size_t(width) * 4;
        convertRow(dst + row, rgba + row, width, pixel, first, last);
        if (first >= last) continue;
        dirty.left = std::min(dirty.left, first);
        dirty.right = std::max(dirty.right, last);
        dirty.top = std::min(dirty.top, y);
        dirty.bottom = y + 1;
    }
    return dirty;
}

}  // namespace

PixelRect convertChanged(uint8_t* dst, const uint8_t* rgba, int32_t width, int32_t height, uint8_t alpha) {
    if (alpha == 255) return convertImage(dst, rgba, width, height, swapRedBlue);
    const uint32_t k = alpha;
    return convertImage(dst, rgba, width, height, [k](uint32_t v) { return scale(swapRedBlue(v), k); });
}

}  // namespace plat
