#include "services/traffic/tcp_table.h"

#include <cstring>

namespace {

constexpr uint32_t kEstablished = 5;

uint32_t u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);  // the tables are in the machine's (little-endian) order
    return v;
}

}  // namespace

std::vector<tcpConn> parseTcpTable(plat::Family family, std::span<const uint8_t> buf) {
    std::vector<tcpConn> out;
    if (buf.size() < 4) return out;
    const bool v4 = family == plat::Family::IPv4;
    const size_t rowSize = v4 ? 24 : 56;
    const uint64_t count = u32(buf.data());
    const uint8_t* row = buf.data() + 4;
    for (uint64_t i = 0; i < count && size_t(row - buf.data()) + rowSize <= buf.size(); ++i, row += rowSize) {
        tcpConn c;
        if (v4) {
            // state, local address, local port, remote address, remote port, pid
            if (u32(row) != kEstablished) continue;
            c.ip = IPv4(row[12], row[13], row[14], row[15]);
            c.pid = u32(row + 20);
        } else {
            // local address (16), local scope, local port, remote address (16),
            // remote scope, remote port, state, pid
            if (u32(row + 48) != kEstablished) continue;
            std::memcpy(c.ip.data(), row + 24, 16);
            c.pid = u32(row + 52);
        }
        out.push_back(c);
    }
    return out;
}

std::vector<tcpConn> remoteConns() {
    std::vector<tcpConn> out = parseTcpTable(plat::Family::IPv4, plat::tcpTable(plat::Family::IPv4));
    std::vector<tcpConn> v6 = parseTcpTable(plat::Family::IPv6, plat::tcpTable(plat::Family::IPv6));
    out.insert(out.end(), v6.begin(), v6.end());
    return out;
}
