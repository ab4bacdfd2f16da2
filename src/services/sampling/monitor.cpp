#include "services/sampling/monitor.h"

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
    raw.diskRead = readValue(dr);
    raw.diskWrite = readValue(dw);
    raw.gpuMemory = readArray(gpuMem);
    raw.gpuEngines = readArray(gpuEng);
    raw.received = readArray(rx);
    raw.sent = readArray(tx);
    return raw;
}

::sample monitor::sample(std::string_view adapter) {
    return assembleSample(read(), adapter);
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
