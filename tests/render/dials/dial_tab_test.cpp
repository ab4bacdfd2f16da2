// The "hud" title tab.
#include <gtest/gtest.h>

#include "dial_fixture.h"
#include "gfx/text/text.h"
#include "render/dials/dials.h"

namespace {

constexpr double x = 10, y = 5;

Px opaque(Color c) { return {c.R, c.G, c.B, 255}; }

}  // namespace

TEST(EdTab, SlantedTabUnderlinedAcrossTheWidth) {
    DialCanvas d("hud", 300, 30, 2);
    const double tw = Measure(d.c, d.th.FLabel, "CPU", 12, 1.4), r = x + tw + 18, width = 250;
    ASSERT_GT(tw, 10);
    edTab(d.c, d.th, "CPU", x, y, width);

    EXPECT_EQ(d.at(x + 1, y + 1), opaque(d.th.A));
    // The right edge leans out from r at the top to r + 6 at the bottom.
    EXPECT_EQ(d.at(r - 1, y + 1), opaque(d.th.A));
    EXPECT_EQ(d.at(r + 1, y + 1), clear);
    EXPECT_EQ(d.at(r + 4.5, y + 16), opaque(d.th.A));
    EXPECT_EQ(d.at(r + 6.5, y + 16), clear);
    // The title is written in the dark ink on the accent.
    int inked = 0;
    for (double px = x + 8; px < r - 4; px += 0.5)
        for (double py = y + 4; py < y + 12.6; py += 0.5) inked += d.at(px, py).R < 60;
    EXPECT_GT(inked, 10);

    // The underline is one device row at round(18.5·S) below the top.
    const Px line{opaque(d.th.A).R * 140 / 255, opaque(d.th.A).G * 140 / 255, opaque(d.th.A).B * 140 / 255, 140};
    const int row = int(std::lround((y + 18.5) * d.c.S));
    for (double px : {x, x + 100, x + width - 0.5}) {
        const Px p = pixel(d.c, int(px * d.c.S), row);
        EXPECT_NEAR(p.A, line.A, 1) << px;
        EXPECT_NEAR(p.R, line.R, 1) << px;
    }
    EXPECT_EQ(pixel(d.c, int((x + width) * d.c.S), row), clear);
    EXPECT_EQ(pixel(d.c, int((x + width) * d.c.S) - 1, row + 1), clear);
}

TEST(EdTab, HatchOnlyWhenMoreThanThirtyUnitsAreLeft) {
    struct Case {
        double extra;  // width beyond the text's
        bool hatched;
    } cases[] = {{40, false}, {60, false}, {64, true}, {200, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.extra);
        DialCanvas d("hud", 400, 30, 2);
        const double tw = Measure(d.c, d.th.FLabel, "GALACTIC TIME", 12, 1.4), r = x + tw + 18;
        edTab(d.c, d.th, "GALACTIC TIME", x, y, tw + k.extra);
        int drawn = 0;
        for (double px = r + 12; px < r + 12 + 54; px += 0.5)
            for (double py = y + 4; py < y + 13; py += 0.5) drawn += d.at(px, py).A > 0;
        EXPECT_EQ(drawn > 0, k.hatched) << drawn;
    }
}

// The tab is laid from a picture kept from its first drawing. Each input it
// depends on must give a picture of its own, and a tab laid over content
// must blend with it, not replace it.
TEST(EdTab, KeptPictureFollowsEveryInput) {
    struct Case {
        const char* what;
        const char* text = "CPU";
        double x = 10, y = 5, width = 250, scale = 2;
        int hue = -1;
    } cases[] = {{"again, as kept"},  {"text", "GPU"}, {"x", "CPU", 10.25}, {"y", "CPU", 10, 5.25},
                 {"width", "CPU", 10, 5, 120},     {"scale", "CPU", 10, 5, 250, 1.5},
                 {"accent", "CPU", 10, 5, 250, 2, 140}};
    auto draw = [](const Case& k) {
        DialCanvas d("hud", 300, 30, k.scale);
        if (k.hue >= 0) d.th = MakePTheme(StyleByID("hud"), false, testFonts(), k.hue, 1, 0.55);
        edTab(d.c, d.th, k.text, k.x, k.y, k.width);
        return d.bytes();
    };
    const std::vector<uint8_t> first = draw(cases[0]);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(draw(k) == first, std::string_view(k.what) == "again, as kept");
    }

    DialCanvas d("hud", 300, 30, 2);
    const Color under{0, 0, 255, 255};
    d.c.RoundRect(under, 0, 0, 300, 30, 0);
    edTab(d.c, d.th, "CPU", x, y, 250);
    EXPECT_EQ(d.at(x + 1, y + 1), opaque(d.th.A));
    EXPECT_EQ(d.at(5, 2), opaque(under));
    // The underline's accent, 0.55 opaque, over the blue.
    const Px line = pixel(d.c, int(100 * d.c.S), int(std::lround((y + 18.5) * d.c.S)));
    EXPECT_EQ(line.A, 255);
    EXPECT_GT(line.B, 60);
    EXPECT_LT(line.B, 200);
}
