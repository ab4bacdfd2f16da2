// The block graph: a column of dot cells per sample, filled in eighths of a
// cell like the eighth-block characters of a text terminal.
#include <algorithm>
#include <cmath>

#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"
#include "render/graphs/graph_batch.h"
#include "render/graphs/graph_draw.h"
#include "render/graphs/graphs.h"

namespace {

constexpr double columnWidth = 7;
constexpr double blockInset = 0.6;

}  // namespace

void visBlocks(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r) {
    const double W = r.W;
    const size_t cols = W >= columnWidth ? size_t(W / columnWidth) : 0;
    if (cols == 0) return;
    // The newest column stands out: near-white, or a pale tint of the
    // terminal's phosphor colour.
    const Color newestCol = th.St.ID == "term" ? HSL(255, th.Hue, 0.6, 0.85) : Color{255, 255, 255, 229};
    const size_t n = ser.size();
    for (size_t i = 0; i < n; ++i) {
        const series& s = ser[i];
        const Rect band = bandOf(i, n, r);
        const bool inverted = invertedBand(i);
        const double rows = std::max(1.0, std::floor(band.H / 12)), g = band.H / rows;

        // The dots are about a pixel across: drawn straight into the pixels
        // rather than as hundreds of tiny polygons.
        const Color dotCol = lerpA(s.col, 0.22);
        for (size_t j = 0; j < cols; ++j)
            for (double r = 0; r < rows; ++r)
                dotPx(c, dotCol, false, (band.X + double(j) * columnWidth + 3.5) * c.S, (band.Y + (r + 0.5) * g) * c.S,
                      0.55 * c.S);

        ShapeBatch b(c);

        // Column j shows sample L + j − cols: the newest on the right, a short
        // history leaving the left columns with their dots only.
        const size_t L = s.hist.size();
        const size_t first = cols > L ? cols - L : 0;
        auto block = [&](size_t j) {
            const double v = std::round(unitValue(s.hist[L + j - cols]) * rows * 8) / 8 * g;
            const double left = band.X + double(j) * columnWidth;
            b.rect(left + blockInset, inverted ? band.Y : band.Y + band.H - v, columnWidth - 2 * blockInset, v);
        };
        for (size_t j = first; j + 1 < cols; ++j) block(j);
        b.fill(s.col);
        if (L > 0) {
            block(cols - 1);
            b.fill(newestCol);
        }
        bandScaleTag(c, th, s, band, inverted);
    }
}
