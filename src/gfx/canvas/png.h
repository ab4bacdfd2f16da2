// PNG files of canvas images, for the developer tools and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"
#include "gfx/canvas/canvas.h"

// An 8-bit straight-alpha RGBA PNG of the premultiplied image. Colour
// channels are un-premultiplied with rounding; fully transparent pixels are
// written as 0, 0, 0, 0. An image without pixels gives an error, as PNG has
// no empty images.
Error EncodePNG(const Image& img, std::vector<uint8_t>& out);

// EncodePNG written to path (replacing it only once complete).
Error WritePNG(const std::string& path, const Image& img);
