// Time for the native tools: the system clock, the time since boot and the
// local time zone's offset from the C library's zone data.
#include <ctime>

#include "platform/platform.h"

namespace plat {

std::chrono::system_clock::time_point now() { return std::chrono::system_clock::now(); }

uint64_t uptimeMs() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return 0;
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1'000'000;
}

int32_t utcOffset(std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    if (!localtime_r(&tt, &local)) return 0;
    return int32_t(local.tm_gmtoff);
}

}  // namespace plat
