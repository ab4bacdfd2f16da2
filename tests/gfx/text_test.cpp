// Measuring and drawing text.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "fonts_fixture.h"
#include "gfx/text/text.h"
#include "pixels.h"

namespace {

Canvas canvas(double w, double h, double s) { return NewCanvas(&testFonts(), w, h, s); }

// Bounds of the pixels with any alpha, x1 and y1 exclusive.
struct Box {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
};

Box ink(const Image& img) {
    Box b;
    for (int y = 0; y < img.H; ++y)
        for (int x = 0; x < img.W; ++x)
            if (img.at(x, y)[3]) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

int alphaAt(const Image& img, int x, int y) {
    if (x < 0 || y < 0 || x >= img.W || y >= img.H) return 0;
    return img.at(x, y)[3];
}

}  // namespace

TEST(Measure, EmptyTextIsZero) {
    Canvas c = canvas(10, 10, 1);
    EXPECT_EQ(Measure(c, testFonts().Regular, "", 12, 0), 0);
    EXPECT_EQ(Measure(c, testFonts().Regular, "", 12, 3), 0);
}

TEST(Measure, WithoutAFaceEverythingIsZero) {
    Canvas noFonts = NewCanvas(nullptr, 10, 10, 1);
    Canvas c = canvas(10, 10, 1);
    EXPECT_EQ(Measure(noFonts, testFonts().Regular, "text", 12, 0), 0);
    EXPECT_EQ(Measure(c, nullptr, "text", 12, 0), 0);
    EXPECT_EQ(Measure(c, testFonts().Regular, "text", 0, 0), 0);
    EXPECT_EQ(Measure(c, testFonts().Regular, "text", NAN, 0), 0);
    EXPECT_EQ(Text(c, nullptr, "text", white, 0, 12, 1, 8, 0), 0);
    EXPECT_EQ(drawnCount(*c.Img), 0);
}

TEST(Measure, KerningOnlyWithoutTracking) {
    Canvas c = canvas(10, 10, 1);
    const Font* inter = testFonts().Regular;
    double a = Measure(c, inter, "A", 30, 0), v = Measure(c, inter, "V", 30, 0);
    EXPECT_LT(Measure(c, inter, "AV", 30, 0), a + v);
    EXPECT_DOUBLE_EQ(Measure(c, inter, "AV", 30, 2.5), a + v + 2.5);
    EXPECT_DOUBLE_EQ(Measure(c, inter, "AVA", 30, -1), 2 * a + v - 2);
    EXPECT_DOUBLE_EQ(Measure(c, inter, "A", 30, 2.5), a);  // no tracking after the last character
}

TEST(Measure, ScaledCanvasUsesTheScaledFace) {
    Fonts f = LoadFonts({}, {}, {});
    Canvas scaled = NewCanvas(&f, 10, 10, 1.5), plain = NewCanvas(&f, 10, 10, 1);
    double w = Measure(scaled, f.Regular, "Hello", 12, 0);
    EXPECT_EQ(f.faceCount(), 1u);
    EXPECT_DOUBLE_EQ(w, Measure(plain, f.Regular, "Hello", 18, 0) / 1.5);
    EXPECT_EQ(f.faceCount(), 1u);  // the 18-pixel face served both
}

TEST(Measure, MalformedUtf8CountsAsReplacementCharacters) {
    Canvas c = canvas(10, 10, 1);
    const Font* inter = testFonts().Regular;
    EXPECT_EQ(Measure(c, inter, "\xff", 12, 0), Measure(c, inter, "\xEF\xBF\xBD", 12, 0));
    // A cut-off sequence is one replacement per byte.
    EXPECT_EQ(Measure(c, inter, "a\xe2\x82", 12, 1), Measure(c, inter, "a\xEF\xBF\xBD\xEF\xBF\xBD", 12, 1));
}

TEST(Text, DrawsOnTheBaselineAndReturnsTheWidth) {
    Canvas c = canvas(200, 60, 1);
    const Font* inter = testFonts().Regular;
    double w = Text(c, inter, "Hxg", white, 0, 20, 10, 40, 0);
    EXPECT_DOUBLE_EQ(w, Measure(c, inter, "Hxg", 20, 0));
    Box b = ink(*c.Img);
    EXPECT_LT(b.y0, 40);  // cap height above the baseline
    EXPECT_GT(b.y1, 41);  // the descender below it
    EXPECT_GE(b.x0, 10);
    EXPECT_LE(b.x1, 10 + int(std::ceil(w)) + 1);
    EXPECT_EQ(pixel(c, b.x0 + 1, 32), (Px{255, 255, 255, 255}));  // inside the H's stem
}

TEST(Text, EmptyTextDrawsNothing) {
    Canvas c = canvas(50, 20, 1);
    EXPECT_EQ(Text(c, testFonts().Regular, "", white, 0, 12, 5, 15, 0), 0);
    EXPECT_EQ(drawnCount(*c.Img), 0);
}

TEST(Text, AlignmentPutsTheNamedEndAtX) {
    // Ink sits a side bearing inside the advance box, so edges are checked
    // to within 3 pixels; a trailing tracking counted in the width would
    // move the right end by 6·S pixels.
    for (double s : {1.0, 1.5})
        for (double tracking : {0.0, 6.0}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " tracking " << tracking);
            double x = 100;
            auto inkFor = [&](int align) {
                Canvas c = canvas(200, 40, s);
                Text(c, testFonts().Regular, "HUNT", white, align, 16, x, 30, tracking);
                return ink(*c.Img);
            };
            Box left = inkFor(0), centre = inkFor(1), right = inkFor(2);
            EXPECT_GE(left.x0, x * s);
            EXPECT_LE(left.x0, x * s + 3);
            EXPECT_LE(right.x1, x * s + 1);
            EXPECT_GE(right.x1, x * s - 3);
            EXPECT_NEAR((centre.x0 + centre.x1) / 2.0, x * s, 3);
        }
}

