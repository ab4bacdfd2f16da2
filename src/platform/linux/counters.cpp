// The performance counters the sampler asks for, computed from Linux's own
// sources between two collections, as the system's counter service does:
//   "\Processor(_Total)\% Processor Time"        /proc/stat
//   "\Network Interface(*)\Bytes Received/sec"    /proc/net/dev, per interface
//   "\Network Interface(*)\Bytes Sent/sec"
//   "\PhysicalDisk(_Total)\Disk Read Bytes/sec"   /proc/diskstats, whole disks
//   "\PhysicalDisk(_Total)\Disk Write Bytes/sec"
//   "\GPU Engine(*)\Utilization Percentage"       card*/device/gpu_busy_percent
//   "\GPU Adapter Memory(*)\Dedicated Usage"      card*/device/mem_info_vram_used
// Every other path, "% Processor Utility" among them, does not exist (the
// sampler then falls back on "% Processor Time"); a path whose source cannot
// be read when it is added does not exist either, so a machine without a
// GPU load reading shows no GPU figure rather than a false 0 %.
//
// GPU load: of the kernel's DRM drivers only amdgpu publishes a load figure
// in sysfs (gpu_busy_percent, and the VRAM use beside it); i915, xe, nouveau
// and the virtual GPUs publish none there, so no GPU counter exists on them.
//
// Rates need two collections: after the first one a rate counter has no
// value and a wildcard rate counter lists no instance; before any
// collection nothing can be read. The GPU figures are levels, readable from
// the first collection on.

#include <chrono>
#include <memory>
#include <mutex>
#include <ranges>
#include <vector>

#include "platform/linux/counter_sources.h"
#include "platform/linux/proc_files.h"

namespace plat {

namespace {

using lnx::InstanceCount;

enum class Kind { Cpu, Received, Sent, DiskRead, DiskWrite, GpuEngine, GpuMemory };

struct PathKind {
    std::string_view path;
    Kind kind;
};
constexpr PathKind kPaths[] = {
    {"\\Processor(_Total)\\% Processor Time", Kind::Cpu},
    {"\\Network Interface(*)\\Bytes Received/sec", Kind::Received},
    {"\\Network Interface(*)\\Bytes Sent/sec", Kind::Sent},
    {"\\PhysicalDisk(_Total)\\Disk Read Bytes/sec", Kind::DiskRead},
    {"\\PhysicalDisk(_Total)\\Disk Write Bytes/sec", Kind::DiskWrite},
    {"\\GPU Engine(*)\\Utilization Percentage", Kind::GpuEngine},
    {"\\GPU Adapter Memory(*)\\Dedicated Usage", Kind::GpuMemory},
};

const std::string kDrm = "/sys/class/drm/";

// The DRM cards ("card0", not the connectors "card0-HDMI-A-1") that have
// the named sysfs file, with its value.
std::vector<InstanceCount> cardReadings(const char* file, std::string (*instance)(unsigned)) {
    std::vector<InstanceCount> out;
    for (const std::string& e : lnx::folderEntries(kDrm)) {
        if (!e.starts_with("card")) continue;
        const auto n = lnx::number(std::string_view(e).substr(4));
        if (!n || *n > 0xFFFF) continue;
        const auto text = lnx::readLine(kDrm + e + "/device/" + file);
        if (!text) continue;
        if (const auto v = lnx::number(*text)) out.push_back({instance(unsigned(*n)), *v});
    }
    return out;
}

struct Snapshot {
    std::chrono::steady_clock::time_point at;
    std::optional<ProcessorTimes> cpu;
    std::vector<InstanceCount> received, sent;
    std::optional<lnx::DiskBytes> disk;
    std::vector<InstanceCount> gpuBusy, gpuVram;
};

// The tables read every tick stay open (one per thread that reads them),
// and what /sys adds to them is asked again only when their names change.
bool readNet(std::vector<InstanceCount>& received, std::vector<InstanceCount>& sent) {
    thread_local lnx::KeptFile file("/proc/net/dev");
    thread_local lnx::PerNameSet<std::vector<std::string>> instances;
    const auto text = file.read();
    if (!text) return false;
    const std::vector<lnx::InterfaceBytes> all = lnx::parseNetDev(*text);
    const auto names = all | std::views::transform(&lnx::InterfaceBytes::name);
    const std::vector<std::string>& instance = instances.get(names, [&] {
        std::vector<std::string> out;
        for (const std::string& n : names)
            out.push_back(lnx::interfaceInstance(n, lnx::exists("/sys/class/net/" + n + "/device")));
        return out;
    });
    for (size_t i = 0; i < all.size(); ++i) {
        received.push_back({instance[i], all[i].received});
        sent.push_back({instance[i], all[i].sent});
    }
    return true;
}

std::optional<lnx::DiskBytes> readDisks() {
    thread_local lnx::KeptFile file("/proc/diskstats");
    thread_local lnx::PerNameSet<std::vector<std::string>> wholeDisks;
    const auto text = file.read();
    if (!text) return std::nullopt;
    return lnx::parseDiskstats(
        *text, wholeDisks.get(lnx::diskstatsNames(*text), [] { return lnx::folderEntries("/sys/block"); }));
}

struct Query;

struct CounterState {
    Query* query;
    Kind kind;
};

struct Query {
    std::vector<std::unique_ptr<CounterState>> counters;
    int collections = 0;
    Snapshot before, now;

