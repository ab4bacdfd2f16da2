/*
 * Checks ReadDataJson, which fills a DataSet from a JSON document, and DemoData, which fills one
 * with fixed sample values. The reader is strict, unlike the loading of the configuration: an
 * unknown key, a wrong type or a number out of range is an error that names the key. A time
 * without an offset needs a function that gives the local offset at an instant. The tests pass
 * their own, so results do not depend on the machine's time zone.
 */
#include <gtest/gtest.h>

#include "core/data_set/data_set.h"

namespace {

using std::chrono::system_clock;

// Central European time in 2026: +01:00, and +02:00 from 2026-03-29 01:00 UTC.
int32_t cet(system_clock::time_point t) {
    constexpr int64_t summer = 1774746000;  // 2026-03-29T01:00:00Z
    return system_clock::to_time_t(t) >= summer ? 7200 : 3600;
}

// Supplies the fixed zone, so the tests below name only the text and the target.
Error read(std::string_view json, DataSet& s) { return ReadDataJson(json, s, cet); }

}  // namespace

TEST(DataJson, ReadsEveryField) {
    DataSet s;
    Error err = read(R"({
      "now": "2027-01-01T00:00:05.25-05:30", "boot": "2026-12-31T23:00:00Z",
      "clock24": true, "secs": true, "net_bits": true, "galactic": true, "week_mon": true,
      "cpu": [1, 2.5], "ram": [3], "gpu": [], "down": [1e6], "up": [2e3], "disk_r": [5], "disk_w": [6],
      "ping_lan": [1.5], "ping_net": [-1, 20],
      "cpu_name": "Ryzen", "ram_sub": "3 of 16 GB", "gpu_sub": "Arc", "net_sub": "Wi-Fi",
      "home": {"lat": 52.4, "lon": 4.9, "label": "Amsterdam"},
      "dests": [{"lat": 1, "lon": 2, "label": "X", "count": 3, "fresh": 0.5, "flag": "tracker",
                 "host": "t.example", "proc": "a.exe +1"}],
      "conns": 12, "flagged": 1, "geo_status": "Locating\u2026", "anim": 3.5,
      "drives": [{"letter": "C:", "label": "System", "total": 18446744073709551615, "free": 0}],
      "ping_lan_name": "router 10.0.0.1", "ping_net_name": "1.1.1.1", "uptime": 90061.5
    })",
                             s);
    ASSERT_FALSE(err) << err.msg;
    const Data& d = s.D;
    // civil() applies the stored offset, so the fields read as written in the text, not as UTC.
    Civil now = d.Now.civil();
    EXPECT_EQ(now.Year, 2027);
    EXPECT_EQ(now.Second, 5);
    // The digits after the point are a fraction, not a count: .25 is 250,000,000 nanoseconds.
    EXPECT_EQ(d.Now.Nano, 250000000);
    // The minus sign covers hours and minutes together: -05:30 is -19800 seconds.
    EXPECT_EQ(d.Now.Offset, -(5 * 3600 + 30 * 60));
    EXPECT_EQ(d.Boot.Offset, 0);
    EXPECT_EQ(d.Boot.civil().Hour, 23);
    EXPECT_TRUE(d.Clock24 && d.Secs && d.NetBits && d.Galactic && d.WeekMon);
    EXPECT_EQ(std::vector<double>(d.CPU.begin(), d.CPU.end()), (std::vector<double>{1, 2.5}));
    EXPECT_TRUE(d.GPU.empty());
    EXPECT_EQ(d.PingNet.size(), 2u);
    EXPECT_EQ(d.PingNet[0], -1);
    EXPECT_EQ(d.DiskW[0], 6);
    EXPECT_EQ(d.NetSub, "Wi-Fi");
    ASSERT_TRUE(d.Home);
    EXPECT_EQ(d.Home->Label, "Amsterdam");
    ASSERT_EQ(d.Dests.size(), 1u);
    EXPECT_EQ(d.Dests[0].Count, 3);
    EXPECT_EQ(d.Dests[0].Proc, "a.exe +1");
    EXPECT_EQ(d.Conns, 12);
    EXPECT_EQ(d.GeoStatus, "Locating\u2026");
    ASSERT_EQ(d.Drives.size(), 1u);
    // The largest 64-bit value must arrive exactly, which a detour through double could not do.
    EXPECT_EQ(d.Drives[0].Total, UINT64_MAX);
    EXPECT_EQ(d.PingLANName, "router 10.0.0.1");
    // The text gives seconds and the field counts milliseconds, so 90061.5 becomes 90061500.
    EXPECT_EQ(d.Uptime.count(), 90061500);
}

