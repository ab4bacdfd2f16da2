// The bar history: two samples a bar, heights, fading, bands and the
// segmented head-up form. Band 225 wide: bars 3.8 wide at a pitch of 5,
// bar j from 221.2 − 5j to 225 − 5j.
#include <gtest/gtest.h>

#include "gfx/color/color_ops.h"
#include "graph_fixture.h"
#include "render/graphs/graphs.h"

namespace {

// The middle of bar j of a 225-wide band at x 0.
double barMid(int j) { return 223 - 5 * j; }

}  // namespace

TEST(VisBars, EachBarShowsTheLargerOfTwoSamplesNewestOnTheRight) {
    // Oldest first: bars (0.9, 0.0) → 0.9, (0.2, 0.6) → 0.6, and 0.3 alone.
    const std::vector<series> ser = {histSeries({0.3, 0.6, 0.2, 0.0, 0.9})};
    GraphCanvas g("glass", 230, 110);
    visBars(g.c, g.th, ser, {0, 0, 225, 100});
    struct Case {
        int bar;
        double top;  // 100 − value × 100
        int alpha;   // 255 × (0.35 + 0.65 × (1 − j/45))
    } cases[] = {{0, 10, 255}, {1, 40, 251}, {2, 70, 247}};
    for (const Case& k : cases) {
        EXPECT_EQ(g.at(barMid(k.bar), k.top - 2), clear) << k.bar;
        EXPECT_EQ(g.at(barMid(k.bar), k.top + 2), premul(graphRed, k.alpha)) << k.bar;
        EXPECT_EQ(g.at(barMid(k.bar), 97.5), premul(graphRed, k.alpha)) << k.bar;  // above the rounded corners
    }
    for (double y = 0; y < 100; y += 1) ASSERT_EQ(g.at(barMid(3), y), clear) << "no fourth bar at " << y;
}

TEST(VisBars, ZeroStillShowsASliver) {
    const std::vector<series> ser = {histSeries({0, 0})};
    GraphCanvas g("glass", 230, 110);
    visBars(g.c, g.th, ser, {0, 0, 225, 100});
    EXPECT_EQ(g.at(barMid(0), 99.5), premul(graphRed));
    EXPECT_EQ(g.at(barMid(0), 98.5), clear);
}

TEST(VisBars, FortyFiveBarsFillTheBandFromAFullHistory) {
    for (size_t n : {90, 91, 120}) {
        const std::vector<series> ser = {histSeries(std::vector<double>(n, 0.5))};
        GraphCanvas g("glass", 230, 110);
        visBars(g.c, g.th, ser, {0, 0, 225, 100});
        // The oldest bar starts 1.2 in; its alpha is 255 × (0.35 + 0.65/45).
        EXPECT_EQ(g.at(2, 80), premul(graphRed, 92)) << n;
        EXPECT_EQ(g.at(0.5, 80), clear) << n;
    }
}

TEST(VisBars, SecondSeriesHangsFromTheMiddle) {
    std::vector<series> ser = {histSeries({0.5, 0.5}), histSeries({0.5, 0.5}, graphBlue)};
    ser[0].scale = "977 KB/s";
    ser[1].scale = "97.7 KB/s";
    GraphCanvas g("glass", 230, 110);
    visBars(g.c, g.th, ser, {0, 0, 225, 100});
    EXPECT_EQ(g.at(barMid(0), 20), clear);
    EXPECT_EQ(g.at(barMid(0), 30), premul(graphRed));
    EXPECT_EQ(g.at(barMid(0), 70), premul(graphBlue));
    EXPECT_EQ(g.at(barMid(0), 80), clear);
    // Scale tags at the top of band 0 and the bottom of band 1.
    EXPECT_EQ(g.at(1, 6), (Px{0, 0, 0, 120}));
    EXPECT_EQ(g.at(1, 94), (Px{0, 0, 0, 120}));
}

TEST(VisBars, HeadUpBarsAreStacksOfSegmentsOnABaseLine) {
    // A bar 10 high: segments of 3, 3 and 2 from the bottom with 1-unit gaps.
    const std::vector<series> ser = {histSeries({0.1, 0.1})};
    GraphCanvas g("hud", 230, 110);
    visBars(g.c, g.th, ser, {0, 0, 225, 100});
    struct Case {
        double y;
        bool drawn;
    } cases[] = {{98.5, true}, {96.5, false}, {94.5, true}, {92.5, false}, {90.5, true}, {89.5, false}};
    for (const Case& k : cases) EXPECT_EQ(g.at(barMid(0), k.y), k.drawn ? premul(graphRed) : clear) << k.y;
    // The base line 1.5 under the band, in the accent at half alpha.
    EXPECT_EQ(g.at(100, 102), premul(lerpA(g.th.A, 0.5)));
    EXPECT_EQ(g.at(100, 101), clear);
}
