// The LED bar, the head-up fuel gauge and the liberty ammunition counter:
// lit counts, warning cells, peak marks, headers and bands.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "graph_fixture.h"
#include "render/graphs/graphs.h"

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// histSeries sets cur to the last sample; overwriting it here lets a case choose the lit value and
// the peak history independently. With the default empty history no peak mark is drawn, so a probe
// sees the bar alone.
series curSeries(double cur, bool warn = false, std::vector<double> hist = {}) {
    series s = histSeries(std::move(hist));
    s.cur = cur;
    s.warn = warn;
    return s;
}

// visLED in a band 213 × 30 at the origin: 24 segments 6 wide at a pitch of
// 9, 20 high from y 5.
struct LedRow {
    // Untagged, the bar takes the whole width: 24 segments of 6 and 23 gaps of 3 make 144 + 69 =
    // 213. A different width would move the segments off the fixed probes below.
    GraphCanvas g{"glass", 220, 40};
    // The drawing finishes inside the constructor, so the span may point at a temporary series;
    // nothing here keeps it afterwards.
    explicit LedRow(const series& s) { visLED(g.c, g.th, std::span(&s, 1), {0, 0, 213, 30}); }
    // The middle of segment j: segment 23 spans x 207 to 213 and is probed at 210.
    Px segment(int j) const { return g.at(9 * j + 3, 15); }
    // Row 2 lies above the segments, which start at y 5, so only a peak mark can colour it.
    Px peakRow(int j) const { return g.at(9 * j + 3, 2); }
};

}  // namespace

TEST(VisLED, LightsRoundedShareOfTwentyFourSegments) {
    struct Case {
        double cur;
        int lit;
    } cases[] = {{0, 0},   {0.02, 0},   {0.021, 1}, {0.5, 12}, {0.52, 12}, {0.521, 13},
                 {1, 24},  {notANumber, 0},    {1.7, 24},  {-0.3, 0}};
    for (const Case& k : cases) {
        LedRow row(curSeries(k.cur));
        for (int j = 0; j < 24; ++j)
            EXPECT_EQ(row.segment(j), j < k.lit ? premul(graphRed) : premul(graphRed, 33)) << k.cur << " segment " << j;
    }
}

// The warning colour belongs to places 21 to 23 of the bar, not to the last three lit segments. At
// 0.9, 21.6 rounds to 22 lit and only segment 21 changes; at 0.85, 20 are lit and none does.
TEST(VisLED, WarningSeriesShowsItsTopThreeLitSegmentsInWarn) {
    struct Case {
        double cur;
        bool warn;
        int lit;
    } cases[] = {{1, true, 24}, {0.9, true, 22}, {0.85, true, 20}, {1, false, 24}};
    for (const Case& k : cases) {
        LedRow row(curSeries(k.cur, k.warn));
        for (int j = 0; j < 24; ++j) {
            Px want = premul(graphRed, 33);
            if (j < k.lit) want = k.warn && j >= 21 ? premul(row.g.th.Warn) : premul(graphRed);
            EXPECT_EQ(row.segment(j), want) << k.cur << " segment " << j;
        }
    }
}

// The mark sits on segment round(peak × 24) − 1, whatever cur is: 0.5 gives 11, 0.04 gives
// round(0.96) − 1 = 0, and 0.01 rounds to 0 and gets no mark. A sample of 3 counts as 1, and a NaN
// sample does not hide the valid one after it.
TEST(VisLED, PeakMarkOverTheHighestSamplesSegment) {
    struct Case {
        const char* name;
        std::vector<double> hist;
        int segment;  // −1: no mark
    } cases[] = {
        {"half", {0.1, 0.5, 0.2}, 11},
        {"full", {1}, 23},
        {"out of range", {3, 0.2}, 23},
        {"small", {notANumber, 0.04}, 0},
        {"too small for a segment", {0.01}, -1},
        {"never above zero", {0, -1, 0}, -1},
        {"empty", {}, -1},
    };
    for (const Case& k : cases) {
        LedRow row(curSeries(0.3, false, k.hist));
        for (int j = 0; j < 24; ++j)
            EXPECT_EQ(row.peakRow(j), j == k.segment ? premul(graphRed, 229) : clear) << k.name << " " << j;
    }
}

