/*
 * Does its colour arithmetic in double and brings each computed channel or alpha back to a byte
 * through byteTrunc, which cuts off fractions. HSL rounds beforehand for that reason, and
 * FlagColor takes its fixed colours from HSL.
 */
#include "gfx/color/color_ops.h"

#include <cmath>

#include "core/num.h"

namespace {

// Float to byte: truncated, NaN and negatives to 0, large values to 255.
uint8_t byteTrunc(double v) { return uint8_t(clampf(v, 0, 255)); }

}  // namespace

Color HSL(uint8_t alpha, double h, double s, double l) {
    h = std::fmod(h, 360);
    // fmod keeps the sign, so -18 becomes 342 here.
    if (h < 0) h += 360;
    // Worked for hue 300, s 0.75, l 0.66: c and x are 0.51 and m is 0.405, so the last sector
    // gives 0.915, 0.405, 0.915, or bytes 233, 103, 233.
    double c = (1 - std::fabs(2 * l - 1)) * s;
    double x = c * (1 - std::fabs(std::fmod(h / 60, 2) - 1));
    double m = l - c / 2;
    // The six 60-degree sectors place c, x and 0 on red, green and blue.
    struct { double r, g, b; } v;
    if (h < 60) v = {c, x, 0};
    else if (h < 120) v = {x, c, 0};
    else if (h < 180) v = {0, c, x};
    else if (h < 240) v = {0, x, c};
    else if (h < 300) v = {x, 0, c};
    else v = {c, 0, x};
    auto channel = [m](double ch) { return byteTrunc(std::round((ch + m) * 255)); };
    return {channel(v.r), channel(v.g), channel(v.b), alpha};
}

Color mix(Color a, Color b, uint8_t alpha, double t) {
    t = clampf(t, 0, 1);
    auto lerp = [t](uint8_t x, uint8_t y) { return byteTrunc(x + (double(y) - x) * t); };
    return {lerp(a.R, b.R), lerp(a.G, b.G), lerp(a.B, b.B), alpha};
}

Color White(double fraction) { return {255, 255, 255, byteTrunc(fraction * 255)}; }

Color lerpA(Color c, double f) { return {c.R, c.G, c.B, byteTrunc(c.A * f)}; }

Color FlagColor(std::string_view flag) {
    if (flag.empty()) return {};
    if (flag == "tracker") return HSL(255, 300, 0.75, 0.66);
    return HSL(255, 2, 0.9, 0.6);
}
