/*
 * Checks how the CPU name, the graphics card and the fixed drives are read, by filling the fake
 * platform's registry and drive list and then calling the functions under test. Small builders
 * make registry values of different types, and the fixture turns them into display adapter
 * sub-keys, listed in the order of the calls. The fake's state is shared by the whole process, so
 * the fixture clears it around its tests. The tests that only pass plain arguments do without the
 * fixture.
 */
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "services/sampling/system_info.h"

namespace {

namespace fake = plat::fake;
using plat::RegValue;

const std::string kClass = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
const std::string kCpu = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

RegValue text(std::string s) {
    RegValue v;
    v.type = RegValue::String;
    v.text = std::move(s);
    return v;
}
RegValue integer(uint64_t n) {
    RegValue v;
    v.type = RegValue::Integer;
    v.number = n;
    return v;
}
RegValue binary(std::vector<uint8_t> b) {
    RegValue v;
    v.type = RegValue::Binary;
    v.bytes = std::move(b);
    return v;
}

struct SystemInfo : ::testing::Test {
    // Cleared before as well as after, so that state left by a test outside this fixture can't
    // leak in.
    void SetUp() override { fake::reset(); }
    void TearDown() override { fake::reset(); }

    // One display adapter sub-key with its description and memory values.
    static void adapter(const std::string& sub, std::optional<RegValue> desc,
                        std::vector<std::pair<std::string, RegValue>> values = {}) {
        auto& s = fake::sys();
        // The sub-key is listed even without a description, so an empty `desc` gives an adapter
        // that is found but has no readable name.
        s.subKeys[{plat::Hive::LocalMachine, kClass}].push_back(sub);
        const std::string key = kClass + "\\" + sub;
        if (desc) s.registry[{plat::Hive::LocalMachine, key, "DriverDesc"}] = *desc;
        for (auto& [name, v] : values) s.registry[{plat::Hive::LocalMachine, key, name}] = v;
    }
};

TEST_F(SystemInfo, CpuNameTrimmedOrEmpty) {
    EXPECT_EQ(cpuName(), "");
    fake::sys().registry[{plat::Hive::LocalMachine, kCpu, "ProcessorNameString"}] = text("  Fast CPU 9000 @ 4.2GHz \t");
    EXPECT_EQ(cpuName(), "Fast CPU 9000 @ 4.2GHz");
    // Replaces the text under the same name with a number: a value of the wrong type gives an
    // empty name, not "7".
    fake::sys().registry[{plat::Hive::LocalMachine, kCpu, "ProcessorNameString"}] = integer(7);
    EXPECT_EQ(cpuName(), "");
}

// Eight bytes or more are read as a little-endian 64-bit number and the rest is ignored: 00 00 00
// 80 02 00 00 00 is 0x280000000, or 10 GiB, with or without the FF behind it. Fewer than four
// bytes give 0.
TEST(MemorySizeFromBytes, EightFourOrNothing) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint64_t want;
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x00, 0xFF}, 0x0280000000},
        {{0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x00}, 0x0280000000},
        {{0x00, 0x00, 0x00, 0x40, 0x07}, 0x40000000},  // 4 to 7 bytes: a 32-bit number
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},
        {{0x01, 0x02, 0x03}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(memorySizeFromBytes(c.bytes), c.want) << c.bytes.size() << " bytes";
}

// The qword value wins over MemorySize, here 8 GiB over 1 byte. In the 8-byte binary the fifth
// byte is 1, which makes 1 << 32. A size that can't be used gives 0 but must not cost the adapter
// its name.
TEST_F(SystemInfo, GpuMemoryFromEachValueForm) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, RegValue>> values;
        uint64_t want;
    } cases[] = {
        {"qword size first", {{"HardwareInformation.qwMemorySize", integer(8ull << 30)}, {"HardwareInformation.MemorySize", integer(1)}}, 8ull << 30},
        {"binary 8 bytes", {{"HardwareInformation.MemorySize", binary({0, 0, 0, 0, 1, 0, 0, 0})}}, 1ull << 32},
        {"binary 4 bytes", {{"HardwareInformation.MemorySize", binary({0, 0, 0, 0x20})}}, 0x20000000},
        {"binary too short", {{"HardwareInformation.MemorySize", binary({1, 2})}}, 0},
        {"integer size", {{"HardwareInformation.MemorySize", integer(0x10000000)}}, 0x10000000},
        {"text size is no size", {{"HardwareInformation.MemorySize", text("4096")}}, 0},
        {"no size", {}, 0},
    };
    for (const auto& c : cases) {
        // adapter() appends to the sub-key list, so without this the adapters of earlier cases
        // would still compete with this one.
        fake::reset();
        adapter("0000", text("Maker Graphics 5"), c.values);
        gpuDesc g = gpuInfo();
        EXPECT_EQ(g.name, "Maker Graphics 5") << c.what;
        EXPECT_EQ(g.vram, c.want) << c.what;
    }
}

