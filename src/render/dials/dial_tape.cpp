// The tape gauge: one filled tape per series with a scale and a pointer,
// lying down in wide rectangles and standing up in tall ones.
#include <algorithm>
#include <array>
#include <vector>

#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"
#include "gfx/text/text.h"
#include "render/dials/dial_common.h"
#include "render/dials/dials.h"

using namespace dial;

namespace {

constexpr Color pointerWhite{255, 255, 255, 242};
constexpr double inset = 2.5;  // between the tape's outline and its fill

void tapeBody(Canvas& c, const PTheme& th, const Rect& r) {
    c.RoundRect({0, 0, 0, 120}, r.X, r.Y, r.W, r.H, 3);
    c.RoundRing(lerpA(th.Text, 0.2), r.X, r.Y, r.W, r.H, 3, std::max(1.0, c.S));
}

// The fill runs inside the inset while scale and pointer span the full width. They agree at 0.5;
// at 0 and 1 the fill's end is 2.5 units inside the pointer's tip.
void horizontalTape(Canvas& c, const PTheme& th, const series& s, const Rect& r) {
    const double v = curOf(s);
    tapeBody(c, th, r);
    c.RoundRect(s.col, r.X + inset, r.Y + inset, v * (r.W - 2 * inset), r.H - 2 * inset, 1.5);
    const double below = r.Y + r.H + 2;
    if (s.warn) c.RoundRect(th.Warn, r.X + warnFrom * r.W, below, (1 - warnFrom) * r.W, 2.5, 1);

    // Eleven ticks of two points each: tick j starts at index 2j and ends at 2j + 1.
    std::array<P, 22> ticks;
    for (int j = 0; j <= 10; ++j) {
        // Ticks at 0, 0.5 and 1 are the long ones, 4.8 units after the 0.6 factor against 2.4 for
        // the others.
        const double x = r.X + j / 10.0 * r.W, len = j % 5 == 0 ? 8 : 4;
        ticks[size_t(2 * j)] = {x, below};
        ticks[size_t(2 * j + 1)] = {x, below + 0.6 * len};
    }
    strokeSegments(c, lerpA(th.Text, 0.6), ticks, 1);

    const double tip = r.X + v * r.W;
    const P pointer[3] = {{tip, r.Y - 1}, {tip - 5, r.Y - 8}, {tip + 5, r.Y - 8}};
    c.Poly(pointer, pointerWhite);
}

void verticalTape(Canvas& c, const PTheme& th, const series& s, const Rect& r, bool numbered) {
    const double v = curOf(s);
    const double bottom = r.Y + r.H, right = r.X + r.W;
    tapeBody(c, th, r);
    const double fill = v * (r.H - 2 * inset);
    // Y grows downwards, so the top edge moves up with the value while the foot stays at bottom -
    // inset.
    c.RoundRect(s.col, r.X + inset, bottom - inset - fill, r.W - 2 * inset, fill, 1.5);
    // Full scale is at the top, so the warning range starts at r.Y and reaches down to warnFrom.
    if (s.warn) c.RoundRect(th.Warn, right + 2, r.Y, 2.5, (1 - warnFrom) * r.H, 1);

    std::array<P, 22> ticks;
    for (int j = 0; j <= 10; ++j) {
        const double y = bottom - j / 10.0 * r.H, len = j % 5 == 0 ? 8 : 4;
        ticks[size_t(2 * j)] = {r.X - 3 - len, y};
        ticks[size_t(2 * j + 1)] = {r.X - 3, y};
    }
    strokeSegments(c, lerpA(th.Text, 0.6), ticks, 1);
    if (numbered)
        for (int j = 0; j <= 10; j += 5)
            Text(c, th.FNum, FormatInt(10 * j), th.Text3, 2, 8.5, r.X - 14, bottom - j / 10.0 * r.H + 3, 0);

    // Measured up from the bottom over the full height, as the ticks are, so the pointer reads
    // true against the scale.
    const double tip = bottom - v * r.H;
    const P pointer[3] = {{right + 3, tip}, {right + 10, tip - 5}, {right + 10, tip + 5}};
    c.Poly(pointer, pointerWhite);
}

}  // namespace

void visTape(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    // With no series n is 0, but the loop that divides by it never runs.
    const double n = double(ser.size());
    // Decided once from the whole rectangle, so all tapes lie the same way: 200 wide turns upright
    // only above a height of 180.
    const bool horizontal = H <= 0.9 * W;
    for (size_t i = 0; i < ser.size(); ++i) {
        // This r hides the parameter, whose fields were copied above. With W = 200, H = 100 and
        // two series, the tapes are 196 by 16 and start at Y + 4 and Y + 54.
        const Rect r = horizontal ? Rect{X + 2, Y + double(i) * H / n + 4, W - 4, std::min(16.0, H / n - 16)}
                                  : Rect{X + double(i) * W / n + 22, Y + 4, std::min(26.0, W / n - 24), H - 8};
        // A band too small for a tape gets none, rather than a scale and a
        // pointer around nothing.
        if (r.Empty()) continue;
        // Upright tapes share top and height, so the numbers beside the first serve them all.
        if (horizontal) horizontalTape(c, th, ser[i], r);
        else verticalTape(c, th, ser[i], r, i == 0);
    }
}
