// The value part of a piece: the big number with its unit, or a compact list
// when a piece shows two or more metrics.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/num.h"
#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "render/piece/faces.h"
#include "render/piece/painters.h"

namespace {

// The value inside a ring or needle dial.
void valueInsideDial(Canvas& c, const PTheme& th, std::span<const series> ser, std::string_view visual, double X,
                     double Y, double W, double H) {
    const double centre = Y + (visual == "needle" ? 0.72 : 0.5) * H;
    const double cx = X + W / 2;
    if (ser.size() == 2) {
        for (size_t i = 0; i < 2; ++i) {
            const bool ring = visual == "ring";
            const double d = (ring ? 0.075 : 0.062) * W;
            const double base = ring ? centre - 6 + 18.0 * double(i) : Y + 0.8 * H + 1.25 * d * double(i);
            const std::string text = ser[i].num + " " + ser[i].unit;
            const double w = Text(c, th.FNum, text, th.Text, 1, d, cx, base, 0);
            arrow(c, i == 1, ser[i].col, cx - w / 2 - 8, base - 0.32 * d);
        }
        return;
    }
    const series& s0 = ser[0];
    const double d = (visual == "needle" ? 0.13 : 0.22) * W, us = 0.42 * d;
    const double base = centre + 0.35 * d;
    const double nw = Measure(c, th.FValue, s0.num, d, 0), uw = Measure(c, th.FSub, s0.unit, us, 0);
    const double x0 = cx - (nw + 2 + uw) / 2;
    valueText(c, th, th.FValue, s0.num, th.Text, d, x0, base, 0, 0);
    Text(c, th.FSub, s0.unit, th.Text3, 0, us, x0 + nw + 2, base, 0);
}

void singleValue(Canvas& c, const PTheme& th, const series& s0, double X, double Y, double W, double H) {
    const double most = isStyle(th, "term") ? 46 : isStyle(th, "hud") ? 44 : isStyle(th, "minimal") ? 48 : 40;
    // The percent sign keeps room even for other units, so "–" and "100"
    // sit at the same size.
    const double s = fitSize(c, th.FValue, s0.num + "%", W, 1.05 * H, most);
    const double us = (isStyle(th, "term") ? 0.7 : 0.42) * s;
    const double base = Y + std::min(H, 0.9 * s);
    const double uw = Text(c, th.FSub, s0.unit, th.Text3, 2, us, X + W, base, 0);
    valueText(c, th, th.FValue, s0.num, th.Text, s, X + W - uw - 2, base, 0, 2);
}

// Two rows, one per metric: download and upload, read and write, the two
// latency targets.
void pairValue(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H) {
    const bool term = isStyle(th, "term");
    const double b = H / 2;
    const double d = term ? std::min(b, 22.0) : std::min(0.82 * b, 19.0);
    const double us = (term ? 0.8 : 0.6) * d;
    for (size_t i = 0; i < 2; ++i) {
        const series& s = ser[i];
        const double base = Y + double(i) * b + 0.78 * b;
        const double uw = Text(c, th.FSub, s.unit, th.Text3, 2, us, X + W, base, 0);
        const double right = X + W - uw - 3;
        const double nw = Text(c, th.FNum, s.num, th.Text, 2, d, right, base, 0);
        const double start = right - nw;
        if (term || s.overlay)
            Text(c, th.FSub, s.tag, s.col, 2, us, start - 3, base, 0);
        else
            arrow(c, i == 1, s.col, start - 9, base - 0.33 * d);
    }
}

// Three or more metrics (systems): one column each, tag then number.
void columnValues(Canvas& c, const PTheme& th, std::span<const series> ser, double X, double Y, double W, double H) {
    const double cw = W / double(ser.size());
    const double base = Y + 0.7 * H, size = std::min(18.0, 0.8 * H);
    for (size_t i = 0; i < ser.size(); ++i) {
        const double x = X + double(i) * cw;
        const double tw = Text(c, th.FSub, ser[i].tag, th.Text3, 0, 10, x, base, 1);
        Text(c, th.FNum, ser[i].num + ser[i].unit, th.Text, 0, size, x + tw + 5, base, 0);
    }
}

// The synth style's sunset gradient: gold at the top of the digits through
// the piece's hue to a deeper hue at the baseline.
Color sunsetAt(double t, double hue) {
    static const Color gold = HSL(255, 52, 1, 0.72);
    const Color mid = HSL(255, hue, 1, 0.66);
    if (t < 0.5) return mix(gold, mid, 255, 2 * t);
    return mix(mid, HSL(255, hue - 40, 0.9, 0.55), 255, 2 * (t - 0.5));
}

double gradientText(Canvas& c, const PTheme& th, const Font* font, std::string_view text, double size, double x,
                    double y, double tracking, int align) {
    Image& img = *c.Img;
    const double w = Measure(c, font, text, size, tracking);
    const double left = x - (align == 1 ? w / 2 : align == 2 ? w : 0);
    // The box the glyphs can reach, with room for overhangs and accents,
    // clipped to the image: only that much scratch is cleared and scanned.
    const double pad = 0.5 * size + 2;
    const int px0 = std::max(0, int(std::floor((left - pad) * c.S)));
    const int px1 = std::min(img.W, int(std::ceil((left + w + pad) * c.S)));
    const int py0 = std::max(0, int(std::floor((y - 1.3 * size - 2) * c.S)));
    const int py1 = std::min(img.H, int(std::ceil((y + 0.6 * size + 2) * c.S)));
    if (!(std::isfinite(w) && px0 < px1 && py0 < py1)) return w;

    // One scratch image per thread, reused so that a tick allocates nothing.
    thread_local std::shared_ptr<Image> scratch = std::make_shared<Image>();
    scratch->W = px1 - px0;
    scratch->H = py1 - py0;
    scratch->Pix.assign(size_t(scratch->W) * size_t(scratch->H) * 4, 0);
    Canvas sc;
    sc.Img = scratch;
    sc.S = c.S;
    sc.F = c.F;
    const double drawn = Text(sc, font, text, Color{255, 255, 255, 255}, align, size, x - px0 / c.S,
                              y - py0 / c.S, tracking);

    const double capTop = (y - 0.78 * size) * c.S, span = c.S * y - capTop;
    for (int row = 0; row < scratch->H; ++row) {
        const int r = py0 + row;
        const Color col = sunsetAt(clampf((r - capTop) / span, 0, 1), th.Hue);
        const uint8_t* src = scratch->at(0, row);
        for (int i = 0; i < scratch->W; ++i)
            if (src[4 * i + 3] != 0) blendPx(img, px0 + i, r, col, src[4 * i + 3]);
    }
    return drawn;
}

}  // namespace