TEST(VisLED, TagColumnAsWideAsTheWidestTagAndOneBandPerSeries) {
    // The third series has no tag, yet its bar must start at the same x as the others. Its cur of
    // 0 leaves its segments at the unlit alpha.
    std::vector<series> ser = {curSeries(1), curSeries(1), curSeries(0)};
    ser[0].tag = "CPU";
    ser[1].tag = "GPU";
    GraphCanvas g("glass", 310, 100);
    visLED(g.c, g.th, ser, {0, 0, 300, 90});
    const double tw = std::max(Measure(g.c, g.th.FSub, "CPU", 10, 1), Measure(g.c, g.th.FSub, "GPU", 10, 1)) + 8;
    // What the tag column and the 23 gaps of 3 leave is shared by 24 segments, so their width is
    // usually fractional and the probes keep off the edges.
    const double m = (300 - tw - 69) / 24;
    for (int i = 0; i < 3; ++i) {
        const double mid = 30 * i + 15;
        const Px lit = i < 2 ? premul(graphRed) : premul(graphRed, 33);
        EXPECT_EQ(g.at(tw + 1, mid), lit) << i;                   // the first segment starts at tw
        EXPECT_EQ(g.at(tw - 3, mid), clear) << i;                 // between tag and bar
        EXPECT_EQ(g.at(298, mid), lit) << i;                      // the last one ends at the band's edge
        EXPECT_EQ(g.at(tw + m + 1.5, mid), clear) << i;           // the 3-unit gap after the first
        EXPECT_EQ(g.at(tw + 1, 30 * i + 3.5), clear) << i;        // 20 high, centred in the band
        EXPECT_EQ(g.at(tw + 1, 30 * i + 5.5), lit) << i;
    }
}

// edFuel in a band 200 wide at the origin.
TEST(EdFuel, BarHeightAndHeaderFollowTheBandHeight) {
    // The bar ends 2 units above the band's bottom in each case: 2 + 15 = 17 of 19, 14 + 4 = 18 of
    // 20, 26 + 12 = 38 of 40. From 20 up the header takes the space above it.
    struct Case {
        double H;
        double f, t;  // bar height and top
        bool header;
    } cases[] = {{19, 15, 2, false}, {20, 4, 14, true}, {40, 12, 26, true}};
    for (const Case& k : cases) {
        series s = curSeries(1);
        GraphCanvas g("hud", 210, 50);
        edFuel(g.c, g.th, std::span(&s, 1), {0, 0, 200, k.H});
        EXPECT_EQ(g.at(110, k.t + 0.5 * k.f), premul(graphRed)) << k.H;
        EXPECT_EQ(g.at(110, k.t - 0.5), clear) << k.H;
        EXPECT_EQ(g.at(110, k.t + k.f + 0.5), clear) << k.H;

        // The header is there when a different tag changes the picture.
        series other = s;
        other.tag = "RD";
        GraphCanvas h("hud", 210, 50);
        edFuel(h.c, h.th, std::span(&other, 1), {0, 0, 200, k.H});
        EXPECT_EQ(g.bytes() != h.bytes(), k.header) << k.H;
    }
}

// An empty tag reads as LOAD and an empty scale as num followed by unit, here "42%". The text
// comes from those strings, not from cur, which is 0.4.
TEST(EdFuel, HeaderDefaultsToLoadAndTheNumber) {
    series plain = curSeries(0.4);
    series spelled = plain;
    spelled.tag = "LOAD";
    spelled.scale = plain.num + plain.unit;
    GraphCanvas a("hud", 210, 50), b("hud", 210, 50);
    edFuel(a.c, a.th, std::span(&plain, 1), {0, 0, 200, 40});
    edFuel(b.c, b.th, std::span(&spelled, 1), {0, 0, 200, 40});
    EXPECT_EQ(a.bytes(), b.bytes());
}

// The colour changes only with both the warn flag and a value of at least 0.85, and then at the
// probe near the fill's end, x 168 for 0.85.
TEST(EdFuel, FillToTheValueInWarnFromEightyFivePercent) {
    struct Case {
        double cur;
        bool warn;
        bool warnFill;
    } cases[] = {{0.5, true, false}, {0.84, true, false}, {0.85, true, true}, {1, false, false}};
    for (const Case& k : cases) {
        series s = curSeries(k.cur, k.warn);
        GraphCanvas g("hud", 210, 50);
        edFuel(g.c, g.th, std::span(&s, 1), {0, 0, 200, 40});  // bar 26 .. 38
        EXPECT_EQ(g.at(200 * k.cur - 2, 32), k.warnFill ? premul(g.th.Warn) : premul(graphRed)) << k.cur;
        if (k.cur < 1) {
            // A hatch may or may not cross this pixel, so only an upper bound on alpha holds. At
            // cur 1 the probe would fall at x 204, past the band.
            EXPECT_LT(g.at(200 * k.cur + 4, 32).A, 100) << k.cur;  // hatched, not filled
        }
    }
}

