// Polygon geometry: winding, arcs, regular polygons, rounded rectangles and
// strokes, all as point lists in device pixels unless noted.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "gfx/canvas/canvas.h"

namespace {

constexpr double pi = std::numbers::pi;

// An arc never gets more segments than this, so a huge radius cannot ask for
// billions of points.
constexpr int maxArcSegments = 65536;

// Unit vectors of vertex i of an n-gon for every n a circle or joint uses,
// computed once: a 90-point stroke would otherwise take 1800 cos/sin calls.
constexpr int cachedPolygons = 64;

struct UnitPolygons {
    std::array<std::vector<P>, cachedPolygons + 1> byN;
    UnitPolygons() {
        for (int n = 1; n <= cachedPolygons; ++n)
            for (int i = 0; i < n; ++i) {
                double a = 2 * pi * i / n;
                byN[n].push_back({std::cos(a), std::sin(a)});
            }
    }
};

// Unit vectors of the rounded rectangle's corner arcs: corner q (top-right,
// bottom-right, bottom-left, top-left) point k at angle (q − 1)·π/2 + k/8·π/2.
struct CornerArcs {
    std::array<std::array<P, 9>, 4> at;
    CornerArcs() {
        for (int q = 0; q < 4; ++q)
            for (int k = 0; k < 9; ++k) {
                double a = (q - 1) * (pi / 2) + k / 8.0 * (pi / 2);
                at[q][k] = {std::cos(a), std::sin(a)};
            }
    }
};

}  // namespace

double signedArea(std::span<const P> pts) {
    double sum = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const P& a = pts[i];
        const P& b = pts[i + 1 == pts.size() ? 0 : i + 1];
        sum += a.X * b.Y - b.X * a.Y;
    }
    return sum;
}

void orient(std::span<P> pts, bool positive) {
    double area = signedArea(pts);
    if (positive ? area <= 0 : area > 0) std::reverse(pts.begin(), pts.end());
}

void arcPts(std::vector<P>& out, double cx, double cy, double r, double a0, double a1) {
    double want = std::fabs(a1 - a0) * r / 3;
    int n = want > 8 ? (want < maxArcSegments ? int(want) : maxArcSegments) : 8;
    double step = (a1 - a0) / n;
    for (int i = 0; i <= n; ++i) {
        double a = a0 + i * step;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
}

std::span<P> circlePx(Polys& out, int n, double cx, double cy, double r) {
    std::span<P> pts = out.add(size_t(std::max(n, 0)));
    if (n <= cachedPolygons) {
        static const UnitPolygons unit;
        for (int i = 0; i < n; ++i) pts[i] = {cx + r * unit.byN[n][i].X, cy + r * unit.byN[n][i].Y};
    } else {
        for (int i = 0; i < n; ++i) {
            double a = 2 * pi * i / n;
            pts[i] = {cx + r * std::cos(a), cy + r * std::sin(a)};
        }
    }
    return pts;
}

void strokePx(Polys& out, std::span<const P> pts, double width) {
    if (!(width > 0)) return;
    const double h = width / 2;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const P a = pts[i], b = pts[i + 1];
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        const double dist = std::sqrt(dx * dx + dy * dy);
        if (dist < 0.000001) continue;
        const double nx = -dy / dist * h, ny = dx / dist * h;
        std::span<P> quad = out.add(4);
        quad[0] = {a.X + nx, a.Y + ny};
        quad[1] = {b.X + nx, b.Y + ny};
        quad[2] = {b.X - nx, b.Y - ny};
        quad[3] = {a.X - nx, a.Y - ny};
        orient(quad, true);
    }
    for (const P& p : pts) circlePx(out, 10, p.X, p.Y, h);
}

std::span<P> rrPoly(const Canvas& c, Polys& out, double x, double y, double w, double h, double r) {
    static const CornerArcs arcs;
    const double s = c.S;
    x *= s;
    y *= s;
    w *= s;
    h *= s;
    // A negative radius would turn the corners inside out.
    double rad = std::min(r * s, std::min(w, h) / 2);
    if (rad < 0) rad = 0;
    const P centres[4] = {{x + w - rad, y + rad}, {x + w - rad, y + h - rad}, {x + rad, y + h - rad}, {x + rad, y + rad}};
    std::span<P> pts = out.add(36);
    for (int q = 0; q < 4; ++q)
        for (int k = 0; k < 9; ++k)
            pts[q * 9 + k] = {centres[q].X + rad * arcs.at[q][k].X, centres[q].Y + rad * arcs.at[q][k].Y};
    orient(pts, true);
    return pts;
}

std::span<P> scalePts(const Canvas& c, Polys& out, std::span<const P> pts) {
    std::span<P> scaled = out.add(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) scaled[i] = {pts[i].X * c.S, pts[i].Y * c.S};
    return scaled;
}
