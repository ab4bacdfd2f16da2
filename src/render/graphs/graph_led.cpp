// The LED segment bar and its two style forms: the head-up fuel gauge and
// the liberty ammunition counter. One bar per series, each in its band.
#include <algorithm>
#include <cmath>
#include <string>

#include "gfx/canvas/patch_cache.h"
#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"
#include "gfx/text/text.h"
#include "render/graphs/graph_batch.h"
#include "render/graphs/graph_draw.h"
#include "render/graphs/graphs.h"

namespace {

// How many of n cells the current value lights, rounded half away from zero.
int litCount(double cur, int n) { return int(std::round(unitValue(cur) * n)); }

// Cells from 85 % of the scale up are the warning zone.
bool inWarnZone(int j, int n) { return double(j) / n >= 0.85; }

// The largest sample of the history on the 0..1 scale; 0 when empty.
double peakOf(std::span<const double> hist) {
    double p = 0;
    for (double v : hist) p = std::max(p, unitValue(v));
    return p;
}

// The header of the fuel gauge and the ammunition counter: the tag (or
// "LOAD") on the left, the scale (or the current number) on the right.
void cellHeader(Canvas& c, const PTheme& th, const series& s, Rect band, double baseline, double size,
                double leftTracking, double rightTracking) {
    Text(c, th.FSub, s.tag.empty() ? "LOAD" : s.tag, th.Text2, 0, size, band.X, baseline, leftTracking);
    const double right = band.X + band.W;
    if (!s.scale.empty()) Text(c, th.FSub, s.scale, th.Text2, 2, size, right, baseline, rightTracking);
    else Text(c, th.FSub, s.num + s.unit, th.Text2, 2, size, right, baseline, rightTracking);
}

}  // namespace

void visLED(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r) {
    if (th.St.ID == "hud") return edFuel(c, th, ser, r);
    if (th.St.ID == "liberty") return libertyAmmo(c, th, ser, r);

    constexpr int cells = 24;
    constexpr double gap = 3;
    // One tag column for all bars, as wide as the widest tag.
    double tw = 0;
    for (const series& s : ser)
        if (!s.tag.empty()) tw = std::max(tw, Measure(c, th.FSub, s.tag, 10, 1) + 8);

    const size_t n = ser.size();
    for (size_t i = 0; i < n; ++i) {
        const series& s = ser[i];
        const Rect band = bandOf(i, n, r);
        double left = band.X, width = band.W;
        if (tw > 0) {
            Text(c, th.FSub, s.tag, th.Text2, 0, 10, band.X, band.Y + band.H / 2 + 3.5, 1);
            left += tw;
            width -= tw;
        }
        const double h = std::min(band.H - 4, 20.0), top = band.Y + (band.H - h) / 2;
        const double m = (width - (cells - 1) * gap) / cells;
        auto cellX = [&](int j) { return left + j * (gap + m); };

        // One fill per colour: unlit, lit, lit in the warning zone.
        const int lit = litCount(s.cur, cells);
        ShapeBatch b(c);
        for (int j = lit; j < cells; ++j) b.rect(cellX(j), top, m, h);
        b.fill(lerpA(s.col, 0.13));
        for (int j = 0; j < lit; ++j)
            if (!(s.warn && inWarnZone(j, cells))) b.rect(cellX(j), top, m, h);
        b.fill(s.col);
        if (s.warn) {
            for (int j = 0; j < lit; ++j)
                if (inWarnZone(j, cells)) b.rect(cellX(j), top, m, h);
            b.fill(th.Warn);
        }

        // The history's peak as a short mark above its segment.
        const double p = peakOf(s.hist);
        if (p > 0) {
            const int k = std::min(cells - 1, int(std::round(p * cells)) - 1);
            if (k >= 0) c.RoundRect(lerpA(s.col, 0.9), cellX(k), top - 4, m, 2, 0);
        }
    }
}

