// Locale-free number helpers shared by every layer.
//
// Formatting goes through std::to_chars so that both targets print the same
// digits whatever the C runtime or the user's locale.
#pragma once

#include <cstdint>
#include <string>

// The low bound for NaN, else v limited to [lo, hi].
double clampf(double v, double lo, double hi);

// Shortest text that reads back to exactly v; plain decimal notation for
// magnitudes in [1e-6, 1e21) and zero, exponent form ("1e+21", "1e-7") outside.
// NaN and infinities have no such text: the caller checks std::isfinite first.
std::string FormatFloat(double v);

// v with exactly `decimals` digits after the point, correctly rounded from the
// exact binary value (what "%.*f" prints).
std::string FormatFixed(double v, int decimals);

std::string FormatInt(int64_t v);

// ceil(v) as an int, saturating at the int range; 0 for NaN.
int CeilToInt(double v);
