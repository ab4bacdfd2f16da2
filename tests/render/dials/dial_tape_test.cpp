// The tape gauge.
#include <gtest/gtest.h>

#include "dial_fixture.h"
#include "render/dials/dials.h"

namespace {

// Every tape here is drawn at (10, 10) on a 120-unit canvas. Horizontal,
// W = 100: the tape is (12, 14, 96, 16), its fill inset 2.5. Vertical,
// W = 100 and H = 91: the tape is (32, 14, 26, 83).
constexpr double X = 10, Y = 10;

bool isPointer(Px p) { return p.R >= 200 && p.G >= 200 && p.B >= 200; }

}  // namespace

TEST(VisTape, LiesDownUpToNineTenthsOfTheWidthInHeight) {
    for (double h : {90.0, 91.0}) {
        SCOPED_TRACE(h);
        DialCanvas d("gauge", 120, 120, 2);
        const series s[] = {dialSeries(1)};
        visTape(d.c, d.th, s, {X, Y, 100, h});
        const bool horizontal = h == 90;
        EXPECT_EQ(isBlue(d.at(60, 22)), horizontal);
        EXPECT_EQ(isBlue(d.at(45, 50)), !horizontal);
        // Only the standing tape writes 0, 50 and 100 beside its scale.
        const double bottom = 14 + 83;
        for (double j : {0.0, 0.5, 1.0}) {
            const double base = bottom - j * 83 + 3;
            // Right-aligned at 18; "100" is probed left of where a lying tape starts.
            const double from = j == 1 ? 6 : 13, to = j == 1 ? 11 : 18;
            const int bright = d.brightest(from, base - 6, to, base);
            if (horizontal) EXPECT_EQ(bright, 0) << j;
            else EXPECT_GT(bright, 80) << j;
        }
    }
}

TEST(VisTape, FillAndPointerFollowTheValueWithinTheScale) {
    struct Case {
        double cur, shown;
    } cases[] = {{0.5, 0.5}, {1, 1}, {0, 0}, {NaN, 0}, {2, 1}, {-1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cur);
        DialCanvas d("minimal", 120, 60, 2);
        const series s[] = {dialSeries(k.cur)};
        visTape(d.c, d.th, s, {X, Y, 100, 40});
        // The fill runs from the left over the value's share of the inner width.
        for (double f : {0.2, 0.4, 0.6, 0.8}) EXPECT_EQ(isBlue(d.at(14.5 + f * 91, 22)), f < k.shown) << f;
        // The pointer stands over the tape at the value, pointing down.
        for (double v : {0.0, 0.5, 1.0}) EXPECT_EQ(isPointer(d.at(12 + v * 96, 8)), v == k.shown) << v;
    }
}

TEST(VisTape, StandingTapeRisesFromTheBottom) {
    DialCanvas d("glass", 120, 120, 2);
    const series s[] = {dialSeries(0.25)};
    visTape(d.c, d.th, s, {X, Y, 100, 91});
    EXPECT_TRUE(isBlue(d.at(45, 90)));
    EXPECT_FALSE(isBlue(d.at(45, 40)));
    // The pointer points left at the tape from its right side.
    EXPECT_TRUE(isPointer(d.at(64.5, 14 + 0.75 * 83)));
}

TEST(VisTape, WarningStripMarksTheTopFifteenPercent) {
    struct Case {
        double h;
        P inZone, beforeZone;
    } cases[] = {
        {40, {100, 33}, {85, 33}},  // under the tape's right end
        {91, {61, 20}, {61, 30}},   // beside the tape's top
    };
    for (const Case& k : cases) {
        for (bool warn : {true, false}) {
            SCOPED_TRACE(k.h + warn);
            DialCanvas d("gauge", 120, 120, 2);
            const series s[] = {dialSeries(0.25, blue, warn)};
            visTape(d.c, d.th, s, {X, Y, 100, k.h});
            EXPECT_EQ(isWarn(d.at(k.inZone)), warn);
            EXPECT_FALSE(isWarn(d.at(k.beforeZone)));
        }
    }
}

TEST(VisTape, SeriesShareTheHeightInBands) {
    DialCanvas d("synth", 120, 120, 2);
    const series s[] = {dialSeries(1, blue), dialSeries(1, green)};
    visTape(d.c, d.th, s, {X, Y, 100, 80});
    EXPECT_TRUE(isBlue(d.at(60, 22)));
    EXPECT_TRUE(isGreen(d.at(60, Y + 40 + 4 + 8)));
}

TEST(VisTape, BandTooLowForATapeDrawsNothing) {
    // Two bands of 15: a tape would be min(16, 15 − 16) high.
    DialCanvas d("gauge", 120, 60, 2);
    const series s[] = {dialSeries(1, blue, true), dialSeries(1, green, true)};
    visTape(d.c, d.th, s, {X, Y, 100, 30});
    EXPECT_EQ(drawnCount(*d.c.Img), 0);
}
