// The needle dial: an analogue instrument face with one needle per series.
#include <algorithm>
#include <array>
#include <string>

#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"
#include "gfx/text/text.h"
#include "render/dials/dial_common.h"
#include "render/dials/dials.h"

using namespace dial;

namespace {

// Below this radius the face has no room for numbers or a legend.
constexpr double minLabelledRadius = 50;

void needleTicks(Canvas& c, const PTheme& th, double cx, double cy, double R) {
    std::array<Tick, 51> ticks;
    for (int i = 0; i <= 50; ++i) {
        const double a = scaleStart + i * scaleSweep / 50;
        ticks[size_t(i)] = i % 5 == 0 ? Tick{a, 0.79 * R, 0.93 * R, 1.6} : Tick{a, 0.87 * R, 0.93 * R, 0.9};
    }
    strokeTicks(c, lerpA(th.Text, 0.85), cx, cy, ticks);
}

// Every tenth tick carries its value in tens of percent: 0, 2, … 10.
void needleNumbers(Canvas& c, const PTheme& th, double cx, double cy, double R) {
    const double size = 0.13 * R;
    for (int i = 0; i <= 50; i += 10) {
        const P at = polar(cx, cy, 0.64 * R, scaleStart + i * scaleSweep / 50);
        Text(c, th.FNum, FormatInt(i / 5), th.Text2, 1, size, at.X, at.Y + 0.35 * size, 0);
    }
}

void needleLegend(Canvas& c, const PTheme& th, std::span<const series> ser, double cx, double cy, double R) {
    if (ser.size() == 2) {
        // Two needles on one face: name the full scale of each.
        Text(c, th.FSub, "FULL SCALE", th.Text3, 1, 0.085 * R, cx, cy - 0.36 * R, 0.8);
        const std::string scales = "\u2193" + ser[0].scale + "  \u2191" + ser[1].scale;
        Text(c, th.FSub, scales, th.Text2, 1, 0.085 * R, cx, cy - 0.25 * R, 0);
    } else {
        Text(c, th.FSub, "\u00d710%", th.Text3, 1, 0.09 * R, cx, cy - 0.28 * R, 0.5);
    }
}

void needle(Canvas& c, Color col, double cx, double cy, double R, double length, double v) {
    const double a = scaleAngle(v);
    const double ux = std::cos(a), uy = std::sin(a);
    const double half = std::max(2.2, 0.035 * R);
    const double bx = cx - 0.16 * R * ux, by = cy - 0.16 * R * uy;  // base centre, behind the hub
    const P tri[3] = {
        {cx + length * ux, cy + length * uy},
        {bx - half * uy, by + half * ux},
        {bx + half * uy, by - half * ux},
    };
    c.Poly(tri, col);
}

}  // namespace

void visNeedle(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    const double cx = X + W / 2, cy = Y + H / 2;
    const double R = W / 2 - 3;
    if (!(R > 0) || ser.empty()) return;

    c.Circle({0, 0, 0, 90}, cx, cy, R);
    c.Circle({255, 255, 255, 12}, cx, cy, R);

    if (ser[0].warn) arcBand(c, lerpA(th.Warn, 0.85), cx, cy, 0.8 * R, 0.88 * R, scaleAngle(warnFrom), scaleEnd);
    needleTicks(c, th, cx, cy, R);
    if (R > minLabelledRadius) {
        needleNumbers(c, th, cx, cy, R);
        needleLegend(c, th, ser, cx, cy, R);
    }

    // Last series first, so the first needle lies on top.
    for (size_t i = ser.size(); i-- > 0;)
        needle(c, ser[i].col, cx, cy, R, (i == 0 ? 0.86 : 0.62) * R, curOf(ser[i]));

    c.Circle(HSL(255, th.Hue, 0.1, 0.25), cx, cy, 0.08 * R);
    c.Circle({255, 255, 255, 153}, cx, cy, 0.04 * R);
}
