// A simulated day: 86,400 ticks of the default configuration (map
// included) with readings and connections that keep changing, on the fake
// clock. Whatever one tick creates, a later one must give back: windows,
// surfaces, timers, icons, counter queries, ICMP handles and memory stay
// level after a warm-up hour.
#include <malloc.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app_fixture.h"
#include "services/traffic/ip_addr.h"

using namespace std::chrono;

namespace {

constexpr int kTicks = 86'400;
constexpr int kWarmUp = 3'600;

// Places in the city test database, and a private address.
constexpr const char* kPlaces[] = {"81.2.69.142", "81.2.69.160", "2.125.160.216", "89.160.20.112",
                                   "216.160.83.56", "10.0.0.5"};

std::vector<uint8_t> connections(int tick) {
    const int n = 1 + tick % 5;
    std::vector<fk::tcpRow4> rows;
    for (int i = 0; i < n; ++i) {
        IPAddr ip = *ParseIP(kPlaces[(tick / 3 + i) % std::size(kPlaces)]);
        rows.push_back({.remote = {ip[12], ip[13], ip[14], ip[15]}, .pid = uint32_t(100 + (tick / 7 + i) % 3)});
    }
    return fk::tcpTable4(rows);
}

// Readings that wander, with the absurd ones a real machine sometimes gives.
machineReading readingAt(int tick) {
    machineReading r;
    r.cpu = 50 + 45 * std::sin(tick * 0.01);
    if (tick % 97 == 0) r.cpu = -1;
    if (tick % 131 == 0) r.cpu = std::nan("");
    if (tick % 173 == 0) r.cpu = 250;
    r.down = 1e6 * (1 + std::sin(tick * 0.003)) + (tick % 11) * 1000;
    r.up = r.down / 9;
    r.disk = (tick % 60) * 1e5;
    r.gpuEngine = (tick % 100);
    r.ramAvailable = (6ull << 30) + uint64_t(tick % 1000) * (1ull << 20);
    return r;
}

struct counts {
    std::array<int, 6> live;
    size_t heap;  // bytes malloc has handed out and not had back
    long rssKiB;
};

long rssKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

counts measure() {
    return {{fk::liveWindows(), fk::liveSurfaces(), fk::liveTimers(), fk::liveIcons(), fk::liveQueries(),
             fk::liveIcmpHandles()},
            mallinfo2().uordblks,
            rssKiB()};
}

}  // namespace

TEST_F(AppTest, ADayOfTicksLeavesNothingBehind) {
    // A fresh location database in the cache, so the map locates places
    // without a download.
    std::filesystem::create_directories(dir / "local/Pelmar");
    std::filesystem::copy_file(std::string(PELMAR_MMDB_DIR) + "/GeoIP2-City-Test.mmdb",
                               dir / "local/Pelmar/dbip-city-lite.mmdb");
    fk::state().images = {{100, "C:\\apps\\browser.exe"}, {101, "C:\\apps\\mailer.exe"}, {102, "C:\\sync.exe"}};
    fk::ui().frameCap = 8;
    start();
    ASSERT_TRUE(a->animOn);

    const auto began = steady_clock::now();
    counts warm{};
    for (int i = 0; i < kTicks; ++i) {
        scriptReading(readingAt(i));
        {
            std::lock_guard lock(fk::mutex());
            fk::state().tcp4 = connections(i);
        }
        advance(1s);
        fireTick();
        ASSERT_TRUE(fk::fireTimer(a->main, kAnimTimer));
        if (i % 1000 == 0) fk::clearCalls();
        if (i == kWarmUp) warm = measure();
    }
    const double seconds = duration<double>(steady_clock::now() - began).count();
    const counts end = measure();

    EXPECT_EQ(end.live, warm.live) << "windows, surfaces, timers, icons, queries, ICMP handles";
    EXPECT_EQ(end.live[0], 7);
    EXPECT_EQ(end.live[1], 6);
    EXPECT_EQ(a->cpu.V.size(), Hist::kCap);
    EXPECT_EQ(a->d.Conns, int(connections(kTicks - 1).size() / 24) - 1) << "the private address is not counted";
    // Generous bounds: the caches of faces, panels and places fill during
    // the warm-up; a leak of even 100 bytes a tick would pass 8 MiB.
    EXPECT_LT(double(end.heap) - double(warm.heap), 8.0 * (1 << 20));
    EXPECT_LT(end.rssKiB - warm.rssKiB, 16 * 1024);
    std::printf("soak: %d ticks in %.1f s (%.3f ms a tick with one animation frame); heap %.1f -> %.1f MiB, "
                "RSS %.1f -> %.1f MiB; live windows %d, surfaces %d, timers %d, icons %d, queries %d, ICMP %d\n",
                kTicks, seconds, seconds * 1000 / kTicks, warm.heap / 1048576.0, end.heap / 1048576.0,
                warm.rssKiB / 1024.0, end.rssKiB / 1024.0, end.live[0], end.live[1], end.live[2], end.live[3],
                end.live[4], end.live[5]);
}
