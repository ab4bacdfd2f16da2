// Drawing shared by the history visuals: the filled and the hatched line of
// one band, the blueprint hatch shader, the small full-scale tag, and the
// band arithmetic every visual with several series uses.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "core/num.h"
#include "gfx/canvas/canvas.h"

struct PTheme;
struct series;

// A sample as the visuals read it: a fraction of full scale. The series
// producers already keep samples in 0..1; anything else (NaN, infinities,
// out-of-range values) is pinned to the scale so that no shape leaves its
// band or turns into a non-finite polygon that the fill would drop.
inline double unitValue(double v) { return clampf(v, 0, 1); }

// Band i of n equal horizontal bands of the rectangle, top to bottom.
inline Rect bandOf(size_t i, size_t n, Rect r) {
    const double h = r.H / double(n);
    return {r.X, r.Y + double(i) * h, r.W, h};
}

// Series 1 of a multi-series visual hangs from the top of its band so that
// it mirrors series 0 about the line between the two bands.
inline bool invertedBand(size_t i) { return i == 1; }

// Filled line graph of `hist` in one band: the samples from the right edge
// leftwards, 90 samples spanning the band; the area under the line filled
// with a vertical gradient of strength `fill`, the line stroked `lineWidth`
// wide, and a disc on the newest point. Inverted graphs hang from the top.
void graphStyled(Canvas& c, std::span<const double> hist, Color col, bool inverted, Rect r, double lineWidth,
                 double fill);

// The blueprint form of graphStyled: hatched area, thinner line, a cross on
// the newest point.
void graphHatched(Canvas& c, std::span<const double> hist, Color col, bool inverted, Rect r);

// Thin diagonal lines anchored to the image origin: `Col` on every device
// pixel whose x + y is a multiple of `Spacing`, transparent elsewhere.
struct HatchShade {
    Color Col;
    int Spacing;
    Color operator()(int x, int y) const { return (x + y) % Spacing == 0 ? Col : Color{}; }
};
// The hatch of graphHatched at canvas scale S: spacing max(4, round(5·S)).
HatchShade bpShade(Color col, double S);

// The small tag naming the full-scale value, its top-left corner at (x, y).
void scaleTagT(Canvas& c, std::string_view text, const PTheme& th, double x, double y);

// The series' scale tag in the band's top-left corner, or its bottom-left
// corner for an inverted band; nothing when the series has no scale text.
void bandScaleTag(Canvas& c, const PTheme& th, const series& s, Rect band, bool inverted);
