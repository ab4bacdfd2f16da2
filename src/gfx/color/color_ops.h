// Colour operations shared by every painter. All colours are
// non-premultiplied; float-to-byte conversions truncate unless noted.
#pragma once

#include <string_view>

#include "gfx/color/color.h"

// Hue in degrees (any value, taken modulo 360), saturation and lightness
// 0 to 1 (not clamped), channels rounded to nearest with halves away from zero.
Color HSL(uint8_t alpha, double hue, double sat, double lum);

// a + (b - a)·t per channel with t limited to [0, 1]; the result takes
// `alpha`, neither a's nor b's.
Color mix(Color a, Color b, uint8_t alpha, double t);

// White with alpha fraction·255, limited to [0, 255].
Color White(double fraction);

// The colour with its alpha multiplied by f, limited to [0, 255].
Color lerpA(Color c, double f);

// The colour of a watchlist category: transparent for none, violet for
// trackers, red for everything else.
Color FlagColor(std::string_view flag);

// Dark text written on accent fills.
inline constexpr Color hudInk{18, 8, 0, 255};
inline constexpr Color libertyInk{14, 13, 8, 255};
