// The system metrics monitor: one performance-counter query with the eight
// counters the tick needs, read once a tick on the user-interface thread.
//
// The processor counter is not always to be trusted: under Wine the
// "Processor Information" set is missing and "% Processor Time" is added
// but formats as a constant subnormal number (an integer's bits read as a
// double), which would show 0 % for ever. A processor reading that is not a
// finite number or is subnormal therefore counts as unavailable, and on any
// tick without a usable counter reading the processor use comes from the
// change of the system's processor times since the previous tick.
#pragma once

#include <optional>
#include <string_view>

#include "core/data.h"
#include "platform/platform.h"
#include "services/sampling/sampler.h"

inline constexpr std::string_view kCpuUtilityPath = "\\Processor Information(_Total)\\% Processor Utility";
// Systems without the "Processor Information" set (older Windows, Wine).
inline constexpr std::string_view kCpuTimePath = "\\Processor(_Total)\\% Processor Time";
inline constexpr std::string_view kGpuEnginePath = "\\GPU Engine(*)\\Utilization Percentage";
inline constexpr std::string_view kGpuMemoryPath = "\\GPU Adapter Memory(*)\\Dedicated Usage";
inline constexpr std::string_view kReceivedPath = "\\Network Interface(*)\\Bytes Received/sec";
inline constexpr std::string_view kSentPath = "\\Network Interface(*)\\Bytes Sent/sec";
inline constexpr std::string_view kDiskReadPath = "\\PhysicalDisk(_Total)\\Disk Read Bytes/sec";
inline constexpr std::string_view kDiskWritePath = "\\PhysicalDisk(_Total)\\Disk Write Bytes/sec";

// The query and its counters; 0 is "not available". The query lives as
// long as the process and is never closed.
struct monitor {
    plat::CounterQuery q = 0;
    plat::Counter cpu = 0, gpuEng = 0, gpuMem = 0, rx = 0, tx = 0, dr = 0, dw = 0;
    // The processor times at the previous tick that used them; nullopt when
    // that tick had a counter reading or the times could not be read.
    std::optional<plat::ProcessorTimes> lastTimes;

    // Adds one counter by its English path; 0 when it does not exist or
    // there is no query.
    plat::Counter add(std::string_view path);
    // Closes one measuring interval and reads every counter and the memory
    // status; a processor reading no real counter gives is left out.
    rawReadings read();
    // The processor use from the change of the processor times since the
    // previous call; -1 on the first call after a tick with a counter
    // reading or without times, and when the change tells nothing.
    double cpuFromTimes();
    // One reading for the tick; `adapter` is the configured adapter name,
    // empty for automatic.
    ::sample sample(std::string_view adapter);
};

// Opens the query, adds the counters and collects once, so that the first
// sample a second later already has rates. Never fails: without a query
// only the memory figures are read.
monitor newMonitor();
