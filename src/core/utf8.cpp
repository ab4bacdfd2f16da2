/*
 * Checks, decodes and repairs UTF-8 by one rule. Utf8SeqLen judges the bytes at a position, and
 * Utf8Repair and Utf8Valid walk the string by the lengths it returns. Utf8Decode checks only the
 * length, so pass it sequences Utf8SeqLen has accepted.
 */
#include "core/utf8.h"

size_t Utf8SeqLen(std::string_view s, size_t i) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // Read before any bounds check, so i must be below s.size().
    unsigned char c = at(i);
    if (c < 0x80) return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only start overlong ASCII, so they fall through to 0, as do stray
    // continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;        // overlong
        if (c == 0xED) hi = 0x9F;        // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;        // overlong
        if (c == 0xF4) hi = 0x8F;        // above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end is rejected before its later bytes are read.
    if (i + n > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

uint32_t Utf8Decode(std::string_view seq) {
    auto b = [&](size_t k) { return uint32_t(static_cast<unsigned char>(seq[k])); };
    switch (seq.size()) {
        case 1: return b(0);
        case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
        case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        case 4: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
    return 0xFFFD;
}

std::string Utf8Repair(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t n = Utf8SeqLen(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Skipping one byte keeps valid text that follows: E2 82 41 becomes two U+FFFD, then
            // "A".
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

bool Utf8Valid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = Utf8SeqLen(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}
