// Geometry and helpers shared by the dial visuals (ring, needle, tape, pips,
// heat arc).
#pragma once

#include <cmath>
#include <numbers>
#include <span>

#include "core/num.h"
#include "gfx/canvas/canvas.h"
#include "render/piece/series.h"

namespace dial {

inline constexpr double pi = std::numbers::pi;

// The 270° scale of the ring and the needle: it starts at the lower left and
// runs clockwise over the top to the lower right.
inline constexpr double scaleStart = 3 * pi / 4;
inline constexpr double scaleSweep = 3 * pi / 2;
inline constexpr double scaleEnd = scaleStart + scaleSweep;

// Where the warning zone of a `warn` series begins, as a fraction of the scale.
inline constexpr double warnFrom = 0.85;

inline double scaleAngle(double v) { return scaleStart + v * scaleSweep; }

// The series' value held on its scale. Series are built in range, but a
// value off the scale (or NaN) must not swing a needle past its stops or
// draw an arc round the back of the dial; NaN reads as empty.
inline double curOf(const series& s) { return clampf(s.cur, 0, 1); }

inline P polar(double cx, double cy, double r, double a) { return {cx + r * std::cos(a), cy + r * std::sin(a)}; }

// A radial tick mark from radius r0 to r1 at angle a.
struct Tick {
    double a, r0, r1, width;
};

// Strokes all ticks about (cx, cy) in one fill: a dial's fifty ticks cost one
// coverage pass instead of fifty.
void strokeTicks(Canvas& c, Color col, double cx, double cy, std::span<const Tick> ticks);

// Straight strokes (pairs of points) filled together, for tick rows that are
// not radial.
void strokeSegments(Canvas& c, Color col, std::span<const P> pairs, double width);

}  // namespace dial
