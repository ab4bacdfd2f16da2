/*
 * Runs the monitor against a scripted platform and checks the figures of each sample, with -1
 * standing for a percentage or rate that is unavailable. A test first describes the machine in
 * fake::sys(), then calls newMonitor, which adds the counters and collects once, and then takes
 * samples; values changed later take effect at the next sample. The fake's state and call log are
 * global, so they are reset around every test and, in the table tests, before each case. Many
 * cases concern processor use, which comes from a counter or, failing that, from the change in the
 * system's processor times.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "services/sampling/monitor.h"

namespace {

namespace fake = plat::fake;

struct Monitor : ::testing::Test {
    void SetUp() override { fake::reset(); }
    void TearDown() override { fake::reset(); }

    // A machine where every counter exists and reads something.
    static void fullMachine() {
        auto& s = fake::sys();
        // 2,000 of 8,000 units are free, which is where the 75 % RAM in the tests comes from.
        s.memory = plat::MemoryStatus{8'000, 2'000};
        // The two processor counters get different values so that a test can tell which one was
        // read: 12.5 or 99.
        s.values[std::string(kCpuUtilityPath)] = 12.5;
        s.values[std::string(kCpuTimePath)] = 99;
        s.values[std::string(kDiskReadPath)] = 4096;
        s.values[std::string(kDiskWritePath)] = 512;
        // Two processes use the same engine at 30 each, and the expected GPU figure is their sum,
        // 60.
        s.arrays[std::string(kGpuEnginePath)] = std::vector<fake::Instance>{
            {"pid_1_luid_0x0_0xA_phys_0_eng_0_engtype_3D", 30}, {"pid_2_luid_0x0_0xA_phys_0_eng_0_engtype_3D", 30}};
        s.arrays[std::string(kGpuMemoryPath)] = std::vector<fake::Instance>{{"luid_0x0_0xA_phys_0", 1 << 30}};
        s.arrays[std::string(kReceivedPath)] = std::vector<fake::Instance>{{"Ethernet", 2000}, {"Wi-Fi", 0}};
        s.arrays[std::string(kSentPath)] = std::vector<fake::Instance>{{"Ethernet", 300}, {"Wi-Fi", 0}};
    }

    // Compares the whole logged text, so a call with an argument must be given in full, as in
    // "addCounter " followed by the path.
    static bool called(const std::string& call) {
        auto calls = fake::calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // One tick with the system's processor times scripted as `times`.
    static sample tick(monitor& m, std::optional<plat::ProcessorTimes> times) {
        // Set before sampling, because the sample may read the times during the call. An empty
        // optional makes them unreadable.
        fake::sys().processorTimes = times;
        return m.sample("");
    }
};

// Processor times a tick apart: 300 of 1000 units idle, so 70 % in use.
constexpr plat::ProcessorTimes kBefore{1'000, 3'000, 1'000};
// Kernel time includes idle time, so the total is 600 kernel plus 400 user. Adding the 300 idle
// units again would make it 1,300.
constexpr plat::ProcessorTimes kAfter{1'300, 3'600, 1'400};

TEST_F(Monitor, ReadsEveryCounterThroughOneCollection) {
    fullMachine();
    monitor m = newMonitor();
    // Drops the start-up collection from the log, so the count below covers this one sample alone.
    fake::clearCalls();
    sample s = m.sample("");
    EXPECT_DOUBLE_EQ(s.CPU, 12.5);
    EXPECT_DOUBLE_EQ(s.RAM, 75);
    EXPECT_DOUBLE_EQ(s.GPU, 60);
    EXPECT_EQ(s.VRAMUsed, uint64_t(1) << 30);
    EXPECT_DOUBLE_EQ(s.Down, 2000);
    EXPECT_DOUBLE_EQ(s.Up, 300);
    EXPECT_EQ(s.AdapterUsed, "Ethernet");
    EXPECT_DOUBLE_EQ(s.DiskR, 4096);
    EXPECT_DOUBLE_EQ(s.DiskW, 512);
    auto calls = fake::calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "collect"), 1);
}

// A rate needs two collections to compare. The start-up one must come after the counters are
// added, hence the check that it is the last call.
TEST_F(Monitor, StartUpCollectsOnceSoTheFirstSampleHasRates) {
    fullMachine();
    newMonitor();
    auto calls = fake::calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "collect");
}

// Both paths must have been tried, and the 99 shows that the second one supplied the figure.
TEST_F(Monitor, ProcessorTimeWhenProcessorUtilityIsMissing) {
    fullMachine();
    fake::sys().values.erase(std::string(kCpuUtilityPath));  // as under Wine
    monitor m = newMonitor();
    EXPECT_TRUE(called("addCounter " + std::string(kCpuUtilityPath)));
    EXPECT_TRUE(called("addCounter " + std::string(kCpuTimePath)));
    EXPECT_DOUBLE_EQ(m.sample("").CPU, 99);
}

TEST_F(Monitor, NoProcessorCounterNorTimesLeavesCpuUnavailable) {
    fullMachine();
    fake::sys().values.erase(std::string(kCpuUtilityPath));
    fake::sys().values.erase(std::string(kCpuTimePath));
    monitor m = newMonitor();
    // Zero is the handle of a counter that could not be added. No processor times are scripted
    // either, so CPU stays at -1 on every tick.
    EXPECT_EQ(m.cpu, 0u);
    for (int tick = 0; tick < 3; ++tick) {
        sample s = m.sample("");
        EXPECT_EQ(s.CPU, -1);
        EXPECT_DOUBLE_EQ(s.DiskR, 4096);  // the other counters carry on
    }
}

// Values outside 0 to 100 are clamped, so -7 gives 0 and 250 gives 100, while a missing value or
// NaN counts as no reading. Without scripted times nothing can stand in for it.
TEST_F(Monitor, UnreadableOrAbsurdValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::optional<double> cpu;
        double want;
    } cases[] = {{std::nullopt, -1}, {nan, -1}, {-7, 0}, {250, 100}};
    for (const auto& c : cases) {
        fake::reset();
        fullMachine();
        fake::sys().values[std::string(kCpuUtilityPath)] = c.cpu;
        monitor m = newMonitor();
        // The -999 only labels the case without a value in a failure message.
        EXPECT_DOUBLE_EQ(m.sample("").CPU, c.want) << c.cpu.value_or(-999);
    }
}

// Memory does not come through the counter query, so RAM survives its loss. With no query there is
// nothing to collect either.
TEST_F(Monitor, NoQueryGivesMemoryOnly) {
    fullMachine();
    fake::sys().openQueryFails = true;
    monitor m = newMonitor();
    EXPECT_EQ(m.q, 0u);
    sample s = m.sample("");
    EXPECT_DOUBLE_EQ(s.RAM, 75);
    EXPECT_EQ(s.CPU, -1);
    EXPECT_EQ(s.GPU, -1);
    EXPECT_EQ(s.Down, -1);
    EXPECT_FALSE(called("collect"));
}

TEST_F(Monitor, FailedCollectionLeavesOneTickWithoutCounters) {
    fullMachine();
    monitor m = newMonitor();
    // Set after newMonitor, so start-up succeeds and just this tick fails. The last check shows
    // that the counters are kept and work again on the next tick.
    fake::sys().collectFails = true;
    sample failed = m.sample("");
    EXPECT_EQ(failed.CPU, -1);
    EXPECT_EQ(failed.DiskR, -1);
    EXPECT_EQ(failed.GPU, -1);
    EXPECT_EQ(failed.Down, -1);
    EXPECT_DOUBLE_EQ(failed.RAM, 75);
    fake::sys().collectFails = false;
    EXPECT_DOUBLE_EQ(m.sample("").CPU, 12.5);
}

TEST_F(Monitor, MissingWildcardCountersLeaveTheirFieldsUnavailable) {
    fullMachine();
    fake::sys().arrays.erase(std::string(kGpuEnginePath));  // no GPU engine counters
    // Erasing a path means the counter does not exist, while an empty optional means it exists but
    // cannot be read. Received bytes are still readable here, yet Down is unavailable too: the
    // network figures need both directions.
    fake::sys().arrays[std::string(kSentPath)] = std::nullopt;  // exists, array unreadable
    monitor m = newMonitor();
    sample s = m.sample("");
    EXPECT_EQ(s.GPU, -1);
    EXPECT_EQ(s.VRAMUsed, uint64_t(1) << 30);
    EXPECT_EQ(s.Down, -1);
    EXPECT_EQ(s.Up, -1);
    EXPECT_TRUE(s.Adapters.empty());
    EXPECT_DOUBLE_EQ(s.CPU, 12.5);
}

// The integer 5 read as a double is about 2.5e-323, which is finite and above zero. A check for
// NaN, infinity or negative values would let it pass as 0 % use, so subnormal values must be told
// apart from a true zero.
TEST_F(Monitor, ProcessorTimesStandInWhenTheCounterGivesNoRealReading) {
    // An integer's bits read as a double: what Wine's "% Processor Time" formats as.
    static const double wine = std::bit_cast<double>(uint64_t(5));
    static const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        // A plain function pointer accepts only lambdas without captures; wine and inf are static
        // so that the lambdas can use them without one.
        void (*machine)();
    } cases[] = {
        {"wine: no utility, subnormal time", [] {
             fake::sys().values.erase(std::string(kCpuUtilityPath));
             fake::sys().values[std::string(kCpuTimePath)] = wine;
         }},
        {"negative subnormal", [] { fake::sys().values[std::string(kCpuUtilityPath)] = -wine; }},
        {"NaN", [] { fake::sys().values[std::string(kCpuUtilityPath)] = std::nan(""); }},
        {"infinity", [] { fake::sys().values[std::string(kCpuUtilityPath)] = inf; }},
        {"minus infinity", [] { fake::sys().values[std::string(kCpuUtilityPath)] = -inf; }},
        {"unreadable value", [] { fake::sys().values[std::string(kCpuUtilityPath)] = std::nullopt; }},
        {"no processor counter", [] {
             fake::sys().values.erase(std::string(kCpuUtilityPath));
             fake::sys().values.erase(std::string(kCpuTimePath));
         }},
        {"no counter query", [] { fake::sys().openQueryFails = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake::reset();
        fullMachine();
        // Applied on top of the full machine and before newMonitor, since a missing counter or
        // query shows when the monitor is built.
        c.machine();
        monitor m = newMonitor();
        EXPECT_EQ(tick(m, kBefore).CPU, -1);  // nothing to compare with yet
        sample s = tick(m, kAfter);
        EXPECT_DOUBLE_EQ(s.CPU, 70);
        EXPECT_DOUBLE_EQ(s.RAM, 75);
    }
}

TEST_F(Monitor, ProcessorTimesLeaveTheOtherFiguresAsTheyAre) {
    fullMachine();
    fake::sys().values[std::string(kCpuUtilityPath)] = std::nan("");
    monitor m = newMonitor();
    tick(m, kBefore);
    sample s = tick(m, kAfter);
    EXPECT_DOUBLE_EQ(s.CPU, 70);
    EXPECT_DOUBLE_EQ(s.GPU, 60);
    EXPECT_DOUBLE_EQ(s.Down, 2000);
    EXPECT_DOUBLE_EQ(s.DiskR, 4096);
    EXPECT_EQ(s.AdapterUsed, "Ethernet");
}

// In "more idle than passed" 900 idle units stand against a total of 500, and the result is held
// at 0. Each time is checked for going backwards on its own: with kernel at -1 and user at +1,400
// the total still grows, so a check of the total alone would miss it.
TEST_F(Monitor, ProcessorUseFromTheChangeOfTheTimes) {
    struct Case {
        const char* what;
        plat::ProcessorTimes now;  // a tick after kBefore
        double want;
    } cases[] = {
        {"some idle", kAfter, 70},
        {"all idle", {1'500, 3'500, 1'000}, 0},
        {"none idle", {1'000, 3'200, 1'300}, 100},
        {"more idle than passed", {1'900, 3'500, 1'000}, 0},
        {"no time passed", kBefore, -1},
        {"idle went backwards", {999, 3'600, 1'400}, -1},
        {"kernel went backwards", {1'300, 2'999, 2'400}, -1},
        {"user went backwards", {1'300, 4'600, 999}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake::reset();
        fullMachine();
        fake::sys().values.erase(std::string(kCpuUtilityPath));
        fake::sys().values.erase(std::string(kCpuTimePath));
        monitor m = newMonitor();
        tick(m, kBefore);
        EXPECT_DOUBLE_EQ(tick(m, c.now).CPU, c.want);
        // The next tick measures from this one's times, whatever they were.
        plat::ProcessorTimes later = c.now;
        // The total grows by 150 + 50 = 200, of which 100 is idle, so 50 % is in use. This must
        // hold even after a case that gave -1, which shows that the rejected times were still
        // stored as the new starting point.
        later.idle += 100;
        later.kernel += 150;
        later.user += 50;
        EXPECT_DOUBLE_EQ(tick(m, later).CPU, 50);
    }
}

// A failed read discards the earlier times. The second kBefore therefore has nothing to compare
// with and gives -1, and only the tick after it can measure 70 again.
TEST_F(Monitor, UnreadableTimesStartTheMeasureAfresh) {
    fullMachine();
    fake::sys().values.erase(std::string(kCpuUtilityPath));
    fake::sys().values.erase(std::string(kCpuTimePath));
    monitor m = newMonitor();
    tick(m, kBefore);
    EXPECT_EQ(tick(m, std::nullopt).CPU, -1);
    EXPECT_EQ(tick(m, kBefore).CPU, -1);
    EXPECT_DOUBLE_EQ(tick(m, kAfter).CPU, 70);
}

TEST_F(Monitor, ARealCounterReadingIsUsedAndTheTimesAreNotAsked) {
    fullMachine();
    const std::string utility(kCpuUtilityPath);
    const double wine = std::bit_cast<double>(uint64_t(5));
    monitor m = newMonitor();
    fake::clearCalls();
    // A plain 0 is a real reading of an idle processor and must not trigger the fallback.
    for (double reading : {12.5, 0.0, 100.0}) {
        fake::sys().values[utility] = reading;
        EXPECT_DOUBLE_EQ(tick(m, kBefore).CPU, reading);
    }
    EXPECT_FALSE(called("processorTimes"));

    // Counter, then times, then the counter again: the times' next turn
    // starts afresh instead of measuring across the counter's ticks.
    fake::sys().values[utility] = wine;
    EXPECT_EQ(tick(m, kBefore).CPU, -1);
    EXPECT_DOUBLE_EQ(tick(m, kAfter).CPU, 70);
    fake::sys().values[utility] = 33;
    EXPECT_DOUBLE_EQ(tick(m, kAfter).CPU, 33);
    fake::sys().values[utility] = wine;
    plat::ProcessorTimes later = kAfter;
    // Measured from the earlier kAfter this would be 1,000 kernel units with no idle time, or 100
    // %. The expected -1 shows that the counter's turn in between cleared the old times.
    later.kernel += 1'000;
    EXPECT_EQ(tick(m, later).CPU, -1);
}

}  // namespace
