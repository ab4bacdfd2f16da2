// Colour operations and the settings window's theme.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "core/config.h"
#include "gfx/color/color_ops.h"
#include "gfx/color/theme.h"

// Lets a failed comparison print the colour. The casts are needed because a uint8_t streams as a
// character, not as a number.
static std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "(" << int(c.R) << ", " << int(c.G) << ", " << int(c.B) << ", " << int(c.A) << ")";
}

TEST(HSL, Table) {
    // For the hud accent, the chroma is 1 - |2 × 0.52 - 1| = 0.96 and the floor 0.52 - 0.48 =
    // 0.04. Red is 1.0, green 0.96 × 27 / 60 + 0.04 = 0.472 and blue 0.04, which round to 255, 120
    // and 10.
    struct Case {
        const char* name;
        uint8_t alpha;
        double h, s, l;
        Color want;
    } cases[] = {
        {"red", 255, 0, 1, 0.5, {255, 0, 0, 255}},
        {"green", 255, 120, 1, 0.5, {0, 255, 0, 255}},
        {"negative hue wraps", 255, -120, 1, 0.5, {0, 0, 255, 255}},
        {"240", 255, 240, 1, 0.5, {0, 0, 255, 255}},
        {"360 is 0", 255, 360, 1, 0.5, {255, 0, 0, 255}},
        {"720.5 is 0.5", 255, 720.5, 1, 0.5, {255, 2, 0, 255}},
        {"hud accent, rounded channels", 255, 27, 1, 0.52, {255, 120, 10, 255}},
        {"grey without saturation", 255, 200, 0, 0.5, {128, 128, 128, 255}},
        {"alpha passes through", 77, 0, 1, 0.5, {255, 0, 0, 77}},
        {"saturation above 1 clamps channels", 255, 0, 3, 0.5, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(HSL(c.alpha, c.h, c.s, c.l), c.want) << c.name;
}

TEST(HSL, LightnessOneIsWhiteAndZeroBlack) {
    // At either end of the lightness range the chroma is zero, so hue and saturation, a negative
    // hue included, must make no difference.
    for (double h : {0.0, 27.0, 128.0, 322.0, -45.0})
        for (double s : {0.0, 0.55, 1.0}) {
            EXPECT_EQ(HSL(255, h, s, 1), (Color{255, 255, 255, 255})) << h << " " << s;
            EXPECT_EQ(HSL(255, h, s, 0), (Color{0, 0, 0, 255})) << h << " " << s;
        }
}

TEST(Mix, ClampsTTruncatesAndTakesTheGivenAlpha) {
    // The alphas 10 and 20 differ from the 99 passed to mix, so a result that took its alpha from
    // either input would be caught.
    Color a{0, 100, 200, 10}, b{255, 0, 100, 20};
    struct Case {
        double t;
        Color want;
    } cases[] = {
        {0, {0, 100, 200, 99}},
        {1, {255, 0, 100, 99}},
        {1.5, {255, 0, 100, 99}},
        {-1, {0, 100, 200, 99}},
        {0.5, {127, 50, 150, 99}},  // 127.5 truncates
        {NAN, {0, 100, 200, 99}},
    };
    // A t outside 0 to 1 gives the nearer end colour, and NaN acts as 0.
    for (const Case& c : cases) EXPECT_EQ(mix(a, b, 99, c.t), c.want) << c.t;
}

TEST(WhiteAndLerpA, ScaleAlphaWithinTheByte) {
    // 0.5 × 255 = 127.5 is truncated, unlike the rounded channels of HSL.
    EXPECT_EQ(White(0.5), (Color{255, 255, 255, 127}));
    EXPECT_EQ(White(2), (Color{255, 255, 255, 255}));
    EXPECT_EQ(White(-1), (Color{255, 255, 255, 0}));
    EXPECT_EQ(lerpA({10, 20, 30, 200}, 0.5), (Color{10, 20, 30, 100}));
    // 200 × 3 = 600 stops at 255 instead of wrapping around the byte.
    EXPECT_EQ(lerpA({10, 20, 30, 200}, 3), (Color{10, 20, 30, 255}));
    // 255 × 0.72 = 183.6, truncated.
    EXPECT_EQ(lerpA({10, 20, 30, 255}, 0.72), (Color{10, 20, 30, 183}));
}

TEST(FlagColor, ByCategory) {
    EXPECT_EQ(FlagColor(""), (Color{0, 0, 0, 0}));
    EXPECT_EQ(FlagColor("tracker"), (Color{233, 103, 233, 255}));
    EXPECT_EQ(FlagColor("ads"), (Color{245, 67, 61, 255}));
    // A category without a colour of its own gets the one for "ads".
    EXPECT_EQ(FlagColor("anything"), FlagColor("ads"));
}

TEST(MakeTheme, PanelAlphaFromOpacity) {
    // The panel alpha is the opacity × 255, truncated and capped: 0.55 gives 140.25, hence 140. An
    // interactive panel is raised to at least 3, where 0.005 alone would give 1. The border
    // reaches its full 22 at opacity 0.4, so 0.2 gives half of that, 11.
    struct Case {
        double opacity;
        bool interactive;
        int panelA, borderA;
    } cases[] = {
        {0, false, 0, 0},
        {0, true, 3, 0},  // stays clickable
        {0.005, true, 3, 0},
        {0.2, false, 51, 11},  // border fades below 0.4
        {0.55, false, 140, 22},
        {1.5, false, 255, 22},
    };
    // Both ends of the panel gradient must carry the same alpha.
    for (const Case& c : cases) {
        Config cfg;
        cfg.PanelOpacity = c.opacity;
        Theme t = MakeTheme(cfg, c.interactive);
        EXPECT_EQ(t.PanelTop.A, c.panelA) << c.opacity << " " << c.interactive;
        EXPECT_EQ(t.PanelBottom.A, c.panelA) << c.opacity << " " << c.interactive;
        EXPECT_EQ(t.Border.A, c.borderA) << c.opacity << " " << c.interactive;
    }
}

TEST(MakeTheme, ColoursFollowHueAndSaturation) {
    Config cfg;
    cfg.Hue = 200;
    cfg.Sat = 0.5;
    // Full opacity makes the panel alpha 255, so the panel colours below can be compared with HSL
    // results of alpha 255.
    cfg.PanelOpacity = 1;
    Theme t = MakeTheme(cfg, false);
    EXPECT_EQ(t.Accent, HSL(255, 200, 0.45, 0.62));
    // The second accent sits 150 degrees further round the hue circle: 200 + 150 = 350.
    EXPECT_EQ(t.Accent2, HSL(255, 350, 0.425, 0.68));
    EXPECT_EQ(t.PanelTop, HSL(255, 200, 0.14, 0.115));
    EXPECT_EQ(t.PanelBottom, HSL(255, 200, 0.15, 0.055));
    EXPECT_EQ(t.Text, (Color{255, 255, 255, 239}));
    EXPECT_EQ(t.Text2.A, 173);
    EXPECT_EQ(t.Text3.A, 117);
    EXPECT_EQ(t.Faint.A, 14);
    EXPECT_EQ(t.Track.A, 30);
    EXPECT_EQ(t.Soft.A, 28);
    EXPECT_EQ(t.Hue, 200);
    EXPECT_EQ(t.Sat, 0.5);
}

TEST(EffectiveHue, StyleHueOnlyWhileFollowingTheStyle) {
    Config cfg;
    // 300 differs from the style hues 128 and 27, so each result shows where the hue came from.
    cfg.Hue = 300;
    cfg.Style = "term";
    cfg.StyleColors = true;
    EXPECT_EQ(EffectiveHue(cfg), 128);
    cfg.Style = "no such style";
    // An unknown style resolves to the fallback style, hud, whose hue is 27; the configured 300 is
    // not used.
    EXPECT_EQ(EffectiveHue(cfg), 27);
    // The unknown style stays set on purpose of this step: with StyleColors off, the style must
    // have no influence.
    cfg.StyleColors = false;
    EXPECT_EQ(EffectiveHue(cfg), 300);
}
