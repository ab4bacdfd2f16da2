// The line graph: where a history lands, the fill's gradient, the hatched
// blueprint form, bands, overlay, grid and scale tags.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "graph_fixture.h"
#include "render/graphs/graph_draw.h"
#include "render/graphs/graphs.h"

namespace {

std::vector<double> flat(size_t n, double v) { return std::vector<double>(n, v); }

}  // namespace

TEST(GraphStyled, FillAlphaGrowsFromTheBaselineByDeviceRow) {
    struct Case {
        const char* name;
        bool inverted;
        double S, fill;
        double y;  // logical row probed at x = 40
        int alpha;
    } cases[] = {
        // A × (|py − baseline·S| / (H·S) × fill + 0.02), truncated.
        {"far from the baseline", false, 1, 0.4, 20, 86},   // 0.8 × 0.4 + 0.02 = 0.34
        {"middle", false, 1, 0.4, 50, 56},                  // 0.22
        {"next to the baseline", false, 1, 0.4, 99, 6},     // 0.024
        {"minimal strength", false, 1, 0.18, 20, 41},       // 0.164
        {"inverted: baseline on top", true, 1, 0.4, 20, 25},  // 0.2 × 0.4 + 0.02 = 0.1
        {"inverted, far edge", true, 1, 0.4, 80, 86},
        {"device rows at scale 2", false, 2, 0.4, 20, 86},  // row 40 of 200
    };
    for (const Case& k : cases) {
        GraphCanvas g("glass", 100, 110, k.S);
        graphStyled(g.c, flat(90, 1), graphRed, k.inverted, {0, 0, 89, 100}, 1.6, k.fill);
        EXPECT_EQ(g.at(40, k.y), premul(graphRed, k.alpha)) << k.name;
    }
}

TEST(GraphStyled, NewestSampleOnTheRightEdgeAndNinetySpanTheBand) {
    struct Case {
        size_t samples;
        double firstX;  // X + W − (W/89)·(L − 1)
    } cases[] = {{90, 10}, {45, 100}, {2, 186}};
    for (const Case& k : cases) {
        GraphCanvas g("glass", 200, 120);
        graphStyled(g.c, flat(k.samples, 0.5), graphRed, false, {10, 10, 178, 100}, 1.6, 0.4);
        EXPECT_EQ(g.at(k.firstX - 2, 90), clear) << k.samples;
        EXPECT_NE(g.at(k.firstX + 1, 90), clear) << k.samples;
        EXPECT_NE(g.at(186, 90), clear) << k.samples;
        EXPECT_EQ(g.at(100, 40), clear) << k.samples;  // above the line at 0.5
        EXPECT_EQ(g.at(188.5, 60), premul(graphRed)) << k.samples;  // the newest point's disc
    }
}

TEST(GraphStyled, OneSampleIsOnlyTheDiscAndNoneIsNothing) {
    GraphCanvas g("glass", 200, 120);
    graphStyled(g.c, flat(0, 0.5), graphRed, false, {10, 10, 178, 100}, 1.6, 0.4);
    EXPECT_EQ(drawnCount(*g.c.Img), 0);

    graphStyled(g.c, flat(1, 0.5), graphRed, false, {10, 10, 178, 100}, 1.6, 0.4);
    EXPECT_EQ(g.at(188, 60), premul(graphRed));
    // Radius 0.4 × 1.6 + 2.4 = 3.04 about (188, 60), nothing else.
    EXPECT_EQ(g.drawnOutside({188 - 3.04, 60 - 3.04, 6.08, 6.08}, 1), 0);
    EXPECT_GT(drawnCount(*g.c.Img), 20);
}

TEST(BpShade, SpacingGrowsWithTheScale) {
    struct Case {
        double S;
        int spacing;
    } cases[] = {{0.5, 4}, {1, 5}, {1.25, 6}, {1.5, 8}, {2, 10}};
    for (const Case& k : cases) {
        const HatchShade sh = bpShade(graphRed, k.S);
        EXPECT_EQ(sh.Spacing, k.spacing) << k.S;
        EXPECT_EQ(sh(k.spacing, 0), graphRed);
        EXPECT_EQ(sh(3, k.spacing - 3), graphRed);
        EXPECT_EQ(sh(1, 1), Color{});
        EXPECT_EQ(sh(k.spacing, 1), Color{});
    }
}

TEST(GraphHatched, DiagonalHatchUnderAThinLineAndACrossOnTheNewest) {
    GraphCanvas g("blueprint", 100, 110);
    graphHatched(g.c, flat(90, 1), graphRed, false, {0, 0, 89, 100});
    // Inside the area: every pixel whose x + y is a multiple of 5, in the
    // colour at 55 % alpha.
    for (int y : {20, 47, 80})
        for (int x = 10; x < 20; ++x)
            EXPECT_EQ(g.at(x, y), (x + y) % 5 == 0 ? premul(graphRed, 140) : clear) << x << "," << y;

    // One sample: the cross alone, centred on (188.5, 60.5) so that its
    // 1-unit arms cover whole pixels.
    GraphCanvas one("blueprint", 200, 120);
    graphHatched(one.c, flat(1, 0.5), graphRed, false, {10.5, 10.5, 178, 100});
    EXPECT_EQ(one.at(186.5, 60.5), premul(graphRed));
    EXPECT_EQ(one.at(188.5, 57.5), premul(graphRed));
    EXPECT_EQ(one.at(186.5, 58.5), clear);
    EXPECT_EQ(one.drawnOutside({184.5, 56.5, 8, 8}, 1), 0);
}

