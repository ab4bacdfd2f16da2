// The gallery's machine: a mid-range desktop a few days after its last
// restart, on a fixed Friday morning, doing a little of everything.
#include <algorithm>
#include <cmath>

#include "core/data_set/data_set.h"
#include "core/localtime.h"

namespace {

// Made 64-bit so that the drive sizes multiply in 64 bits: 1863 * GiB is about 2.0e12, far past a
// 32-bit range.
constexpr uint64_t GiB = uint64_t(1) << 30;

// A repeatable jitter in [-1, 1] for sample i of series k.
double jitter(int i, int k) {
    // The arithmetic is unsigned, so it wraps by definition and gives the same bits on each run.
    // Adding 1 to k keeps sample 0 of series 0 from hashing to plain zero.
    uint32_t h = uint32_t(i) * 2654435761u ^ uint32_t(k + 1) * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    // The remainder is 0 to 2000, so the result moves in steps of 0.001: a remainder of 500 gives
    // -0.5.
    return double(h % 2001) / 1000.0 - 1;
}

template <class F>
void fill(Hist& h, F value) {
    h.V.clear();
    for (int i = 0; i < int(Hist::kCap); ++i) h.append(value(i));
}

// Leaves Flag and Host at their defaults; DemoData sets them afterwards on the two entries that
// need them.
GeoPoint place(double lat, double lon, const char* label, int count, double fresh, const char* proc) {
    GeoPoint g;
    g.Lat = lat;
    g.Lon = lon;
    g.Label = label;
    g.Count = count;
    g.Fresh = fresh;
    g.Proc = proc;
    return g;
}

}  // namespace

