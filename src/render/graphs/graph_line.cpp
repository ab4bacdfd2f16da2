// The line graph and the two ways of drawing one history as a line: filled
// with a gradient, or hatched for the blueprint style.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"
#include "render/graphs/graph_batch.h"
#include "render/graphs/graph_draw.h"
#include "render/graphs/graphs.h"

namespace {

// The point list of the history being drawn, kept between calls so that the
// tick's graphs allocate nothing once it has grown to a full history.
std::vector<P>& historyScratch() {
    thread_local std::vector<P> pts;
    return pts;
}

// Sample k of L at x = X + W − (W/89)·(L − 1 − k): the newest on the right
// edge, 90 samples spanning the band; y measured from the baseline.
void historyPoints(std::vector<P>& pts, std::span<const double> hist, bool inverted, double X, double Y, double W,
                   double H) {
    const size_t L = hist.size();
    const double step = W / 89, base = inverted ? Y : Y + H, rise = inverted ? H : -H;
    pts.resize(L);
    for (size_t k = 0; k < L; ++k) pts[k] = {X + W - step * double(L - 1 - k), base + rise * unitValue(hist[k])};
}

// The area between the line and the baseline, closed through the baseline
// under the newest and the oldest point.
void addArea(ShapeBatch& b, std::vector<P>& pts, double base) {
    const P newest = pts.back(), oldest = pts.front();
    pts.push_back({newest.X, base});
    pts.push_back({oldest.X, base});
    b.poly(pts);
    pts.resize(pts.size() - 2);
}

}  // namespace

void graphStyled(Canvas& c, std::span<const double> hist, Color col, bool inverted, Rect r, double lineWidth,
                 double fill) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    if (hist.empty()) return;
    std::vector<P>& pts = historyScratch();
    historyPoints(pts, hist, inverted, X, Y, W, H);
    const double base = inverted ? Y : Y + H;
    if (pts.size() >= 2) {
        // Alpha grows with the distance from the baseline: 2 % of A on it,
        // 2 % + fill at the far edge of the band.
        const double baseRow = base * c.S, span = H * c.S;
        auto gradient = [col, baseRow, span, fill](int py) {
            return lerpA(col, clampf(std::fabs(py - baseRow) / span, 0, 1) * fill + 0.02);
        };
        ShapeBatch area(c);
        addArea(area, pts, base);
        area.fillRows(gradient);
        c.Stroke(pts, col, lineWidth);
    }
    c.Circle(col, pts.back().X, pts.back().Y, 0.4 * lineWidth + 2.4);
}

HatchShade bpShade(Color col, double S) {
    const double spacing = std::max(4.0, std::round(5 * S));
    return {col, int(spacing)};
}

void graphHatched(Canvas& c, std::span<const double> hist, Color col, bool inverted, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    if (hist.empty()) return;
    std::vector<P>& pts = historyScratch();
    historyPoints(pts, hist, inverted, X, Y, W, H);
    ShapeBatch b(c);
    if (pts.size() >= 2) {
        addArea(b, pts, inverted ? Y : Y + H);
        b.fill(bpShade(lerpA(col, 0.55), c.S));
        c.Stroke(pts, col, 1.3);
    }
    const P p = pts.back();
    b.line({p.X - 4, p.Y}, {p.X + 4, p.Y}, 1);
    b.line({p.X, p.Y - 4}, {p.X, p.Y + 4}, 1);
    b.fill(col);
}

void visLine(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    const bool minimal = th.St.ID == "minimal", blueprint = th.St.ID == "blueprint";
    if (!minimal)
        for (int i = 0; i <= 4; ++i) c.HLine(th.Grid, X, X + W, Y + i * H / 4);

    // Two series with overlay share the whole area, both rising from the
    // bottom; otherwise each gets its band and the second one hangs.
    const size_t n = ser.size();
    const bool overlay = n == 2 && ser[0].overlay;
    for (size_t i = 0; i < n; ++i) {
        const series& s = ser[i];
        const Rect band = overlay ? r : bandOf(i, n, r);
        const bool inverted = !overlay && invertedBand(i);
        if (minimal) graphStyled(c, s.hist, s.col, inverted, band, 1.2, 0.18);
        else if (blueprint) graphHatched(c, s.hist, s.col, inverted, band);
        else graphStyled(c, s.hist, s.col, inverted, band, 1.6, 0.4);
        if (!minimal && !(overlay && i == 1)) bandScaleTag(c, th, s, band, inverted);
    }
    if (n == 2 && !overlay) c.HLine(lerpA(th.Text, 0.2), X, X + W, Y + H / 2);
}
