// The TCP connection tables of /proc/net/tcp and /proc/net/tcp6, and the
// byte layout the system's owner-process tables have, which the services
// parse: a 32-bit row count, then rows of 24 bytes (IPv4: state, local
// address, local port, remote address, remote port, pid) or 56 bytes (IPv6:
// local address, scope, port, remote address, scope, port, state, pid).
// Numbers are in the machine's order; addresses and ports in network
// order, a port in the first two bytes of its 32-bit field.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace plat::lnx {

struct TcpRow {
    uint32_t state = 0;              // the system's state number (5 established, 2 listen...)
    std::array<uint8_t, 16> local{};  // network order; IPv4 in the first 4 bytes
    std::array<uint8_t, 16> remote{};
    uint16_t localPort = 0, remotePort = 0;
    uint64_t inode = 0;  // the socket's inode, 0 when it has none (time-wait)
};

// The rows of one /proc/net/tcp(6) text; malformed lines and unknown states
// are left out.
std::vector<TcpRow> parseProcNetTcp(std::string_view text, Family family);

// The rows in the owner-process table layout; `pidOf` gives the owning
// process of a socket inode (0 when unknown).
std::vector<uint8_t> encodeTcpTable(Family family, std::span<const TcpRow> rows,
                                    const std::function<uint32_t(uint64_t)>& pidOf);

// The socket inode a /proc/<pid>/fd link names ("socket:[1234]"); 0 for
// anything else.
uint64_t socketInode(std::string_view link);

}  // namespace plat::lnx