TEST(DataJson, MissingKeysLeaveZeroValuesAndLongHistoriesKeepTheNewest) {
    DataSet s;
    std::string cpu = "[";
    for (int i = 0; i < 100; ++i) cpu += (i ? "," : "") + std::to_string(i);
    ASSERT_FALSE(read("{\"cpu\": " + cpu + "]}", s));
    // Of the values 0 to 99 the last 90 remain, so the first one kept is 10.
    ASSERT_EQ(s.D.CPU.size(), 90u);
    EXPECT_EQ(s.D.CPU.front(), 10);
    EXPECT_EQ(s.D.CPU.back(), 99);
    EXPECT_TRUE(s.D.RAM.empty());
    EXPECT_EQ(s.D.Now.Unix, 0);
    EXPECT_FALSE(s.D.Home);
    EXPECT_EQ(s.D.Uptime.count(), 0);

    DataSet empty;
    ASSERT_FALSE(read("{}", empty));
    EXPECT_TRUE(empty.D.Drives.empty());
}

// Each text has one fault, and the message must name its place with a path such as
// drives[0].total. Keys are matched with their case, so CPU is unknown here. Dates are checked
// against the calendar: 2026 is no leap year, which rules out 29 February.
TEST(DataJson, BadInputNamesTheKey) {
    struct Case {
        const char* json;
        // Text that must appear in the message; a key is given with its quotes, so a longer path
        // cannot pass for it.
        const char* mentions;
    } cases[] = {
        {"", "not a JSON document"},
        {"{\"cpu\": [1,", "not a JSON document"},
        {"[1, 2]", "object"},
        {"{\"cpu\": \"high\"}", "\"cpu\""},
        {"{\"cpu\": [1, \"2\"]}", "\"cpu[1]\""},
        {"{\"cpu\": [1, null]}", "\"cpu[1]\""},
        {"{\"clock24\": 1}", "\"clock24\""},
        {"{\"conns\": 1.5}", "\"conns\""},
        {"{\"conns\": 2147483648.0}", "\"conns\""},
        {"{\"drives\": [{\"total\": 1e300}]}", "\"drives[0].total\""},
        {"{\"drives\": [{\"total\": -1.0}]}", "\"drives[0].total\""},
        {"{\"drives\": [{\"total\": 9007199254740993.0}]}", "\"drives[0].total\""},
        {"{\"conns\": 3000000000}", "\"conns\""},
        {"{\"flagged\": 18446744073709551615}", "\"flagged\""},
        {"{\"uptime\": -1}", "\"uptime\""},
        {"{\"uptime\": \"1d\"}", "\"uptime\""},
        {"{\"drives\": [{\"letter\": \"C:\", \"total\": -5}]}", "\"drives[0].total\""},
        {"{\"drives\": [{\"letter\": \"C:\", \"size\": 5}]}", "\"drives[0].size\""},
        {"{\"drives\": {}}", "\"drives\""},
        {"{\"dests\": [{}, 7]}", "\"dests[1]\""},
        {"{\"home\": [1, 2]}", "\"home\""},
        {"{\"CPU\": [1]}", "\"CPU\""},
        {"{\"temperature\": 40}", "\"temperature\""},
        {"{\"now\": \"2026-03-14 15:09:26+01:00\"}", "\"now\""},
        {"{\"now\": \"2026-03-14T15:09\"}", "\"now\""},
        {"{\"now\": \"2026-03-14T15:09:26.\"}", "\"now\""},
        {"{\"now\": \"2026-02-29T15:09:26Z\"}", "\"now\""},
        {"{\"now\": \"2026-13-01T15:09:26Z\"}", "\"now\""},
        {"{\"now\": \"2026-03-14T24:00:00Z\"}", "\"now\""},
        {"{\"now\": \"2026-03-14T15:09:26.Z\"}", "\"now\""},
        {"{\"now\": \"2026-03-14T15:09:26+0100\"}", "\"now\""},
        {"{\"now\": \"2026-03-14T15:09:26Z junk\"}", "\"now\""},
        {"{\"boot\": 1700000000}", "\"boot\""},
    };
    for (const Case& c : cases) {
        // A fresh set for each case, so nothing read by an earlier one remains.
        DataSet s;
        Error err = read(c.json, s);
        EXPECT_TRUE(err) << c.json;
        EXPECT_NE(err.msg.find(c.mentions), std::string::npos) << c.json << " -> " << err.msg;
    }
}

