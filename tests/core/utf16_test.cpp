/*
 * Checks reading UTF-16 text out of raw byte buffers, converting it to UTF-8 and splitting
 * zero-separated lists. The utf16At tests build their buffers with bytesOf and point into them, so
 * a byte offset is twice the unit index. The remaining tests pass units directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/utf16.h"

namespace {

using namespace std::string_view_literals;

// Little-endian bytes of the units.
std::vector<uint8_t> bytesOf(std::u16string_view units) {
    std::vector<uint8_t> b;
    for (char16_t u : units) {
        b.push_back(uint8_t(u & 0xFF));
        b.push_back(uint8_t(u >> 8));
    }
    return b;
}

TEST(Utf16At, ReadsUpToTheZeroUnit) {
    // The sv suffix keeps the embedded zeros; a view made from a plain pointer would end at the
    // first one.
    const auto buf = bytesOf(u"xxEthernet\0Wi-Fi\0"sv);
    // "xx" fills bytes 0 to 3 and "Ethernet" 4 to 19, which puts its zero unit at 20 and "Wi-Fi"
    // at 22.
    EXPECT_EQ(utf16At(buf, buf.data() + 4), "Ethernet");
    EXPECT_EQ(utf16At(buf, buf.data() + 22), "Wi-Fi");
    EXPECT_EQ(utf16At(buf, buf.data() + 20), "");  // at a 0 unit
}

TEST(Utf16At, OutsideTheBufferIsEmpty) {
    const auto whole = bytesOf(u"abc\0def"sv);
    // The span covers bytes 2 to 7 of a larger array, so the pointers outside it still address
    // real letters and a missing bounds check would show up as text.
    const std::span<const uint8_t> buf(whole.data() + 2, 6);  // "bc\0"
    EXPECT_EQ(utf16At(buf, nullptr), "");
    EXPECT_EQ(utf16At(buf, whole.data()), "");          // before it
    EXPECT_EQ(utf16At(buf, whole.data() + 8), "");      // at its end
    EXPECT_EQ(utf16At(buf, whole.data() + 12), "");     // past it
    EXPECT_EQ(utf16At(buf, whole.data() + 2), "bc");
}

TEST(Utf16At, UnterminatedEndsAtTheBufferEnd) {
    // The view leaves out the literal's own terminator, so the bytes end with the digit.
    const auto whole = bytesOf(u"Wi-Fi 2");
    EXPECT_EQ(utf16At(whole, whole.data()), "Wi-Fi 2");
    // An odd byte left at the end is no unit.
    const std::span<const uint8_t> odd(whole.data(), whole.size() - 1);
    EXPECT_EQ(utf16At(odd, odd.data()), "Wi-Fi ");
    // A string that starts at an odd offset is read all the same.
    std::vector<uint8_t> shifted = {0xAA};
    const auto tail = bytesOf(u"ok");
    shifted.insert(shifted.end(), tail.begin(), tail.end());
    EXPECT_EQ(utf16At(shifted, shifted.data() + 1), "ok");
}

TEST(Utf8FromUtf16, PairsAndLoneSurrogates) {
    struct Case {
        std::u16string units;
        std::string utf8;
    } cases[] = {
        {u"Caf\u00e9", "Caf\xc3\xa9"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {std::u16string(1, char16_t(0xD83D)) + u"x", "\xef\xbf\xbdx"},
        {std::u16string(1, char16_t(0xDE00)), "\xef\xbf\xbd"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8FromUtf16(c.units), c.utf8);
}

TEST(SplitMulti, NonEmptyStringsInOrder) {
    // An empty string between two zeros is skipped and does not end the list, so "b" is still
    // found.
    struct Case {
        std::u16string_view units;
        std::vector<std::string> want;
    } cases[] = {
        {u"C:\\\0D:\\\0\0"sv, {"C:\\", "D:\\"}},
        {u"C:\\\0D:\\"sv, {"C:\\", "D:\\"}},  // no closing 0
        {u"\0\0"sv, {}},
        {u""sv, {}},
        {u"a\0\0b\0"sv, {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitMulti(c.units), c.want);
}

}  // namespace
