// Shapes in logical units: each becomes device-pixel polygons and one fill.
#include <algorithm>
#include <cmath>

#include "gfx/canvas/canvas.h"

using canvas_detail::shapeScratch;

namespace {

// Point lists built before they are filled (arc bands, scaled stroke points).
// Separate from shapeScratch, which the fill they feed is built in.
std::vector<P>& pointScratch() {
    thread_local std::vector<P> pts;
    return pts;
}

}  // namespace

void Canvas::RoundRect(Color c, double x, double y, double w, double h, double r) {
    if (!(w > 0 && h > 0)) return;
    Polys& ps = shapeScratch();
    ps.clear();
    rrPoly(*this, ps, x, y, w, h, r);
    fillPx(*this, ps, c);
}

void Canvas::RoundRing(Color c, double x, double y, double w, double h, double r, double t) {
    if (!(w > 0 && h > 0 && t > 0)) return;
    Polys& ps = shapeScratch();
    ps.clear();
    rrPoly(*this, ps, x, y, w, h, r);
    // The inner outline winds the other way and cancels the outer one inside
    // it. A ring thicker than half the rectangle has no inside: fill it solid.
    const double m = t / S;
    if (w - 2 * m > 0 && h - 2 * m > 0) {
        std::span<P> inner = rrPoly(*this, ps, x + m, y + m, w - 2 * m, h - 2 * m, std::max(0.0, r - m));
        orient(inner, false);
    }
    fillPx(*this, ps, c);
}

void Canvas::Circle(Color c, double cx, double cy, double r) {
    const int n = int(std::max(16.0, std::min(64.0, 2 * S * r)));
    Polys& ps = shapeScratch();
    ps.clear();
    circlePx(ps, n, cx * S, cy * S, r * S);
    fillPx(*this, ps, c);
}

void Canvas::Poly(std::span<const P> pts, Color c) {
    Polys& ps = shapeScratch();
    ps.clear();
    orient(scalePts(*this, ps, pts), true);
    fillPx(*this, ps, c);
}

void Canvas::Stroke(std::span<const P> pts, Color c, double width) {
    std::vector<P>& px = pointScratch();
    px.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) px[i] = {pts[i].X * S, pts[i].Y * S};
    Polys& ps = shapeScratch();
    ps.clear();
    strokePx(ps, px, width * S);
    fillPx(*this, ps, c);
}

void arcBand(Canvas& c, Color col, double cx, double cy, double r0, double r1, double a0, double a1) {
    if (a1 - a0 < 0.001) return;
    std::vector<P>& pts = pointScratch();
    pts.clear();
    arcPts(pts, cx, cy, r1, a0, a1);
    arcPts(pts, cx, cy, r0, a1, a0);
    c.Poly(pts, col);
}

void arrow(Canvas& c, bool up, Color col, double x, double y) {
    if (up) {
        const P tri[3] = {{x - 4, y + 2.5}, {x + 4, y + 2.5}, {x, y - 3}};
        c.Poly(tri, col);
    } else {
        const P tri[3] = {{x - 4, y - 2.5}, {x + 4, y - 2.5}, {x, y + 3}};
        c.Poly(tri, col);
    }
}

void hatch(Canvas& c, Color col, double x, double y, double w, double h, double step, double width) {
    if (Rect{x, y, w, h}.Empty()) return;
    // A step that does not advance, or an endless rectangle, would never end.
    if (!(step > 0) || !std::isfinite(x) || !std::isfinite(w) || !std::isfinite(h)) return;
    auto clampX = [&](double v) { return std::clamp(v, x, x + w); };
    // All stripes go into one fill: one pass over the rectangle instead of a
    // pass per stripe, and stripes that touch meet without a seam.
    Polys& ps = shapeScratch();
    ps.clear();
    for (double g = x - h; g < x + w; g += step) {
        const P stripe[4] = {{clampX(g + h), y}, {clampX(g + h + width), y}, {clampX(g + width), y + h}, {clampX(g), y + h}};
        if (stripe[1].X - stripe[0].X < 0.05 && stripe[2].X - stripe[3].X < 0.05) continue;
        orient(scalePts(c, ps, stripe), true);
    }
    fillPx(c, ps, col);
}
