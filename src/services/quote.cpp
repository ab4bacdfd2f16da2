/*
 * Turns arbitrary bytes into visible text by walking them once, escaping what would not show and
 * copying the rest. Quote and EscapeText share that walk and differ only in the surrounding quotes
 * and the treatment of the double quote. The backslash is escaped in both, so a typed \n stays
 * distinct from a real line break.
 */
#include "services/quote.h"

#include <cstdint>

#include "core/utf8.h"

namespace {

const char hexDigits[] = "0123456789abcdef";

// Writes the highest digit first and keeps leading zeros; bits above the given digits are dropped.
void appendHex(std::string& out, uint32_t v, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hexDigits[(v >> shift) & 15];
}

// Characters that print nothing visible or move the text around.
bool invisible(uint32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF;
}

char namedEscape(unsigned char c) {
    switch (c) {
        case '\a': return 'a';
        case '\b': return 'b';
        case '\f': return 'f';
        case '\n': return 'n';
        case '\r': return 'r';
        case '\t': return 't';
        case '\v': return 'v';
        case '"': return '"';
        case '\\': return '\\';
        default: return 0;
    }
}

// s escaped onto out; the double quote only when it is inside quotes.
void appendEscaped(std::string& out, std::string_view s, bool inQuotes) {
    size_t i = 0;
    while (i < s.size()) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test
        // below.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (char e = namedEscape(c); e && (inQuotes || c != '"')) {
                out += '\\';
                out += e;
            } else if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                appendHex(out, c, 2);
            } else {
                out += char(c);
            }
            ++i;
            continue;
        }
        size_t n = Utf8SeqLen(s, i);
        // Only one byte is consumed, so decoding can pick up again at the very next one: a lone FF
        // becomes \xff.
        if (n == 0) {
            out += "\\x";
            appendHex(out, c, 2);
            ++i;
            continue;
        }
        uint32_t cp = Utf8Decode(s.substr(i, n));
        // Four digits are enough because the highest code point invisible() accepts is FEFF.
        if (invisible(cp)) {
            out += "\\u";
            appendHex(out, cp, 4);
        } else {
            out.append(s.substr(i, n));
        }
        i += n;
    }
}

}  // namespace

std::string Quote(std::string_view s) {
    std::string out = "\"";
    appendEscaped(out, s, true);
    out += '"';
    return out;
}

std::string EscapeText(std::string_view s) {
    std::string out;
    appendEscaped(out, s, false);
    return out;
}
