// The font set for tests that draw or measure text. Loading parses every
// compiled-in font, so the tests share one set; tests that watch the face
// cache load their own.
#pragma once

#include "gfx/fonts/load_fonts.h"

inline const Fonts& testFonts() {
    static const Fonts fonts = LoadFonts({}, {}, {});
    return fonts;
}
