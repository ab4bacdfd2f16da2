// The wall clock, the time since the system started, and the local time
// zone's offset at an instant (daylight saving included).
#include "platform/win32/win32.h"

namespace plat {

std::chrono::system_clock::time_point now() { return std::chrono::system_clock::now(); }

uint64_t uptimeMs() { return GetTickCount64(); }

int32_t utcOffset(std::chrono::system_clock::time_point t) {
    // FILETIME counts 100 ns steps from 1601-01-01; the system clock counts from 1970.
    constexpr int64_t kEpochDiff = 116444736000000000LL;
    const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() / 100;
    // Whole seconds only: the conversions below keep milliseconds, and a
    // fraction left on one side would shift the difference by a second.
    uint64_t ft64 = uint64_t(ticks + kEpochDiff);
    ft64 -= ft64 % 10000000;
    FILETIME ft{DWORD(ft64), DWORD(ft64 >> 32)};
    SYSTEMTIME utc, local;
    if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return 0;
    FILETIME lft;
    if (!SystemTimeToFileTime(&local, &lft)) return 0;
    const int64_t localTicks = int64_t((uint64_t(lft.dwHighDateTime) << 32) | lft.dwLowDateTime);
    return int32_t((localTicks - int64_t(ft64)) / 10000000);
}

}  // namespace plat
