// Parsing /proc/net/tcp(6) and laying the rows out as the owner-process table.
#include "platform/linux/tcp_sources.h"

#include <cstring>

#include "platform/linux/proc_files.h"

namespace plat::lnx {

namespace {

// Linux's TCP states (1 established ... 12 new-syn-recv) as the system's
// state numbers (1 closed, 2 listen, 3 syn-sent, 4 syn-received,
// 5 established, 6 fin-wait-1, 7 fin-wait-2, 8 close-wait, 9 closing,
// 10 last-ack, 11 time-wait).
constexpr uint32_t kStateFromLinux[13] = {0, 5, 3, 4, 6, 7, 11, 1, 8, 10, 2, 9, 4};

// "0100007F:1F90": the address as the kernel prints it, each 32-bit word in
// the machine's order (so its bytes in memory are in network order), then
// the port in hexadecimal.
bool parseEndpoint(std::string_view s, size_t words, std::array<uint8_t, 16>& addr, uint16_t& port) {
    const size_t colon = s.find(':');
    if (colon != words * 8) return false;
    for (size_t w = 0; w < words; ++w) {
        const auto v = number(s.substr(w * 8, 8), 16);
        if (!v) return false;
        const uint32_t word = uint32_t(*v);
        std::memcpy(addr.data() + w * 4, &word, 4);
    }
    const auto p = number(s.substr(colon + 1), 16);
    if (!p || *p > 0xFFFF) return false;
    port = uint16_t(*p);
    return true;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

void putPort(std::vector<uint8_t>& out, uint16_t port) {
    const uint8_t b[4] = {uint8_t(port >> 8), uint8_t(port & 0xFF), 0, 0};
    out.insert(out.end(), b, b + 4);
}

}  // namespace

std::vector<TcpRow> parseProcNetTcp(std::string_view text, Family family) {
    const size_t words = family == Family::IPv4 ? 1 : 4;
    std::vector<TcpRow> out;
    for (std::string_view line : lines(text)) {
        // sl local remote st tx:rx tr:when retrnsmt uid timeout inode ...
        const auto f = fields(line);
        if (f.size() < 10 || !f[0].ends_with(':')) continue;
        TcpRow r;
        const auto st = number(f[3], 16);
        const auto inode = number(f[9]);
        if (!st || *st == 0 || *st >= std::size(kStateFromLinux) || !inode) continue;
        if (!parseEndpoint(f[1], words, r.local, r.localPort) || !parseEndpoint(f[2], words, r.remote, r.remotePort))
            continue;
        r.state = kStateFromLinux[*st];
        r.inode = *inode;
        out.push_back(r);
    }
    return out;
}

std::vector<uint8_t> encodeTcpTable(Family family, std::span<const TcpRow> rows,
                                    const std::function<uint32_t(uint64_t)>& pidOf) {
    const bool v4 = family == Family::IPv4;
    std::vector<uint8_t> out;
    out.reserve(4 + rows.size() * (v4 ? 24 : 56));
    put32(out, uint32_t(rows.size()));
    for (const TcpRow& r : rows) {
        const uint32_t pid = r.inode ? pidOf(r.inode) : 0;
        if (v4) {
            put32(out, r.state);
            out.insert(out.end(), r.local.begin(), r.local.begin() + 4);
            putPort(out, r.localPort);
            out.insert(out.end(), r.remote.begin(), r.remote.begin() + 4);
            putPort(out, r.remotePort);
            put32(out, pid);
        } else {
            out.insert(out.end(), r.local.begin(), r.local.end());
            put32(out, 0);  // scope: /proc does not tell it
            putPort(out, r.localPort);
            out.insert(out.end(), r.remote.begin(), r.remote.end());
            put32(out, 0);
            putPort(out, r.remotePort);
            put32(out, r.state);
            put32(out, pid);
        }
    }
    return out;
}

uint64_t socketInode(std::string_view link) {
    constexpr std::string_view kPrefix = "socket:[";
    if (!link.starts_with(kPrefix) || !link.ends_with(']')) return 0;
    return number(link.substr(kPrefix.size(), link.size() - kPrefix.size() - 1)).value_or(0);
}

}  // namespace plat::lnx
