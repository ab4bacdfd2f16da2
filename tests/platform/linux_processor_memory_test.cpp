#include "platform/linux/processor_memory.h"

#include <gtest/gtest.h>

using plat::lnx::parseMeminfo;
using plat::lnx::parseProcStat;

TEST(LinuxProcStat, SummedLineInHundredNanosecondUnitsWithIdleInsideKernel) {
    // user nice system idle iowait irq softirq steal guest guest_nice
    const char* stat =
        "cpu  100 20 30 400 50 6 4 1000 7 0\n"
        "cpu0 50 10 15 200 25 3 2 500 7 0\n"
        "intr 12345 0 0\n";
    const auto t = parseProcStat(stat, 100);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->idle, 450u * 100'000);            // idle + iowait
    EXPECT_EQ(t->kernel, (30u + 6 + 4 + 450) * 100'000);  // steal nowhere
    EXPECT_EQ(t->user, 120u * 100'000);            // guest is inside user already
}

TEST(LinuxProcStat, OddTickRatesAndShortOrBrokenLines) {
    // 3 ticks at 300 a second are 10 ms; old kernels stop after idle.
    const auto old = parseProcStat("cpu 3 0 3 3\n", 300);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->user, 100'000u);
    EXPECT_EQ(old->kernel, 200'000u);

    struct Case {
        const char* text;
        uint64_t hz;
    } bad[] = {
        {"cpu 1 2 3\n", 100},             // too short
        {"cpu 1 2 x 4 5 6 7\n", 100},     // not a number
        {"cpu0 1 2 3 4 5 6 7\n", 100},    // no summed line
        {"", 100},
        {"cpu 1 2 3 4 5 6 7\n", 0},       // no clock rate
    };
    for (const Case& c : bad) EXPECT_FALSE(parseProcStat(c.text, c.hz)) << c.text;
}

TEST(LinuxMeminfo, KilobytesToBytesAndBothFiguresRequired) {
    const auto m = parseMeminfo("MemTotal:       16000 kB\nMemFree:  100 kB\nMemAvailable:    4000 kB\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->total, 16000u * 1024);
    EXPECT_EQ(m->available, 4000u * 1024);

    EXPECT_FALSE(parseMeminfo("MemTotal: 16000 kB\nMemFree: 100 kB\n"));  // kernels before 3.14
    EXPECT_FALSE(parseMeminfo("MemTotal: 16000 MB\nMemAvailable: 4000 kB\n"));
    EXPECT_FALSE(parseMeminfo(""));
}
