#include <cstdint>

#include "core/utf8.h"
#include "render/piece/faces.h"

namespace {

// Simple (one code point to one code point) case pairs. Names come from
// hardware descriptions and adapter names, which may be localised; these
// blocks cover the languages Windows ships adapter names in that the
// compiled-in fonts can draw.
uint32_t toUpper(uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0xB5) return c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // à..þ
    if (c == 0xFF) return 0x178;                                 // ÿ
    if (c >= 0x100 && c <= 0x137 && c != 0x131) return c & ~1u;  // Ā..ķ: even upper, odd lower
    if (c == 0x131) return 'I';                                  // dotless i
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;    // Ĺ..ň: odd upper
    if (c >= 0x14A && c <= 0x177) return c & ~1u;                // Ŋ..ŷ
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;    // Ź..ž
    if (c == 0x3C2) return 0x3A3;                                // final sigma
    if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;              // α..ω
    if (c >= 0x3AC && c <= 0x3AF) {                              // accented ά έ ή ί
        static const uint32_t up[] = {0x386, 0x388, 0x389, 0x38A};
        return up[c - 0x3AC];
    }
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // а..я
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;  // ѐ..џ
    return c;
}

uint32_t toLower(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;    // À..Þ
    if (c == 0x178) return 0xFF;                                 // Ÿ
    if (c >= 0x100 && c <= 0x137 && c != 0x130) return c | 1u;   // Ā..ķ
    if (c == 0x130) return 'i';                                  // dotted I
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;    // Ĺ..ň
    if (c >= 0x14A && c <= 0x177) return c | 1u;                 // Ŋ..ŷ
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;    // Ź..ž
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Α..Ω
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;  // Έ Ή Ί
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;  // А..Я
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;  // Ѐ..Џ
    return c;
}

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

template <class Map>
std::string mapCase(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t n = Utf8SeqLen(s, i);
        if (n == 0) {  // not UTF-8: keep the byte as it is
            out += s[i++];
            continue;
        }
        appendUtf8(out, map(Utf8Decode(s.substr(i, n))));
        i += n;
    }
    return out;
}

}  // namespace

std::string upperText(std::string_view s) { return mapCase(s, toUpper); }
std::string lowerText(std::string_view s) { return mapCase(s, toLower); }