void edFuel(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r) {
    const size_t n = ser.size();
    for (size_t i = 0; i < n; ++i) {
        const series& s = ser[i];
        const Rect band = bandOf(i, n, r);
        // A 12-unit bar under a header where the band allows; in a low band
        // the bar takes nearly all of it and the header goes.
        double f = std::min(12.0, band.H - 16);
        if (f < 4) f = std::max(3.0, band.H - 4);
        const double t = band.Y + band.H - f - 2;
        // Three stacked gauges fade from the first to the last.
        const Color col = n == 3 ? lerpA(s.col, 1 - 0.2 * double(i)) : s.col;

        if (band.H - f >= 14) cellHeader(c, th, s, band, t - 5, 10, 1.2, 0.6);

        // Scale ticks at every tenth, longer at the ends and the middle; they
        // hold still, so their picture is kept.
        thread_local PatchCache scales(size_t(1) << 20);
        PatchKey key;
        key.add(band.X).add(band.W).add(t).add(col);
        scales.lay(c, std::move(key), [&](Canvas& on) {
            ShapeBatch b(on);
            for (int j = 0; j <= 10; ++j) {
                const double x = band.X + j * band.W / 10, len = j % 5 == 0 ? 4.5 : 2.5;
                b.line({x, t - 1}, {x, t - 1 - len}, 1);
            }
            b.fill(lerpA(col, 0.6));
        });

        const double cur = unitValue(s.cur), w = cur * band.W;
        hatch(c, lerpA(col, 0.16), band.X + w, t, band.W - w, f, 4, 1.6);
        if (w > 0.5) c.RoundRect(s.warn && cur >= 0.85 ? th.Warn : col, band.X, t, w, f, 0);
        c.RoundRing(lerpA(col, 0.65), band.X, t, band.W, f, 0, std::max(1.0, c.S));

        // The history's peak as a small pointer under the bar.
        const double p = peakOf(s.hist);
        if (p > 0.01) {
            const double x = band.X + p * band.W;
            const P tri[3] = {{x - 3, t + f + 5}, {x + 3, t + f + 5}, {x, t + f + 1.5}};
            c.Poly(tri, col);
        }
    }
}

void libertyAmmo(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r) {
    constexpr int rounds = 30;
    constexpr double gap = 2;
    const size_t n = ser.size();
    for (size_t i = 0; i < n; ++i) {
        const series& s = ser[i];
        const Rect band = bandOf(i, n, r);
        double header = 0;
        if (band.H > 26) {
            cellHeader(c, th, s, band, band.Y + 11, 11, 1, 0.4);
            header = 14;
        }
        const double ch = std::min(band.H - header - 2, 22.0), top = band.Y + header + 2;
        const double w = (band.W - (rounds - 1) * gap) / rounds;
        if (!(w > 0 && ch > 0)) continue;
        // The pointed tip is 0.6 of the width, but never taller than the
        // cartridge, or the outline would cross itself in a low band.
        const double tip = std::min(0.6 * w, ch);
        auto left = [&](int j) { return band.X + j * (gap + w); };
        auto cartridge = [&](ShapeBatch& b, int j) {
            const double l = left(j);
            const P pts[5] = {{l, top + tip}, {l + w / 2, top}, {l + w, top + tip}, {l + w, top + ch}, {l, top + ch}};
            b.poly(pts);
        };

        const int lit = litCount(s.cur, rounds);
        ShapeBatch b(c);
        for (int j = lit; j < rounds; ++j) b.frame(left(j), top + tip, w, ch - tip, std::max(1.0, c.S));
        b.fill(lerpA(th.A, 0.28));
        for (int j = 0; j < lit; ++j)
            if (!(s.warn && inWarnZone(j, rounds))) cartridge(b, j);
        b.fill(th.A);
        if (s.warn) {
            for (int j = 0; j < lit; ++j)
                if (inWarnZone(j, rounds)) cartridge(b, j);
            b.fill(th.Warn);
        }
    }
}
