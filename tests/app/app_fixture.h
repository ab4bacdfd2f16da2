// The application on the fake platform: a fresh fake machine with one
// 1920 x 1080 monitor at 96 DPI, folders in a temporary directory, counters
// that answer, and helpers to start the program and drive its clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/startup.h"
#include "platform/fake/fake_platform.h"
#include "services/traffic/geo.h"
#include "services/sampling/monitor.h"
#include "services/temp_dir.h"

namespace fk = plat::fake;

// A reading of every counter the monitor asks for.
struct machineReading {
    double cpu = 12, disk = 4096;
    double down = 50'000, up = 7'000;
    double gpuEngine = 30;
    uint64_t ramTotal = 16ull << 30, ramAvailable = 10ull << 30;
};

inline void scriptReading(const machineReading& r) {
    std::lock_guard lock(fk::mutex());
    fk::System& s = fk::sys();
    s.values[std::string(kCpuUtilityPath)] = r.cpu;
    s.values[std::string(kDiskReadPath)] = r.disk;
    s.values[std::string(kDiskWritePath)] = r.disk / 2;
    s.arrays[std::string(kReceivedPath)] = std::vector<fk::Instance>{{"Ethernet", r.down}};
    s.arrays[std::string(kSentPath)] = std::vector<fk::Instance>{{"Ethernet", r.up}};
    s.arrays[std::string(kGpuEnginePath)] =
        std::vector<fk::Instance>{{"pid_4_luid_0x0_0x1_phys_0_eng_0_engtype_3D", r.gpuEngine}};
    s.arrays[std::string(kGpuMemoryPath)] = std::vector<fk::Instance>{{"luid_0x0_0x1_phys_0", 1.5 * (1ull << 30)}};
    s.memory = plat::MemoryStatus{r.ramTotal, r.ramAvailable};
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        fk::reset();
        fk::sys().roaming = dir / "roaming";
        fk::sys().local = dir / "local";
        scriptReading({});
    }
    void TearDown() override {
        a.reset();
        fk::reset();
    }

    std::string cfgFile() { return dir / "roaming/Pelmar/config.json"; }

    // Writes config.json before the program starts.
    void writeConfig(const std::string& json) {
        std::filesystem::create_directories(dir / "roaming/Pelmar");
        WriteAll(cfgFile(), json);
    }

    // The first start-up stage, with the geolocation service pointed at a
    // port that refuses at once, so no test reaches the network.
    app& load() {
        a = newApp({});
        EXPECT_TRUE(a);
        a->geo->dbHost = "127.0.0.1:9";
        a->geo->echoHost = "127.0.0.1:9";
        a->ping.cycle = std::chrono::milliseconds(5);
        return *a;
    }
    app& start() {
        load();
        openApp(*a);
        return *a;
    }

    // The fake clock moves; nothing sleeps.
    void advance(std::chrono::milliseconds d) {
        std::lock_guard lock(fk::mutex());
        fk::sys().now += d;
        fk::sys().uptimeMs += uint64_t(d.count());
    }
    // Timer 1 as the window system would deliver it.
    void fireTick() { ASSERT_TRUE(fk::fireTimer(a->main, kTickTimer)); }
    // Waits for the pinger's first published round. The ceiling only keeps
    // a broken build from hanging; a loaded machine may take seconds.
    bool pingReady() {
        for (int i = 0; i < 4000 && !a->ping.read().ok; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return a->ping.read().ok;
    }

    widget* widgetOf(std::string_view source) {
        for (auto& [id, w] : a->widgets)
            if (w.p->Source == source) return &w;
        return nullptr;
    }

    TempDir dir;
    std::unique_ptr<app> a;
};
