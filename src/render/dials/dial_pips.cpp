// Power pips: a column of ten pips per series, with the history's mean in a
// row of four small pips under it and the series' name at the foot.
#include <algorithm>
#include <cmath>

#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"
#include "gfx/text/text.h"
#include "render/dials/dial_common.h"
#include "render/dials/dials.h"

using namespace dial;

namespace {

constexpr double labelSize = 11, labelTracking = 1.2;

// The mean of the history in eighths, 0 to 8; an empty history is 0.
double meanEighths(const series& s) {
    // Without this return an empty history would divide 0 by 0 and pass a NaN on to the row.
    if (s.hist.empty()) return 0;
    double sum = 0;
    for (double v : s.hist) sum += v;
    // Rounding to eighths leaves each of the four small pips empty, half full or full. A mean of
    // 0.6 gives 4.8, so 5: two full pips and a half one.
    return std::round(8 * clampf(sum / double(s.hist.size()), 0, 1));
}

// The series with the largest value; the first of equals.
size_t leaderOf(std::span<const series> ser) {
    size_t best = 0;
    for (size_t i = 1; i < ser.size(); ++i)
        if (curOf(ser[i]) > curOf(ser[best])) best = i;
    return best;
}

struct Column {
    double left, width, centre;
};

void pipStack(Canvas& c, const PTheme& th, const series& s, const Column& col, double top, double height) {
    const double v = curOf(s);
    // Ten pips share what nine gaps of 2 units leave: a height of 118 gives pips of 10.
    const double h = (height - 18) / 10;
    const double ring = std::max(1.0, c.S);
    const Color outline = lerpA(s.col, 0.35);
    for (int k = 0; k < 10; ++k) {
        // Pip 0 stands at the foot and pip 9 begins exactly at top.
        const double y = top + height - (k + 1) * h - 2 * k;
        c.RoundRing(outline, col.left, y, col.width, h, 0, ring);
        // Each pip covers a tenth of the range. At 0.37, pips 0 to 2 are full, pip 3 is filled to
        // 0.7 and the rest clamp to 0.
        const double q = clampf(10 * v - k, 0, 1);
        // The part fill is pushed down by (1 - q) * h so that it grows from the pip's lower edge.
        // The warning colour can show only above 0.9, where the top pip starts to fill.
        if (q > 0) c.RoundRect(k == 9 && s.warn ? th.Warn : s.col, col.left, y + (1 - q) * h, col.width, q * h, 0);
    }
}

void meanRow(Canvas& c, const series& s, const Column& col, double top) {
    const double m = meanEighths(s);
    const double w = (col.width - 9) / 4;
    const double ring = std::max(1.0, c.S);
    for (int j = 0; j < 4; ++j) {
        const double x = col.left + j * (w + 3);
        c.RoundRing(lerpA(s.col, 0.5), x, top, w, 6, 0, ring);
        // A pip holds two eighths, so m = 5 gives 1, 1, 0.5 and 0 from left to right.
        const double q = clampf(m / 2 - j, 0, 1);
        if (q > 0) c.RoundRect(s.col, x, top, q * w, 6, 0);
    }
}

}  // namespace

void visPips(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    // Must come before the division by n.
    if (ser.empty()) return;
    const double n = double(ser.size()), colW = W / n;
    const double p = std::min(34.0, colW - 16);

    // The 49 units are 15 above the stack for the number, 5 of gap, 6 for the mean row and 23 for
    // the foot. With H = 60 only 11 would be left, so the mean row is dropped and the stack gets
    // 29.
    double stack = H - 49;
    bool small = true;
    if (stack < 20) {
        stack = std::max(10.0, H - 31);
        small = false;
    }
    const size_t leader = leaderOf(ser);
    const bool leaderBox = th.St.ID == "hud" && ser.size() > 1;

    for (size_t i = 0; i < ser.size(); ++i) {
        const series& s = ser[i];
        const double left = X + double(i) * colW + (colW - p) / 2;
        const Column col{left, p, left + p / 2};

        Text(c, th.FNum, s.num, th.Text, 1, 12, col.centre, Y + 12, 0);
        pipStack(c, th, s, col, Y + 15, stack);
        if (small) meanRow(c, s, col, Y + 15 + stack + 5);

        const std::string_view label = s.tag.empty() ? std::string_view("LOAD") : std::string_view(s.tag);
        if (leaderBox && i == leader) {
            // Measured with the same font, size and tracking as the text below, or the box would
            // not fit it; the 10 adds 5 units on either side.
            const double bw = Measure(c, th.FSub, label, labelSize, labelTracking) + 10;
            c.RoundRect(s.col, col.centre - bw / 2, Y + H - 3 - 12, bw, 14, 0);
            Text(c, th.FSub, label, hudInk, 1, labelSize, col.centre, Y + H - 4.5, labelTracking);
        } else {
            Text(c, th.FSub, label, th.Text2, 1, labelSize, col.centre, Y + H - 4.5, labelTracking);
        }
    }
}
