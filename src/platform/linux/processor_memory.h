// The processors' times and the memory status from the texts of /proc/stat
// and /proc/meminfo.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace plat::lnx {

// The summed "cpu" line of /proc/stat as the system's processor times, in
// 100-ns units from clock ticks (`ticksPerSecond` of them a second): idle
// is idle plus waiting for I/O; kernel is system, interrupt and soft
// interrupt time plus idle; user is user and nice time (guest time is
// already inside them). Steal time ran no code of this system and counts
// nowhere. nullopt without a well-formed line.
std::optional<ProcessorTimes> parseProcStat(std::string_view text, uint64_t ticksPerSecond);

// MemTotal and MemAvailable (kB) in bytes; nullopt unless both are there.
std::optional<MemoryStatus> parseMeminfo(std::string_view text);

}  // namespace plat::lnx
