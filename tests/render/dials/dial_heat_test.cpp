// The heat arc.
#include <gtest/gtest.h>

#include "dial_fixture.h"
#include "render/dials/dials.h"

namespace {

// The arc of a rectangle W wide at the origin: radius 0.62·W, centre 14 + R
// below the top, symmetric about straight up.
struct Arc {
    double W, R, beta, start, sweep, cx, cy;
    // The arc ends 6 units inside each side: for w = 200, beta = asin(94 / 124), about 0.86 rad.
    // Members are initialised in the order of their declaration, so R must stay before beta, and
    // beta before start and sweep.
    explicit Arc(double w)
        : W(w), R(0.62 * w), beta(std::asin(std::min(1.0, (w / 2 - 6) / R))), start(-pi / 2 - beta),
          sweep(2 * beta), cx(w / 2), cy(14 + R) {}
    // Maps a share of the band to its angle: 0 is the left end, 0.5 straight up, 1 the right end.
    // With y pointing down, growing angles run clockwise.
    double at(double f) const { return start + f * sweep; }
};

// W = 200, H = 100: R = 124, band thickness 13, first band's middle 117.5.
const Arc arc(200);
constexpr double H = 100, t = 13, mid = 124 - t / 2;

}  // namespace

TEST(VisHeat, BandFillsToTheValueAndTurnsToWarningPastEightyFivePercent) {
    // Warning needs both the flag and a probe past 0.85: a value of 0.9 with the flag is still
    // plain at 0.8. Values beyond the scale are held to its ends, and NaN reads as empty.
    struct Case {
        double cur;
        bool warn;
        double probe;
        const char* expect;  // "fill", "warn" or "track"
    } cases[] = {
        {0.5, false, 0.3, "fill"}, {0.5, false, 0.7, "track"}, {1, true, 0.5, "fill"},
        {1, true, 0.95, "warn"},   {1, false, 0.95, "fill"},   {0.9, true, 0.8, "fill"},
        {NaN, true, 0.3, "track"}, {2, true, 0.95, "warn"},    {-1, false, 0.05, "track"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.cur) + " at " + std::to_string(k.probe));
        DialCanvas d("gauge", 200, H, 2);
        const series s[] = {dialSeries(k.cur, blue, k.warn)};
        visHeat(d.c, d.th, s, false, {0, 0, 200, H});
        const Px p = d.polar(arc.cx, arc.cy, mid, arc.at(k.probe));
        const std::string_view e = k.expect;
        if (e == "fill") EXPECT_TRUE(isBlue(p)) << p;
        else if (e == "warn") EXPECT_TRUE(isWarn(p)) << p;
        else EXPECT_TRUE(isFaint(p)) << p;
    }
}

TEST(VisHeat, WarningMarkCrossesTheFirstBand) {
    for (bool warn : {true, false}) {
        DialCanvas d("glass", 200, H, 2);
        const series s[] = {dialSeries(0, blue, warn)};
        visHeat(d.c, d.th, s, false, {0, 0, 200, H});
        // The band's outer edge is at R, so 2 units further out only the mark can be hit. The
        // value 0 keeps the warning fill out of the picture.
        const Px p = d.polar(arc.cx, arc.cy, arc.R + 2, arc.at(0.85));
        EXPECT_EQ(isWarn(p), warn) << p;
    }
}

