// Titles and sub-titles of every style, the liberty arrows, letter case.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "render/faces_fixture.h"
#include "render/piece/faces.h"
#include "render/piece/painters.h"

namespace {

constexpr double X = 10, Y = 10;

// The most opaque pixel in a box of pixels: at full glyph coverage it shows
// the text colour itself.
Px mostOpaque(const Image& img, int x0, int y0, int x1, int y1) {
    // The comparison is strict, so among equally opaque pixels the first in row order wins; a box
    // without ink returns this initial value.
    Px best;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pixel(img, x, y).A > best.A) best = pixel(img, x, y);
    return best;
}

// Probes sit on pixel centres: X + 1.5 is 11.5, the middle of column 11. The two blueprint
// underlines are proved separate by the clear row 27 between rows 26 and 28.
TEST(Label, ShapesOfEveryStyle) {
    struct Probe {
        const char* style;
        const char* name;
        double x, y;
        // A function rather than a colour, because the theme exists only once the loop has built
        // the canvas for the style.
        Color (*want)(const PTheme&);  // drawn alone onto the clear canvas
    } probes[] = {
        {"hud", "title tab", X + 1.5, Y + 1.5, [](const PTheme& t) { return t.A; }},
        {"liberty", "title tab", X + 5.5, Y + 1.5, [](const PTheme& t) { return t.A; }},
        {"liberty", "rule under the band", X + 178.5, Y + 20.5, [](const PTheme& t) { return lerpA(t.A, 0.4); }},
        {"blueprint", "first underline", X + 3.5, Y + 16.5, [](const PTheme&) { return White(0.85); }},
        {"blueprint", "second underline", X + 3.5, Y + 18.5, [](const PTheme&) { return White(0.85); }},
        {"blueprint", "between the underlines", X + 3.5, Y + 17.5, [](const PTheme&) { return Color{}; }},
        {"glass", "dot", X + 4.5, Y + 7.5, [](const PTheme& t) { return t.A; }},
        {"glass", "halo round the dot", X + 9.5, Y + 7.5, [](const PTheme& t) { return lerpA(t.A, 0.18); }},
    };
    for (const Probe& p : probes) {
        FaceCanvas f(p.style, 200, 60);
        drawLabel(f.c, f.th, "CPU", "", {X, Y, 180, 40});
        EXPECT_EQ(f.at(p.x, p.y), stack({p.want(f.th)})) << p.style << ": " << p.name;
    }
}

// Glyph edges are partly transparent, so the colour is read from the most opaque pixel of the
// title rather than from a fixed position.
TEST(Label, TitleColourOfTheTextStyles) {
    struct Case {
        const char* style;
        Color (*colour)(const PTheme&);
    } cases[] = {
        {"term", [](const PTheme& t) { return t.Text; }},
        {"gauge", [](const PTheme& t) { return t.Text2; }},
        {"minimal", [](const PTheme& t) { return t.Text2; }},
        {"glass", [](const PTheme& t) { return t.Text2; }},
        {"synth", [](const PTheme& t) { return t.Text2; }},
        {"blueprint", [](const PTheme& t) { return t.Text; }},
    };
    for (const Case& k : cases) {
        FaceCanvas f(k.style, 200, 60);
        drawLabel(f.c, f.th, "MEMORY", "", {X, Y, 180, 40});
        // Right of the glass dot, above the blueprint underlines.
        EXPECT_EQ(mostOpaque(f.img(), int(X + 15), int(Y), 200, int(Y + 15)), stack({k.colour(f.th)})) << k.style;
    }
}

// A label rectangle only 24 high (26 for hud and liberty) has no room for
// the sub-title; one unit more shows it.
TEST(Label, SubTitleOnlyWhenTheRectangleIsTallEnough) {
    struct Case {
        const char* style;
        double limit;
        // The windows start below each style's title decoration: liberty's rule lies at Y + 20 and
        // blueprint's second underline at Y + 18, and either would count as ink.
        double from, to;  // rows of the sub-title, relative to Y
    } cases[] = {
        {"hud", 26, 21, 34},     {"liberty", 26, 24, 37},   {"term", 24, 19, 33},  {"gauge", 24, 18, 30},
        {"minimal", 24, 18, 30}, {"glass", 24, 20, 32},     {"synth", 24, 20, 31}, {"blueprint", 24, 21, 33},
    };
    for (const Case& k : cases) {
        for (double h : {k.limit, k.limit + 1}) {
            FaceCanvas f(k.style, 200, 60);
            drawLabel(f.c, f.th, "CPU", "Ryzen 7 5800X gpq", {X, Y, 180, h});
            const InkBox sub = inkWhere(f.img(), anyInk, int(Y + k.from), int(Y + k.to));
            // One check covers both sides of the threshold: no ink at the limit, some ink one unit
            // above it. The exact comparison holds because h is a copy of k.limit.
            EXPECT_EQ(sub.empty(), h == k.limit) << k.style << " at height " << h;
        }
    }
}

