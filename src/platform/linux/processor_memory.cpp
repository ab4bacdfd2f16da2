// processorTimes and memoryStatus from /proc/stat and /proc/meminfo. The
// per-processor lines of /proc/stat are left alone: the contract asks only
// for the sum.
#include "platform/linux/processor_memory.h"

#include <unistd.h>

#include "platform/linux/proc_files.h"

namespace plat::lnx {

namespace {

// Ticks to 100-ns units without overflowing for any realistic uptime.
uint64_t hundredNs(uint64_t ticks, uint64_t perSecond) {
    return ticks / perSecond * 10'000'000 + ticks % perSecond * 10'000'000 / perSecond;
}

}  // namespace

std::optional<ProcessorTimes> parseProcStat(std::string_view text, uint64_t ticksPerSecond) {
    if (ticksPerSecond == 0) return std::nullopt;
    for (std::string_view line : lines(text)) {
        const auto f = fields(line);
        if (f.empty() || f[0] != "cpu") continue;
        // user nice system idle iowait irq softirq: older kernels stop after
        // idle, so the later ones count as 0 when missing.
        uint64_t t[7] = {};
        if (f.size() < 5) return std::nullopt;
        for (size_t i = 0; i < 7 && i + 1 < f.size(); ++i) {
            const auto v = number(f[i + 1]);
            if (!v) return std::nullopt;
            t[i] = *v;
        }
        const uint64_t idle = t[3] + t[4];
        const uint64_t kernel = t[2] + t[5] + t[6] + idle;
        const uint64_t user = t[0] + t[1];
        return ProcessorTimes{hundredNs(idle, ticksPerSecond), hundredNs(kernel, ticksPerSecond),
                              hundredNs(user, ticksPerSecond)};
    }
    return std::nullopt;
}

std::optional<MemoryStatus> parseMeminfo(std::string_view text) {
    std::optional<uint64_t> total, available;
    for (std::string_view line : lines(text)) {
        const auto f = fields(line);
        if (f.size() < 2) continue;
        std::optional<uint64_t>* slot = f[0] == "MemTotal:" ? &total : f[0] == "MemAvailable:" ? &available : nullptr;
        if (!slot) continue;
        const auto kb = number(f[1]);
        if (!kb || (f.size() >= 3 && f[2] != "kB")) return std::nullopt;
        *slot = *kb * 1024;
    }
    if (!total || !available) return std::nullopt;
    return MemoryStatus{*total, *available};
}

}  // namespace plat::lnx

namespace plat {

std::optional<ProcessorTimes> processorTimes() {
    // Read every tick: kept open (one per thread that reads it).
    thread_local lnx::KeptFile file("/proc/stat");
    const auto text = file.read();
    if (!text) return std::nullopt;
    const long hz = sysconf(_SC_CLK_TCK);
    return lnx::parseProcStat(*text, hz > 0 ? uint64_t(hz) : 0);
}

std::optional<MemoryStatus> memoryStatus() {
    thread_local lnx::KeptFile file("/proc/meminfo");
    const auto text = file.read();
    if (!text) return std::nullopt;
    return lnx::parseMeminfo(*text);
}

}  // namespace plat
