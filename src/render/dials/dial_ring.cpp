// The ring visual: one concentric 270° arc per series, and its segmented
// "hud" form of three shield rings.
#include <algorithm>
#include <array>

#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"
#include "render/dials/dial_common.h"
#include "render/dials/dials.h"

using namespace dial;

namespace {

// Value arcs that would be thinner than a hairline are left out, so an idle
// metric shows its bare track.
constexpr double minShownValue = 0.002;

// The dot that marks the value's end on its arc.
constexpr Color markWhite{255, 255, 255, 242};

void ringTicks(Canvas& c, const PTheme& th, double cx, double cy, double R, double t) {
    // 31 positions, every 9°: the fifths sit inside the ring as long marks,
    // the rest just outside it as short ones.
    std::array<Tick, 31> ticks;
    for (int i = 0; i <= 30; ++i) {
        const double a = scaleStart + i * scaleSweep / 30;
        ticks[size_t(i)] = i % 5 == 0 ? Tick{a, R - t - 10, R - t - 4, 1} : Tick{a, R + 3, R + 6, 1};
    }
    strokeTicks(c, lerpA(th.Text, 0.3), cx, cy, ticks);
}

}  // namespace

void visRing(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    if (th.St.ID == "hud") {
        edShields(c, th, ser, r);
        return;
    }
    const double cx = X + W / 2, cy = Y + H / 2;
    const double R = W / 2 - 4, t = 0.12 * R;
    if (!(t > 0)) return;

    for (size_t i = 0; i < ser.size(); ++i) {
        const series& s = ser[i];
        const double ro = R - double(i) * (5 + t), ri = ro - t;
        // Rings that no longer fit inside the dial are left out rather than
        // turned inside out through the centre.
        if (ri <= 0) break;
        arcBand(c, lerpA(s.col, 0.14), cx, cy, ri, ro, scaleStart, scaleEnd);
        const double v = curOf(s);
        if (v > minShownValue) {
            const double a = scaleAngle(v);
            arcBand(c, s.col, cx, cy, ri, ro, scaleStart, a);
            const P dot = polar(cx, cy, ro - t / 2, a);
            c.Circle(markWhite, dot.X, dot.Y, 0.62 * t);
        }
    }
    if (ser.size() == 1) ringTicks(c, th, cx, cy, R, t);
}

void edShields(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    const double cx = X + W / 2, cy = Y + H / 2;
    const double R = W / 2 - 4, t = 0.085 * R;
    if (!(t > 0) || ser.empty()) return;
    const size_t n = ser.size();

    constexpr double gap = 0.12;  // between quarter segments, radians
    constexpr double segSweep = pi / 2 - gap;
    for (int i = 0; i < 3; ++i) {
        const double ro = R - i * (5 + t), ri = ro - t;
        if (ri <= 0) break;
        // One series fills the rings from the inside out, a third of the
        // range each; several series get a ring each, the last repeating.
        const double f = n == 1 ? 3 * curOf(ser[0]) - (2 - i) : curOf(ser[std::min(size_t(i), n - 1)]);
        const Color col = n > 1 && i == 0 ? th.A : th.A2;
        const Color track = lerpA(col, 0.15);
        for (int j = 0; j < 4; ++j) {
            const double a0 = j * pi / 2 - pi / 2 + gap / 2;
            arcBand(c, track, cx, cy, ri, ro, a0, a0 + segSweep);
            const double q = clampf(4 * f - j, 0, 1);
            if (q > 0) arcBand(c, col, cx, cy, ri, ro, a0, a0 + q * segSweep);
        }
    }

    const double l = 0.12 * R;
    const P chevron[3] = {{cx - l, cy + 0.8 * l}, {cx, cy - l}, {cx + l, cy + 0.8 * l}};
    c.Stroke(chevron, lerpA(th.A, 0.5), 1.4);
}
