// Route choice over /proc/net/route.
#include "platform/linux/route_sources.h"

#include <bit>

#include "platform/linux/proc_files.h"

namespace plat::lnx {

std::optional<uint32_t> routeNextHop(std::string_view routeText, uint32_t destination) {
    constexpr uint64_t kUp = 0x1, kGateway = 0x2, kReject = 0x200;
    std::optional<uint32_t> best;
    int bestPrefix = -1;
    uint64_t bestMetric = 0;
    for (std::string_view line : lines(routeText)) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the
        // addresses are 32-bit words printed in the machine's order, so
        // their bytes in memory are in network order, like `destination`.
        const auto f = fields(line);
        if (f.size() < 8) continue;
        const auto dest = number(f[1], 16), gateway = number(f[2], 16), flags = number(f[3], 16);
        const auto metric = number(f[6]), mask = number(f[7], 16);
        if (!dest || !gateway || !flags || !metric || !mask) continue;
        if (!(*flags & kUp) || (*flags & kReject)) continue;
        if ((destination & uint32_t(*mask)) != uint32_t(*dest)) continue;
        const int prefix = std::popcount(uint32_t(*mask));
        if (prefix < bestPrefix || (prefix == bestPrefix && *metric >= bestMetric)) continue;
        bestPrefix = prefix;
        bestMetric = *metric;
        best = (*flags & kGateway) ? uint32_t(*gateway) : 0u;
    }
    return best;
}

}  // namespace plat::lnx
