// The records that flow from the samplers to the renderers: one sampler
// reading (`sample`), a bounded history (`Hist`), and the per-tick snapshot
// (`Data`) that every renderer reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/localtime.h"

// One fixed drive.
struct DriveInfo {
    std::string Letter;  // "C:"
    std::string Label;   // volume label, empty if none
    uint64_t Total = 0;  // bytes
    uint64_t Free = 0;   // bytes free for the calling user
};

// One reading of the system sampler. Percentages and rates are -1 when the
// reading is not available; byte counts are 0.
struct sample {
    double CPU = -1, RAM = -1, GPU = -1;
    uint64_t RAMUsed = 0, RAMTotal = 0, VRAMUsed = 0;
    double Down = -1, Up = -1;
    double DiskR = -1, DiskW = -1;
    std::vector<std::string> Adapters;  // ascending byte order
    std::string AdapterUsed;
};

// One located place on the traffic map.
struct GeoPoint {
    double Lat = 0, Lon = 0;
    std::string Label;
    int Count = 0;
    double Fresh = 0;  // 1 when just seen, falling to 0 within 4 seconds
    std::string Flag;  // watchlist category, empty when not flagged
    std::string Host;  // watchlist domain that matched
    std::string Proc;  // busiest process, with " +N" for N others

    bool operator==(const GeoPoint&) const = default;
};

// At most kCap samples, oldest first. Storage is reserved up front so that
// views handed out through `Data` stay valid while values are appended.
struct Hist {
    static constexpr size_t kCap = 90;
    std::vector<double> V;

    Hist() { V.reserve(kCap); }
    void append(double v);
};

// The snapshot every renderer reads. History fields view the application's
// histories; a renderer reads them during its call and keeps no reference.
struct Data {
    LocalTime Now;
    bool Clock24 = false;
    bool Secs = false;
    bool NetBits = false;
    bool Galactic = false;
    std::span<const double> CPU, RAM, GPU, Down, Up;
    std::string CPUName;
    std::string RAMSub;
    std::string GPUSub;
    std::string NetSub;
    std::optional<GeoPoint> Home;
    std::vector<GeoPoint> Dests;
    int Conns = 0;
    int Flagged = 0;
    std::string GeoStatus;
    double Anim = 0;  // seconds since start, with fraction
    std::vector<DriveInfo> Drives;
    std::span<const double> DiskR, DiskW;
    std::span<const double> PingLAN, PingNet;  // milliseconds; -1 a lost probe
    std::string PingLANName;
    std::string PingNetName;
    std::chrono::milliseconds Uptime{0};
    LocalTime Boot;
    bool WeekMon = false;
};

// Bytes as GiB: no decimals from 10 up, one below ("15", "7.9").
std::string gb(uint64_t bytes);
