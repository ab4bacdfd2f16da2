// What the performance counters are computed from: the texts of
// /proc/net/dev and /proc/diskstats, the instance names the counters list,
// and the rates between two readings. Pure functions, so that every rule
// can be checked on a few lines of text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace plat::lnx {

// One named reading of a wildcard counter's source.
struct InstanceCount {
    std::string name;
    uint64_t value = 0;
};

// The byte counters of every interface in /proc/net/dev, in its order.
struct InterfaceBytes {
    std::string name;
    uint64_t received = 0, sent = 0;
};
std::vector<InterfaceBytes> parseNetDev(std::string_view text);

// The instance name an interface is listed under. Interfaces without a
// device behind them (loopback, bridges, veth, tun, ifb, docker...) carry a
// word the sampler's virtual-adapter rule knows, so that the automatic
// adapter choice leaves them out as it does on Windows.
std::string interfaceInstance(std::string_view name, bool hasDevice);

// Whether a block device of /sys/block counts for the disk totals: not a
// loop, RAM or compressed-RAM disk, and not a device-mapper or software
// RAID volume, whose I/O is counted again on the disks beneath it.
bool countedDisk(std::string_view name);

// Bytes read and written in total by the counted whole disks (the names in
// `wholeDisks`, the entries of /sys/block; partitions are not there);
// sectors are 512 bytes whatever the device's own sector size. nullopt
// when the text holds no well-formed line.
struct DiskBytes {
    uint64_t read = 0, written = 0;
};
std::optional<DiskBytes> parseDiskstats(std::string_view text, std::span<const std::string> wholeDisks);
// The device names of /proc/diskstats, in its order.
std::vector<std::string_view> diskstatsNames(std::string_view text);

// What /sys says about the names a /proc table lists (which interfaces
// have a device behind them, which block devices are whole disks), worked
// out again only when the table lists other names. Devices come and go
// with their names, and asking /sys every second costs a path lookup per
// name.
template <class T>
class PerNameSet {
public:
    // `names`: the table's names now, strings or views; `work` makes the
    // answer for them.
    template <class Names, class Work>
    const T& get(const Names& names, Work&& work) {
        if (!known_ || !std::ranges::equal(names, names_)) {
            names_.clear();
            for (const auto& n : names) names_.emplace_back(n);
            answer_ = work();
            known_ = true;
        }
        return answer_;
    }

private:
    std::vector<std::string> names_;
    T answer_{};
    bool known_ = false;
};

// The GPU instance names of DRM card `card`, in the form the sampler's
// engine rule reads: the adapter ("luid_..._phys_0") and its one engine
// ("pid_0_luid_..._phys_0_eng_0_engtype_3D"), so that the engine belongs to
// the adapter whose memory is listed under the adapter name.
std::string gpuAdapterInstance(unsigned card);
std::string gpuEngineInstance(unsigned card);

// The per-second rate of a counter that only grows: 0 when it went
// backwards (the interface or disk was reset, or the counter wrapped).
double perSecond(uint64_t before, uint64_t now, double seconds);

// The rates of the instances present in both readings, in the later
// reading's order: an instance that appeared has no rate yet, one that
// went away none any more.
std::vector<std::pair<std::string, double>> instanceRates(std::span<const InstanceCount> before,
                                                          std::span<const InstanceCount> now, double seconds);

// "% Processor Time" between two readings: the busy share of the kernel
// plus user time, 0..100; nullopt when no time passed or a time went
// backwards.
std::optional<double> processorPercent(const ProcessorTimes& before, const ProcessorTimes& now);

}  // namespace plat::lnx
