#include "services/sampling/monitor.h"

#include <cfloat>
#include <cmath>

namespace {

// The valid instances of a wildcard counter; nullopt when there is no such
// counter or its array cannot be read.
std::optional<instanceList> readArray(plat::Counter c) {
    if (c == 0) return std::nullopt;
    instanceList list;
    if (!plat::counterArray(c, [&](std::string_view name, double v) { list.push_back({std::string(name), v}); }))
        return std::nullopt;
    return list;
}

std::optional<double> readValue(plat::Counter c) {
    if (c == 0) return std::nullopt;
    return plat::counterValue(c);
}

// No real processor reading is infinite, NaN or subnormal; Wine's "% Processor
// Time" is a subnormal constant.
bool realReading(double v) { return std::isfinite(v) && (v == 0 || std::fabs(v) >= DBL_MIN); }

}  // namespace

plat::Counter monitor::add(std::string_view path) {
    return q == 0 ? 0 : plat::addCounter(q, path);
}

rawReadings monitor::read() {
    rawReadings raw;
    raw.memory = plat::memoryStatus();
    if (q == 0 || !plat::collect(q)) return raw;
    raw.collected = true;
    raw.cpu = readValue(cpu);
    if (raw.cpu && !realReading(*raw.cpu)) raw.cpu.reset();
    raw.diskRead = readValue(dr);
    raw.diskWrite = readValue(dw);
    raw.gpuMemory = readArray(gpuMem);
    raw.gpuEngines = readArray(gpuEng);
    raw.received = readArray(rx);
    raw.sent = readArray(tx);
    return raw;
}

double monitor::cpuFromTimes() {
    std::optional<plat::ProcessorTimes> now = plat::processorTimes();
    const double use = lastTimes && now ? processorUse(*lastTimes, *now) : -1;
    lastTimes = now;
    return use;
}

::sample monitor::sample(std::string_view adapter) {
    const rawReadings raw = read();
    ::sample s = assembleSample(raw, adapter);
    if (raw.collected && raw.cpu) {
        // The next tick without a counter reading starts the times afresh
        // rather than measuring across the ticks the counter covered.
        lastTimes.reset();
    } else {
        s.CPU = cpuFromTimes();
    }
    return s;
}

monitor newMonitor() {
    monitor m;
    m.q = plat::openQuery();
    if (m.q == 0) return m;
    m.cpu = m.add(kCpuUtilityPath);
    if (m.cpu == 0) m.cpu = m.add(kCpuTimePath);
    m.gpuEng = m.add(kGpuEnginePath);
    m.gpuMem = m.add(kGpuMemoryPath);
    m.rx = m.add(kReceivedPath);
    m.tx = m.add(kSentPath);
    m.dr = m.add(kDiskReadPath);
    m.dw = m.add(kDiskWritePath);
    plat::collect(m.q);
    return m;
}
