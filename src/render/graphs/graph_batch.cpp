/*
 * Converts shapes from logical units to device-pixel outlines and gathers them in one polygon list
 * per thread. Constructing a batch empties that list, the shape methods append to it, and a fill
 * paints and empties it. Shapes not filled by then are lost when the next batch starts.
 */
#include "render/graphs/graph_batch.h"

#include <algorithm>

namespace {

Polys& batchScratch() {
    thread_local Polys scratch;
    return scratch;
}

// A rectangle in pixels, positive winding (clockwise on screen).
void addRectPx(Polys& ps, double x0, double y0, double x1, double y1, bool positive) {
    std::span<P> q = ps.add(4);
    q[0] = {x0, y0};
    q[1] = {x1, y0};
    q[2] = {x1, y1};
    q[3] = {x0, y1};
    if (!positive) std::reverse(q.begin(), q.end());
}

}  // namespace

ShapeBatch::ShapeBatch(Canvas& c) : c_(c), ps_(batchScratch()) { ps_.clear(); }

void ShapeBatch::rect(double x, double y, double w, double h) {
    // The negated test also turns away a NaN size.
    if (!(w > 0 && h > 0)) return;
    const double s = c_.S;
    addRectPx(ps_, x * s, y * s, (x + w) * s, (y + h) * s, true);
}

void ShapeBatch::roundRect(double x, double y, double w, double h, double r) {
    if (!(w > 0 && h > 0)) return;
    rrPoly(c_, ps_, x, y, w, h, r);
}

void ShapeBatch::frame(double x, double y, double w, double h, double t) {
    if (!(w > 0 && h > 0 && t > 0)) return;
    const double s = c_.S;
    addRectPx(ps_, x * s, y * s, (x + w) * s, (y + h) * s, true);
    // The inner outline winds the other way and cancels the middle.
    const double m = t / s;
    // At scale 2 a thickness of 2 pixels is a margin of 1 unit, so a 10 by 6 frame has an 8 by 4
    // hole.
    if (w - 2 * m > 0 && h - 2 * m > 0) addRectPx(ps_, (x + m) * s, (y + m) * s, (x + w - m) * s, (y + h - m) * s, false);
}

void ShapeBatch::disc(double cx, double cy, double r) {
    const double s = c_.S;
    // One corner per pixel of diameter, within 16 to 64: radius 10 at scale 2 gives 40.
    const int n = int(std::max(16.0, std::min(64.0, 2 * s * r)));
    circlePx(ps_, n, cx * s, cy * s, r * s);
}

void ShapeBatch::poly(std::span<const P> pts) { orient(scalePts(c_, ps_, pts), true); }

void ShapeBatch::line(P a, P b, double width) {
    const double s = c_.S;
    const P px[2] = {{a.X * s, a.Y * s}, {b.X * s, b.Y * s}};
    strokePx(ps_, px, width * s);
}

void ShapeBatch::fill(Color col) {
    fillPx(c_, ps_, col);
    ps_.clear();
}
