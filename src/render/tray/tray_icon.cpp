/*
 * Sizes and draws the tray icon, then converts its pixels for the system. IconPx gives the side
 * length that RenderIcon takes as px, and StraightBGRA rewrites an image's premultiplied RGBA
 * bytes in the other layout.
 */
#include "render/tray/tray_icon.h"

#include <algorithm>

#include "gfx/color/color_ops.h"

int IconPx(int smallIconSize, unsigned dpi) {
    // Multiplied in 64 bits and capped before narrowing to int: 16 at 144 DPI gives 24, and 32 at
    // 240 DPI gives 80, cut to 64.
    const int64_t px = int64_t(std::max(16, smallIconSize)) * dpi / 96;
    return int(std::min<int64_t>(64, px));
}

std::shared_ptr<Image> RenderIcon(const Fonts& fonts, int px, const Theme& th) {
    Canvas c = NewCanvas(&fonts, 32, 32, double(px) / 32);
    // The tile darkens from lightness 0.17 at the top towards 0.09; every
    // pixel of a row has the same colour.
    std::vector<Color> rowColour(size_t(std::max(c.Img->H, 1)));
    for (size_t y = 0; y < rowColour.size(); ++y)
        rowColour[y] = HSL(255, th.Hue, 0.35 * th.Sat, 0.17 - 0.08 * double(y) / px);
    // The table has at least one row, so this is never negative and the clamp below has a valid
    // range.
    const int lastRow = int(rowColour.size()) - 1;
    c.RoundRectShade([&](int, int y) { return rowColour[size_t(std::clamp(y, 0, lastRow))]; }, 1, 1, 30, 30, 8);

    constexpr double heights[] = {0.42, 0.70, 0.55, 0.92};
    for (int i = 0; i < 4; ++i) {
        // The bars stand on y = 26 and grow upwards: the first is 20 * 0.42 = 8.4 units high, so
        // its top is at 17.6.
        const double h = 20 * heights[i];
        c.RoundRect(th.Accent, 6.5 + 5.2 * i, 26 - h, 3.6, h, 1.4);
    }
    return c.Img;
}

std::vector<uint8_t> StraightBGRA(const Image& img) {
    std::vector<uint8_t> out(img.Pix.size());
    for (size_t i = 0; i + 3 < img.Pix.size(); i += 4) {
        const unsigned r = img.Pix[i], g = img.Pix[i + 1], b = img.Pix[i + 2], a = img.Pix[i + 3];
        // Undoes the premultiplication: 100 at alpha 128 becomes 199. Alpha 0 gives 0 instead of
        // dividing by zero, and a channel above its alpha is held at 255.
        auto straight = [a](unsigned ch) { return uint8_t(a ? std::min(255u, ch * 255 / a) : 0); };
        out[i] = straight(b);
        out[i + 1] = straight(g);
        out[i + 2] = straight(r);
        out[i + 3] = uint8_t(a);
    }
    return out;
}