// Sub-titles are shortened with an ellipsis to their room, tracking
// included, so that they never run into what stands beside the label.
TEST(Label, LongSubTitleStaysInsideTheRectangle) {
    const char* subs[] = {"Intel Core i9-14900KS with a very long marketing name indeed",
                          "Адаптер беспроводной сети с очень длинным названием"};
    for (const std::string& style : styleIDs()) {
        for (const char* sub : subs) {
            // The canvas is far wider than the label, which ends at 130, so text running over
            // would leave ink there instead of being clipped by the canvas edge.
            FaceCanvas f(style, 300, 60);
            drawLabel(f.c, f.th, "CPU", sub, {X, Y, 120, 40});
            const InkBox ink = inkWhere(f.img(), anyInk, int(Y + 21), int(Y + 40));
            // Without this, a sub-title that was not drawn at all could pass the width check
            // below.
            ASSERT_FALSE(ink.empty()) << style << ": " << sub;
            EXPECT_LE(ink.x1, X + 120) << style << ": " << sub;
        }
    }
}

// The search starts at row 31, directly under liberty's rule in row 30, so title decoration does
// not count as a sub-title.
TEST(Label, EmptyNamesDrawNoSubTitle) {
    for (const std::string& style : styleIDs()) {
        FaceCanvas f(style, 200, 60);
        drawLabel(f.c, f.th, "", "", {X, Y, 180, 40});
        EXPECT_TRUE(inkWhere(f.img(), anyInk, int(Y + 21), 60).empty()) << style;
    }
}

TEST(Label, LibertyArrowsStopBeforeTheRightEdge) {
    // This small canvas is never drawn on; it supplies the liberty theme and measures the title.
    FaceCanvas probe("liberty", 10, 10);
    // Font, size and tracking must match those drawLabel uses for the title, or every probe column
    // below shifts.
    const double tw = Measure(probe.c, probe.th.FLabel, "MEMORY", 13, 1.2);
    // "MEMORY" has six arrows; room for exactly three.
    const double w = tw + 40 + 2 * 13 + 10.5;
    const Color ink = lerpA(probe.th.Text, 0.75);
    FaceCanvas f("liberty", 300, 60);
    drawLabel(f.c, f.th, "MEMORY", "", {X, Y, w, 40});
    // Five positions are probed: three must be drawn and the next two clear. The canvas is 300
    // wide, so the label's width ends the row, not the canvas.
    for (int i = 0; i < 5; ++i) {
        const double cx = X + tw + 40 + 13 * i + 5;
        const Px at = f.at(cx, Y + 9);
        if (i < 3)
            EXPECT_EQ(at, stack({ink})) << "arrow " << i;
        else
            EXPECT_EQ(at, clear) << "arrow " << i;
    }
}

// The codes depend on the title alone, so a title keeps its arrows from one drawing to the next.
// Each is 0 to 3, the quarter turns arrowGlyph takes, and these titles give four to six of them.
// Changing the hash or how codes are taken from it breaks these rows.
TEST(Label, ArrowCodesComeFromTheTitleHash) {
    struct Case {
        const char* title;
        std::vector<int> codes;
    } cases[] = {
        {"", {0, 2, 3, 2, 3}},  // FNV-1a offset basis 0x811C9DC5
        {"CPU", {1, 1, 1, 0}},
        {"GPU", {2, 1, 0, 0, 1, 0}},
        {"NETWORK", {0, 3, 0, 0, 3}},
    };
    for (const Case& k : cases) EXPECT_EQ(arrowCode(k.title), k.codes) << k.title;
}

TEST(Label, ArrowGlyphTurnsClockwiseByQuarters) {
    struct Case {
        int code;
        // Each row is the one before turned a quarter clockwise about (20, 20). Pixel (19, 22) has
        // its centre at (-0.5, 2.5) from there; turned, that is (-2.5, -0.5), which is pixel (17,
        // 19). The outside pixel turns the same way, from (16, 22) to (17, 16).
        int inX, inY, outX, outY;  // a pixel in the shaft, one beside it
    } cases[] = {{0, 19, 22, 16, 22}, {1, 17, 19, 17, 16}, {2, 20, 17, 23, 17}, {3, 22, 20, 22, 23}};
    for (const Case& k : cases) {
        Canvas c = NewCanvas(nullptr, 40, 40, 1);
        arrowGlyph(c, k.code, pureRed, 20, 20);
        EXPECT_EQ(pixel(c, k.inX, k.inY), stack({pureRed})) << k.code;
        EXPECT_EQ(pixel(c, k.outX, k.outY), clear) << k.code;
    }
}

// Letters change one for one: ß has no single capital here and stays, and a final ς becomes Σ but
// is left alone when lowering. The signs × and ÷ sit 32 apart among the Latin-1 letters, so a
// plain offset would swap them. The stray byte \xff is not valid UTF-8 and must pass through
// unchanged.
TEST(Label, LetterCaseWithoutLocale) {
    struct Case {
        const char* in;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"Intel(R) Core i7", "INTEL(R) CORE I7", "intel(r) core i7"},
        {"straße élan ÿ", "STRAßE ÉLAN Ÿ", "straße élan ÿ"},
        {"Łódź Ĳ", "ŁÓDŹ Ĳ", "łódź ĳ"},
        {"Сетевой адаптер ё", "СЕТЕВОЙ АДАПТЕР Ё", "сетевой адаптер ё"},
        {"Δίκτυο ς", "ΔΊΚΤΥΟ Σ", "δίκτυο ς"},
        {"日本 ×÷ \xff", "日本 ×÷ \xff", "日本 ×÷ \xff"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(upperText(k.in), k.upper) << k.in;
        EXPECT_EQ(lowerText(k.in), k.lower) << k.in;
    }
}

}  // namespace
