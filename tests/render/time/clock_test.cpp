// Clock texts, the seconds and minute visuals, the time value, the analogue
// dial and the date line.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gfx/color/color_ops.h"
#include "render/faces_fixture.h"
#include "render/time/time_faces.h"
#include "render/time/time_text.h"

namespace {

// The date is fixed because the date line tests spell out its weekday and its number within the
// year.
Civil civilAt(int h, int m, int s) { return LocalTime::FromCivil(2025, 3, 7, h, m, s, 0, 0).civil(); }

// Sets only Now, so Clock24, Secs and Galactic keep Data's defaults and a test that depends on one
// of them has to set it before drawing.
Data dataAt(int h, int m, int s, int nano = 0) {
    Data d;
    d.Now = LocalTime::FromCivil(2025, 3, 7, h, m, s, nano, 3600);
    return d;
}

// drawClock takes three rectangles in the order date, value, visual. Passing this empty one leaves
// that part out, so a test can look at the pixels of one part alone.
const Rect none{};

TEST(ClockText, TwelveAndTwentyFourHours) {
    struct Case {
        int h, m;
        bool clock24;
        const char* time;
        const char* marker;
    } cases[] = {
        {0, 30, false, "12:30", "AM"}, {0, 5, false, "12:05", "AM"}, {9, 5, false, "9:05", "AM"},
        {12, 0, false, "12:00", "PM"}, {12, 30, false, "12:30", "PM"}, {13, 7, false, "1:07", "PM"},
        {23, 59, false, "11:59", "PM"}, {9, 5, true, "09:05", ""},     {21, 5, true, "21:05", ""},
        {0, 0, true, "00:00", ""},
    };
    // Twelve-hour text writes hours 0 and 12 as 12 and has no leading zero, so 0:05 becomes 12:05
    // AM. Twenty-four-hour text pads the hour to two digits and leaves the marker empty. Seconds
    // are padded in both.
    for (const Case& k : cases) {
        const ClockTexts tx = clockTexts(civilAt(k.h, k.m, 4), k.clock24);
        EXPECT_EQ(tx.time, k.time) << k.h << ":" << k.m;
        EXPECT_EQ(tx.marker, k.marker) << k.h << ":" << k.m;
        EXPECT_EQ(tx.secs, "04");
    }
}

TEST(ClockText, TermStyleWritesOneRun) {
    struct Case {
        bool clock24, secs;
        const char* want;
    } cases[] = {
        {false, true, "1:07:09pm"}, {false, false, "1:07pm"}, {true, true, "13:07:09"}, {true, false, "13:07"}};
    // The run joins the parts from clockTexts: the time, the seconds if asked for, then the marker
    // in lower case without a space. With the 24-hour clock the empty marker adds nothing.
    for (const Case& k : cases)
        EXPECT_EQ(termClockText(clockTexts(civilAt(13, 7, 9), k.clock24), k.secs), k.want);
}

// Friday, 7 March 2025.
TEST(ClockText, DateLineOfEveryStyle) {
    // liberty counts the days of the year: 31 + 28 + 7 = 66, padded to three digits. The galactic
    // year of hud is 2025 + 1286 = 3311.
    const Civil t = civilAt(9, 5, 4);
    struct Case {
        const char* style;
        bool galactic;
        const char* want;
    } cases[] = {
        {"glass", false, "FRIDAY \u00b7 MARCH 7"},
        {"minimal", false, "FRIDAY \u00b7 MARCH 7"},
        {"gauge", false, "FRIDAY \u00b7 MARCH 7"},
        {"synth", false, "FRIDAY \u00b7 MARCH 7"},
        {"hud", false, "07 MAR 2025   FRIDAY"},
        {"hud", true, "07 MAR 3311   FRIDAY"},
        {"term", false, "fri 2025-03-07"},
        {"liberty", false, "DAY 066   \u00b7   FRI 07 MAR 2025"},
        {"blueprint", false, "DATE 2025-03-07 \u00b7 FRIDAY"},
    };
    for (const Case& k : cases) EXPECT_EQ(dateLine(k.style, t, k.galactic), k.want) << k.style;
    EXPECT_EQ(shortHudDate(t), "FRI 07 MAR");
}

// Months count from 1 and weekdays from 0, which is Sunday. The first and last of each are tried
// among others, where an index off by one would show.
TEST(ClockText, EnglishNamesOfEveryMonthAndDay) {
    EXPECT_EQ(monthName(1), "January");
    EXPECT_EQ(monthName(9), "September");
    EXPECT_EQ(monthAbbr(12), "Dec");
    EXPECT_EQ(weekdayName(0), "Sunday");
    EXPECT_EQ(weekdayAbbr(3), "Wed");
    EXPECT_EQ(weekdayName(6), "Saturday");
}

// 60 segments lit up to and including the current second.
TEST(ClockVisual, LedLightsOneSegmentPerSecond) {
    for (const char* style : {"glass", "hud"}) {
        for (auto [second, lit] : {std::pair{0, 1}, {30, 31}, {59, 60}}) {
            FaceCanvas f(style, 420, 40);
            drawClock(f.c, f.th, PieceCfg{}, "led", false, dataAt(10, 0, second), none, none, {10, 10, 400, 20});
            // Sixty segments and the 59 gaps of 1.6 pixels between them fill the 400 pixels: the
            // gaps take 94.4, which leaves 5.09 for each segment. This has to match the drawing
            // code, or the probes below land in gaps.
            const double s = (400 - 94.4) / 60;
            int count = 0;
            for (int i = 0; i < 60; ++i) {
                // Segment i starts at 10 + i * (1.6 + s); adding s / 2 probes its middle, clear of
                // blended edges.
                const Px at = f.at(10 + i * (1.6 + s) + s / 2, 28);
                if (at == stack({f.th.A}))
                    ++count;
                else
                    EXPECT_EQ(at, stack({lerpA(f.th.A, 0.14)})) << style << " segment " << i;
            }
            EXPECT_EQ(count, lit) << style << " at second " << second;
        }
    }
}

// Tick i stands i * 6 degrees clockwise from the top, since y grows downwards. Tick 0 belongs to
// second 0, so second 14 lights ticks 0 to 14, which makes 15.
TEST(ClockVisual, RingTicksUpToTheSecond) {
    FaceCanvas f("glass", 220, 220);
    drawClock(f.c, f.th, PieceCfg{}, "ring", false, dataAt(10, 0, 14), none, none, {10, 10, 200, 200});
    const double R = 96;
    int lit = 0;
    for (int i = 0; i < 60; ++i) {
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 30;
        // Every fifth tick is longer, so its middle lies further in: 96 - 5.76 = 90.24 from the
        // centre, against 96 - 3.36 = 92.64 for the others.
        const double mid = R - (i % 5 == 0 ? 0.06 : 0.035) * R;
        const Px at = f.at(110 + mid * std::cos(a), 110 + mid * std::sin(a));
        // Slanted ticks have blended edges, so alpha above 128 counts as lit instead of an exact
        // colour. Unlit ticks must still leave some ink.
        lit += at.A > 128;
        EXPECT_GT(at.A, 0) << "tick " << i;
    }
    EXPECT_EQ(lit, 15);
}

// Ten blocks stand for six seconds each. Second 0 lights none, unlike the led visual; 15 seconds
// are 2.5 blocks and show 3, and one nanosecond before the minute ends all 10 are lit.
TEST(ClockVisual, BlocksFillOverTheMinute) {
    struct Case {
        int second, nano, lit;
    } cases[] = {{0, 0, 0}, {15, 0, 3}, {30, 0, 5}, {59, 999999999, 10}};
    for (const Case& k : cases) {
        FaceCanvas f("term", 110, 40);
        drawClock(f.c, f.th, PieceCfg{}, "blocks", false, dataAt(10, 0, k.second, k.nano), none, none,
                  {10, 10, 90, 20});
        int lit = 0;
        // Blocks repeat every 9 pixels across the width of 90, so 4.5 further in is the middle:
        // block 0 is read at x = 14.5.
        for (int i = 0; i < 10; ++i) lit += f.at(10 + 9 * i + 4.5, 30 - 7.2) == stack({f.th.A});
        EXPECT_EQ(lit, k.lit) << "second " << k.second;
    }
}

// At second 30 the fill covers half of the 200 pixels, from x = 10 to 110, so the probe at 60 lies
// inside it and the one at 160 beyond.
TEST(ClockVisual, MinuteBarFillsFromTheLeft) {
    FaceCanvas start("glass", 220, 40), half("glass", 220, 40);
    drawClock(start.c, start.th, PieceCfg{}, "line", false, dataAt(10, 0, 0), none, none, {10, 10, 200, 20});
    drawClock(half.c, half.th, PieceCfg{}, "line", false, dataAt(10, 0, 30), none, none, {10, 10, 200, 20});
    const Px track = stack({lerpA(start.th.Text, 0.12)});
    EXPECT_EQ(start.at(60, 27.2), track);
    // The fill is painted over the track, so the expected pixel is the accent on top of the track
    // colour.
    EXPECT_EQ(half.at(60, 27.2), stack({lerpA(half.th.Text, 0.12), half.th.A}));
    EXPECT_EQ(half.at(160, 27.2), track);
}

TEST(ClockValue, TermCursorBlinksOnEvenSeconds) {
    // Counts the pixels of exactly the accent colour in the whole picture. With Secs off the text
    // is the same at each second tried, so a different count can only come from the cursor.
    auto accentPixels = [](int second) {
        FaceCanvas f("term", 300, 100);
        Data d = dataAt(13, 7, second);
        d.Secs = false;
        drawClock(f.c, f.th, PieceCfg{}, "blocks", false, d, none, {10, 10, 280, 80}, none);
        const Px accent = stack({f.th.A});
        int n = 0;
        for (int y = 0; y < f.img().H; ++y)
            for (int x = 0; x < f.img().W; ++x) n += pixel(f.img(), x, y) == accent;
        return n;
    };
    EXPECT_GT(accentPixels(8), accentPixels(9) + 100);
    EXPECT_EQ(accentPixels(9), accentPixels(11));
}

// However long the text, the cursor after it stays inside the rectangle.
TEST(ClockValue, TermCursorFitsBesideTheText) {
    FaceCanvas f("term", 320, 100);
    // Second 4 is even, so the cursor is drawn and has to be given room.
    Data d = dataAt(20, 5, 4);
    d.Secs = true;
    drawClock(f.c, f.th, PieceCfg{}, "blocks", false, d, none, {10, 10, 280, 80}, none);
    const InkBox ink = inkWhere(f.img(), anyInk);
    ASSERT_FALSE(ink.empty());
    // The rectangle ends at 10 + 280 = 290. The lower limit of 285 catches a text shrunk further
    // than the cursor needs.
    EXPECT_LE(ink.x1, 290);
    EXPECT_GE(ink.x1, 285) << "the text still fills the width";
}

TEST(ClockValue, RingDialWritesMarkerAndSecondsUnderTheTime) {
    struct Case {
        bool clock24, secs, under;
    } cases[] = {{false, false, true}, {false, true, true}, {true, true, true}, {true, false, false}};
    // The time is red; the blue line under it holds the marker, the seconds or both. A 24-hour
    // clock without seconds has neither, so the last case expects no blue ink.
    for (const Case& k : cases) {
        FaceCanvas f("glass", 200, 200);
        f.plain();
        Data d = dataAt(21, 5, 9);
        d.Clock24 = k.clock24;
        d.Secs = k.secs;
        drawClock(f.c, f.th, PieceCfg{}, "ring", true, d, none, {20, 20, 160, 160}, none);
        EXPECT_FALSE(inkWhere(f.img(), isRed).empty());
        const InkBox under = inkWhere(f.img(), isBlue);
        EXPECT_EQ(!under.empty(), k.under) << k.clock24 << k.secs;
        if (!under.empty()) {
            // The value rectangle spans y = 20 to 180, which puts its middle at 100.
            EXPECT_GT(under.y0, 100) << "under the middle";
        }
    }
}

TEST(ClockValue, NeedleDialWritesNothing) {
    FaceCanvas f("gauge", 200, 200);
    // The value rectangle has a real size and the other two are empty, so any ink here would come
    // from the value.
    drawClock(f.c, f.th, PieceCfg{}, "needle", true, dataAt(21, 5, 9), none, {20, 20, 160, 160}, none);
    EXPECT_EQ(drawnCount(f.img()), 0);
}

TEST(ClockValue, MarkerStandsAboveTheSeconds) {
    FaceCanvas f("glass", 300, 100);
    f.plain();
    // Clock24 stays at its default, which has to be the 12-hour clock: without a marker the
    // assertion below fails.
    Data d = dataAt(21, 5, 9);
    d.Secs = true;
    drawClock(f.c, f.th, PieceCfg{}, "line", false, d, none, {10, 10, 280, 80}, none);
    const InkBox time = inkWhere(f.img(), isRed), marker = inkWhere(f.img(), isGreen),
                 secs = inkWhere(f.img(), isYellow);
    ASSERT_FALSE(time.empty() || marker.empty() || secs.empty());
    // The marker and the seconds share the space to the right of the time, one above the other,
    // and neither may run into the digits.
    EXPECT_GT(marker.x0, time.x1);
    EXPECT_GT(secs.x0, time.x1);
    EXPECT_LT(marker.y1, secs.y0);
    EXPECT_NEAR(secs.y1, time.y1, 1.5) << "seconds on the time's baseline";
    EXPECT_LE(secs.x1, 290) << "room kept for the seconds";
}

TEST(ClockValue, StyleHeaders) {
    // Looks for the accent just below the top edge of the value rectangle, where a style's header
    // lies. The tab of hud grows with its title, so x1 tells the two titles apart without reading
    // text.
    auto accentInRow = [](const char* style, bool galactic) {
        FaceCanvas f(style, 300, 120);
        Data d = dataAt(21, 5, 9);
        d.Galactic = galactic;
        drawClock(f.c, f.th, PieceCfg{}, "led", false, d, none, {10, 10, 280, 100}, none);
        return inkWhere(f.img(), [&](const Px& p) { return p == stack({f.th.A}); }, 12, 13);
    };
    EXPECT_GT(accentInRow("hud", true).x1, accentInRow("hud", false).x1 + 20) << "GALACTIC TIME is the longer tab";
    EXPECT_FALSE(accentInRow("liberty", false).empty()) << "MISSION CLOCK band";
    EXPECT_TRUE(accentInRow("glass", false).empty());
}

TEST(AnalogClock, NumeralsOnlyAboveRadiusFifty) {
    // The radius is half the width less 3: 106 gives exactly 50 and no numerals, 108 gives 51 and
    // numerals.
    for (auto [w, numerals] : {std::pair{106.0, false}, {108.0, true}}) {
        FaceCanvas f("gauge", 120, 120);
        f.plain();
        analogClock(f.c, f.th, LocalTime::FromCivil(2025, 3, 7, 10, 10, 0, 0, 0), false, {4, 4, w, w});
        EXPECT_EQ(!inkWhere(f.img(), isGreen).empty(), numerals) << "width " << w;
    }
}

TEST(AnalogClock, HandsPointAtTheTime) {
    FaceCanvas f("gauge", 220, 220);
    f.plain();
    // 3:00:45 with seconds: hour hand right, minute hand 4.5° past 12, second
    // hand left.
    analogClock(f.c, f.th, LocalTime::FromCivil(2025, 3, 7, 15, 0, 45, 0, 0), true, {10, 10, 200, 200});
    // The width of 200 gives R = 97. 45 seconds are three quarters of the minute hand's 6-degree
    // step, hence 4.5 degrees. The hour hand has moved only 0.375 degrees, about 0.2 pixels at 0.3
    // R, so it is probed straight to the right.
    const double cx = 110, cy = 110, R = 97, minute = 4.5 * std::numbers::pi / 180;
    EXPECT_TRUE(isRed(f.at(cx + 0.3 * R, cy))) << "hour hand";
    EXPECT_TRUE(isRed(f.at(cx + 0.6 * R * std::sin(minute), cy - 0.6 * R * std::cos(minute)))) << "minute hand";
    EXPECT_TRUE(isYellow(f.at(cx - 0.7 * R, cy))) << "second hand";
    EXPECT_EQ(f.at(cx, cy + 0.3 * R), stack({Color{0, 0, 0, 90}})) << "no hand below";
    EXPECT_EQ(f.at(cx, cy), stack({Color{0, 0, 0, 90}, f.th.A})) << "hub";
}

TEST(DateLine, CentredAboveADialShrinkingToFit) {
    FaceCanvas f("hud", 200, 140);
    f.plain();
    drawClock(f.c, f.th, PieceCfg{}, "ring", true, dataAt(21, 5, 9), {40, 10, 70, 22}, none, {20, 40, 160, 90});
    // Rows up to 32 hold the date alone, as its rectangle ends at 10 + 22 = 32 and the dial starts
    // at 40. The middle is 40 + 70 / 2 = 75, and the limits 39 and 111 allow one pixel of blending
    // at each side.
    const InkBox date = inkWhere(f.img(), isGreen, 0, 32);
    ASSERT_FALSE(date.empty());
    EXPECT_NEAR(date.midX(), 75, 2);
    EXPECT_GE(date.x0, 39);
    EXPECT_LE(date.x1, 111);
}

TEST(DateLine, LeftAlignedAndShortenedOtherwise) {
    for (const std::string& style : styleIDs()) {
        FaceCanvas f(style, 200, 60);
        f.plain();
        // Without a dial the date starts at the left edge, x = 10, and must end by 10 + 90 = 100
        // in each style, including those with long texts such as liberty.
        drawClock(f.c, f.th, PieceCfg{}, "led", false, dataAt(21, 5, 9), {10, 10, 90, 20}, none, none);
        const InkBox date = inkWhere(f.img(), isGreen);
        ASSERT_FALSE(date.empty()) << style;
        EXPECT_NEAR(date.x0, 11, 2) << style;
        EXPECT_LE(date.x1, 100) << style;
    }
}

TEST(Clock, EmptyRectanglesDrawNothingAndTinyOnesDoNotFail) {
    for (const std::string& style : styleIDs()) {
        for (const char* visual : {"led", "ring", "blocks", "needle", "line"}) {
            FaceCanvas f(style, 40, 40);
            drawClock(f.c, f.th, PieceCfg{}, visual, false, dataAt(21, 5, 9), none, none, none);
            EXPECT_EQ(drawnCount(f.img()), 0);
            // Margins and gaps can exceed a size this small: the led gaps alone need 94.4 pixels.
            // Nothing is asserted about the picture; the calls only have to return, with and
            // without the dial.
            const Rect tiny{1, 1, 3, 3};
            drawClock(f.c, f.th, PieceCfg{}, visual, false, dataAt(21, 5, 9), tiny, tiny, tiny);
            drawClock(f.c, f.th, PieceCfg{}, visual, true, dataAt(21, 5, 9), tiny, tiny, tiny);
        }
    }
}

}  // namespace
