/*
 * Feeds known sample histories to the functions that turn measurements into drawable series and
 * checks the resulting bars, texts, scales and colours. Samples run from oldest to newest: each
 * becomes a bar between 0 and 1, and the newest one also gives the current value and the printed
 * number. The first tests call the percent, rate and latency builders directly. The later ones
 * fill a Data and go through sourceInfo, which picks title, sub-title and series by source name,
 * or through driveSeries for disk usage.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "gfx/color/ptheme.h"
#include "render/piece/series.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Stands where there is no number to print: an empty history, or a newest percent or rate sample
// that is negative or not finite downwards.
constexpr const char* dash = "\u2013";

// A and A2 differ so that a test can tell which of the two a series took; the other members keep
// their defaults.
PTheme theme() {
    PTheme th;
    th.A = {200, 100, 0, 255};
    th.A2 = {0, 100, 200, 255};
    return th;
}

}  // namespace

// Percent samples are divided by 100 and clamped to 0..1, so 130 becomes 1 and -5 becomes 0. The
// number comes from the newest sample after the upper clamp, hence "100" for 130, and 42.5 prints
// as "42" while cur keeps 0.425.
TEST(PctSeries, ScalesClampsAndFormatsTheNewestSample) {
    struct Case {
        std::vector<double> hist;
        std::vector<double> want;
        const char* num;
        double cur;
    } cases[] = {
        {{50, 130}, {0.5, 1}, "100", 1},
        {{20, 130, -5}, {0.2, 1, 0}, dash, 0},  // a negative newest sample has no number
        {{-5, 42.5}, {0, 0.425}, "42", 0.425},
        {{10, kNaN}, {0.1, 0}, dash, 0},
        {{kInf}, {1}, "100", 1},
        {{-kInf}, {0}, dash, 0},
        {{}, {}, dash, 0},
    };
    for (const Case& c : cases) {
        series s = pctSeries(c.hist, theme());
        // The comparison is exact and a NaN never equals anything, so a NaN that slipped through
        // into the bars would fail here.
        EXPECT_EQ(s.hist, c.want);
        EXPECT_EQ(s.num, c.num);
        EXPECT_DOUBLE_EQ(s.cur, c.cur);
        EXPECT_EQ(s.unit, "%");
        EXPECT_TRUE(s.warn);
        EXPECT_FALSE(s.overlay);
        EXPECT_EQ(s.col, theme().A);
    }
}

TEST(PctSeries, KeepsAFullHistory) {
    std::vector<double> h(90);
    // Each sample equals its index, so dropping or shifting even one of the 90 would change
    // hist[89] or the number.
    for (size_t i = 0; i < h.size(); ++i) h[i] = double(i);
    series s = pctSeries(h, theme());
    ASSERT_EQ(s.hist.size(), 90u);
    EXPECT_DOUBLE_EQ(s.hist[89], 0.89);
    EXPECT_EQ(s.num, "89");
}

// The top of the scale is at least 100000, even for an idle line, which also avoids dividing by
// zero. Bytes step by 1024, so it reads 100000 / 1024 = 97.7 KB/s; the bit form reads a round 100
// Kb/s.
TEST(RateSeries, ScaleNeverBelowTheMinimum) {
    const double zeros[] = {0, 0, 0};
    series s = rateSeries(zeros, false, theme().A, "DN");
    EXPECT_EQ(s.scale, "97.7 KB/s");
    EXPECT_EQ(s.num, "0");
    EXPECT_EQ(s.unit, "B/s");
    EXPECT_EQ(s.cur, 0);
    EXPECT_EQ(s.tag, "DN");
    EXPECT_FALSE(s.warn);
    EXPECT_EQ(rateSeries(zeros, true, theme().A, "DN").scale, "100 Kb/s");

    // With no samples the scale text is still there, but the unit is dropped along with the
    // number.
    series empty = rateSeries({}, false, theme().A2, "UP");
    EXPECT_EQ(empty.num, dash);
    EXPECT_EQ(empty.unit, "");
    EXPECT_EQ(empty.cur, 0);
    EXPECT_EQ(empty.scale, "97.7 KB/s");
    EXPECT_EQ(empty.col, theme().A2);
}

TEST(RateSeries, ScalesToTheNiceTopOfTheHistory) {
    const double h[] = {0, 150000, 300000, 100000};
    series s = rateSeries(h, false, theme().A, "DN");
    EXPECT_EQ(s.scale, "488 KB/s");  // top 500000
    // Each bar is its sample over the top: 150000 / 500000 = 0.3. The largest sample, 300000,
    // reaches only 0.6 because the top is rounded up.
    EXPECT_EQ(s.hist, (std::vector<double>{0, 0.3, 0.6, 0.2}));
    EXPECT_DOUBLE_EQ(s.cur, 0.2);
    EXPECT_EQ(s.num, "97.7");
    EXPECT_EQ(s.unit, "KB/s");
}

// Only 50000 counts for the top, which therefore stays at the least value of 100000 and gives 0.5.
// Infinity still draws as a full bar, NaN and -1 as empty ones, and the newest sample being -1
// leaves no number.
TEST(RateSeries, BadSamplesStayOutOfTheScale) {
    const double h[] = {50000, kInf, kNaN, -1};
    series s = rateSeries(h, false, theme().A, "DN");
    EXPECT_EQ(s.scale, "97.7 KB/s");
    EXPECT_EQ(s.hist, (std::vector<double>{0.5, 1, 0, 0}));
    EXPECT_EQ(s.num, dash);
}

TEST(MsSeries, LostRepliesAreFullBars) {
    const double h[] = {4.56, -1, 12.4};
    series s = msSeries(h, theme().A, "NET", 50);
    EXPECT_EQ(s.hist, (std::vector<double>{4.56 / 50, 1, 12.4 / 50}));
    EXPECT_EQ(s.num, "12");
    EXPECT_EQ(s.unit, "ms");
    EXPECT_DOUBLE_EQ(s.cur, 12.4 / 50);
    EXPECT_EQ(s.scale, "50 ms");
    EXPECT_TRUE(s.overlay);
    EXPECT_FALSE(s.warn);

    const double small[] = {4.56};
    EXPECT_EQ(msSeries(small, theme().A, "NET", 10).num, "4.6");
    const double lost[] = {3, -1};
    series l = msSeries(lost, theme().A, "NET", 10);
    // A lost newest reply has a text of its own, apart from the dash of an empty history, and cur
    // is 1 to match the full bar.
    EXPECT_EQ(l.num, "LOST");
    EXPECT_EQ(l.unit, "");
    EXPECT_EQ(l.cur, 1);
    series none = msSeries({}, theme().A, "LAN", 10);
    EXPECT_EQ(none.num, dash);
    EXPECT_EQ(none.unit, "");
    EXPECT_EQ(none.cur, 0);
}

TEST(SourceInfo, TitlesSubTitlesAndSeries) {
    const double cpu[] = {10}, gpu[] = {20}, ram[] = {30}, down[] = {1000}, up[] = {2000};
    Data d;
    d.CPU = cpu;
    d.GPU = gpu;
    d.RAM = ram;
    d.Down = down;
    d.Up = up;
    d.CPUName = "Ryzen 7 5800X";
    d.RAMSub = "7.9 / 16 GB";
    d.GPUSub = "RTX 3080";
    d.NetSub = "Ethernet";
    d.NetBits = true;
    struct Case {
        const char* source;
        const char* title;
        const char* sub;
        std::vector<std::string> tags;
    } cases[] = {
        {"cpu", "CPU", "Ryzen 7 5800X", {""}},
        {"ram", "MEMORY", "7.9 / 16 GB", {""}},
        {"gpu", "GPU", "RTX 3080", {""}},
        {"sys", "SYSTEMS", "", {"CPU", "GPU", "RAM"}},
        {"net", "NETWORK", "Ethernet", {"DN", "UP"}},
        {"geo", "TRAFFIC", "0 connections \u00b7 0 locations", {}},
        {"disk", "DRIVES", "", {"RD", "WR"}},
        {"ping", "LATENCY", "", {"NET"}},
        {"clock", "", "", {}},
        {"nonsense", "", "", {}},
    };
    // Sources without samples still get their series: "disk" has RD and WR and "ping" has NET
    // though Data holds nothing for them. Unknown names give empty texts and no series.
    for (const Case& c : cases) {
        SourceInfo si = sourceInfo(c.source, d, theme());
        EXPECT_EQ(si.title, c.title) << c.source;
        EXPECT_EQ(si.sub, c.sub) << c.source;
        std::vector<std::string> tags;
        for (const series& s : si.ser) tags.push_back(s.tag);
        EXPECT_EQ(tags, c.tags) << c.source;
    }

    SourceInfo sys = sourceInfo("sys", d, theme());
    EXPECT_EQ(sys.ser[1].num, "20");  // GPU second
    SourceInfo net = sourceInfo("net", d, theme());
    EXPECT_EQ(net.ser[0].unit, "Kb/s");
    EXPECT_EQ(net.ser[0].col, theme().A);
    EXPECT_EQ(net.ser[1].col, theme().A2);
}

// Places are counted by distinct label, so Paris twice and Oslo make 2, while the connection count
// is Conns itself. The flagged part appears once Flagged is not zero.
TEST(SourceInfo, TrafficCountsDistinctPlacesAndFlags) {
    Data d;
    d.Conns = 7;
    d.Dests = {{.Label = "Paris"}, {.Label = "Oslo"}, {.Label = "Paris"}};
    EXPECT_EQ(sourceInfo("geo", d, theme()).sub, "7 connections \u00b7 2 locations");
    d.Flagged = 3;
    EXPECT_EQ(sourceInfo("geo", d, theme()).sub, "7 connections \u00b7 2 locations \u00b7 3 flagged");
}

TEST(SourceInfo, LatencyScaleSeriesAndLoss) {
    const double net[] = {12, -1, 35, -1}, lan[] = {1.5, 2};
    Data d;
    d.PingNet = net;
    d.PingNetName = "1.1.1.1";
    SourceInfo si = sourceInfo("ping", d, theme());
    ASSERT_EQ(si.ser.size(), 1u);  // no router samples: NET only
    // The largest answered sample is 35, which leads to a top of 50.
    EXPECT_EQ(si.ser[0].scale, "50 ms");
    EXPECT_EQ(si.ser[0].num, "LOST");
    EXPECT_EQ(si.sub, "1.1.1.1 \u00b7 50% loss");

    d.PingLAN = lan;
    d.PingLANName = "192.168.1.1";
    si = sourceInfo("ping", d, theme());
    ASSERT_EQ(si.ser.size(), 2u);
    EXPECT_EQ(si.ser[1].tag, "LAN");
    EXPECT_EQ(si.ser[1].num, "2.0");
    EXPECT_EQ(si.ser[1].col, theme().A2);
    // The loss is that of the NET samples alone, 2 of 4. Counting the two LAN replies as well
    // would give 2 of 6.
    EXPECT_EQ(si.sub, "192.168.1.1 \u00b7 1.1.1.1 \u00b7 50% loss");

    const double allLost[] = {-1, -1, -1};
    d.PingNet = allLost;
    d.PingLAN = {};
    d.PingLANName.clear();
    si = sourceInfo("ping", d, theme());
    EXPECT_EQ(si.ser[0].hist, (std::vector<double>{1, 1, 1}));
    // With no answered sample to scale by, the top falls back to 10 ms.
    EXPECT_EQ(si.ser[0].scale, "10 ms");
    EXPECT_EQ(si.sub, "1.1.1.1 \u00b7 100% loss");

    const double slow[] = {4000, 6000};
    d.PingNet = slow;
    // The top stops at 5000 ms even though a sample of 6000 lies above it.
    EXPECT_EQ(sourceInfo("ping", d, theme()).ser[0].scale, "5000 ms");
}

TEST(DriveSeries, UsagePerDriveAtMostFour) {
    constexpr uint64_t G = 1ull << 30;
    Data d;
    EXPECT_TRUE(driveSeries(d, theme()).empty());
    EXPECT_EQ(sourceInfo("disk", d, theme()).sub, "");

    // Eight drives, C: to J:, each with 75 of 100 GB used.
    for (char letter = 'C'; letter < 'C' + 8; ++letter)
        d.Drives.push_back({std::string(1, letter) + ":", "", 100 * G, 25 * G});
    d.Drives[1].Total = 0;  // listed in the sub-title, left out of the series
    d.Drives[1].Free = 5 * G;
    std::vector<series> s = driveSeries(d, theme());
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].tag, "C:");
    EXPECT_EQ(s[1].tag, "E:");
    EXPECT_EQ(s[3].tag, "G:");
    EXPECT_DOUBLE_EQ(s[0].cur, 0.75);
    EXPECT_EQ(s[0].hist, std::vector<double>{0.75});
    EXPECT_EQ(s[0].num, "75");
    EXPECT_EQ(s[0].scale, "25 GB free");
    EXPECT_TRUE(s[0].warn);
    // The sub-title names the first three drives, D: included, whereas the series skip D: because
    // usage cannot be worked out from a total of 0.
    EXPECT_EQ(sourceInfo("disk", d, theme()).sub, "C: 25 GB free \u00b7 D: 5.0 GB free \u00b7 E: 25 GB free");
}
