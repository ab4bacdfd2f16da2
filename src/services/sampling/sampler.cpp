/*
 * Turns one round of raw counter readings into the sample to show, working only on its arguments.
 * assembleSample drives the rest: memory first, then processor, disks, graphics and network. The
 * graphics memory readings come before the engines because the adapter using the most memory
 * decides whose engines count. Readings that are not finite are mostly dropped on the way, and -1
 * stands for an unknown rate or processor use.
 */
#include "services/sampling/sampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

// Substrings of the interface names of loopback, tunnel, hypervisor, VPN
// and capture adapters, lower case; the first hit decides.
constexpr std::array<std::string_view, 19> kVirtualWords = {
    "loopback",  "isatap",    "teredo", "6to4",   "vethernet", "hyper-v",   "virtual",
    "wan miniport", "bluetooth", "kernel debug", "vmware", "virtualbox", "tap-", "wintun",
    "wireguard", "tailscale", "zerotier", "npcap", "pseudo",
};

// Changes only A to Z, whatever the locale; the bytes of other UTF-8 characters pass through.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// A rate as the sampler keeps it: NaN or infinity is no reading, below 0 is 0.
std::optional<double> rate(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    return std::max(v, 0.0);
}

// name -> rate; readings that are not numbers are left out.
std::map<std::string, double, std::less<>> rateMap(const instanceList& list) {
    // std::less<> lets callers look up a string_view without building a string.
    std::map<std::string, double, std::less<>> m;
    for (const auto& i : list)
        if (auto v = rate(i.value)) m[i.name] = *v;  // a repeated name: the later reading
    return m;
}

}  // namespace

bool isVirtualNIC(std::string_view name) {
    const std::string lower = lowerAscii(name);
    for (std::string_view w : kVirtualWords)
        if (lower.find(w) != std::string::npos) return true;
    return false;
}

// Cuts out the part that names the engine, without the process before it or the type after it:
// "pid_8_luid_0x0_0x1_phys_0_eng_3_engtype_3D" gives "luid_0x0_0x1_phys_0_eng_3". Names of another
// shape are their own key. The result points into the given name, which must outlive it.
std::string_view engineKey(std::string_view instance) {
    const size_t luid = instance.find("luid_");
    const size_t engtype = instance.find("_engtype_");
    if (luid == std::string_view::npos || engtype == std::string_view::npos || luid >= engtype) return instance;
    return instance.substr(luid, engtype - luid);
}

double gpuUtilisation(const instanceList& engines, std::string_view vramAdapter) {
    // Each engine's use is the sum over the processes that use it.
    std::map<std::string_view, double> perEngine;
    for (const auto& e : engines)
        if (auto v = rate(e.value)) perEngine[engineKey(e.name)] += *v;
    // -1 means no engine matched the adapter, which differs from a matching adapter that is idle
    // at 0.
    double allMax = 0, adapterMax = -1;
    for (const auto& [key, v] : perEngine) {
        allMax = std::max(allMax, v);
        if (!vramAdapter.empty() && key.starts_with(vramAdapter)) adapterMax = std::max(adapterMax, v);
    }
    // The busiest engine counts, not the sum of engines: processes using 30 and 25 of one engine
    // and 40 of another give 55.
    return std::min(100.0, adapterMax >= 0 ? adapterMax : allMax);
}

adapterTraffic chooseAdapter(const instanceList& received, const instanceList& sent, std::string_view adapter) {
    const auto rx = rateMap(received);
    const auto tx = rateMap(sent);
    auto sentBy = [&](std::string_view name) {
        auto it = tx.find(name);
        return it == tx.end() ? 0.0 : it->second;
    };
    adapterTraffic t;
    if (!adapter.empty()) {
        // The configured name must match exactly and may be a virtual adapter. If it is absent or
        // its received rate was dropped, the sum below takes over.
        if (auto it = rx.find(adapter); it != rx.end()) {
            t.down = it->second;
            t.up = sentBy(adapter);
            t.used = std::string(adapter);
            return t;
        }
    }
    int active = 0;
    for (const auto& [name, down] : rx) {
        if (isVirtualNIC(name)) continue;
        const double up = sentBy(name);
        t.down += down;
        t.up += up;
        // Idle adapters do not count towards the name: a single active one is named itself, and
        // only a second brings in kAllAdapters.
        if (down + up > 0) {
            if (++active == 1) t.used = name;
        }
    }
    if (active > 1) t.used = std::string(kAllAdapters);
    return t;
}

double processorUse(const plat::ProcessorTimes& before, const plat::ProcessorTimes& now) {
    // The differences are unsigned, so a time that went backwards would wrap to a huge value.
    if (now.idle < before.idle || now.kernel < before.kernel || now.user < before.user) return -1;
    const uint64_t busyAndIdle = (now.kernel - before.kernel) + (now.user - before.user);  // kernel includes idle
    if (busyAndIdle == 0) return -1;
    // With idle up 60, kernel up 80 and user up 20, the whole is 100, the idle share 0.6 and the
    // use 40.
    const double idleShare = double(now.idle - before.idle) / double(busyAndIdle);
    return std::clamp(100 * (1 - idleShare), 0.0, 100.0);
}

sample assembleSample(const rawReadings& raw, std::string_view adapter) {
    sample s;
    if (raw.memory && raw.memory->total != 0) {
        s.RAMTotal = raw.memory->total;
        // Available above total would wrap around: it counts as all free.
        s.RAMUsed = raw.memory->total - std::min(raw.memory->available, raw.memory->total);
        s.RAM = double(s.RAMUsed) / double(s.RAMTotal) * 100;
    }
    // Memory does not come from the counters, so it is filled in even when collecting them failed.
    if (!raw.collected) return s;

    // NaN is tested first because clamp would let it through.
    if (raw.cpu && !std::isnan(*raw.cpu)) s.CPU = std::clamp(*raw.cpu, 0.0, 100.0);
    if (raw.diskRead) s.DiskR = rate(*raw.diskRead).value_or(-1);
    if (raw.diskWrite) s.DiskW = rate(*raw.diskWrite).value_or(-1);

    std::string vramAdapter;
    if (raw.gpuMemory) {
        for (const auto& m : *raw.gpuMemory) {
            // Only whole, representable byte counts: a NaN or negative reading
            // has no unsigned value.
            if (!(m.value >= 0) || m.value >= 18446744073709551616.0) continue;
            const auto bytes = uint64_t(m.value);
            // On a tie the later adapter wins, and a reading equal to the starting value still
            // supplies a name.
            if (bytes >= s.VRAMUsed) {
                s.VRAMUsed = bytes;
                vramAdapter = m.name;
            }
        }
    }
    if (raw.gpuEngines) s.GPU = gpuUtilisation(*raw.gpuEngines, vramAdapter);

    if (raw.received && raw.sent) {
        for (const auto& i : *raw.received) s.Adapters.push_back(i.name);
        // unique removes only neighbouring duplicates, so the names must be sorted first.
        std::sort(s.Adapters.begin(), s.Adapters.end());
        s.Adapters.erase(std::unique(s.Adapters.begin(), s.Adapters.end()), s.Adapters.end());
        adapterTraffic t = chooseAdapter(*raw.received, *raw.sent, adapter);
        s.Down = t.down;
        s.Up = t.up;
        s.AdapterUsed = std::move(t.used);
    }
    return s;
}