TEST(Text, KernsOnlyWithoutTracking) {
    // Inter pulls "V" about 2 pixels towards "A" at 30 pixels.
    const Font* inter = testFonts().Regular;
    auto rightEdge = [&](const char* text, double x, double tracking) {
        Canvas c = canvas(120, 40, 1);
        Text(c, inter, text, white, 0, 30, x, 32, tracking);
        return ink(*c.Img).x1;
    };
    Canvas probe = canvas(1, 1, 1);
    int apart = rightEdge("V", 10 + Measure(probe, inter, "A", 30, 0), 0);
    EXPECT_LE(rightEdge("AV", 10, 0), apart - 1);
    EXPECT_NEAR(rightEdge("AV", 10, 1e-6), apart, 1);  // per character, no kerning
}

TEST(Text, PenRoundsHalvesAwayFromZero) {
    auto draw = [](double x) {
        Canvas c = canvas(60, 30, 1);
        Text(c, testFonts().Regular, "W", white, 0, 20, x, 22, 0);
        return c.Img->Pix;
    };
    EXPECT_EQ(draw(10.5), draw(11));
    EXPECT_EQ(draw(10.49), draw(10));
    EXPECT_EQ(draw(-0.5), draw(-1));
    EXPECT_NE(draw(10), draw(11));
}

TEST(Text, ShadowPassesAt150And75Of255) {
    // The shadow is the text in black twice: d pixels right and down at
    // sa = alpha·150/255, then d pixels down at sa/2. A pixel only the first
    // pass reaches gets coverage·sa/255, and likewise for the second.
    struct Case {
        uint8_t alpha;
        double s;
        int d, sa;
    } cases[] = {{255, 1, 1, 150}, {255, 2, 2, 150}, {200, 2, 2, 117}, {255, 1.4, 1, 150}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << int(k.alpha) << " scale " << k.s);
        Color col{255, 255, 255, k.alpha};
        Canvas plain = canvas(60, 40, k.s), shadowed = canvas(60, 40, k.s);
        shadowed.Shadow = true;
        Text(plain, testFonts().GaugeB, "H", {255, 255, 255, 255}, 0, 14, 4, 16, 0);
        Text(shadowed, testFonts().GaugeB, "H", col, 0, 14, 4, 16, 0);
        const Image& text = *plain.Img;
        int firstOnly = 0, secondOnly = 0, fullFirst = 0, fullSecond = 0;
        for (int y = 0; y < text.H; ++y)
            for (int x = 0; x < text.W; ++x) {
                if (alphaAt(text, x, y) != 0) continue;
                int first = alphaAt(text, x - k.d, y - k.d), second = alphaAt(text, x, y - k.d);
                if (first && !second) {
                    ASSERT_EQ(pixel(shadowed, x, y), (Px{0, 0, 0, first * k.sa / 255})) << x << "," << y;
                    ++firstOnly;
                    fullFirst += first == 255;
                }
                if (second && !first) {
                    ASSERT_EQ(pixel(shadowed, x, y), (Px{0, 0, 0, second * (k.sa / 2) / 255})) << x << "," << y;
                    ++secondOnly;
                    fullSecond += second == 255;
                }
            }
        EXPECT_GT(firstOnly, 0);
        EXPECT_GT(secondOnly, 0);
        if (k.d == 2) {
            // Two-pixel offsets clear the anti-aliased edge: whole pixels at sa and sa/2.
            EXPECT_GT(fullFirst, 0);
            EXPECT_GT(fullSecond, 0);
        }
    }
}

TEST(Text, OffCanvasAndUnknownCharactersDrawSafely) {
    Canvas c = canvas(40, 20, 1);
    const Font* f = testFonts().Regular;
    EXPECT_GT(Text(c, f, "clipped", white, 0, 30, -20, 25, 0), 0);
    EXPECT_GT(Text(c, f, "\xF0\x9F\x98\x80\xff", white, 0, 12, 1, 15, 0), 0);  // missing glyph, bad byte
    EXPECT_GT(Text(c, f, "far", white, 0, 12, 1e12, 15, 0), 0);
    EXPECT_GT(Text(c, f, "far", white, 0, 12, 1, 15, 1e15), 0);
    Canvas fresh = canvas(40, 20, 1);
    Text(fresh, f, "x", white, 0, 12, NAN, 15, 0);
    EXPECT_EQ(drawnCount(*fresh.Img), 0);
}
