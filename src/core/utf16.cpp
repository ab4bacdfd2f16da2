/*
 * Converts UTF-16 text to UTF-8 from three shapes of input: a view, a zero-terminated string
 * inside a byte buffer, and a run of strings separated by zeros. The latter two only find where
 * each string starts and ends and leave the conversion to Utf8FromUtf16, so an unpaired surrogate
 * becomes U+FFFD in all of them.
 */
#include "core/utf16.h"

namespace {

// The caller has already replaced lone surrogates. U+20AC takes the third branch and gives E2 82
// AC.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string Utf8FromUtf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (isHigh(u) && i + 1 < units.size() && isLow(units[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i consumes the
            // low half.
            appendUtf8(out, 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (isHigh(u) || isLow(u)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::string utf16At(std::span<const uint8_t> buffer, const void* pointer) {
    // Compared as addresses: the pointer may come from anywhere.
    const auto begin = reinterpret_cast<uintptr_t>(buffer.data());
    const auto at = reinterpret_cast<uintptr_t>(pointer);
    if (!pointer || at < begin || at >= begin + buffer.size()) return {};
    std::u16string units;
    // Byte by byte: the string need not be aligned within the buffer.
    for (size_t i = at - begin; i + 1 < buffer.size(); i += 2) {
        const char16_t u = char16_t(buffer[i] | buffer[i + 1] << 8);
        if (u == 0) break;
        units += u;
    }
    return Utf8FromUtf16(units);
}

std::vector<std::string> splitMulti(std::u16string_view units) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < units.size()) {
        size_t end = units.find(u'\0', start);
        if (end == std::u16string_view::npos) end = units.size();
        // Empty strings are dropped and do not end the scan: a, 0, 0, b gives both a and b. A last
        // string without a closing zero is kept.
        if (end > start) out.push_back(Utf8FromUtf16(units.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}