TEST(EdFuel, ThreeGaugesFadeAndThePeakPointsUpUnderTheBar) {
    std::vector<series> ser = {curSeries(1, false, {0.5}), curSeries(1, false, {0.01}), curSeries(1)};
    GraphCanvas g("hud", 210, 130);
    edFuel(g.c, g.th, ser, {0, 0, 200, 120});
    // Bands of 40: bars 40i + 26 .. 40i + 38 at alpha 255, 204, 153.
    const int alpha[] = {255, 204, 153};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g.at(110, 40 * i + 32), premul(graphRed, alpha[i])) << i;
    // A peak of 0.5: a triangle at x 100 from y 39.5 to 43.
    EXPECT_EQ(g.at(100, 42), premul(graphRed));
    // Pixel row 38 is the gap between the bar's end at 38 and the pointer's tip at 39.5. The
    // second band's pointer would span y 79.5 to 83, hence the scan of row 82 below.
    EXPECT_EQ(g.at(100, 38.8), clear);
    // 0.01 is no peak.
    for (double x = 0; x < 200; ++x) ASSERT_EQ(g.at(x, 82), clear) << x;
}

// libertyAmmo in a band 238 wide at the origin: cartridges 6 wide at a
// pitch of 8, tips 3.6 tall.
TEST(LibertyAmmo, HeaderOnlyAboveTwentySixUnits) {
    // Without a header the cartridges start at 2 and stop 2 short of the bottom. With one they
    // start at 16: a band of 27 leaves 11 units, while at 60 only 22 of the remaining 44 are used.
    struct Case {
        double H;
        double top, ch;
        bool header;
    } cases[] = {{26, 2, 22, false}, {27, 16, 11, true}, {60, 16, 22, true}};
    for (const Case& k : cases) {
        series s = curSeries(1);
        GraphCanvas g("liberty", 240, 70);
        libertyAmmo(g.c, g.th, std::span(&s, 1), {0, 0, 238, k.H});
        EXPECT_EQ(g.at(3, k.top + k.ch - 0.5), premul(g.th.A)) << k.H;
        EXPECT_EQ(g.at(3, k.top + k.ch + 0.5), clear) << k.H;
        EXPECT_EQ(g.at(3, k.top + 2.5), premul(g.th.A)) << k.H;  // the tip
        EXPECT_EQ(g.at(0.5, k.top + 0.5), clear) << k.H;         // beside it

        series other = s;
        other.tag = "C:";
        GraphCanvas h("liberty", 240, 70);
        libertyAmmo(h.c, h.th, std::span(&other, 1), {0, 0, 238, k.H});
        EXPECT_EQ(g.bytes() != h.bytes(), k.header) << k.H;
    }

    series plain = curSeries(0.4);
    series spelled = plain;
    spelled.tag = "LOAD";
    spelled.scale = plain.num + plain.unit;
    GraphCanvas a("liberty", 240, 70), b("liberty", 240, 70);
    libertyAmmo(a.c, a.th, std::span(&plain, 1), {0, 0, 238, 60});
    libertyAmmo(b.c, b.th, std::span(&spelled, 1), {0, 0, 238, 60});
    EXPECT_EQ(a.bytes(), b.bytes());
}

// Thirty cartridges fill the band: 30 × 6 + 29 × 2 = 238. Lit ones take the theme's accent, not
// the series' red, and a warning recolours places 26 to 29: four at cur 1, just one at 0.9, where
// 27 are lit.
TEST(LibertyAmmo, LitCartridgesInTheAccentAndTheRestAsOutlines) {
    struct Case {
        double cur;
        bool warn;
        int lit;
    } cases[] = {{0.5, false, 15}, {1, true, 30}, {0.9, true, 27}, {0, true, 0}};
    for (const Case& k : cases) {
        series s = curSeries(k.cur, k.warn);
        GraphCanvas g("liberty", 240, 30);
        libertyAmmo(g.c, g.th, std::span(&s, 1), {0, 0, 238, 26});  // bodies 5.6 .. 24
        const Px outline = premul(lerpA(g.th.A, 0.28));
        for (int j = 0; j < 30; ++j) {
            if (j < k.lit) {
                const Px want = k.warn && j >= 26 ? premul(g.th.Warn) : premul(g.th.A);
                EXPECT_EQ(g.at(8 * j + 3, 15), want) << k.cur << " " << j;
            } else {
                EXPECT_EQ(g.at(8 * j + 3, 15), clear) << k.cur << " " << j;  // hollow
                // The left wall, then the floor just above the body's end at 24; with the clear
                // middle they show an outline rather than a faint fill.
                EXPECT_EQ(g.at(8 * j + 0.5, 15), outline) << k.cur << " " << j;
                EXPECT_EQ(g.at(8 * j + 3, 23.5), outline) << k.cur << " " << j;
            }
        }
    }
}
