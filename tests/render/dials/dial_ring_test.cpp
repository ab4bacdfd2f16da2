// The ring visual and its "hud" form, the shield rings.
#include <gtest/gtest.h>

#include "dial_fixture.h"
#include "render/dials/dials.h"

namespace {

// A 200-unit square: centre (100, 100), R = 96, thickness 11.52.
constexpr double cx = 100, cy = 100, R = 96, t = 0.12 * R, mid = R - t / 2;

}  // namespace

TEST(VisRing, ValueArcSweepsClockwiseFromTheLowerLeftAndHoldsToTheScale) {
    struct Case {
        const char* name;
        double cur, shown;  // shown: the value the arc must reach, 0 for the bare track
    } cases[] = {
        {"half", 0.5, 0.5},       {"full", 1, 1},           {"NaN reads as empty", NaN, 0},
        {"infinity stops at full", inf, 1}, {"negative reads as empty", -0.3, 0}, {"above full stops at full", 1.7, 1},
        {"at the threshold: bare track", 0.002, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DialCanvas d("gauge", 200, 200);
        const series s[] = {dialSeries(k.cur)};
        visRing(d.c, d.th, s, {0, 0, 200, 200});
        for (double f : {0.05, 0.25, 0.45, 0.55, 0.75, 0.95}) {
            if (std::abs(f - k.shown) < 0.1) continue;  // the end dot sits there
            const Px p = d.polar(cx, cy, mid, onScale(f));
            if (f < k.shown) EXPECT_TRUE(isBlue(p)) << f << " " << p;
            else EXPECT_TRUE(isFaint(p)) << f << " " << p;
        }
        // The bottom quarter is open.
        EXPECT_EQ(d.polar(cx, cy, mid, pi / 2), clear);
        // The white dot marks the value's end; the bare track has none.
        if (k.shown > 0) EXPECT_GE(d.polar(cx, cy, mid, onScale(k.shown)).R, 200);
        else EXPECT_LT(d.brightest(0, 0, 200, 200), 150);
    }
}

TEST(VisRing, TicksOnlyAroundASingleRing) {
    // Short ticks just outside the ring, long ones (every fifth) inside it.
    const double shortTick = onScale(1.0 / 30), longTick = onScale(5.0 / 30);
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        DialCanvas d("minimal", 200, 200);
        // The second ring is transparent, so only ticks can show where it lies.
        const series s[] = {dialSeries(0), dialSeries(0, Color{})};
        visRing(d.c, d.th, std::span(s, size_t(n)), {0, 0, 200, 200});
        if (n == 1) {
            EXPECT_GT(d.polar(cx, cy, R + 4.5, shortTick).A, 0);
            EXPECT_GT(d.polar(cx, cy, R - t - 7, longTick).A, 0);
            EXPECT_EQ(d.polar(cx, cy, R + 4.5, longTick), clear);  // long ticks do not reach outside
        } else {
            EXPECT_EQ(d.polar(cx, cy, R + 4.5, shortTick), clear);
            EXPECT_EQ(d.polar(cx, cy, R - t - 7, longTick), clear);
        }
    }
}

TEST(VisRing, EachFurtherSeriesRingsInsideThePrevious) {
    DialCanvas d("glass", 200, 200);
    const series s[] = {dialSeries(1, blue), dialSeries(1, green)};
    visRing(d.c, d.th, s, {0, 0, 200, 200});
    EXPECT_TRUE(isBlue(d.polar(cx, cy, mid, onScale(0.3))));
    EXPECT_TRUE(isGreen(d.polar(cx, cy, mid - (5 + t), onScale(0.3))));
    EXPECT_EQ(d.polar(cx, cy, R - t - 2.5, onScale(0.3)), clear);  // the gap of 5 between rings
}

TEST(VisRing, RingsThatNoLongerFitTheDialAreLeftOut) {
    // R = 16, t = 1.92: the third ring still fits, the fourth would pass the centre.
    DialCanvas d("gauge", 40, 40, 4);
    const series s[] = {dialSeries(1), dialSeries(1), dialSeries(1), dialSeries(1, green)};
    visRing(d.c, d.th, s, {0, 0, 40, 40});
    EXPECT_EQ(countWhere(*d.c.Img, isGreen), 0);
    EXPECT_GT(countWhere(*d.c.Img, isBlue), 0);
}

namespace {

// Shield rings in the same square: R = 96, thickness 8.16, ring i's middle
// radius R − i·(5 + t) − t/2; quarter j centred on j·π/2 − π/4.
constexpr double st = 0.085 * R;
double shieldMid(int ring) { return R - ring * (5 + st) - st / 2; }
double quarterMid(int j) { return j * pi / 2 - pi / 4; }

Px opaque(Color c) { return {c.R, c.G, c.B, 255}; }

}  // namespace

TEST(EdShields, RingsFillByQuartersInTheAccentColours) {
    // Per ring (outer first), how many quarters are full; the rest show track.
    struct Case {
        const char* name;
        std::vector<double> curs;
        int full[3];
    } cases[] = {
        {"one series fills from the inside out", {0.5}, {0, 2, 4}},
        {"one series at full", {1}, {4, 4, 4}},
        {"one series NaN", {NaN}, {0, 0, 0}},
        {"two series: the third ring repeats the second", {1, 0.25}, {4, 1, 1}},
        {"three series: a ring each", {0, 0.5, 1}, {0, 2, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DialCanvas d("hud", 200, 200);
        std::vector<series> s;
        for (double v : k.curs) s.push_back(dialSeries(v));
        visRing(d.c, d.th, s, {0, 0, 200, 200});  // "hud" draws the shields
        for (int ring = 0; ring < 3; ++ring) {
            const Color col = s.size() > 1 && ring == 0 ? d.th.A : d.th.A2;
            for (int j = 0; j < 4; ++j) {
                const Px p = d.polar(cx, cy, shieldMid(ring), quarterMid(j));
                if (j < k.full[ring]) EXPECT_EQ(p, opaque(col)) << ring << "/" << j;
                else EXPECT_TRUE(isFaint(p)) << ring << "/" << j << " " << p;
            }
        }
    }
}

TEST(EdShields, QuartersLeaveGapsAtTheCardinalPoints) {
    DialCanvas d("hud", 200, 200);
    const series s[] = {dialSeries(1)};
    edShields(d.c, d.th, s, {0, 0, 200, 200});
    for (double a : {-pi / 2, 0.0, pi / 2, pi}) EXPECT_EQ(d.polar(cx, cy, shieldMid(0), a), clear) << a;
    // The chevron over the centre points up: its apex lies 0.12·R above.
    EXPECT_GT(d.at(cx, cy - 0.12 * R).A, 0);
    EXPECT_EQ(d.at(cx, cy + 0.12 * R), clear);
}
