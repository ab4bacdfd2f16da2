// The processors' idle, kernel and user times from the kernel's own
// accounting; the processor reading falls back on them where the counter
// service gives no usable figure.
#include "platform/win32/win32.h"

namespace plat {

namespace {

uint64_t ticks(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

}  // namespace

std::optional<ProcessorTimes> processorTimes() {
    FILETIME idle{}, kernel{}, user{};
    if (!GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
    return ProcessorTimes{ticks(idle), ticks(kernel), ticks(user)};
}

}  // namespace plat
