// Power pips.
#include <gtest/gtest.h>

#include "dial_fixture.h"
#include "render/dials/dials.h"

namespace {

// One column 50 wide and 129 high at the origin: pips 34 wide from x = 8,
// a stack 80 high from y = 15 with pips 6.2 high, the small row at y = 100.
constexpr double colLeft = 8, colMid = 25, stackH = 80, pipH = 6.2;

double pipTop(int k) { return 15 + stackH - (k + 1) * pipH - 2 * k; }

}  // namespace

TEST(VisPips, PipsLightFromTheBottomInTenths) {
    struct Case {
        double cur;
        int full;       // whole pips lit
        double partly;  // share of the next pip lit
    } cases[] = {{0, 0, 0},   {0.5, 5, 0},   {0.95, 9, 0.5}, {1, 10, 0},  {0.04, 0, 0.4},
                 {NaN, 0, 0}, {3, 10, 0},    {-1, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cur);
        DialCanvas d("gauge", 50, 129, 2);
        const series s[] = {dialSeries(k.cur)};
        visPips(d.c, d.th, s, {0, 0, 50, 129});
        for (int j = 0; j < 10; ++j) {
            const double top = pipTop(j);
            if (j < k.full) {
                EXPECT_TRUE(isBlue(d.at(colMid, top + pipH / 2))) << j;
            } else if (j == k.full && k.partly > 0) {
                EXPECT_TRUE(isBlue(d.at(colMid, top + pipH * (1 - k.partly / 2)))) << j;
                EXPECT_EQ(d.at(colMid, top + pipH * (1 - k.partly) / 2), clear) << j;
            } else {
                EXPECT_EQ(d.at(colMid, top + pipH / 2), clear) << j;
            }
        }
    }
}

TEST(VisPips, TopPipTakesTheWarningColour) {
    for (bool warn : {true, false}) {
        DialCanvas d("glass", 50, 129, 2);
        const series s[] = {dialSeries(1, blue, warn)};
        visPips(d.c, d.th, s, {0, 0, 50, 129});
        EXPECT_EQ(isWarn(d.at(colMid, pipTop(9) + pipH / 2)), warn);
        EXPECT_TRUE(isBlue(d.at(colMid, pipTop(8) + pipH / 2)));
    }
}

TEST(VisPips, SmallRowShowsTheHistoryMeanInHalfPips) {
    // Four small pips 6.25 wide with gaps of 3; m is the mean in eighths.
    struct Case {
        std::vector<double> hist;
        int m;
    } cases[] = {
        {{}, 0},         {{1, 1}, 8},    {{0.5}, 4},     {{0.3}, 2},       {{0.32}, 3},
        {{0.0625}, 1},  // 0.5 eighths rounds away from zero
        {{NaN, 1}, 0},   {{4, 4}, 8},
    };
    const double w = (34 - 9) / 4.0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.m);
        DialCanvas d("minimal", 50, 129, 2);
        series s = dialSeries(0);
        s.hist = k.hist;
        visPips(d.c, d.th, {&s, 1}, {0, 0, 50, 129});
        for (int j = 0; j < 4; ++j) {
            const double share = std::clamp(k.m / 2.0 - j, 0.0, 1.0), x = colLeft + j * (w + 3);
            EXPECT_EQ(isBlue(d.at(x + 0.25 * w, 103)), share > 0.25) << j;
            EXPECT_EQ(isBlue(d.at(x + 0.75 * w, 103)), share > 0.75) << j;
        }
    }
}

TEST(VisPips, NoSmallRowBelowSixtyNineUnits) {
    for (double h : {68.0, 69.0}) {
        DialCanvas d("gauge", 50, h, 2);
        series s = dialSeries(0);
        s.hist = {1, 1};  // a full small row, the only opaque blue there is
        visPips(d.c, d.th, {&s, 1}, {0, 0, 50, h});
        EXPECT_EQ(countWhere(*d.c.Img, isBlue) > 0, h >= 69) << h;
    }
}

TEST(VisPips, LeaderLabelBoxOnlyInHudWithSeveralSeries) {
    struct Case {
        const char* style;
        std::vector<double> curs;
        int leader;  // column with the box, −1 for none
    } cases[] = {
        {"hud", {0.5, 0.5}, 0},        // ties go to the first
        {"hud", {0.3, 0.6}, 1},
        {"hud", {NaN, 0.1}, 1},        // NaN reads as empty
        {"hud", {0.2, 0.9, 0.9}, 1},
        {"hud", {0.5}, -1},            // a single series has no box
        {"gauge", {0.3, 0.6}, -1},
        {"liberty", {0.3, 0.6}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.style) + " " + std::to_string(k.leader));
        const double w = 50.0 * double(k.curs.size());
        DialCanvas d(k.style, w, 129, 2);
        std::vector<series> s;
        for (double v : k.curs) s.push_back(dialSeries(v));
        visPips(d.c, d.th, s, {0, 0, w, 129});
        // Under the label's baseline, inside the box.
        for (int i = 0; i < int(k.curs.size()); ++i) EXPECT_EQ(isBlue(d.at(colMid + 50 * i, 127)), i == k.leader) << i;
    }
}
