/*
 * Draws a frame by copying the still image, then laying the arc dots and lastly the home ring over
 * it. Positions and fading follow from t and the stored values, with no state kept between frames,
 * so frames may be skipped or drawn in any order. Cycles repeat by taking the fractional part of a
 * scaled t.
 */
#include "render/map/geo_anim.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "gfx/color/color_ops.h"
#include "render/map/map_lines.h"

namespace {

// Floor rather than truncation, so a negative v wraps too: -0.25 gives 0.75.
double fraction(double v) { return v - std::floor(v); }

}  // namespace

void animArc::draw(Image& img, double t) const {
    // Each dot runs from home to its destination once every 1/0.35 s.
    const double p = fraction(0.35 * t + seed), q = 1 - p;
    const double x = q * q * a.X + 2 * p * q * ctl.X + p * p * b.X;
    const double y = q * q * a.Y + 2 * p * q * ctl.Y + p * p * b.Y;
    dotPx(img, {255, 255, 255, 234}, false, x, y, r);
    dotPx(img, {255, 255, 255, 45}, false, x, y, 2.2 * r);
}

void GeoAnim::Frame(const Image& base, double t, Image& out) const {
    out.W = base.W;
    out.H = base.H;
    out.Pix.assign(base.Pix.begin(), base.Pix.end());
    for (const animArc& arc : arcs) arc.draw(out, t);
    if (!hasHome) return;
    // The pulse is drawn through a canvas; it borrows `out` without owning it.
    Canvas c;
    c.Img = std::shared_ptr<Image>(std::shared_ptr<Image>(), &out);
    homePulse(c, col, home.X, home.Y, s, t);
}

double seed(std::string_view text) {
    uint32_t h = 0x811C9DC5u;
    for (char ch : text) {
        // Without the cast, a signed char of a non-ASCII byte would sign-extend and disturb the
        // hash's upper bits.
        h ^= uint8_t(ch);
        h *= 16777619u;
    }
    return double(h % 1000) / 1000;
}

void circleBase(std::vector<P>& out, int n, double cx, double cy, double r) {
    if (n < 1) {  // no circle to close
        out.clear();
        return;
    }
    out.resize(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        out[size_t(i)] = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    // Copied rather than computed at 2π, where rounding could leave the ends slightly apart.
    out[size_t(n)] = out[0];
}

void homePulse(Canvas& c, Color col, double cx, double cy, double unit, double t) {
    const double p = fraction(0.5 * t);
    ringLine(c, 28, cx, cy, (4 + 9 * p) * unit, lerpA(col, 1 - p), unit);
}