void DemoData(DataSet& s) {
    Data& d = s.D;
    // This resets the history views too, so link() has to run again before D is used; that happens
    // once the histories are filled.
    d = Data{};
    d.Now = LocalTime::FromCivil(2026, 5, 15, 10, 8, 36, 250000000, 2 * 3600);
    d.Clock24 = true;
    d.Secs = true;
    d.NetBits = true;
    d.Galactic = true;

    // Compiling in bursts over a calm base load; the graphics card busy
    // with a video; memory filling slowly.
    fill(s.CPU, [](int i) {
        // Positions 19 to 29 of each 30 samples form one hump: the angle goes from 0.26 to 2.86,
        // below pi, so the sine stays positive and peaks near position 24.
        double burst = (i % 30 > 18) ? 38 * std::sin((i % 30 - 18) * 0.26) : 0;
        return std::clamp(22 + 9 * std::sin(i * 0.21) + burst + 4 * jitter(i, 0), 1.0, 100.0);
    });
    fill(s.GPU, [](int i) { return std::clamp(58 + 12 * std::sin(i * 0.13 + 1) + 6 * jitter(i, 1), 0.0, 100.0); });
    fill(s.RAM, [](int i) { return 37.5 + i * 0.02 + 0.3 * jitter(i, 2); });
    // A download of about 60 Mb/s that tails off, with chatty uploads.
    fill(s.Down, [](int i) {
        // In bytes per second: 7.2e6 * 8 is 57.6 Mb/s. From sample 60 on the base is at most 5e5,
        // and the second jitter can pull the sum below zero, hence the max.
        double base = i < 60 ? 7.2e6 + 1.1e6 * std::sin(i * 0.4) : 2.5e5 * (1 + jitter(i, 3));
        return std::max(0.0, base + 4e5 * jitter(i, 4));
    });
    fill(s.Up, [](int i) { return std::max(0.0, 1.6e5 + 1.2e5 * std::sin(i * 0.31) + 6e4 * jitter(i, 5)); });
    // No clamp is needed, as jitter is at least -1: the bursts, 4 samples in 17, stay at or above
    // 4.2e7 * 0.2 = 8.4e6, and the rest at or above 0.
    fill(s.DiskR, [](int i) { return i % 17 < 4 ? 4.2e7 * (1.2 + jitter(i, 6)) : 8e5 * (1 + jitter(i, 7)); });
    fill(s.DiskW, [](int i) { return std::max(0.0, 2.4e6 + 1.9e6 * std::sin(i * 0.19) + 1e6 * jitter(i, 8)); });
    fill(s.PingNet, [](int i) { return (i == 41 || i == 77) ? -1 : 14 + 3 * std::sin(i * 0.5) + 2.5 * jitter(i, 9); });
    fill(s.PingLAN, [](int i) { return 1.1 + 0.4 * (1 + jitter(i, 10)); });
    s.link();

    d.CPUName = "Ryzen 7 5800X";
    d.RAMSub = "12 of 32 GB";
    d.GPUSub = "RTX 3070 \u00b7 3.1 / 8.0 GB";
    d.NetSub = "Intel Ethernet I225-V";
    d.PingLANName = "router 192.168.1.1";
    d.PingNetName = "1.1.1.1";

    // At home in Amsterdam: mostly European services and the big American
    // clouds, a few places farther away, one tracker and one telemetry host.
    d.Home = place(52.37, 4.89, "Amsterdam", 0, 0, "");
    d.Dests = {
        place(50.11, 8.68, "Frankfurt am Main", 14, 0, "firefox.exe +3"),
        place(51.51, -0.13, "London", 9, 0, "Teams.exe +1"),
        place(53.35, -6.26, "Dublin", 6, 0.25, "OneDrive.exe"),
        place(39.04, -77.49, "Ashburn", 7, 0, "chrome.exe +2"),
        place(37.39, -122.08, "Mountain View", 5, 0, "chrome.exe"),
        place(59.33, 18.07, "Stockholm", 4, 0, "Spotify.exe"),
        place(48.86, 2.35, "Paris", 3, 0.75, "firefox.exe"),
        place(40.71, -74.01, "New York", 3, 0, "slack.exe"),
        place(45.46, 9.19, "Milan", 2, 0, "firefox.exe"),
        place(32.78, -96.80, "Dallas", 2, 0, "Code.exe"),
        place(35.68, 139.69, "Tokyo", 2, 0, "Discord.exe"),
        place(1.35, 103.82, "Singapore", 2, 0.5, "steam.exe"),
        place(52.23, 21.01, "Warsaw", 1, 0, "steam.exe"),
        place(40.42, -3.70, "Madrid", 1, 0, "OUTLOOK.EXE"),
        place(60.17, 24.94, "Helsinki", 1, 0, "Discord.exe"),
        place(41.88, -87.63, "Chicago", 1, 0, "Zoom.exe"),
        place(43.65, -79.38, "Toronto", 1, 0, ""),
        place(-23.55, -46.63, "S\u00e3o Paulo", 1, 0, "steam.exe"),
        place(19.08, 72.88, "Mumbai", 1, 0, "Teams.exe"),
        place(25.20, 55.27, "Dubai", 1, 0, ""),
        place(-26.20, 28.05, "Johannesburg", 1, 0, ""),
        place(-33.87, 151.21, "Sydney", 1, 0.9, "Spotify.exe"),
        place(47.61, -122.33, "Seattle", 3, 0.6, "svchost.exe"),
        place(53.35, -6.26, "Dublin", 2, 0, "chrome.exe"),
    };
    // The indexes follow the list order above: 22 is Seattle, 23 the second Dublin entry.
    // Inserting a place before them would flag the wrong ones.
    d.Dests[22].Flag = "telemetry";
    d.Dests[22].Host = "telemetry.example.com";
    d.Dests[23].Flag = "tracker";
    d.Dests[23].Host = "px.ads.example.net";
    d.Conns = 0;
    for (const GeoPoint& g : d.Dests) d.Conns += g.Count;
    // Equals the counts of the two flagged places, 3 + 2, but is not computed from them, so change
    // it along with them.
    d.Flagged = 5;
    d.Anim = 12.5;

    d.Drives = {
        {"C:", "System", 931 * GiB, 412 * GiB},
        {"D:", "Data", 1863 * GiB, 1240 * GiB},
        {"E:", "Games", 465 * GiB, 38 * GiB},
    };
    d.Uptime = std::chrono::seconds(3 * 86400 + 4 * 3600 + 17 * 60 + 52);
    // Dividing by 1000 turns a millisecond count into seconds for Unix. 3 days 4:17:52 before
    // 10:08:36 on 15 May is 05:50:44 on 12 May.
    d.Boot = LocalTime{d.Now.Unix - d.Uptime.count() / 1000, d.Now.Nano, d.Now.Offset};
}