TEST(VisHeat, HudBandIsTwentyFourSegmentsWithGaps) {
    const double seg = 1.0 / 24;
    struct Case {
        const char* style;
        double cur, probe;  // probe in segments from the start
        const char* expect;
    } cases[] = {
        {"hud", 0, 3.9, "gap"},      {"hud", 0, 3.4, "track"},   {"gauge", 0, 3.9, "track"},
        {"hud", 0.5, 5.4, "fill"},   {"hud", 0.5, 13.4, "track"}, {"hud", 0.5, 11.9, "gap"},
        // Half of segment 12: filled over the first half of its drawn part.
        {"hud", 12.5 / 24, 12.2, "fill"}, {"hud", 12.5 / 24, 12.6, "track"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.style) + " " + std::to_string(k.probe));
        DialCanvas d(k.style, 200, H, 2);
        const series s[] = {dialSeries(k.cur)};
        visHeat(d.c, d.th, s, false, {0, 0, 200, H});
        // Dividing by 24 turns segments into a share of the arc: 3.9 is 0.1625, in the gap that
        // ends segment 3. The gauge style is probed at the same place and must show unbroken
        // track.
        const Px p = d.polar(arc.cx, arc.cy, mid, arc.at(k.probe * seg));
        const std::string_view e = k.expect;
        if (e == "fill") EXPECT_TRUE(isBlue(p)) << p;
        else if (e == "gap") EXPECT_EQ(p, clear);
        else EXPECT_TRUE(isFaint(p)) << p;
    }
}

TEST(VisHeat, ArcStaysShallowHoweverWideTheRectangle) {
    // As w grows the margin of 6 matters less, and (w / 2 - 6) / R nears 0.5 / 0.62. The
    // half-angle is about 0.81 at w = 120 and 0.933 at w = 3000, below the limit of 0.938.
    const double widest = std::asin(0.5 / 0.62);  // the half-angle's limit
    for (double w : {120.0, 200.0, 1000.0, 3000.0}) {
        SCOPED_TRACE(w);
        const Arc a(w);
        // The canvas reaches 40 units below the lowest point an end can have, so the probes at the
        // ends land on it although the rectangle stays only H high.
        DialCanvas d("minimal", w, a.cy - a.R * std::cos(widest) + 40, 1);
        const series s[] = {dialSeries(0)};
        visHeat(d.c, d.th, s, false, {0, 0, w, H});
        const double m = a.R - 6.5;
        EXPECT_GT(d.polar(a.cx, a.cy, m, a.at(1) - 0.02).A, 0);
        EXPECT_EQ(d.polar(a.cx, a.cy, m, a.at(1) + 0.02), clear);
        EXPECT_EQ(d.polar(a.cx, a.cy, m, -pi / 2 + widest + 0.02), clear);
    }
}

TEST(VisHeat, DrawsTheValueOnlyForOneSeriesWithoutAValueArea) {
    struct Case {
        int n;
        bool noValue, drawn;
    } cases[] = {{1, true, true}, {1, false, false}, {2, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.n) + (k.noValue ? " without value area" : " with value area"));
        DialCanvas d("gauge", 200, H, 2);
        const series s[] = {dialSeries(0.4), dialSeries(0.2)};
        visHeat(d.c, d.th, std::span(s, size_t(k.n)), k.noValue, {0, 0, 200, H});
        // "42%" centred under the arc on the baseline 54 + t.
        const int bright = d.brightest(arc.cx - 25, 54 + t - 14, arc.cx + 25, 54 + t);
        if (k.drawn) EXPECT_GT(bright, 150);
        else EXPECT_LT(bright, 40);
    }
}

TEST(VisHeat, EndLabelsUnderBothEndsOfTheArc) {
    DialCanvas d("gauge", 200, H, 2);
    const series s[] = {dialSeries(0.4)};  // no scale text: the end reads 100
    visHeat(d.c, d.th, s, false, {0, 0, 200, H});
    // The baseline lies 14 below the band's inner edge at the arc's end: 138 - 111·0.652 + 14,
    // about 79.6. Both ends are equally high, so one value serves both labels.
    const double base = arc.cy + (arc.R - t) * std::sin(arc.start) + 14;
    for (double a : {arc.at(0), arc.at(1)}) {
        const double x = arc.cx + mid * std::cos(a);
        EXPECT_GT(d.brightest(x - 8, base - 8, x + 8, base), 60) << a;
    }
}
