// The snapshot every renderer reads: its sub-texts and what is read for it
// only while a piece shows it.
#include "app_fixture.h"

using namespace std::chrono;

namespace {

constexpr double GiB = double(1ull << 30);

// The product is cut to whole bytes, a loss far too small to show in one decimal.
uint64_t gib(double n) { return uint64_t(n * GiB); }

}  // namespace

// Each figure chooses its decimals separately: from ten up it is a whole number, so 31.9 becomes
// 32, and below ten it keeps one decimal, as 7.9 does. 9.96 is below ten and therefore prints as
// 10.0. Without a total there is no text at all.
TEST(RamSub, UsedOfTotalInGigabytes) {
    struct {
        double used, total;
        const char* text;
    } cases[] = {
        {12, 31.9, "12 of 32 GB"},
        {3.3, 7.9, "3.3 of 7.9 GB"},
        {9.96, 16, "10.0 of 16 GB"},  // the quotient decides the decimals, not its rounding
        {0, 0, ""},
        {4, 0, ""},
    };
    for (const auto& c : cases) {
        sample s;
        s.RAMUsed = gib(c.used);
        s.RAMTotal = gib(c.total);
        EXPECT_EQ(ramSub(s), c.text) << c.used << " of " << c.total;
    }
}

// A total of 0 drops only the part after the slash, while a use of 0 drops the memory text even if
// the total is known. The dot appears only between two parts that are both there.
TEST(GpuSub, NameAndVideoMemory) {
    struct {
        const char* name;
        double used, total;
        const char* text;
    } cases[] = {
        {"Radeon RX 6600", 1.2, 8, "Radeon RX 6600 \u00B7 1.2 / 8.0 GB"},
        {"", 1.2, 0, "1.2 GB"},
        {"", 1.2, 8, "1.2 / 8.0 GB"},
        {"Radeon RX 6600", 1.2, 0, "Radeon RX 6600 \u00B7 1.2 GB"},
        {"Radeon RX 6600", 0, 8, "Radeon RX 6600"},
        {"", 0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gpuSub(c.name, gib(c.used), gib(c.total)), c.text) << c.name << " " << c.used << " " << c.total;
}

TEST_F(AppTest, SnapshotCarriesTheSampleAndTheClock) {
    fk::sys().utcOffset = 3600;
    start();
    fireTick();
    const Data& d = a->d;
    // 16 GB in all less 10 GB available leaves 6.0 in use.
    EXPECT_EQ(d.RAMSub, "6.0 of 16 GB");
    EXPECT_EQ(d.NetSub, "Ethernet");
    EXPECT_EQ(d.Now.Unix, 1741944413);
    EXPECT_EQ(d.Now.Offset, 3600);
    EXPECT_EQ(d.Uptime, 3'600'000ms);
    // The uptime of 3,600,000 ms is 3600 seconds, so the boot lies that far before now.
    EXPECT_EQ(d.Boot.Unix, d.Now.Unix - 3600);
    EXPECT_EQ(d.Anim, 0);
    advance(1500ms);
    fireTick();
    EXPECT_DOUBLE_EQ(a->d.Anim, 1.5);
}

TEST_F(AppTest, AdapterNameFollowsTheAdapterInUse) {
    start();
    fireTick();
    EXPECT_EQ(a->d.NetSub, "Ethernet");
    {
        // The program's own threads may use the fake machine meanwhile, so both counters change
        // under one lock.
        std::lock_guard lock(fk::mutex());
        fk::sys().arrays[std::string(kReceivedPath)] = std::vector<fk::Instance>{{"Intel(R) Wi-Fi 6 AX201", 9e5}};
        fk::sys().arrays[std::string(kSentPath)] = std::vector<fk::Instance>{{"Intel(R) Wi-Fi 6 AX201", 1e4}};
    }
    advance(1s);
    fireTick();
    EXPECT_EQ(a->d.NetSub, "Intel Wi-Fi 6 AX201");
}

TEST_F(AppTest, GeolocationIsReadOnlyWithAMapPiece) {
    writeConfig(R"({"pieces":[{"id":1,"source":"cpu","parts":["label","value","graph"]}],"next_id":2})");
    start();
    // These marks are put in by hand; a tick that read the geolocation service would overwrite
    // them.
    a->d.GeoStatus = "kept";
    a->d.Conns = 7;
    fireTick();
    EXPECT_EQ(a->d.GeoStatus, "kept");
    EXPECT_EQ(a->d.Conns, 7);
    EXPECT_FALSE(a->spot) << "no spotter without a map";
}

TEST_F(AppTest, SpotterStaysOffWhenTurnedOff) {
    writeConfig(R"({"spotter_off":true,"pieces":[{"id":1,"source":"geo","parts":["graph"]}],"next_id":2})");
    start();
    fireTick();
    EXPECT_FALSE(a->spot);
    EXPECT_FALSE(a->d.GeoStatus.empty());  // the service's own status
}

TEST_F(AppTest, DrivesAreReadAtMostEveryTenSecondsWhileShown) {
    fk::sys().drives = {{"C:\\", "System", 500ull << 30, 100ull << 30}};
    writeConfig(R"({"pieces":[{"id":1,"source":"disk","parts":["label","value","graph"]}],"next_id":2})");
    start();
    // The first reading happens during start-up, before any tick, and the ten seconds count from
    // it.
    ASSERT_EQ(a->d.Drives.size(), 1u);
    EXPECT_EQ(a->d.Drives[0].Letter, "C:");

    fk::sys().drives.push_back({"D:\\", "Data", 900ull << 30, 800ull << 30});
    advance(10s);
    fireTick();
    EXPECT_EQ(a->d.Drives.size(), 1u) << "ten seconds are not more than ten";
    advance(1ms);
    fireTick();
    EXPECT_EQ(a->d.Drives.size(), 2u);
}
