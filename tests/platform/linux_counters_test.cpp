#include "platform/linux/counter_sources.h"

#include <gtest/gtest.h>

#include "services/sampling/sampler.h"

using namespace plat::lnx;

namespace {

const char* kNetDev =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier "
    "compressed\n"
    "    lo: 5000      50    0    0    0     0          0         0     5000      50    0    0    0     0       0          0\n"
    "  eth0:123456789 900    0    0    0     0          0         0   987654     800    0    0    0     0       0          0\n"
    "docker0: 10 1 0 0 0 0 0 0 20 2 0 0 0 0 0 0\n"
    "  wlan0: 1 2 3\n";

}  // namespace

TEST(LinuxNetDev, ParsesEachInterfaceIncludingNumbersStuckToTheColon) {
    const auto list = parseNetDev(kNetDev);
    ASSERT_EQ(list.size(), 3u);  // the short wlan0 line is dropped
    EXPECT_EQ(list[0].name, "lo");
    EXPECT_EQ(list[1].name, "eth0");
    EXPECT_EQ(list[1].received, 123456789u);
    EXPECT_EQ(list[1].sent, 987654u);
    EXPECT_EQ(list[2].name, "docker0");
    EXPECT_EQ(list[2].sent, 20u);
}

TEST(LinuxNetDev, InterfacesWithoutADeviceAreVirtualToTheAdapterChoice) {
    struct Case {
        const char* name;
        bool device;
        bool isVirtual;
    } cases[] = {
        {"lo", false, true},      {"docker0", false, true}, {"veth1a2b", false, true}, {"br0", false, true},
        {"tun0", false, true},    {"ifb0", false, true},    {"eth0", true, false},     {"wlp2s0", true, false},
        {"enp3s0f1", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isVirtualNIC(interfaceInstance(c.name, c.device)), c.isVirtual) << c.name;

    // The automatic choice then counts only the real adapter.
    const instanceList rx = {{interfaceInstance("lo", false), 900}, {interfaceInstance("eth0", true), 100}};
    const instanceList tx = {{interfaceInstance("lo", false), 900}, {interfaceInstance("eth0", true), 50}};
    const adapterTraffic t = chooseAdapter(rx, tx, "");
    EXPECT_EQ(t.down, 100);
    EXPECT_EQ(t.up, 50);
    EXPECT_EQ(t.used, "eth0");
}

TEST(LinuxCounterRates, RatesBetweenTwoReadings) {
    const std::vector<InstanceCount> before = {{"eth0", 1000}, {"gone0", 5}, {"wlan0", 4'000'000'000}};
    const std::vector<InstanceCount> now = {{"new0", 70}, {"wlan0", 100}, {"eth0", 3000}};
    const auto rates = instanceRates(before, now, 2.0);
    // In the later reading's order; new0 has no rate yet and gone0 none any
    // more; wlan0 went backwards (reset or wrap) and reads 0, not a huge
    // or negative rate.
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0], (std::pair<std::string, double>{"wlan0", 0}));
    EXPECT_EQ(rates[1], (std::pair<std::string, double>{"eth0", 1000}));

    EXPECT_EQ(perSecond(10, 20, 0), 0);  // no time passed
    EXPECT_EQ(perSecond(10, 25, 0.5), 30);
}

TEST(LinuxCounterRates, ProcessorPercentFromTimes) {
    const plat::ProcessorTimes a{100, 300, 100};
    EXPECT_DOUBLE_EQ(*processorPercent(a, {150, 400, 200}), 75);  // 50 idle of 200
    EXPECT_DOUBLE_EQ(*processorPercent(a, {200, 400, 100}), 0);
    EXPECT_FALSE(processorPercent(a, a));               // no time passed
    EXPECT_FALSE(processorPercent(a, {90, 400, 200}));  // went backwards
}

TEST(LinuxDiskstats, WholeDisksOnlyEachCountedOnce) {
    // major minor name reads merged sectors-read ms writes merged sectors-written ...
    const char* text =
        "   8       0 sda 10 0 100 0 5 0 40 0 0 0 0\n"
        "   8       1 sda1 10 0 90 0 5 0 40 0 0 0 0\n"
        " 259       0 nvme0n1 1 0 8 0 1 0 16 0 0 0 0 0 0 0 0 0 0\n"
        " 259       1 nvme0n1p1 1 0 8 0 1 0 16 0 0 0 0 0 0 0 0 0 0\n"
        " 253       0 dm-0 1 0 1000 0 1 0 1000 0 0 0 0\n"
        "   7       0 loop0 1 0 1000 0 1 0 1000 0 0 0 0\n"
        " 252       0 zram0 1 0 1000 0 1 0 1000 0 0 0 0\n"
        "   9       0 md0 1 0 1000 0 1 0 1000 0 0 0 0\n"
        "   8      16 sdb 1 0 x 0 1 0 1 0 0 0 0\n";
    const std::vector<std::string> block = {"sda", "nvme0n1", "dm-0", "loop0", "zram0", "md0", "sdb"};
    const auto d = parseDiskstats(text, block);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->read, (100u + 8) * 512);
    EXPECT_EQ(d->written, (40u + 16) * 512);

    EXPECT_FALSE(parseDiskstats("", block));
    EXPECT_FALSE(parseDiskstats("garbage\n", block));
    // Disks present but none counted: the total is a real 0.
    const auto none = parseDiskstats("7 0 loop0 1 0 1000 0 1 0 1000 0 0 0 0\n", block);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->read, 0u);
}

TEST(LinuxSysAnswers, WorkedOutAgainOnlyWhenTheTablesNamesChange) {
    EXPECT_EQ(diskstatsNames("   8 0 sda 1 2 3\n 8 1 sda1\n\n 7\n"), (std::vector<std::string_view>{"sda", "sda1"}));

    PerNameSet<int> kept;
    int works = 0;
    const auto work = [&] { return ++works; };
    struct Case {
        std::vector<std::string> names;
        int answer;  // which work's answer comes back
    };
    const Case cases[] = {
        {{}, 1},                      // the first call always works it out, even for no names
        {{}, 1},
        {{"eth0", "lo"}, 2},          // a device came
        {{"eth0", "lo"}, 2},
        {{"lo", "eth0"}, 3},          // the same names in another order: answers are per position
        {{"lo"}, 4},                  // one went
        {{"lo", "eth0", "wlan0"}, 5},
        {{"lo", "eth0", "wlan0"}, 5},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> views(c.names.begin(), c.names.end());
        EXPECT_EQ(kept.get(views, work), c.answer) << c.names.size() << " names";
    }
}

TEST(LinuxGpuInstances, EnginesBelongToTheAdapterWhoseMemoryIsListed) {
    EXPECT_EQ(engineKey(gpuEngineInstance(1)), "luid_0x00000000_0x00000001_phys_0_eng_0");
    const instanceList engines = {{gpuEngineInstance(0), 90}, {gpuEngineInstance(1), 20}, {gpuEngineInstance(16), 70}};
    EXPECT_EQ(gpuUtilisation(engines, gpuAdapterInstance(1)), 20);
    EXPECT_EQ(gpuUtilisation(engines, gpuAdapterInstance(16)), 70);

    // Through the sampler: the card with the most VRAM in use decides.
    rawReadings raw;
    raw.collected = true;
    raw.gpuEngines = engines;
    raw.gpuMemory = instanceList{{gpuAdapterInstance(0), 1e6}, {gpuAdapterInstance(1), 5e9}};
    const sample s = assembleSample(raw, "");
    EXPECT_EQ(s.GPU, 20);
    EXPECT_EQ(s.VRAMUsed, 5'000'000'000u);
}
