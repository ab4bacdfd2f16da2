// The needle dial.
#include <gtest/gtest.h>

#include "dial_fixture.h"
#include "render/dials/dials.h"

namespace {

// A 206-unit square: centre (103, 103), dial radius 100.
constexpr double W = 206, cx = 103, cy = 103, R = 100;

}  // namespace

TEST(VisNeedle, NeedlePointsAtTheValueAndStopsAtTheScaleEnds) {
    struct Case {
        double cur, angleOf;
    } cases[] = {{0, 0},   {0.5, 0.5}, {1, 1},   {0.25, 0.25}, {NaN, 0},
                 {inf, 1}, {-inf, 0},  {-1, 0}, {2, 1}};
    const double candidates[] = {0, 0.25, 0.5, 0.75, 1};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cur);
        DialCanvas d("gauge", W, W, 2);
        const series s[] = {dialSeries(k.cur)};
        visNeedle(d.c, d.th, s, {0, 0, W, W});
        for (double v : candidates) {
            // Halfway out a needle covers the probe only if it points there. Checking all five
            // positions shows that it is at the expected one and at no other.
            const Px p = d.polar(cx, cy, 0.5 * R, onScale(v));
            EXPECT_EQ(isBlue(p), v == k.angleOf) << v << " " << p;
        }
    }
}

TEST(VisNeedle, SecondNeedleIsShorterAndUnderTheFirst) {
    {
        DialCanvas d("gauge", W, W, 2);
        const series s[] = {dialSeries(0.5, blue), dialSeries(0.75, green)};
        visNeedle(d.c, d.th, s, {0, 0, W, W});
        // The needles point in different directions here, so length alone decides: 0.4R lies
        // within both, while 0.7R is past the second's tip but still on the first.
        EXPECT_TRUE(isGreen(d.polar(cx, cy, 0.4 * R, onScale(0.75))));
        EXPECT_FALSE(isGreen(d.polar(cx, cy, 0.7 * R, onScale(0.75))));  // 0.62R long
        EXPECT_TRUE(isBlue(d.polar(cx, cy, 0.7 * R, onScale(0.5))));      // 0.86R long
    }
    {
        DialCanvas d("gauge", W, W, 2);
        // Both needles now point straight up and both cover 0.4R, so the colour there tells which
        // was drawn last.
        const series s[] = {dialSeries(0.5, blue), dialSeries(0.5, green)};
        visNeedle(d.c, d.th, s, {0, 0, W, W});
        EXPECT_TRUE(isBlue(d.polar(cx, cy, 0.4 * R, onScale(0.5))));
    }
}

TEST(VisNeedle, NumbersOnlyOnDialsOfRadiusAboveFifty) {
    // The number 8 stands at 0.64R on the tick of 80 %.
    for (double w : {106.0, 108.0}) {
        SCOPED_TRACE(w);
        // The radius is half the width less 3, so the two sizes give 50 and 51 and sit on either
        // side of the limit; 50 itself gets no numbers.
        const double r = w / 2 - 3, c0 = w / 2;
        DialCanvas d("gauge", w, w, 2);
        const series s[] = {dialSeries(0)};
        visNeedle(d.c, d.th, s, {0, 0, w, w});
        const double x = c0 + 0.64 * r * std::cos(onScale(0.8)), y = c0 + 0.64 * r * std::sin(onScale(0.8));
        const int bright = d.brightest(x - 5, y - 4, x + 5, y + 3);
        if (r > 50) EXPECT_GT(bright, 100);
        else EXPECT_LT(bright, 40);
    }
}

TEST(VisNeedle, TwoSeriesNameBothFullScales) {
    // The line of scale texts sits just under the baseline of the single
    // series' "×10%".
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        DialCanvas d("gauge", W, W, 2);
        std::vector<series> s(size_t(n), dialSeries(0));
        for (series& x : s) x.scale = "977 KB/s";
        visNeedle(d.c, d.th, s, {0, 0, W, W});
        // The strip is only 1.5 units high, so that it meets the line of scale texts and not the
        // text above it. One series and three series must both leave it dark.
        const int bright = d.brightest(cx - 25, cy - 27, cx + 25, cy - 25.5);
        if (n == 2) EXPECT_GT(bright, 100);
        else EXPECT_LT(bright, 40);
    }
}

TEST(VisNeedle, RedLineFollowsTheFirstSeriesWarning) {
    struct Case {
        bool first, second, drawn;
    } cases[] = {{true, false, true}, {false, false, false}, {false, true, false}};
    for (const Case& k : cases) {
        DialCanvas d("glass", W, W, 2);
        const series s[] = {dialSeries(0, blue, k.first), dialSeries(0, green, k.second)};
        visNeedle(d.c, d.th, s, {0, 0, W, W});
        // Both needles rest at 0, far from the probes, so red can only come from the zone: 0.93
        // lies inside it, 0.8 just before its start at 0.85.
        EXPECT_EQ(isWarn(d.polar(cx, cy, 0.84 * R, onScale(0.93))), k.drawn) << k.first << k.second;
        EXPECT_FALSE(isWarn(d.polar(cx, cy, 0.84 * R, onScale(0.8))));  // the zone is the last 15 %
    }
}
