// The bar history: one bar per two samples, newest on the right, fading
// towards the past.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"
#include "render/graphs/graph_batch.h"
#include "render/graphs/graph_draw.h"
#include "render/graphs/graphs.h"

namespace {

constexpr size_t maxBars = 45;  // two samples a bar: a full history of 90
constexpr double barGap = 1.2;

// Bar j (0 the newest) shows the larger of samples L−1−2j and L−2−2j; the
// oldest bar of an odd-length history has one sample.
double barValue(std::span<const double> hist, size_t j) {
    const size_t k = hist.size() - 1 - 2 * j;
    const double v = unitValue(hist[k]);
    return k == 0 ? v : std::max(v, unitValue(hist[k - 1]));
}

// The colour of every device column of a band: each bar's faded colour over
// its columns, transparent in the gaps. With it all bars of a band fill in
// one coverage pass instead of one pass per bar. Bars are at least a pixel
// apart from scale 0.84 up, so no pixel takes coverage from two bars.
std::vector<Color>& columnScratch() {
    thread_local std::vector<Color> cols;
    return cols;
}

}  // namespace

void visBars(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r) {
    const double W = r.W;
    const bool hud = th.St.ID == "hud";
    const double a = W / double(maxBars) - barGap, pitch = a + barGap, radius = std::min(a / 2, 1.5);
    const size_t n = ser.size();
    for (size_t i = 0; i < n; ++i) {
        const series& s = ser[i];
        const Rect band = bandOf(i, n, r);
        const bool inverted = invertedBand(i);
        const double top = band.Y, bottom = band.Y + band.H;
        // Too narrow a band has no room for bars, only for their marks.
        const size_t bars = a > 0 ? std::min(maxBars, (s.hist.size() + 1) / 2) : 0;

        const double firstCol = std::floor(band.X * c.S);
        const double colCount = std::ceil((band.X + band.W) * c.S) - firstCol + 1;
        std::vector<Color>& cols = columnScratch();
        cols.assign(size_t(clampf(colCount, 0, 1 << 24)), Color{});
        // Oldest first: the rasterizer expects shapes in a row mostly left
        // to right.
        ShapeBatch b(c);
        for (size_t j = bars; j-- > 0;) {
            // Even a zero shows a sliver.
            const double h = std::max(1.0, barValue(s.hist, j) * band.H);
            const double left = band.X + band.W - double(j + 1) * pitch + barGap;
            const Color col = lerpA(s.col, 0.35 + 0.65 * (1 - double(j) / maxBars));
            const double from = std::floor(left * c.S) - firstCol, to = std::ceil((left + a) * c.S) - firstCol;
            const double end = std::min(to, double(cols.size()));
            for (double k = std::max(from, 0.0); k < end; ++k) cols[size_t(k)] = col;
            if (hud) {
                // A stack of 3-unit segments with 1-unit gaps from the base.
                for (double off = 0; off < h; off += 4) {
                    const double sh = std::min(3.0, h - off);
                    b.rect(left, inverted ? top + off : bottom - off - sh, a, sh);
                }
            } else {
                b.roundRect(left, inverted ? top : bottom - h, a, h, radius);
            }
        }
        b.fillColumns(cols, int(firstCol));
        if (hud) c.HLine(lerpA(th.A, 0.5), band.X, band.X + band.W, inverted ? top - 1.5 : bottom + 1.5);
        bandScaleTag(c, th, s, band, inverted);
    }
}