double valueText(Canvas& c, const PTheme& th, const Font* font, std::string_view text, Color col, double size,
                 double x, double y, double tracking, int align) {
    if (!isStyle(th, "synth") || !(col == th.Text)) return Text(c, font, text, col, align, size, x, y, tracking);
    return gradientText(c, th, font, text, size, x, y, tracking, align);
}

void drawValue(Canvas& c, const PTheme& th, std::span<const series> ser, bool inside, std::string_view visual, Rect r) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    if (ser.empty()) return;
    if (inside)
        valueInsideDial(c, th, ser, visual, X, Y, W, H);
    else if (ser.size() == 1)
        singleValue(c, th, ser[0], X, Y, W, H);
    else if (ser.size() == 2)
        pairValue(c, th, ser, X, Y, W, H);
    else
        columnValues(c, th, ser, X, Y, W, H);
}

void drawValueLeft(Canvas& c, const PTheme& th, Rect r, const series& s) {
    const double X = r.X, Y = r.Y, W = r.W, H = r.H;
    const double size = fitSize(c, th.FValue, s.num + "%", 0.7 * W, 1.15 * H, 64);
    const double base = Y + 0.88 * H;
    const double nw = valueText(c, th, th.FValue, s.num, th.Text, size, X - 0.04 * size, base, 0, 0);
    Text(c, th.FSub, s.unit, th.A, 0, 0.26 * size, X + nw + 4, base - 0.44 * size, 0);
}
