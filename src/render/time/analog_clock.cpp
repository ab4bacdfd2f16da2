// The analogue clock dial with hour, minute and sweeping second hands.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/num.h"
#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "render/time/time_faces.h"

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// A hand tapering from half-width hw just behind the centre to 0.4·hw at its
// tip; `turn` is the fraction of a full turn from 12 o'clock.
void hand(Canvas& c, Color col, double cx, double cy, double R, double turn, double length, double hw) {
    // Angle 0 points right and y grows downwards, so a quarter turn is taken off to start at 12
    // o'clock. A turn of 0.25 gives angle 0, which is 3 o'clock.
    const double a = -std::numbers::pi / 2 + turn * twoPi;
    const double dx = std::cos(a), dy = std::sin(a);  // along the hand
    const double nx = -dy, ny = dx;                    // across it
    const double bx = cx - 0.1 * R * dx, by = cy - 0.1 * R * dy;
    const double tx = cx + length * dx, ty = cy + length * dy;
    const double tw = 0.4 * hw;
    // The corners run round the outline: one side from base to tip, then back along the other.
    // Swapping the last two would make the edges cross.
    const std::array<P, 4> q = {P{bx + hw * nx, by + hw * ny}, P{tx + tw * nx, ty + tw * ny},
                                P{tx - tw * nx, ty - tw * ny}, P{bx - hw * nx, by - hw * ny}};
    c.Poly(q, col);
}

}  // namespace

void analogClock(Canvas& c, const PTheme& th, const LocalTime& t, bool secs, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    // The radius follows the width alone, so a rectangle lower than it is wide is overrun at the
    // top and bottom.
    const double cx = X + W / 2, cy = Y + H / 2, R = W / 2 - 3;
    // Written as a negation so that a radius that is not a number is turned away too, along with
    // zero and negative ones.
    if (!(R > 0)) return;
    c.Circle(Color{0, 0, 0, 90}, cx, cy, R);

    const Color tickCol = lerpA(th.Text, 0.85);
    for (int i = 0; i < 60; ++i) {
        const double a = -std::numbers::pi / 2 + i * twoPi / 60;
        const bool hour = i % 5 == 0;
        const double from = (hour ? 0.8 : 0.9) * R, to = 0.95 * R;
        const std::array<P, 2> tick = {P{cx + from * std::cos(a), cy + from * std::sin(a)},
                                       P{cx + to * std::cos(a), cy + to * std::sin(a)}};
        c.Stroke(tick, tickCol, hour ? 2.2 : 1);
    }

    // Numerals appear only when the rectangle is wider than 106 units, which keeps their size
    // above 7.5.
    if (R > 50) {
        const double size = 0.15 * R;
        for (int h : {3, 6, 9, 12}) {
            const double a = -std::numbers::pi / 2 + h * twoPi / 12;
            Text(c, th.FNum, FormatInt(h), th.Text2, 1, size, cx + 0.62 * R * std::cos(a),
                 cy + 0.62 * R * std::sin(a) + 0.36 * size, 0);
        }
    }

    const Civil cv = t.civil();
    const double minuteFrac = (cv.Second + t.Nano / 1e9) / 60;
    // Each fraction feeds the next slower hand, so the hands creep instead of jumping. At 3:30:00
    // hourFrac is 0.5 and the hour hand stands at 3.5 / 12 of a turn, halfway between 3 and 4.
    const double hourFrac = (cv.Minute + minuteFrac) / 60;
    hand(c, th.Text, cx, cy, R, (cv.Hour % 12 + hourFrac) / 12, 0.5 * R, std::max(2.4, 0.045 * R));
    hand(c, th.Text, cx, cy, R, hourFrac, 0.76 * R, std::max(1.8, 0.032 * R));
    // minuteFrac includes the nanoseconds, which is what makes this hand sweep between whole
    // seconds.
    if (secs) hand(c, th.A, cx, cy, R, minuteFrac, 0.86 * R, std::max(0.8, 0.012 * R));
    // Drawn last so that the hub covers the place where the hands cross.
    c.Circle(th.A, cx, cy, 0.05 * R);
}
