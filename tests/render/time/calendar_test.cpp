// ISO weeks, month rows, the calendar label, value and grid, and the uptime
// face.
#include <gtest/gtest.h>

#include "gfx/color/color_ops.h"
#include "gfx/text/text.h"
#include "render/faces_fixture.h"
#include "render/piece/faces.h"
#include "render/time/time_faces.h"
#include "render/time/time_text.h"

namespace {

// Tests the calendar and uptime faces on two levels: the helpers for weeks, month grids and texts
// are checked by value, the drawing functions by the pixels they leave. dayOf supplies a plain
// date for the helpers, and dataOn supplies the Data that the faces read. A drawing test passes
// three rectangles, for label, value and graph, and gives an empty one for a part it does not
// want. Where plain() is called, the colour of the ink tells the text roles apart.
Civil dayOf(int y, int m, int d, int h = 12, int min = 0) {
    return LocalTime::FromCivil(y, m, d, h, min, 0, 0, 0).civil();
}

// Sets just the current time. Tests that need WeekMon, Boot or Uptime fill them in afterwards.
Data dataOn(int y, int m, int d, int h = 12, int min = 0) {
    Data data;
    data.Now = LocalTime::FromCivil(y, m, d, h, min, 0, 0, -18000);
    return data;
}

// The empty rectangle that leaves a part out; EmptyRectanglesDrawNothing checks that it does so in
// each style.
const Rect none{};

// An ISO week belongs to the year that holds its Thursday. 1 January 2027 is a Friday whose
// Thursday is 31 December 2026, hence week 53; 30 December 2024 is a Monday whose Thursday is 2
// January 2025, hence week 1.
TEST(Calendar, IsoWeekNumbers) {
    struct Case {
        int y, m, d, week;
    } cases[] = {
        {2027, 1, 1, 53},   // a Friday: still in the last week of 2026
        {2026, 12, 31, 53}, {2026, 1, 1, 1},    {2025, 3, 7, 10}, {2024, 12, 30, 1},  // a Monday in week 1 of 2025
        {2021, 1, 3, 53},   {2020, 12, 31, 53}, {2019, 12, 30, 1}, {2023, 1, 1, 52},
    };
    for (const Case& k : cases) EXPECT_EQ(isoWeek(dayOf(k.y, k.m, k.d)), k.week) << k.y << "-" << k.m << "-" << k.d;
}

TEST(Calendar, RowsFollowTheFirstDayAndTheWeekStart) {
    struct Case {
        int y, m;
        bool weekMon;
        // The field first is the number of empty cells before the 1st, and rows is first + days
        // divided by 7, rounded up. For March 2015 with Monday first, 6 + 31 = 37 cells need 6
        // rows.
        int first, days, rows;
    } cases[] = {
        {2015, 2, false, 0, 28, 4},  // February beginning on a Sunday
        {2015, 2, true, 6, 28, 5},
        {2021, 2, true, 0, 28, 4},  // February beginning on a Monday
        {2021, 2, false, 1, 28, 5},
        {2015, 3, false, 0, 31, 5},  // 31 days beginning on a Sunday
        {2015, 3, true, 6, 31, 6},
        {2024, 2, false, 4, 29, 5},  // leap February
    };
    for (const Case& k : cases) {
        // The 17th is passed on purpose: the grid must be worked out from the month's first day,
        // not from the day given.
        const MonthGrid g = monthGrid(dayOf(k.y, k.m, 17), k.weekMon);
        EXPECT_EQ(g.first, k.first) << k.y << "-" << k.m << " mon " << k.weekMon;
        EXPECT_EQ(g.days, k.days) << k.y << "-" << k.m;
        EXPECT_EQ(g.rows, k.rows) << k.y << "-" << k.m << " mon " << k.weekMon;
    }
}

TEST(Calendar, WeekNumberInTheLabelOnlyWithoutAValue) {
    for (bool withValue : {false, true}) {
        FaceCanvas f("glass", 240, 140);
        f.plain();
        const Rect value = withValue ? Rect{10, 50, 220, 46} : none;
        drawCalendar(f.c, f.th, dataOn(2027, 1, 1), {10, 10, 220, 38}, value, none);
        EXPECT_FALSE(inkWhere(f.img(), isGreen, 0, 22).empty()) << "title";
        // The week line moves out of the label when there is a value, which shows the week itself.
        // The value starts at row 50, below the scanned band, so its own blue text is not counted
        // here.
        EXPECT_EQ(inkWhere(f.img(), isBlue, 22, 48).empty(), withValue) << "week line";
    }
}

TEST(Calendar, ValueShowsTheDayThenWeekdayAndWeek) {
    FaceCanvas f("glass", 240, 80);
    f.plain();
    drawCalendar(f.c, f.th, dataOn(2025, 3, 7), none, {10, 10, 220, 46}, none);
    const InkBox day = inkWhere(f.img(), isRed), weekday = inkWhere(f.img(), isGreen),
                 week = inkWhere(f.img(), isBlue);
    // Positions are compared next, so each of the three inks has to exist first.
    ASSERT_FALSE(day.empty() || weekday.empty() || week.empty());
    EXPECT_NEAR(day.x0, 10, 3);
    EXPECT_GT(weekday.x0, day.x1 + 4);
    EXPECT_NEAR(weekday.x0, week.x0, 2) << "both lines start together";
    EXPECT_LT(weekday.y1, week.y0);
}

// March 2025 begins on a Saturday; the 7th is a Friday. In a grid of
// 210 × 200 from (10, 10), columns are 30 wide and rows 28.5 high.
struct TodayCell {
    double x, y, rh;
};
TodayCell seventhOfMarch(bool weekMon) {
    // The month starts in column 6, or 5 when weeks begin on Monday, and the 7th is six cells
    // later. Sunday first gives cell 12, column 5 of row 1, centred at (175, 68.75); Monday first
    // gives cell 11, one column to the left. Both layouts need six rows, so the row height is the
    // same.
    const int cell = (weekMon ? 5 : 6) + 7 - 1;
    return {10 + (cell % 7) * 30 + 15.0, 10 + 16 + (cell / 7) * 28.5 + 14.25, 28.5};
}

TEST(Calendar, TodayIsMarkedByStyle) {
    struct Case {
        const char* style;
        bool filled;  // a disc or block of the accent under the number
    } cases[] = {{"glass", true},   {"minimal", true},   {"gauge", true}, {"synth", true},
                 {"hud", true},     {"liberty", true},   {"term", false}, {"blueprint", false}};
    for (const Case& k : cases) {
        for (bool weekMon : {false, true}) {
            FaceCanvas f(k.style, 230, 220);
            Data d = dataOn(2025, 3, 7);
            d.WeekMon = weekMon;
            drawCalendar(f.c, f.th, d, none, none, {10, 10, 210, 200});
            const TodayCell t = seventhOfMarch(weekMon);
            // Samples about 10 pixels below the cell's centre, under the number but still inside a
            // filled mark. Styles without a fill leave this spot transparent.
            const Px under = f.at(t.x, t.y + 0.35 * t.rh);
            if (k.filled)
                EXPECT_EQ(under, stack({f.th.A})) << k.style;
            else
                EXPECT_EQ(under, clear) << k.style;
        }
    }
}

TEST(Calendar, BlueprintCirclesTodayAndTermBracketsIt) {
    FaceCanvas bp("blueprint", 230, 220);
    drawCalendar(bp.c, bp.th, dataOn(2025, 3, 7), none, none, {10, 10, 210, 200});
    const TodayCell t = seventhOfMarch(false);
    // The outline passes about 13 pixels below the centre, further out than the spot that
    // TodayIsMarkedByStyle finds empty.
    EXPECT_GT(bp.at(t.x, t.y + 0.46 * t.rh).A, 120) << "circle outline";

    // The bracketed "[7]" is far wider than "7" alone in the same cell.
    auto cellInk = [&](int day) {
        FaceCanvas term("term", 230, 220);
        term.plain();
        drawCalendar(term.c, term.th, dataOn(2025, 3, day), none, none, {10, 10, 210, 200});
        return inkWhere(term.img(), isRed, int(t.y - 14), int(t.y + 14), int(t.x - 15), int(t.x + 15));
    };
    const InkBox today = cellInk(7), other = cellInk(8);
    ASSERT_FALSE(today.empty());
    EXPECT_TRUE(other.empty()) << "an ordinary day is not in the text colour";
    EXPECT_GE(today.x1 - today.x0, 10);
}

TEST(Calendar, WeekendDaysAreDimmer) {
    FaceCanvas f("glass", 230, 220);
    f.plain();
    drawCalendar(f.c, f.th, dataOn(2025, 3, 20), none, none, {10, 10, 210, 200});
    // Sunday first: the Sunday and Saturday columns in Text3, the rest in Text2.
    for (int col = 0; col < 7; ++col) {
        const int x0 = 10 + 30 * col, x1 = x0 + 30;
        const bool weekend = col == 0 || col == 6;
        // Scanning starts at row 27 because the weekday header fills the first 16 rows from row 10
        // and has colours of its own.
        EXPECT_EQ(!inkWhere(f.img(), isBlue, 27, 220, x0, x1).empty(), weekend) << "column " << col;
        EXPECT_EQ(!inkWhere(f.img(), isGreen, 27, 220, x0, x1).empty(), !weekend) << "column " << col;
    }
}

TEST(Calendar, GridWithoutRoomUnderItsHeaderDrawsNoDays) {
    FaceCanvas f("glass", 230, 40);
    f.plain();
    // The rectangle is 10 high, less than the 16 the header takes, so no height is left for rows
    // of days.
    drawCalendar(f.c, f.th, dataOn(2025, 3, 7), none, none, {10, 10, 210, 10});
    EXPECT_TRUE(inkWhere(f.img(), isGreen).empty()) << "no day numbers";
}

// The day has no leading zero, while hours and minutes are padded to two digits.
TEST(Uptime, SinceTextOfTheBootTime) {
    EXPECT_EQ(sinceText(dayOf(2025, 3, 7, 9, 5)), "since Fri 7 Mar 09:05");
    EXPECT_EQ(sinceText(dayOf(2024, 12, 25, 23, 59)), "since Wed 25 Dec 23:59");
}

TEST(Uptime, SubTitleOnlyWhenTheBootTimeIsKnown) {
    for (bool known : {false, true}) {
        FaceCanvas f("glass", 240, 60);
        f.plain();
        Data d = dataOn(2025, 3, 7);
        // Left unset, Boot counts as unknown: the line below the title is omitted and the title
        // itself stays.
        if (known) d.Boot = LocalTime::FromCivil(2025, 3, 4, 4, 59, 0, 0, 0);
        drawUptime(f.c, f.th, d, {10, 10, 220, 36}, none, none);
        EXPECT_FALSE(inkWhere(f.img(), isGreen).empty());
        EXPECT_EQ(inkWhere(f.img(), isBlue).empty(), !known);
    }
}

// Progress is the minutes since midnight over 1440. 12:30 gives 750 / 1440, about 0.521 and shown
// as 52; 23:59 gives 0.9993, which rounds to 100 although the day is not over.
TEST(Uptime, DayProgressToTheMinute) {
    struct Case {
        int h, m;
        double cur;
        const char* num;
    } cases[] = {{0, 0, 0, "0"},
                 {6, 0, 0.25, "25"},
                 {18, 0, 0.75, "75"},
                 {12, 30, 12.5 / 24, "52"},
                 {23, 59, 1439 / 1440.0, "100"}};
    for (const Case& k : cases) {
        const series s = dayProgress(dayOf(2025, 3, 7, k.h, k.m), pureYellow);
        EXPECT_DOUBLE_EQ(s.cur, k.cur) << k.h << ":" << k.m;
        EXPECT_EQ(s.num, k.num) << k.h << ":" << k.m;
        // The history holds just the current value, since the progress is computed from the time
        // and not recorded.
        EXPECT_EQ(s.hist, std::vector<double>{k.cur});
        EXPECT_EQ(s.unit, "%");
        EXPECT_EQ(s.tag, "DAY");
        EXPECT_EQ(s.col, pureYellow);
        EXPECT_FALSE(s.warn);
    }
}

// At 18:00 the default LED bar lights 18 of its 24 segments.
TEST(Uptime, DayProgressBarLightsThreeQuarters) {
    FaceCanvas f("glass", 320, 60);
    drawUptime(f.c, f.th, dataOn(2025, 3, 7, 18, 0), none, none, {10, 10, 300, 30});
    // The bar starts 8 past the "DAY" tag and ends at the rectangle's right edge, 310.
    const double left = 10 + Measure(f.c, f.th.FSub, "DAY", 10, 1) + 8, width = 310 - left;
    // 24 segments have 23 gaps of 3, which is 69; the rest is shared equally.
    const double m = (width - 69) / 24;
    int lit = 0;
    // Reads the middle of each segment, so blurred edges cannot change the count.
    for (int j = 0; j < 24; ++j) lit += f.at(left + j * (3 + m) + m / 2, 25) == stack({f.th.A});
    EXPECT_EQ(lit, 18);
}

TEST(Uptime, ValueIsTheFormattedUptime) {
    FaceCanvas f("glass", 240, 80);
    f.plain();
    Data d = dataOn(2025, 3, 7);
    d.Uptime = std::chrono::hours(27);
    drawUptime(f.c, f.th, d, none, {10, 10, 220, 46}, none);
    const InkBox v = inkWhere(f.img(), isRed);
    ASSERT_FALSE(v.empty());
    // Checks that the value is drawn and starts at the rectangle's left edge; the wording is not
    // compared.
    EXPECT_NEAR(v.x0, 10, 3);
}

TEST(TimeFaces, EmptyRectanglesDrawNothing) {
    for (const std::string& style : styleIDs()) {
        FaceCanvas f(style, 60, 60);
        drawCalendar(f.c, f.th, dataOn(2025, 3, 7), none, none, none);
        drawUptime(f.c, f.th, dataOn(2025, 3, 7), none, none, none);
        EXPECT_EQ(drawnCount(f.img()), 0) << style;
        // A rectangle of 2 by 2 is too small for real content. No pixels are checked after it: the
        // calls just have to return in each style.
        const Rect tiny{1, 1, 2, 2};
        drawCalendar(f.c, f.th, dataOn(2025, 3, 7), tiny, tiny, tiny);
        drawUptime(f.c, f.th, dataOn(2025, 3, 7), tiny, tiny, tiny);
    }
}

}  // namespace
