// The resolved look of a piece per style.
#include <gtest/gtest.h>

#include <ostream>

#include "fonts_fixture.h"
#include "gfx/color/color_ops.h"
#include "gfx/color/ptheme.h"

// Resolves themes through make and compares their colours and fonts with expected values for each
// style. Expected accents are built with the same HSL function the test can call itself, so what
// is checked is the hue, saturation and lightness chosen, not the conversion. Fonts are compared
// by pointer against the shared fixture. This operator lets a failed colour comparison print its
// channels as numbers; it stands outside the unnamed namespace so that lookup by argument type
// finds it.
static std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "(" << int(c.R) << ", " << int(c.G) << ", " << int(c.B) << ", " << int(c.A) << ")";
}

namespace {

// The defaults leave a style as it is: a hue of -1 selects the style's own and a saturation of 1
// scales by one. The fixed true and 0.55 come back as Interactive and Panel.
PTheme make(std::string_view style, double hue = -1, double sat = 1) {
    return MakePTheme(StyleByID(style), true, testFonts(), hue, sat, 0.55);
}

Color withAlpha(Color c, uint8_t a) { return {c.R, c.G, c.B, a}; }
Color white(uint8_t a) { return {255, 255, 255, a}; }

}  // namespace

TEST(MakePTheme, NegativeHueTakesTheStyles) {
    PTheme t = make("term");
    EXPECT_EQ(t.Hue, 128);
    EXPECT_EQ(t.Sat, 0.85);
    EXPECT_EQ(t.A, HSL(255, 128, 0.85, 0.60));
    // The second accent lies 88 degrees below the first, here at hue 40.
    EXPECT_EQ(t.A2, HSL(255, 128 - 88, 0.85, 0.64));
    EXPECT_EQ(t.Warn, HSL(255, 2, 0.85, 0.58));
    EXPECT_EQ(t.Panel, 0.55);
    EXPECT_TRUE(t.Interactive);
    EXPECT_EQ(t.St.ID, "term");

    // A given hue replaces the style's, but saturation multiplies it: 0.85 * 0.5 = 0.425. Halving
    // a double is exact, so plain equality holds.
    t = make("term", 200, 0.5);
    EXPECT_EQ(t.Hue, 200);
    EXPECT_EQ(t.Sat, 0.425);
    EXPECT_EQ(t.A, HSL(255, 200, 0.425, 0.60));
}

TEST(MakePTheme, TextColoursPerStyle) {
    // hud and term tint their text with the accent itself and only lower its alpha, so their rows
    // derive from these colours. synth and liberty use the accent just for the grid.
    Color hudA = HSL(255, 27, 1, 0.52), termA = HSL(255, 128, 0.85, 0.6);
    Color synthA = HSL(255, 322, 1, 0.62), libertyA = HSL(255, 53, 1, 0.52);
    Color cream{240, 238, 228, 255};
    struct Case {
        const char* style;
        Color text, text2, text3, grid;
    } cases[] = {
        {"hud", hudA, withAlpha(hudA, 183), withAlpha(hudA, 117), withAlpha(hudA, 25)},
        {"term", termA, withAlpha(termA, 183), withAlpha(termA, 117), withAlpha(termA, 25)},
        {"minimal", white(242), white(173), white(117), white(15)},
        {"gauge", white(242), white(173), white(117), white(15)},
        {"glass", white(242), white(173), white(117), white(15)},
        {"synth", {255, 236, 250, 255}, withAlpha(synthA, 216), withAlpha(HSL(255, 190, 1, 0.7), 191),
         withAlpha(synthA, 35)},
        {"liberty", cream, withAlpha(cream, 180), withAlpha(cream, 118), withAlpha(libertyA, 22)},
        {"blueprint", white(244), white(193), white(140), white(33)},
    };
    for (const Case& c : cases) {
        // Made with the default hue and saturation; another hue would shift the rows that derive
        // from an accent.
        PTheme t = make(c.style);
        EXPECT_EQ(t.Text, c.text) << c.style;
        EXPECT_EQ(t.Text2, c.text2) << c.style;
        EXPECT_EQ(t.Text3, c.text3) << c.style;
        EXPECT_EQ(t.Grid, c.grid) << c.style;
    }
}

TEST(MakePTheme, AccentOverrides) {
    // A fixed colour, unlike term's second accent, which follows the hue.
    EXPECT_EQ(make("liberty").A2, (Color{232, 230, 218, 255}));
    PTheme bp = make("blueprint", -1, 1);
    // The pale accent sits 18 degrees below the hue: 212 gives 194, and a user hue of 100 gives
    // 82. Its saturation of 0.45 halves to 0.225 when the user asks for 0.5.
    EXPECT_EQ(bp.A, HSL(255, 212 - 18, 0.45, 0.88));
    EXPECT_EQ(bp.A2, HSL(255, 212 + 170, 0.8, 0.72));
    // The pale accent keeps the user's saturation relative to the style's.
    EXPECT_EQ(make("blueprint", 100, 0.5).A, HSL(255, 82, 0.225, 0.88));
}

TEST(MakePTheme, FontsPerStyle) {
    const Fonts& f = testFonts();
    struct Case {
        const char* style;
        // Pointers are compared, so the rows hold only while testFonts hands out the same Font
        // objects on each call.
        const Font *label, *sub, *value, *num;
    } cases[] = {
        {"hud", f.HudB, f.HudM, f.HudB, f.HudS},
        {"term", f.Term, f.Term, f.Term, f.Term},
        {"gauge", f.GaugeB, f.Gauge, f.Gauge, f.Gauge},
        {"minimal", f.Semi, f.Regular, f.Light, f.Regular},
        {"glass", f.Semi, f.Regular, f.Light, f.Regular},
        {"synth", f.Wide, f.Wide, f.Wide, f.Wide},
        {"liberty", f.Stencil, f.CondS, f.CondB, f.CondS},
        {"blueprint", f.Plex, f.Plex, f.Plex, f.Plex},
    };
    for (const Case& c : cases) {
        PTheme t = make(c.style);
        EXPECT_EQ(t.FLabel, c.label) << c.style;
        EXPECT_EQ(t.FSub, c.sub) << c.style;
        EXPECT_EQ(t.FValue, c.value) << c.style;
        EXPECT_EQ(t.FNum, c.num) << c.style;
    }
}

TEST(ThemeExtra, OnlyLibertyBlueprintAndSynthHaveOverrides) {
    // Runs over the whole style list, so a newly added style with overrides fails here until it is
    // named below.
    for (const StyleDef& s : Styles()) {
        PTheme t = make(s.ID);
        bool want = s.ID == "liberty" || s.ID == "blueprint" || s.ID == "synth";
        EXPECT_EQ(themeExtra(t, testFonts()), want) << s.ID;
    }
}