    bool uses(Kind k) const {
        for (const auto& c : counters)
            if (c->kind == k) return true;
        return false;
    }
    double seconds() const { return std::chrono::duration<double>(now.at - before.at).count(); }
};

// Whether the counter's source can be read now.
bool sourceExists(Kind k) {
    switch (k) {
    case Kind::Cpu: return processorTimes().has_value();
    case Kind::Received:
    case Kind::Sent: return lnx::exists("/proc/net/dev");
    case Kind::DiskRead:
    case Kind::DiskWrite: return readDisks().has_value();
    case Kind::GpuEngine: return !cardReadings("gpu_busy_percent", lnx::gpuEngineInstance).empty();
    case Kind::GpuMemory: return !cardReadings("mem_info_vram_used", lnx::gpuAdapterInstance).empty();
    }
    return false;
}

// The contract has no way to close a query: like the system's, each lives
// as long as the process, held here.
Query* newQuery() {
    static std::mutex mu;
    static std::vector<std::unique_ptr<Query>> all;
    std::lock_guard lock(mu);
    all.push_back(std::make_unique<Query>());
    return all.back().get();
}

}  // namespace

CounterQuery openQuery() { return reinterpret_cast<CounterQuery>(newQuery()); }

Counter addCounter(CounterQuery q, std::string_view path) {
    if (!q) return 0;
    for (const PathKind& p : kPaths) {
        if (p.path != path) continue;
        if (!sourceExists(p.kind)) return 0;
        auto* query = reinterpret_cast<Query*>(q);
        query->counters.push_back(std::make_unique<CounterState>(CounterState{query, p.kind}));
        return reinterpret_cast<Counter>(query->counters.back().get());
    }
    return 0;
}

bool collect(CounterQuery q) {
    if (!q) return false;
    auto* query = reinterpret_cast<Query*>(q);
    Snapshot s;
    s.at = std::chrono::steady_clock::now();
    if (query->uses(Kind::Cpu)) s.cpu = processorTimes();
    if (query->uses(Kind::Received) || query->uses(Kind::Sent)) readNet(s.received, s.sent);
    if (query->uses(Kind::DiskRead) || query->uses(Kind::DiskWrite)) s.disk = readDisks();
    if (query->uses(Kind::GpuEngine)) s.gpuBusy = cardReadings("gpu_busy_percent", lnx::gpuEngineInstance);
    if (query->uses(Kind::GpuMemory)) s.gpuVram = cardReadings("mem_info_vram_used", lnx::gpuAdapterInstance);
    query->before = std::move(query->now);
    query->now = std::move(s);
    ++query->collections;
    return true;
}

std::optional<double> counterValue(Counter c) {
    if (!c) return std::nullopt;
    const auto* state = reinterpret_cast<const CounterState*>(c);
    const Query& q = *state->query;
    if (q.collections < 2) return std::nullopt;
    switch (state->kind) {
    case Kind::Cpu:
        if (!q.before.cpu || !q.now.cpu) return std::nullopt;
        return lnx::processorPercent(*q.before.cpu, *q.now.cpu);
    case Kind::DiskRead:
    case Kind::DiskWrite: {
        if (!q.before.disk || !q.now.disk) return std::nullopt;
        const bool read = state->kind == Kind::DiskRead;
        return lnx::perSecond(read ? q.before.disk->read : q.before.disk->written,
                              read ? q.now.disk->read : q.now.disk->written, q.seconds());
    }
    default: return std::nullopt;  // a wildcard counter is read as an array
    }
}

bool counterArray(Counter c, const std::function<void(std::string_view, double)>& fn) {
    if (!c) return false;
    const auto* state = reinterpret_cast<const CounterState*>(c);
    const Query& q = *state->query;
    if (q.collections == 0) return false;
    switch (state->kind) {
    case Kind::Received:
    case Kind::Sent: {
        if (q.collections < 2) return true;
        const bool rx = state->kind == Kind::Received;
        for (const auto& [name, rate] :
             lnx::instanceRates(rx ? q.before.received : q.before.sent, rx ? q.now.received : q.now.sent, q.seconds()))
            fn(name, rate);
        return true;
    }
    case Kind::GpuEngine:
    case Kind::GpuMemory:
        for (const InstanceCount& i : state->kind == Kind::GpuEngine ? q.now.gpuBusy : q.now.gpuVram)
            fn(i.name, double(i.value));
        return true;
    default: return false;  // a single counter is read as a value
    }
}

}  // namespace plat
