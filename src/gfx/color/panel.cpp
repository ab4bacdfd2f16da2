#include "gfx/color/panel.h"

#include "gfx/color/theme.h"

void panel(Canvas& c, double w, double h, const Theme& th) {
    if (!(w > 0 && h > 0)) return;
    const Color top = th.PanelTop, bottom = th.PanelBottom;
    const double rows = c.S * h;
    auto gradient = [&](int y) {
        const double t = y / rows;
        auto channel = [&](uint8_t b, uint8_t a) { return uint8_t(b * t + a * (1 - t)); };
        return Color{channel(bottom.R, top.R), channel(bottom.G, top.G), channel(bottom.B, top.B), top.A};
    };
    // RoundRectShade's result; the gradient only changes from row to row, so
    // each row is blended as one colour.
    Polys& ps = canvas_detail::shapeScratch();
    ps.clear();
    rrPoly(c, ps, 0, 0, w, h, 14);
    fillPxRows(c, ps, gradient);
    if (th.Border.A != 0) c.RoundRing(th.Border, 0, 0, w, h, 14, 1);
}
