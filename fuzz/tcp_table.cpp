// The connection tables exactly as the system hands them over: the first
// byte picks the address family, the rest is the table. Rows are read only
// from within the buffer, and each remote address survives its own text.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "services/traffic/tcp_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const plat::Family family = data[0] & 1 ? plat::Family::IPv6 : plat::Family::IPv4;
    const std::span<const uint8_t> table(data + 1, size - 1);
    const std::vector<tcpConn> conns = parseTcpTable(family, table);
    const size_t rowSize = family == plat::Family::IPv4 ? 24 : 56;
    if (conns.size() > (table.size() < 4 ? 0 : (table.size() - 4) / rowSize)) std::abort();
    for (const tcpConn& c : conns) {
        if (ParseIP(IPText(c.ip)) != c.ip) std::abort();
        (void)isPublic(c.ip);
    }
    return 0;
}
