/*
 * Checks the functions that turn rates, sizes, durations and hardware names into short display
 * text, and the two that find a series' maximum and round a graph's scale up. Apart from the
 * maximum, each test walks a table of inputs and expected results and prints the failing input.
 * Rates go in as bytes per second even when bits are asked for. The tests share only the constants
 * below, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/piece/series.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Two to the power 30: sizes labelled GB in these tables are counted in binary steps.
constexpr double GiB = 1024.0 * 1024 * 1024;

}  // namespace

TEST(FmtRate, NumberAndUnit) {
    struct Case {
        bool bits;
        double x;
        const char* num;
        const char* unit;
    } cases[] = {
        {false, 512, "512", "B/s"},
        {false, 999.4, "999", "B/s"},
        {false, 999.5, "0.98", "KB/s"},
        {false, 1536, "1.50", "KB/s"},
        {false, 150000, "146", "KB/s"},
        {false, 1048576, "1.00", "MB/s"},
        {false, 0, "0", "B/s"},
        {true, 1250000, "10.0", "Mb/s"},
        {true, 100, "800", "b/s"},
        {true, 125, "1.00", "Kb/s"},
        // Past the last unit the number keeps growing.
        {false, 2000 * GiB, "2000", "GB/s"},
        {true, 1e12, "8000", "Gb/s"},
        // No reading.
        {false, -1, "\u2013", ""},
        {true, -1, "\u2013", ""},
        {false, kNaN, "\u2013", ""},
        {false, kInf, "\u2013", ""},
    };
    for (const Case& c : cases) {
        auto [num, unit] = FmtRate(c.bits, c.x);
        EXPECT_EQ(num, c.num) << c.x;
        EXPECT_EQ(unit, c.unit) << c.x;
    }
}

// Same rounding as FmtRate, but 1.50 becomes 1.5 and 10.0 becomes 10, and number and unit come
// back as one string.
TEST(FmtScale, TrimsTrailingZeros) {
    struct Case {
        bool bits;
        double x;
        const char* want;
    } cases[] = {
        {false, 100000, "97.7 KB/s"}, {false, 200000, "195 KB/s"}, {false, 5000000, "4.77 MB/s"},
        {false, 1536, "1.5 KB/s"},    {false, 512, "512 B/s"},     {true, 12500, "100 Kb/s"},
        {true, 62500, "500 Kb/s"},    {true, 250000, "2 Mb/s"},    {true, 1250000, "10 Mb/s"},
        {false, -1, "\u2013"},
    };
    for (const Case& c : cases) EXPECT_EQ(FmtScale(c.bits, c.x), c.want) << c.x;
}

// With bits set, the round number is sought in bits and returned in bytes: 20000 is 160000 bits,
// rounded up to 200000, which is 25000 bytes. Zero and negative input give the smallest scale,
// 100000 bytes or 100000 bits.
TEST(NiceCeil, LandsOnOneTwoFiveTimesAPowerOfTen) {
    struct Case {
        bool bits;
        double x, want;
    } cases[] = {
        {false, 0, 100000},        {false, -5, 100000},      {false, 100000, 100000},
        {false, 100001, 200000},   {false, 300000, 500000},  {false, 500001, 1000000},
        {false, 1000000, 1000000}, {false, 7.3e9, 1e10},     {true, 0, 12500},
        {true, 12500, 12500},      {true, 20000, 25000},     {true, 70000, 125000},
    };
    // Compared with a few units of rounding allowed, as powers of ten and the division by 8 need
    // not come out exact.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(niceCeil(c.bits, c.x), c.want) << c.x;
}

// Zero is the answer when nothing qualifies, for an empty series as for an all-negative one.
TEST(MaxOf, IgnoresWhatIsNotAFinitePositiveNumber) {
    EXPECT_EQ(maxOf({}), 0);
    const double negative[] = {-1, -2};
    EXPECT_EQ(maxOf(negative), 0);
    const double mixed[] = {1, kNaN, kInf, 5, -kInf, 3};
    EXPECT_EQ(maxOf(mixed), 5);
}

// 1000 bytes already move to the next unit: 1000 / 1024 = 0.98, shown as 1.0 KB. PB is the last
// unit, so two to the power 60 stays at 1024 PB.
TEST(FmtBytes, OneDecimalBelowTenExceptBytes) {
    struct Case {
        double n;
        const char* want;
    } cases[] = {
        {0, "0 B"},         {512, "512 B"},       {999, "999 B"},          {1000, "1.0 KB"},
        {5 * GiB, "5.0 GB"}, {120 * GiB, "120 GB"}, {1024 * 1024 * GiB, "1.0 PB"},
        {std::ldexp(1.0, 60), "1024 PB"},
    };
    for (const Case& c : cases) EXPECT_EQ(FmtBytes(c.n), c.want) << c.n;
}

// Zero and negative durations count as no reading, while 1 ms is a real uptime of 00:00:00.
// Milliseconds are cut off, not rounded, and the day count appears from 24 hours on.
TEST(FmtUptime, HoursMinutesSecondsWithDaysFirst) {
    using namespace std::chrono;
    struct Case {
        milliseconds d;
        const char* want;
    } cases[] = {
        {0ms, "\u2013"},
        {-5s, "\u2013"},
        {1ms, "00:00:00"},
        {59s, "00:00:59"},
        {23h + 59min + 59s + 999ms, "23:59:59"},
        {24h, "1d 00:00:00"},
        {24h + 2h + 3min + 4s, "1d 02:03:04"},
        {400 * 24h + 10h, "400d 10:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FmtUptime(c.d), c.want) << c.d.count();
}

// AMD, NVIDIA and GeForce are dropped but Intel stays. Whitespace runs shrink to one space, and a
// name made only of trademark signs comes out empty.
TEST(CleanName, ShortensProcessorAndAdapterNames) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"AMD Ryzen 7 5800X 8-Core Processor", "Ryzen 7 5800X"},
        {"AMD Ryzen 9 5950X 16-Core Processor           ", "Ryzen 9 5950X"},
        {"AMD Radeon RX 6700 XT", "Radeon RX 6700 XT"},
        {"Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz", "Intel Core i7-9700K"},
        {"Intel\u00ae Core\u2122 i5 Processor", "Intel Core i5"},
        {"NVIDIA GeForce RTX 3080", "RTX 3080"},
        {"NVIDIA Quadro P2000", "Quadro P2000"},
        {"AMD Ryzen 5 5600G with Radeon Graphics", "Ryzen 5 5600G"},
        {"AMD Ryzen 7 7840HS w/ Radeon 780M Graphics", "Ryzen 7 7840HS"},
        {"Intel(R) UHD Graphics 630", "Intel UHD Graphics 630"},
        {"  Apple\t  M2  ", "Apple M2"},
        {"RX", "RX"},
        {"", ""},
        {"\u2122", ""},
        {"(TM)(R)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanName(c.in), c.want) << c.in;
}
