// Physical memory status.
#include "platform/win32/win32.h"

namespace plat {

std::optional<MemoryStatus> memoryStatus() {
    MEMORYSTATUSEX ms{};
    // GlobalMemoryStatusEx fails unless the structure's size is set first, and the caller would
    // get nullopt.
    ms.dwLength = sizeof ms;
    if (!GlobalMemoryStatusEx(&ms)) return std::nullopt;
    return MemoryStatus{ms.ullTotalPhys, ms.ullAvailPhys};
}

}  // namespace plat