// A count written with a point or an exponent is accepted when its value is whole and fits the
// field. For drive sizes the largest such number taken here is 2^53 - 1, while 2^53 + 1 is refused
// in the table above because a double cannot hold it.
TEST(DataJson, WholeNumbersWithAZeroFraction) {
    DataSet s;
    Error err = read(R"({"conns": 12.0, "flagged": 1e2,
      "drives": [{"total": 500000000000.0, "free": 0.0}, {"total": -0.0, "free": 9007199254740991.0}]})",
                     s);
    ASSERT_FALSE(err) << err.msg;
    EXPECT_EQ(s.D.Conns, 12);
    EXPECT_EQ(s.D.Flagged, 100);
    ASSERT_EQ(s.D.Drives.size(), 2u);
    EXPECT_EQ(s.D.Drives[0].Total, 500000000000u);
    // Negative zero is whole and equals 0, so the check for negative numbers must let it through.
    EXPECT_EQ(s.D.Drives[1].Total, 0u);
    EXPECT_EQ(s.D.Drives[1].Free, 9007199254740991u);
}

// The reader has to find the offset from a local time although the function takes an instant.
// 01:30 on the day of the switch is 00:30 UTC, half an hour before it, so +01:00 holds; 03:30 is
// 01:30 UTC, half an hour after, so +02:00 holds.
TEST(DataJson, TimesWithoutAnOffsetAreLocal) {
    // Each side of the switch to summer time, where the zone's offset changes.
    struct Case {
        const char* time;
        int64_t unix;
        int32_t offset;
    } cases[] = {
        {"2026-03-14T15:09:26", 1773497366, 3600},
        {"2026-03-29T01:30:00", 1774744200, 3600},
        {"2026-03-29T03:30:00", 1774747800, 7200},
        {"2026-07-01T12:00:00.5", 1782900000, 7200},
        // Beyond the years the system clock can count in nanoseconds.
        {"4052-03-14T15:09:26", 65707938566, 7200},
        {"0001-01-01T00:00:00", -62135600400, 3600},
    };
    for (const Case& c : cases) {
        DataSet s;
        ASSERT_FALSE(read(std::string("{\"now\": \"") + c.time + "\"}", s)) << c.time;
        EXPECT_EQ(s.D.Now.Unix, c.unix) << c.time;
        EXPECT_EQ(s.D.Now.Offset, c.offset) << c.time;
    }
    DataSet s;
    ASSERT_FALSE(read(R"({"boot": "2026-07-01T12:00:00.5"})", s));
    // The fraction survives the local time conversion, here as half a second.
    EXPECT_EQ(s.D.Boot.Nano, 500000000);
    EXPECT_EQ(s.D.Boot.civil().Hour, 12);
}

// Two separate fills must agree, so the sample cannot depend on the clock or on unseeded random
// numbers.
TEST(DemoData, FullHistoriesAtAFixedInstant) {
    DataSet a, b;
    DemoData(a);
    DemoData(b);
    EXPECT_EQ(a.D.CPU.size(), 90u);
    EXPECT_EQ(a.D.PingNet.size(), 90u);
    EXPECT_EQ(a.D.Now.Unix, b.D.Now.Unix);
    EXPECT_TRUE(std::equal(a.D.Down.begin(), a.D.Down.end(), b.D.Down.begin(), b.D.Down.end()));
    // Uptime is in milliseconds and the two times are in seconds, hence the division.
    EXPECT_EQ(a.D.Now.Unix - a.D.Boot.Unix, a.D.Uptime.count() / 1000);
}
