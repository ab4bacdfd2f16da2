// PNG and icon files of canvas images, for the developer tools, the tests
// and the build of the program's icon.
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

// A Windows icon file holding each image (1 to 256 pixels a side) as a
// PNG-compressed entry, in the order given. An image outside that range,
// or no image at all, gives an error.
Error EncodeICO(const std::vector<const Image*>& images, std::vector<uint8_t>& out);

// EncodeICO written to path (replacing it only once complete).
Error WriteICO(const std::string& path, const std::vector<const Image*>& images);
