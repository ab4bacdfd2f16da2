/*
 * Checks how raw counter readings become a finished sample, using hand-made lists of names and
 * figures, so no platform is involved. The rules for adapter names, engine keys, GPU load and
 * network choice are tested alone first; the assembleSample tests then show them at work in a
 * whole sample. Throughout, -1 marks a percentage or rate that could not be read, while 0 is a
 * real idle reading. Memory amounts have no such mark and fall back to 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/sampling/sampler.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(IsVirtualNIC, WordsInAnyCase) {
    // "vEthernet" contains "Ethernet", which real cards carry too, so only the longer word may
    // mark an adapter as virtual.
    struct Case {
        const char* name;
        bool isVirtual;
    } cases[] = {
        {"Intel[R] Ethernet Connection I219-V", false},
        {"Realtek PCIe GbE Family Controller", false},
        {"vEthernet (Default Switch)", true},
        {"Bluetooth Device (Personal Area Network)", true},
        {"BLUETOOTH PAN", true},
        {"Software Loopback Interface 1", true},
        {"WAN Miniport (IP)", true},
        {"TAP-Windows Adapter V9", true},
        {"Teredo Tunneling Pseudo-Interface", true},
        {"WireGuard Tunnel", true},
        {"Npcap Loopback Adapter", true},
        {"Wi-Fi 2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isVirtualNIC(c.name), c.isVirtual) << c.name;
}

TEST(EngineKey, CutsProcessAndEngineType) {
    // The key runs from "luid" up to "_engtype", so every process using one engine gets the same
    // key and their loads can be added. A name without both marks in that order is kept whole,
    // which still gives it a key of its own.
    struct Case {
        const char* instance;
        const char* key;
    } cases[] = {
        {"pid_1234_luid_0x00000000_0x0000C1F5_phys_0_eng_0_engtype_3D", "luid_0x00000000_0x0000C1F5_phys_0_eng_0"},
        {"pid_8_luid_0x0_0x1_phys_0_eng_3_engtype_VideoDecode", "luid_0x0_0x1_phys_0_eng_3"},
        {"no_engine_type_here", "no_engine_type_here"},
        {"_engtype_3D_then_luid_0x1", "_engtype_3D_then_luid_0x1"},  // luid after engtype: whole name
        {"luid_0x1_phys_0", "luid_0x1_phys_0"},
    };
    for (const auto& c : cases) EXPECT_EQ(engineKey(c.instance), c.key) << c.instance;
}

// engine(1, "0x0_0xA", 0) gives "pid_1_luid_0x0_0xA_phys_0_eng_0_engtype_3D".
std::string engine(int pid, const char* luid, int eng, const char* type = "3D") {
    return "pid_" + std::to_string(pid) + "_luid_" + luid + "_phys_0_eng_" + std::to_string(eng) + "_engtype_" + type;
}

TEST(GpuUtilisation, SumsProcessesPerEngineAndTakesTheBusiestEngine) {
    const char* a = "0x0_0xA";
    const char* b = "0x0_0xB";
    // Loads are added per engine key, the largest sum wins, and the result stops at 100: 80 + 45 =
    // 125 reads as 100. The fallback to all engines depends on whether the VRAM adapter has any
    // engine listed, not on its load, so an idle match gives 0 and not the other adapter's 90. Bad
    // readings are left out before adding: with -50 included, the last row would give -38 instead
    // of 12.
    struct Case {
        const char* what;
        instanceList engines;
        std::string vramAdapter;
        double want;
    } cases[] = {
        {"two processes on one engine add up", {{engine(1, a, 0), 30}, {engine(2, a, 0), 30}}, "", 60},
        {"two engines: the busier, not the sum", {{engine(1, a, 0), 40}, {engine(1, a, 1, "Copy"), 70}}, "", 70},
        {"capped at 100", {{engine(1, a, 0), 80}, {engine(2, a, 0), 45}}, "", 100},
        {"the VRAM adapter's engines only", {{engine(1, a, 0), 20}, {engine(2, b, 0), 90}}, "luid_0x0_0xA", 20},
        {"VRAM adapter without engines: all engines",
         {{engine(1, a, 0), 20}, {engine(2, b, 0), 90}},
         "luid_0x0_0xC",
         90},
        {"VRAM adapter idle at 0 still wins", {{engine(1, a, 0), 0}, {engine(2, b, 0), 90}}, "luid_0x0_0xA", 0},
        {"no engines", {}, "", 0},
        {"NaN and negative readings add nothing", {{engine(1, a, 0), kNaN}, {engine(2, a, 0), -50}, {engine(3, a, 0), 12}}, "", 12},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(gpuUtilisation(c.engines, c.vramAdapter), c.want) << c.what;
}

TEST(ChooseAdapter, ConfiguredPhysicalAndVirtual) {
    const instanceList rx = {{"Ethernet", 1000}, {"Wi-Fi", 0}, {"vEthernet (WSL)", 5000}, {"Bluetooth PAN", 7}};
    // Wi-Fi and Bluetooth are missing here, so an adapter found on one side only must count as 0
    // on the other.
    const instanceList tx = {{"Ethernet", 100}, {"vEthernet (WSL)", 50}};
    // Without a usable configured name, virtual adapters are passed over, which is why 5000 on
    // vEthernet does not beat 1000 on Ethernet. Traffic in either direction makes an adapter
    // active: Ethernet receiving 10 and Wi-Fi sending 5 are two active adapters, reported together
    // as 10 down and 5 up.
    struct Case {
        const char* what;
        instanceList rx, tx;
        std::string adapter;
        double down, up;
        // The one adapter counted, kAllAdapters when several were added up, or empty when none was
        // active.
        std::string used;
    } cases[] = {
        {"one active physical adapter names itself", rx, tx, "", 1000, 100, "Ethernet"},
        {"configured adapter, even a virtual one", rx, tx, "vEthernet (WSL)", 5000, 50, "vEthernet (WSL)"},
        {"configured adapter without sent figure sends 0", rx, tx, "Bluetooth PAN", 7, 0, "Bluetooth PAN"},
        {"configured adapter absent: automatic", rx, tx, "USB Modem", 1000, 100, "Ethernet"},
        {"two active physical adapters", {{"Ethernet", 10}, {"Wi-Fi", 0}}, {{"Wi-Fi", 5}}, "", 10, 5, std::string(kAllAdapters)},
        {"none active", {{"Ethernet", 0}, {"Wi-Fi", 0}}, {}, "", 0, 0, ""},
        {"only virtual traffic", {{"Ethernet", 0}, {"Teredo Tunneling", 99}}, {}, "", 0, 0, ""},
        {"absurd readings count as nothing", {{"Ethernet", kNaN}, {"Wi-Fi", -5}}, {{"Wi-Fi", 3}}, "", 0, 3, "Wi-Fi"},
    };
    for (const auto& c : cases) {
        adapterTraffic t = chooseAdapter(c.rx, c.tx, c.adapter);
        EXPECT_DOUBLE_EQ(t.down, c.down) << c.what;
        EXPECT_DOUBLE_EQ(t.up, c.up) << c.what;
        EXPECT_EQ(t.used, c.used) << c.what;
    }
}

// Readings from a successful collection with every counter still absent, so a test fills in only
// what it is about.
rawReadings collected() {
    rawReadings r;
    r.collected = true;
    return r;
}

TEST(AssembleSample, NothingReadGivesEveryNoValue) {
    sample s = assembleSample(rawReadings{}, "");
    EXPECT_EQ(s.CPU, -1);
    EXPECT_EQ(s.RAM, -1);
    EXPECT_EQ(s.GPU, -1);
    EXPECT_EQ(s.Down, -1);
    EXPECT_EQ(s.Up, -1);
    EXPECT_EQ(s.DiskR, -1);
    EXPECT_EQ(s.DiskW, -1);
    EXPECT_EQ(s.RAMUsed, 0u);
    EXPECT_EQ(s.RAMTotal, 0u);
    EXPECT_EQ(s.VRAMUsed, 0u);
    EXPECT_TRUE(s.Adapters.empty());
    EXPECT_TRUE(s.AdapterUsed.empty());
}

TEST(AssembleSample, MemoryWithoutCounters) {
    struct Case {
        // Total first, then available: 16,000 - 4,000 leaves 12,000 in use, which is 75 %.
        plat::MemoryStatus mem;
        double ram;
        uint64_t used;
    } cases[] = {
        {{16'000, 4'000}, 75, 12'000},
        {{0, 0}, -1, 0},               // a zero total is no reading
        {{8'000, 9'000}, 0, 0},        // more available than installed does not wrap
    };
    for (const auto& c : cases) {
        rawReadings r;  // not collected: the counters failed, memory still counts
        r.memory = c.mem;
        // The figure is there, but without the collected flag it must not reach the sample.
        r.cpu = 50;
        sample s = assembleSample(r, "");
        EXPECT_DOUBLE_EQ(s.RAM, c.ram);
        EXPECT_EQ(s.RAMUsed, c.used);
        EXPECT_EQ(s.CPU, -1);
    }
}

TEST(AssembleSample, AbsurdCpuAndDiskReadings) {
    const double inf = std::numeric_limits<double>::infinity();
    // A percentage has a top, so infinity can be shown as 100; a rate has none, so infinity is no
    // reading at all. Negative values become 0 in both. NaN needs a check of its own, since every
    // ordering comparison with it is false and limits alone would not catch it.
    struct Case {
        std::optional<double> reading;
        double cpu, disk;
    } cases[] = {
        {37.5, 37.5, 37.5},
        {135.2, 100, 135.2},  // turbo: above 100 % shows 100; rates are not capped
        {-3, 0, 0},
        {kNaN, -1, -1},
        {inf, 100, -1},
        {std::nullopt, -1, -1},
    };
    for (const auto& c : cases) {
        rawReadings r = collected();
        r.cpu = r.diskRead = r.diskWrite = c.reading;
        sample s = assembleSample(r, "");
        // -999 only labels the row without a reading in a failure message.
        EXPECT_DOUBLE_EQ(s.CPU, c.cpu) << c.reading.value_or(-999);
        EXPECT_DOUBLE_EQ(s.DiskR, c.disk) << c.reading.value_or(-999);
        EXPECT_DOUBLE_EQ(s.DiskW, c.disk) << c.reading.value_or(-999);
    }
}

TEST(AssembleSample, GpuFollowsTheAdapterWithMostDedicatedMemory) {
    rawReadings r = collected();
    // Adapter A holds 2e9 bytes against 512e6, so its engines count: 25 + 10 = 35, although B is
    // busier at 95. The NaN and negative entries must not win the search for the largest.
    r.gpuMemory = instanceList{{"luid_0x0_0xA_phys_0", 2e9}, {"luid_0x0_0xB_phys_0", 512e6}, {"bad", kNaN}, {"neg", -1}};
    r.gpuEngines = instanceList{{engine(1, "0x0_0xA", 0), 25}, {engine(2, "0x0_0xA", 0), 10}, {engine(3, "0x0_0xB", 0), 95}};
    sample s = assembleSample(r, "");
    EXPECT_EQ(s.VRAMUsed, 2'000'000'000u);
    EXPECT_DOUBLE_EQ(s.GPU, 35);
}

TEST(AssembleSample, VramTieGoesToTheLaterAdapter) {
    rawReadings r = collected();
    r.gpuMemory = instanceList{{"luid_0x0_0xA_phys_0", 1e9}, {"luid_0x0_0xB_phys_0", 1e9}};
    r.gpuEngines = instanceList{{engine(1, "0x0_0xA", 0), 80}, {engine(2, "0x0_0xB", 0), 15}};
    // 15 is B's load. An equal amount of memory has to replace the earlier adapter, or this would
    // read 80.
    EXPECT_DOUBLE_EQ(assembleSample(r, "").GPU, 15);
}

TEST(AssembleSample, GpuArrayMissingStaysUnavailable) {
    rawReadings r = collected();
    r.gpuMemory = instanceList{{"luid_0x0_0xA_phys_0", 1e9}};
    sample s = assembleSample(r, "");
    // An absent engine list means unknown, not idle. Memory comes from its own list and is
    // reported regardless.
    EXPECT_EQ(s.GPU, -1);
    EXPECT_EQ(s.VRAMUsed, 1'000'000'000u);
    r.gpuEngines = instanceList{};
    EXPECT_EQ(assembleSample(r, "").GPU, 0);  // the array read, with no engines busy
}

TEST(AssembleSample, NetworkNeedsBothArrays) {
    rawReadings r = collected();
    r.received = instanceList{{"Wi-Fi", 10}, {"Ethernet", 0}, {"vEthernet (WSL)", 3}};
    sample s = assembleSample(r, "");
    // With only one direction read, neither figure nor the adapter list is filled in, even though
    // the received names are known.
    EXPECT_EQ(s.Down, -1);
    EXPECT_TRUE(s.Adapters.empty());

    r.sent = instanceList{{"Wi-Fi", 4}};
    s = assembleSample(r, "");
    EXPECT_DOUBLE_EQ(s.Down, 10);
    EXPECT_DOUBLE_EQ(s.Up, 4);
    EXPECT_EQ(s.AdapterUsed, "Wi-Fi");
    // The list offers idle and virtual adapters as well. It is sorted by byte value, which puts
    // capitals before the small "v".
    EXPECT_EQ(s.Adapters, (std::vector<std::string>{"Ethernet", "Wi-Fi", "vEthernet (WSL)"}));
}

}  // namespace
