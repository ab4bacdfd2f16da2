/*
 * Shades the panel with a colour that depends on y alone, then draws the ring last, over the fill.
 */
#include "gfx/panel.h"

#include "gfx/theme.h"

void panel(Canvas& c, double w, double h, const Theme& th) {
    const Color top = th.PanelTop, bottom = th.PanelBottom;
    const double rows = c.S * h;
    auto gradient = [&](int, int y) {
        const double t = y / rows;
        // Top 20 and bottom 10 give 17.5 at t 0.25, cut to 17.
        auto channel = [&](uint8_t b, uint8_t a) { return uint8_t(b * t + a * (1 - t)); };
        return Color{channel(bottom.R, top.R), channel(bottom.G, top.G), channel(bottom.B, top.B), top.A};
    };
    c.RoundRectShade(gradient, 0, 0, w, h, 14);
    if (th.Border.A != 0) c.RoundRing(th.Border, 0, 0, w, h, 14, 1);
}
