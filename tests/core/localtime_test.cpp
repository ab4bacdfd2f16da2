/*
 * Checks conversion between civil dates and Unix seconds or day counts, including leap years and
 * dates before 1970.
 */
#include "core/localtime.h"

#include <gtest/gtest.h>

TEST(LocalTime, CivilFieldsIncludeTheOffset) {
    // 2024-02-29 23:30:00 at UTC+2 is 21:30 UTC.
    LocalTime t = LocalTime::FromCivil(2024, 2, 29, 23, 30, 0, 0, 2 * 3600);
    EXPECT_EQ(t.Unix, 1709242200);
    Civil c = t.civil();
    EXPECT_EQ(c.Year, 2024);
    EXPECT_EQ(c.Month, 2);
    EXPECT_EQ(c.Day, 29);
    EXPECT_EQ(c.Hour, 23);
    EXPECT_EQ(c.Weekday, 4);  // Thursday
    // Days of the year count from 1: January's 31 plus 29 gives 60.
    EXPECT_EQ(c.YearDay, 60);
}

TEST(LocalTime, DaysRoundTripAcrossEras) {
    // Day 59 is 1970-03-01, 11016 is the leap day 2000-02-29 and 2932896 is 9999-12-31.
    for (int64_t d : {-800000LL, -1LL, 0LL, 59LL, 11016LL, 2932896LL}) {
        int y, m, day;
        CivilFromDays(d, y, m, day);
        EXPECT_EQ(DaysFromCivil(y, m, day), d);
    }
    LocalTime before = LocalTime::FromCivil(1969, 12, 31, 23, 59, 59, 0, 0);
    EXPECT_EQ(before.Unix, -1);
    EXPECT_EQ(before.civil().Weekday, 3);  // Wednesday
}

TEST(LocalTime, DaysInMonth) {
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2026, 12), 31);
}
