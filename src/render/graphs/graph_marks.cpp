// Small marks of the history visuals: the full-scale tag and the blueprint
// dimension line.
#include "gfx/color/ptheme.h"
#include "gfx/text/text.h"
#include "render/graphs/graph_batch.h"
#include "render/graphs/graph_draw.h"
#include "render/graphs/graphs.h"

void scaleTagT(Canvas& c, std::string_view text, const PTheme& th, double x, double y) {
    const std::string_view style = th.St.ID;
    const double size = style == "term" ? 13 : style == "hud" ? 10 : 8.5;
    if (style == "hud") {
        Text(c, th.FSub, text, th.Text2, 0, size, x + 1, y + 9, 0.5);
        return;
    }
    c.RoundRect({0, 0, 0, 120}, x, y, 8 + Measure(c, th.FSub, text, size, 0), 11, 2);
    Text(c, th.FSub, text, th.Text2, 0, size, x + 4, y + 8.6, 0);
}

void bandScaleTag(Canvas& c, const PTheme& th, const series& s, Rect band, bool inverted) {
    if (s.scale.empty()) return;
    scaleTagT(c, s.scale, th, band.X, inverted ? band.Y + band.H - 12 : band.Y + 1);
}

void bpDimension(Canvas& c, const PTheme& th, std::string_view text, double x0, double x1, double y) {
    constexpr Color ink{255, 255, 255, 204};
    const double tw = Measure(c, th.FSub, text, 8.5, 0), mid = (x0 + x1) / 2, gap = (8 + tw) / 2;
    // Ticks, the line broken around the text, and the arrowheads in one
    // fill, so that where they meet nothing is blended twice.
    ShapeBatch b(c);
    b.line({x0, y - 4}, {x0, y + 4}, 0.8);
    b.line({x1, y - 4}, {x1, y + 4}, 0.8);
    b.line({x0, y}, {mid - gap, y}, 0.8);
    b.line({mid + gap, y}, {x1, y}, 0.8);
    const P left[3] = {{x0, y}, {x0 + 6, y - 2.2}, {x0 + 6, y + 2.2}};
    const P right[3] = {{x1, y}, {x1 - 6, y - 2.2}, {x1 - 6, y + 2.2}};
    b.poly(left);
    b.poly(right);
    b.fill(ink);
    Text(c, th.FSub, text, ink, 1, 8.5, mid, y + 3, 0);
}
