// The heat arc: a shallow arc over the top of the rectangle, one band per
// series, segmented in the "hud" style.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"
#include "gfx/text/text.h"
#include "render/dials/dial_common.h"
#include "render/dials/dials.h"

using namespace dial;

namespace {

// The filled part of one segment from a0 to a1; with a warning zone, the
// part past the warning angle is in the warning colour.
void fillSegment(Canvas& c, const PTheme& th, const series& s, double cx, double cy, double ri, double ro,
                 double a0, double a1, double warnAngle) {
    if (!s.warn || a1 <= warnAngle) {
        arcBand(c, s.col, cx, cy, ri, ro, a0, a1);
    } else if (a0 >= warnAngle) {
        arcBand(c, th.Warn, cx, cy, ri, ro, a0, a1);
    } else {
        arcBand(c, s.col, cx, cy, ri, ro, a0, warnAngle);
        arcBand(c, th.Warn, cx, cy, ri, ro, warnAngle, a1);
    }
}

}  // namespace

void visHeat(Canvas& c, const PTheme& th, std::span<const series> ser, bool noValue, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    if (ser.empty()) return;
    // The arc's chord spans the width less 6 at each end; on a wide rectangle
    // the half-angle is capped by the radius, so the arc stays shallow.
    const double R = 0.62 * W;
    const double beta = std::asin(std::min(1.0, (W / 2 - 6) / R));
    if (!(beta > 0)) return;  // no room between the end margins
    const double start = -pi / 2 - beta, sweep = 2 * beta, end = start + sweep;
    const double cx = X + W / 2, cy = Y + 14 + R;
    const double t = std::min(13.0, 0.16 * H);
    const double warnAngle = start + warnFrom * sweep;

    std::array<Tick, 11> ticks;
    for (int i = 0; i <= 10; ++i) ticks[size_t(i)] = {start + i * sweep / 10, R + 3, R + (i % 5 == 0 ? 9 : 6), 1};
    strokeTicks(c, lerpA(th.Text, 0.55), cx, cy, ticks);

    const bool segmented = th.St.ID == "hud";
    const int segments = segmented ? 24 : 1;
    const double segSweep = sweep / segments;
    const double drawnSweep = segmented ? segSweep * (1 - 0.18) : segSweep;
    for (size_t i = 0; i < ser.size(); ++i) {
        const series& s = ser[i];
        const double ro = R - double(i) * (5 + t), ri = ro - t;
        if (ri <= 0) break;  // as in the ring: bands past the centre are left out
        const double v = curOf(s);
        const Color track = lerpA(s.col, 0.14);
        for (int j = 0; j < segments; ++j) {
            const double a0 = start + j * segSweep;
            arcBand(c, track, cx, cy, ri, ro, a0, a0 + drawnSweep);
            const double q = clampf(v * segments - j, 0, 1);
            if (q > 0) fillSegment(c, th, s, cx, cy, ri, ro, a0, a0 + q * drawnSweep, warnAngle);
        }
    }
    if (ser[0].warn) {
        const Tick mark{warnAngle, R - t - 3, R + 3, 1.6};
        strokeTicks(c, th.Warn, cx, cy, {&mark, 1});
    }

    // End labels share one baseline just under the arc's ends.
    const double labelR = R - t / 2, baseline = cy + (R - t) * std::sin(start) + 14;
    Text(c, th.FSub, "0", th.Text3, 1, 9.5, cx + labelR * std::cos(start), baseline, 0);
    const std::string_view top = ser[0].scale.empty() ? std::string_view("100") : std::string_view(ser[0].scale);
    Text(c, th.FSub, top, th.Text3, 1, 9.5, cx + labelR * std::cos(end), baseline, 0);

    if (ser.size() == 1 && noValue)
        Text(c, th.FNum, ser[0].num + ser[0].unit, th.Text, 1, 22, cx, Y + 54 + t, 0);
}
