// Shortening, wrapping and fitting text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utf8.h"
#include "fonts_fixture.h"
#include "gfx/text/text.h"

namespace {

Canvas canvas() { return NewCanvas(&testFonts(), 10, 10, 1); }

// The length test has to come first: for a text shorter than the tail the unsigned subtraction
// would wrap round, and compare throws std::out_of_range for a start past the end.
bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const char* const ellipsis = "\xE2\x80\xA6";  // U+2026

}  // namespace

TEST(Ellipsize, Cases) {
    Canvas c = canvas();
    const Fonts& f = testFonts();
    const std::string text = "Processor utilisation";
    // The limits are Measure's own results, not written-out numbers, so the cases sit exactly on
    // the boundary: a text as wide as maxW still fits, and half a unit less than the ellipsis
    // leaves an empty string.
    double full = Measure(c, f.Regular, text, 12, 0);
    double fullHud = Measure(c, f.HudB, text, 12, 0);
    double ell = Measure(c, f.Regular, ellipsis, 12, 0);
    struct Case {
        const char* name;
        const Font* font;
        double maxW;
        std::string want;
    } cases[] = {
        {"fits exactly", f.Regular, full, text},
        {"fits, font without the ellipsis character", f.HudB, fullHud, text},
        {"only the ellipsis fits", f.Regular, ell, ellipsis},
        {"narrower than the ellipsis", f.Regular, ell - 0.5, ""},
        {"negative width", f.Regular, -1, ""},
    };
    for (const Case& k : cases) EXPECT_EQ(Ellipsize(c, k.font, text, 12, k.maxW), k.want) << k.name;
}

TEST(Ellipsize, KeepsTheLongestPrefixThatFits) {
    Canvas c = canvas();
    const Font* inter = testFonts().Regular;
    const std::string text = "Processor utilisation";
    double full = Measure(c, inter, text, 12, 0);
    // All three limits are below the full width, so each one forces a cut; full - 1 is the case
    // where the text only just fails to fit.
    for (double maxW : {full * 0.3, full * 0.6, full - 1}) {
        std::string got = Ellipsize(c, inter, text, 12, maxW);
        ASSERT_TRUE(endsWith(got, ellipsis)) << got;
        EXPECT_LE(Measure(c, inter, got, 12, 0), maxW);
        // U+2026 takes three bytes in UTF-8, so dropping three bytes leaves the kept part of the
        // text.
        std::string prefix = got.substr(0, got.size() - 3);
        ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << got;
        // Putting back one more character must overflow, which proves the cut was no shorter than
        // needed. The text is ASCII, so one byte is one character.
        std::string longer = text.substr(0, prefix.size() + 1) + ellipsis;
        EXPECT_GT(Measure(c, inter, longer, 12, 0), maxW) << got;
    }
}

TEST(Ellipsize, ThreeDotsWhenTheFontLacksTheEllipsis) {
    Canvas c = canvas();
    const Font* electrolize = testFonts().HudB;
    std::string got = Ellipsize(c, electrolize, "Processor utilisation", 12, 60);
    EXPECT_TRUE(endsWith(got, "...")) << got;
    EXPECT_LE(Measure(c, electrolize, got, 12, 0), 60);
}

TEST(Ellipsize, RemovesWholeCharacters) {
    Canvas c = canvas();
    const Font* inter = testFonts().Regular;
    // Every character here is two bytes long, so a cut at an odd byte would leave a lone lead byte
    // and fail Utf8Valid.
    std::string text = "\xC3\x84\xC3\x96\xC3\x9C\xC3\x84\xC3\x96\xC3\x9C\xC3\x84\xC3\x96\xC3\x9C";  // ÄÖÜ×3
    std::string got = Ellipsize(c, inter, text, 12, Measure(c, inter, text, 12, 0) / 2);
    EXPECT_TRUE(Utf8Valid(got)) << got;
    EXPECT_TRUE(endsWith(got, ellipsis)) << got;
}

TEST(Ellipsize, WithoutAFaceNothingIsShortened) {
    Canvas noFonts = NewCanvas(nullptr, 10, 10, 1);
    // With no fonts a text measures 0, which is within the limit of 1, so it comes back whole.
    EXPECT_EQ(Ellipsize(noFonts, testFonts().Regular, "text", 12, 1), "text");
}

TEST(Wrap, Cases) {
    // A monospaced font makes the line width a count of characters: at most
    // 11 fit.
    Canvas c = canvas();
    const Font* mono = testFonts().Plex;
    // The spare half character keeps rounding from deciding whether 11 fit. "three four" is 10 and
    // stays together, "one two three" is 13 and breaks, and "extraordin" plus the ellipsis is
    // exactly 11.
    double maxW = Measure(c, mono, "x", 12, 0) * 11.5;
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        int maxLines;
        Lines want;
    } cases[] = {
        {"one two three four five", 5, {"one two", "three four", "five"}},
        {"one two three four five", 2, {"one two", "three four"}},  // dropped words leave no mark
        {"one two three four five", 1, {"one two"}},
        {"  one\ttwo\n\n three  ", 5, {"one two", "three"}},
        {"a extraordinarily b", 5, {"a", "extraordinarily", "b"}},  // never broken inside a word
        {"a extraordinarily", 2, {"a", std::string("extraordin") + ellipsis}},  // the last line is shortened
        {"fits", 1, {"fits"}},
        {"", 3, {}},
        {" \t ", 3, {}},
        {"one two", 0, {}},
    };
    for (const Case& k : cases) EXPECT_EQ(wrap(c, mono, k.text, k.maxLines, 12, maxW), k.want) << k.text;
}

TEST(FitSize, NeverLargerThanSizeOrCap) {
    Canvas c = canvas();
    const Font* inter = testFonts().Regular;
    const char* text = "Network";
    double w12 = Measure(c, inter, text, 12, 0);
    EXPECT_EQ(fitSize(c, inter, text, 1000, 12, 20), 12);
    EXPECT_EQ(fitSize(c, inter, text, 1000, 30, 14), 14);
    EXPECT_EQ(fitSize(c, inter, text, w12, 12, 20), 12);
    EXPECT_EQ(fitSize(c, inter, "", 0, 12, 20), 12);
    // The size shrinks in proportion to the width: 12 · (w12 / 2) / w12 = 6.
    EXPECT_DOUBLE_EQ(fitSize(c, inter, text, w12 / 2, 12, 99), 6);
    double shrunk = fitSize(c, inter, text, 40, 30, 99);
    EXPECT_LT(shrunk, 30);
    // Measured again at the size found, since widths need not scale exactly with size; hence the
    // tolerance of 2.
    EXPECT_NEAR(Measure(c, inter, text, shrunk, 0), 40, 2);
}
