// The software canvas: an RGBA image with a scale factor, on which callers
// place anti-aliased shapes in logical units.
//
// Images hold premultiplied RGBA bytes, rows top to bottom. Colours passed in
// are non-premultiplied. Operations whose names end in "Px" take device pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/color.h"

struct Fonts;
struct GeoAnim;

struct P {
    double X = 0, Y = 0;
};

struct Rect {
    double X = 0, Y = 0, W = 0, H = 0;
    // Too small to draw anything in.
    bool Empty() const { return W <= 1 || H <= 1; }
    Rect Inset(double d) const { return {X + d, Y + d, W - 2 * d, H - 2 * d}; }
};

// Premultiplied RGBA, 4 bytes a pixel, rows top to bottom, no padding.
struct Image {
    int W = 0, H = 0;
    std::vector<uint8_t> Pix;

    Image() = default;
    Image(int w, int h) : W(w), H(h), Pix(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return Pix.data() + (size_t(y) * size_t(W) + size_t(x)) * 4; }
    const uint8_t* at(int x, int y) const { return Pix.data() + (size_t(y) * size_t(W) + size_t(x)) * 4; }
};

struct Canvas {
    std::shared_ptr<Image> Img;
    double S = 1;              // device pixels per logical unit
    const Fonts* F = nullptr;  // faces for the text operations
    bool Shadow = false;       // text gets a dark contrast shadow
    std::shared_ptr<GeoAnim> anim;  // the map's animation layer, attached while drawing a map
};
