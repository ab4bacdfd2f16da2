/*
 * Checks number formatting, clamping and conversion to int at their edges: exponent thresholds,
 * signed zero, rounding ties, NaN and values beyond int.
 */
#include "core/num.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// 1e-6 and 1e20 still print as plain digits, while 1e-7 and 1e21 take an exponent, without zero
// padding.
TEST(FormatFloat, ShortestExactFormWithExponentOnlyOutsidePlainRange) {
    struct Case {
        double v;
        const char* want;
    } cases[] = {
        {27, "27"},
        {0.55, "0.55"},
        {-1, "-1"},
        {0, "0"},
        {-0.0, "-0"},
        {1.25, "1.25"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-10, "1.5e-10"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {-2.5e300, "-2.5e+300"},
        {123456.789, "123456.789"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.v), c.want) << c.want;
}

TEST(FormatFixed, RoundsLikePrintf) {
    EXPECT_EQ(FormatFixed(14.6, 0), "15");
    EXPECT_EQ(FormatFixed(7.94, 1), "7.9");
    EXPECT_EQ(FormatFixed(0.25, 1), "0.2");  // 0.25 is exact: ties go to even
    EXPECT_EQ(FormatFixed(2.5, 0), "2");
    EXPECT_EQ(FormatFixed(-1.05, 1), "-1.1");  // -1.05 is stored just below -1.05
}

TEST(Clampf, NaNTakesTheLowBound) {
    // NaN compares false with both bounds, so the outcome hangs on how the comparisons are
    // written.
    EXPECT_EQ(clampf(std::nan(""), 0.15, 1), 0.15);
    EXPECT_EQ(clampf(-20, 0, 360), 0);
    EXPECT_EQ(clampf(5, 0.6, 2), 2);
    EXPECT_EQ(clampf(0.7, 0.6, 2), 0.7);
    EXPECT_EQ(clampf(-std::numeric_limits<double>::infinity(), 0, 1), 0);
}

TEST(CeilToInt, SaturatesInsteadOfOverflowing) {
    EXPECT_EQ(CeilToInt(404.0001), 405);
    // Casting an out-of-range double to int is undefined in C++, so the limit has to be chosen
    // before any cast.
    EXPECT_EQ(CeilToInt(1e300), 2147483647);
    EXPECT_EQ(CeilToInt(-1e300), -2147483647 - 1);
    EXPECT_EQ(CeilToInt(std::nan("")), 0);
}