TEST(VisLine, GridInEveryStyleButMinimal) {
    const std::vector<series> noHistory = {histSeries({})};
    for (const std::string& style : allStyleIDs()) {
        GraphCanvas g(style, 240, 120);
        visLine(g.c, g.th, noHistory, {10, 10, 220, 80});
        if (style == "minimal") {
            EXPECT_EQ(drawnCount(*g.c.Img), 0);
            continue;
        }
        for (double y : {10, 30, 50, 70, 90}) EXPECT_EQ(g.at(100, y), premul(g.th.Grid)) << style << " " << y;
        EXPECT_EQ(g.at(100, 20), clear) << style;
    }
}

TEST(VisLine, TwoSeriesMirrorAboutTheMiddleOrShareTheAreaWithOverlay) {
    // Minimal: no grid and no tags, only the graphs and the divider.
    std::vector<series> two = {histSeries(flat(90, 0.5)), histSeries(flat(90, 0.5), graphBlue)};
    GraphCanvas g("minimal", 240, 120);
    visLine(g.c, g.th, two, {10, 10, 220, 80});
    // Series 0 rises in the upper band (10..50) from 50 up to 30; series 1
    // hangs in the lower band (50..90) from 50 down to 70.
    EXPECT_EQ(g.at(100, 20), clear);
    EXPECT_GT(g.at(100, 45).R, 0);
    EXPECT_GT(g.at(100, 55).B, 0);
    EXPECT_EQ(g.at(100, 80), clear);

    two[0].overlay = true;
    GraphCanvas o("minimal", 240, 120);
    visLine(o.c, o.th, two, {10, 10, 220, 80});
    // Both rise from the bottom of the whole area to 50.
    EXPECT_EQ(o.at(100, 40), clear);
    const Px low = o.at(100, 85);
    EXPECT_GT(low.R, 0);
    EXPECT_GT(low.B, 0);
}

TEST(VisLine, DividerOnlyBetweenTwoBands) {
    const Px divider = premul(White(1), int(255 * 0.95) * 2 / 10);  // Text alpha 242 × 0.2
    struct Case {
        const char* name;
        size_t n;
        bool overlay;
        bool divided;
    } cases[] = {{"one series", 1, false, false}, {"two", 2, false, true}, {"two, overlay", 2, true, false},
                 {"three", 3, false, false}};
    for (const Case& k : cases) {
        std::vector<series> ser(k.n, histSeries({}));
        ser[0].overlay = k.overlay;
        GraphCanvas g("minimal", 240, 120);
        visLine(g.c, g.th, ser, {10, 10, 220, 80});
        EXPECT_EQ(g.at(100, 50), k.divided ? divider : clear) << k.name;
        EXPECT_EQ(drawnCount(*g.c.Img), k.divided ? 220 : 0) << k.name;
    }
}

TEST(VisLine, ScaleTagsInTheBandCorners) {
    const Px box = {0, 0, 0, 120};
    struct Case {
        const char* name;
        const char* style;
        bool overlay;
        const char* scale0;
        const char* scale1;
        bool top, bottom;  // a box at the upper band's top-left, the lower band's bottom-left
    } cases[] = {
        {"one tag per band", "glass", false, "977 KB/s", "97.7 KB/s", true, true},
        {"overlay: only the first series", "glass", true, "50 ms", "50 ms", true, false},
        {"overlay, second only", "glass", true, "", "50 ms", false, false},
        {"minimal: none", "minimal", false, "977 KB/s", "97.7 KB/s", false, false},
        {"hud: text without box", "hud", false, "977 KB/s", "97.7 KB/s", false, false},
    };
    for (const Case& k : cases) {
        std::vector<series> ser = {histSeries({}), histSeries({})};
        ser[0].overlay = k.overlay;
        ser[0].scale = k.scale0;
        ser[1].scale = k.scale1;
        GraphCanvas g(k.style, 240, 120);
        visLine(g.c, g.th, ser, {10, 10, 220, 80});
        EXPECT_EQ(g.at(11, 16) == box, k.top) << k.name;     // box at y 11 .. 22
        EXPECT_EQ(g.at(11, 84) == box, k.bottom) << k.name;  // box at y 78 .. 89
    }
}

TEST(ScaleTagT, BoxFitsTheTextAtTheStylesSize) {
    struct Case {
        const char* style;
        double size;
    } cases[] = {{"term", 13}, {"glass", 8.5}, {"blueprint", 8.5}, {"liberty", 8.5}};
    for (const Case& k : cases) {
        GraphCanvas g(k.style, 120, 40);
        scaleTagT(g.c, "977 KB/s", g.th, 10, 10);
        const double tw = Measure(g.c, g.th.FSub, "977 KB/s", k.size, 0);
        EXPECT_EQ(g.at(10.5, 15), (Px{0, 0, 0, 120})) << k.style;
        // The last 4 units of the box are past the text; the box ends at
        // 8 + tw.
        EXPECT_EQ(g.at(10 + 5.5 + tw, 15), (Px{0, 0, 0, 120})) << k.style;
        EXPECT_EQ(g.at(10 + 9 + tw, 15), clear) << k.style;
        EXPECT_EQ(g.at(12.5, 10.5), (Px{0, 0, 0, 120})) << k.style;  // box top at y, 11 high
        EXPECT_EQ(g.at(12.5, 22.5), clear) << k.style;
    }

    // The head-up style writes the text alone, in Text2.
    GraphCanvas hud("hud", 120, 40);
    scaleTagT(hud.c, "977 KB/s", hud.th, 10, 10);
    const Image& img = *hud.c.Img;
    int drawn = 0;
    for (int y = 0; y < img.H; ++y)
        for (int x = 0; x < img.W; ++x)
            if (img.at(x, y)[3] != 0) {
                ++drawn;
                EXPECT_GT(img.at(x, y)[0], 0) << "no dark box at " << x << "," << y;
            }
    EXPECT_GT(drawn, 20);
}
