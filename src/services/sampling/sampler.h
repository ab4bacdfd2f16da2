// The sampler's rules: what one collection of the performance counters and
// the memory status becomes as a `sample`. Pure functions over plain
// readings, so every rule can be checked without a counter service; the
// `monitor` (monitor.h) gathers the readings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data.h"
#include "platform/platform.h"

// One valid instance of a wildcard counter, in the order the service lists them.
struct instanceValue {
    std::string name;
    double value = 0;
};
using instanceList = std::vector<instanceValue>;

// Everything one tick read. nullopt is "not available": a counter that does
// not exist, a value or array that could not be read.
struct rawReadings {
    std::optional<plat::MemoryStatus> memory;
    // False when there is no counter query or its collection failed: then
    // every counter field below is ignored.
    bool collected = false;
    std::optional<double> cpu, diskRead, diskWrite;
    std::optional<instanceList> gpuEngines, gpuMemory, received, sent;
};

// The automatic adapter choice's name when more than one adapter is active.
inline constexpr std::string_view kAllAdapters = "All adapters";

// True when the lower-cased name contains one of the words of loopback,
// tunnel, hypervisor, VPN and capture adapters.
bool isVirtualNIC(std::string_view name);

// The part of a GPU engine instance name that names one engine of one
// adapter ("luid_..._phys_0_eng_0"), without the process prefix and the
// engine-type suffix; the whole name when it has no such part.
std::string_view engineKey(std::string_view instance);

// GPU use in percent from the engine instances: each engine's use summed
// over its processes; the busiest engine of the adapter whose key begins
// with `vramAdapter` when it has any, else the busiest engine of all;
// at most 100.
double gpuUtilisation(const instanceList& engines, std::string_view vramAdapter);

// The network figures of one tick.
struct adapterTraffic {
    double down = 0, up = 0;
    std::string used;  // the configured name, the one active adapter, kAllAdapters, or empty
};
// `adapter` when the received list names it; otherwise the sum over the
// adapters that are not virtual.
adapterTraffic chooseAdapter(const instanceList& received, const instanceList& sent, std::string_view adapter);

// Processor use in percent from the change of the processor times between
// two readings: the share of the kernel-plus-user time that was not idle,
// 0..100. -1 when no time passed or any of the times went backwards.
double processorUse(const plat::ProcessorTimes& before, const plat::ProcessorTimes& now);

// The sample of one tick; `adapter` is the configured adapter name, empty
// for automatic. Unavailable readings leave their fields at the no-value;
// absurd ones (NaN, negative, over 100 %) never reach a field as such.
sample assembleSample(const rawReadings& raw, std::string_view adapter);
