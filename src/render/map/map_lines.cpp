#include "render/map/map_lines.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "render/map/arc_cache.h"
#include "render/map/geo_anim.h"

namespace {

// Round ends are half circles of this many steps.
constexpr int kCapSteps = 6;

std::vector<P>& outlineScratch() {
    thread_local std::vector<P> pts;
    return pts;
}

std::vector<P>& innerScratch() {
    thread_local std::vector<P> pts;
    return pts;
}

// The unit normal of the line at point i, from its neighbours: the
// direction of travel turned a quarter clockwise on screen.
P normalAt(std::span<const P> pts, size_t i) {
    const size_t n = pts.size();
    const P a = pts[i > 0 ? i - 1 : 0], b = pts[i + 1 < n ? i + 1 : n - 1];
    const double dx = b.X - a.X, dy = b.Y - a.Y, len = std::hypot(dx, dy);
    if (!(len > 0)) return {0, 0};
    return {-dy / len, dx / len};
}

// Half a circle of radius h around p, from p + h·v turning on through the
// direction of travel to p − h·v, without its first point.
void cap(std::vector<P>& out, P p, P v, double h) {
    // Turning v by −π·k/steps: one rotation repeated, no trigonometry per cap.
    static const double c = std::cos(std::numbers::pi / kCapSteps), s = std::sin(std::numbers::pi / kCapSteps);
    for (int k = 1; k <= kCapSteps; ++k) {
        v = {v.X * c + v.Y * s, v.Y * c - v.X * s};
        out.push_back({p.X + h * v.X, p.Y + h * v.Y});
    }
}

}  // namespace

// One side, the round end, the other side back, the round start.
void curveOutline(std::vector<P>& out, std::span<const P> pts, double width) {
    const size_t n = pts.size();
    if (n < 2) return;
    const double h = width / 2;
    // Each normal once, for both sides.
    thread_local std::vector<P> normals;
    normals.resize(n);
    for (size_t i = 0; i < n; ++i) normals[i] = normalAt(pts, i);
    for (size_t i = 0; i < n; ++i) out.push_back({pts[i].X + h * normals[i].X, pts[i].Y + h * normals[i].Y});
    cap(out, pts[n - 1], normals[n - 1], h);
    for (size_t i = n - 1; i-- > 0;) out.push_back({pts[i].X - h * normals[i].X, pts[i].Y - h * normals[i].Y});
    cap(out, pts[0], {-normals[0].X, -normals[0].Y}, h);
    out.pop_back();  // the cap ends where the outline began
}

void curveLine(Canvas& c, std::span<const P> pts, Color col, double width) {
    if (pts.size() < 2 || !(width > 0)) return;
    fillCachedCurve(c, pts, width, col, curveOutline);
}

void ringLine(Canvas& c, int n, double cx, double cy, double r, Color col, double width) {
    const double h = width / 2;
    std::vector<P>& out = outlineScratch();
    circleBase(out, n, cx, cy, r + h);
    if (r > h) {
        // The inner circle the other way round: the two windings cancel
        // inside it, and so do the two edges of the seam between them.
        std::vector<P>& inner = innerScratch();
        circleBase(inner, n, cx, cy, r - h);
        out.insert(out.end(), inner.rbegin(), inner.rend());
    }
    c.Poly(out, col);
}
