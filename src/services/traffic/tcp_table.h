// The machine's established TCP connections, from the system's owner-process
// connection tables.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "services/traffic/ip_addr.h"

struct tcpConn {
    IPAddr ip;  // remote address
    uint32_t pid = 0;
};

// The established rows of one raw table: a 32-bit entry count, then rows of
// 24 bytes (IPv4) or 56 bytes (IPv6). Reading stops at the count or at the
// last whole row in the buffer, whichever comes first.
std::vector<tcpConn> parseTcpTable(plat::Family family, std::span<const uint8_t> buf);

// Established connections, IPv4 rows first, in table order.
std::vector<tcpConn> remoteConns();
