// The application on the fake platform: one full tick of the default
// configuration (six pieces, the map included, scale 1), from the counter
// readings to the presented frames, and one step of the map animation
// timer. Readings and connections change every tick, as on a live machine.
// The summary compares the median CPU times with the goals: a tick at most
// 1.5 ms, an animation step at most 0.1 ms; Renders is the part of a tick
// that RenderPiece takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/startup.h"
#include "cpu_time_reporter.h"
#include "platform/fake/fake_platform.h"
#include "services/traffic/geo.h"
#include "services/traffic/ip_addr.h"
#include "services/sampling/monitor.h"

namespace fk = plat::fake;
using namespace std::chrono;

namespace {

constexpr const char* kPlaces[] = {"81.2.69.142", "81.2.69.160", "2.125.160.216", "89.160.20.112",
                                   "216.160.83.56"};

std::vector<uint8_t> connections(int tick) {
    const int n = 3 + tick % 3;
    std::vector<uint8_t> b(4 + size_t(n) * 24);
    uint32_t count = uint32_t(n);
    std::memcpy(b.data(), &count, 4);
    for (int i = 0; i < n; ++i) {
        uint8_t* r = b.data() + 4 + i * 24;
        uint32_t established = 5, pid = 100;
        std::memcpy(r, &established, 4);
        IPAddr ip = *ParseIP(kPlaces[(tick + i) % std::size(kPlaces)]);
        std::memcpy(r + 12, ip.data() + 12, 4);
        std::memcpy(r + 20, &pid, 4);
    }
    return b;
}

void scriptReading(int tick) {
    std::lock_guard lock(fk::mutex());
    fk::System& s = fk::sys();
    const double wave = std::sin(tick * 0.1);
    s.values[std::string(kCpuUtilityPath)] = 50 + 40 * wave;
    s.values[std::string(kDiskReadPath)] = 1e6 * (1 + wave);
    s.values[std::string(kDiskWritePath)] = 5e5 * (1 - wave);
    s.arrays[std::string(kReceivedPath)] = std::vector<fk::Instance>{{"Ethernet", 2e6 * (1 + wave)}};
    s.arrays[std::string(kSentPath)] = std::vector<fk::Instance>{{"Ethernet", 3e5 * (1 - wave)}};
    s.arrays[std::string(kGpuEnginePath)] =
        std::vector<fk::Instance>{{"pid_4_luid_0x0_0x1_phys_0_eng_0_engtype_3D", 30 + 20 * wave}};
    s.arrays[std::string(kGpuMemoryPath)] = std::vector<fk::Instance>{{"luid_0x0_0x1_phys_0", 1.5 * (1 << 30)}};
    s.memory = plat::MemoryStatus{16ull << 30, (8ull << 30) + uint64_t(tick % 100) * (1ull << 20)};
    fk::state().tcp4 = connections(tick);
}

// The program started on the fake machine with its default configuration,
// ticked for a minute so that the caches hold what a running program's do.
struct running {
    std::filesystem::path dir;
    std::unique_ptr<app> a;
    int ticks = 0;

    running() {
        fk::reset();
        dir = std::filesystem::temp_directory_path() / ("pelmar-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "local/Pelmar");
        std::filesystem::copy_file(std::string(PELMAR_MMDB_DIR) + "/GeoIP2-City-Test.mmdb",
                                   dir / "local/Pelmar/dbip-city-lite.mmdb",
                                   std::filesystem::copy_options::overwrite_existing);
        fk::sys().roaming = (dir / "roaming").string();
        fk::sys().local = (dir / "local").string();
        fk::ui().keepFrames = false;  // the frames reach the surfaces only, as on the real system
        scriptReading(0);
        a = newApp({});
        a->geo->dbHost = a->geo->echoHost = "127.0.0.1:9";
        {
            // The address service is out of reach, so home is set here: the
            // map then draws its arcs and the animation has dots to move.
            std::lock_guard lock(a->geo->mu);
            a->geo->home = GeoPoint{52.37, 4.89, "Amsterdam"};
        }
        openApp(*a);
        for (int i = 0; i < 60; ++i) step();
    }
    ~running() {
        a.reset();
        fk::reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void step() {
        ++ticks;
        scriptReading(ticks);
        fk::sys().now += 1s;
        fk::sys().uptimeMs += 1000;
    }
};

void Tick(benchmark::State& state) {
    running r;
    for (auto _ : state) {
        state.PauseTiming();
        r.step();
        state.ResumeTiming();
        tick(*r.a);
    }
}

// The renderer's share of a tick: RenderPiece of the six pieces with the
// tick's snapshot and options, nothing sampled, composited or presented.
void Renders(benchmark::State& state) {
    running r;
    tick(*r.a);
    for (auto _ : state)
        for (auto& [id, w] : r.a->widgets) benchmark::DoNotOptimize(RenderPiece(*w.p, r.a->d, r.a->fonts, opts(*r.a, w)));
}

void AnimTick(benchmark::State& state) {
    running r;
    tick(*r.a);
    for (auto _ : state) {
        fk::sys().now += milliseconds(kAnimPeriodMs);
        animTick(*r.a);
    }
}

}  // namespace

BENCHMARK(Tick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Renders)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(AnimTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CpuTimeReporter reporter([](const CpuTimeReporter::Times& t) {
        struct {
            const char* name;
            double goalUs;
        } goals[] = {{"Tick", 1500}, {"AnimTick", 100}};
        if (t.count("Tick") && t.count("Renders"))
            std::printf("Tick outside RenderPiece: %.1f us\n", t.at("Tick") - t.at("Renders"));
        for (const auto& g : goals) {
            auto it = t.find(g.name);
            if (it == t.end()) continue;
            std::printf("%-9s median CPU %8.1f us   goal %6.0f us   %s\n", g.name, it->second, g.goalUs,
                        it->second <= g.goalUs ? "met" : "MISSED");
        }
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