// The first three have 64 GiB and would win on memory, so only their descriptions can rule them
// out; "REMOTE" in capitals is caught too. "Properties" has a good name and 99 GiB, so it can only
// fall out for its sub-key name. 0004 and 0005 tie at 4 GiB, and the earlier one stays.
TEST_F(SystemInfo, GpuChoiceSkipsBasicRemoteVirtualAndKeepsTheFirstOfEquals) {
    adapter("0000", text("Microsoft Basic Display Adapter"), {{"HardwareInformation.qwMemorySize", integer(64ull << 30)}});
    adapter("0001", text("Maker REMOTE Display"), {{"HardwareInformation.qwMemorySize", integer(64ull << 30)}});
    adapter("0002", text("Virtual GPU"), {{"HardwareInformation.qwMemorySize", integer(64ull << 30)}});
    adapter("Properties", text("Huge Card"), {{"HardwareInformation.qwMemorySize", integer(99ull << 30)}});
    adapter("0003", std::nullopt, {{"HardwareInformation.qwMemorySize", integer(99ull << 30)}});  // unreadable
    adapter("0004", text("First Card"), {{"HardwareInformation.qwMemorySize", integer(4ull << 30)}});
    adapter("0005", text("Second Card"), {{"HardwareInformation.qwMemorySize", integer(4ull << 30)}});
    adapter("0006", text("Small Card"), {{"HardwareInformation.qwMemorySize", integer(1ull << 30)}});
    gpuDesc g = gpuInfo();
    EXPECT_EQ(g.name, "First Card");
    EXPECT_EQ(g.vram, 4ull << 30);
}

// Sizes from different value forms are compared as byte counts: 512 MiB from the qword against 2
// << 32, or 8 GiB, from the binary.
TEST_F(SystemInfo, GpuLargerMemoryReplacesAnEarlierChoice) {
    adapter("0000", text("Integrated"), {{"HardwareInformation.qwMemorySize", integer(512ull << 20)}});
    adapter("0001", text("Discrete"), {{"HardwareInformation.MemorySize", binary({0, 0, 0, 0, 2, 0, 0, 0})}});
    EXPECT_EQ(gpuInfo().name, "Discrete");
}

TEST_F(SystemInfo, NoDisplayClassKey) {
    gpuDesc g = gpuInfo();
    EXPECT_EQ(g.name, "");
    EXPECT_EQ(g.vram, 0u);
}

// D: has a total of 0 and is dropped without leaving a gap, so E: moves up to index 1.
TEST_F(SystemInfo, FixedDrivesKeepOrderAndLeaveOutEmptyOnes) {
    fake::sys().drives = {{"C:\\", "System", 500, 100}, {"D:\\", "", 0, 0}, {"E:\\", "Data", 2000, 1500}};
    std::vector<DriveInfo> d = fixedDrives();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].Letter, "C:");
    EXPECT_EQ(d[0].Label, "System");
    EXPECT_EQ(d[0].Total, 500u);
    EXPECT_EQ(d[0].Free, 100u);
    EXPECT_EQ(d[1].Letter, "E:");
}

// "/" keeps its separator, since nothing would be left without it.
TEST(DriveName, IsTheRootWithoutItsClosingSeparator) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\", "C:"}, {"/", "/"}, {"/home", "/home"}, {"/mnt/data/", "/mnt/data"}, {"", ""},
    };
    for (const auto& [root, name] : cases) EXPECT_EQ(driveName(root), name) << root;
}

}  // namespace
