/*
 * Limits numbers to ranges and formats them through fixed stack buffers sized for the longest text
 * expected. to_chars writes no terminator, so each string is built from the returned end pointer.
 * The two limiting functions test for NaN first, since NaN compares false with both bounds and
 * would slip past them.
 */
#include "core/num.h"

#include <charconv>
#include <cmath>

double clampf(double v, double lo, double hi) {
    if (std::isnan(v)) return lo;
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

std::string FormatFloat(double v) {
    char buf[64];
    double a = std::fabs(v);
    // Zero lies below 1e-6 and would otherwise take the exponent form, 0e+00.
    bool plain = a == 0 || (a >= 1e-6 && a < 1e21);
    auto res = std::to_chars(buf, buf + sizeof buf, v,
                             plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string s(buf, res.ptr);
    if (!plain) {
        // to_chars pads the exponent to two digits ("1e-07"); the file format
        // keeps only the digits it needs ("1e-7").
        auto e = s.find('e');
        if (e != std::string::npos && e + 2 < s.size() && s[e + 2] == '0')
            s.erase(e + 2, 1);
    }
    return s;
}

std::string FormatFixed(double v, int decimals) {
    char buf[400];
    if (decimals < 0) decimals = 0;
    if (decimals > 60) decimals = 60;  // 309 integer digits + 60 decimals fit the buffer
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

std::string FormatInt(int64_t v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

int CeilToInt(double v) {
    if (std::isnan(v)) return 0;
    v = std::ceil(v);
    // Limited before the cast, as converting a double outside the range of int is undefined.
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(v);
}
