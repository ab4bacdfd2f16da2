// The window systems' pixel format: both Windows' layered windows and X11's
// 32-bit visuals take premultiplied BGRA (blue in the low byte), where the
// canvas makes premultiplied RGBA. Shared by the real surfaces.
#pragma once

#include <cstdint>

namespace plat {

// A rectangle of pixels, half-open; empty when left >= right.
struct PixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left >= right; }
    bool operator==(const PixelRect&) const = default;
};

// Converts the premultiplied RGBA image (rows of width * 4 bytes) into `dst`
// (the same size, as premultiplied BGRA), every channel scaled by
// alpha / 255 (exactly rounded) when alpha is below 255, and returns the
// rectangle of pixels that now differ from what `dst` held, empty when none
// do. Compared in runs of eight pixels, so the rectangle may reach up to
// seven pixels past a change, never beyond the image. With `within`, only
// the pixels inside it (cut to the image) are converted and compared: the
// caller knows the others to be as `dst` holds them.
PixelRect convertChanged(uint8_t* dst, const uint8_t* rgba, int32_t width, int32_t height, uint8_t alpha,
                         const PixelRect* within = nullptr);

}  // namespace plat
