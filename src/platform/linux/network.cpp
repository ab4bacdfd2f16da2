// Route lookup (/proc/net/route), ICMP echo over an unprivileged datagram
// ICMP socket, name resolution (getaddrinfo) and the owner-process TCP
// tables built from /proc/net/tcp(6) with each socket's process found under
// /proc/<pid>/fd. IPv6 routes are not looked at: the contract asks only
// for IPv4 ones.
//
// Datagram ICMP sockets exist only for the groups in
// net.ipv4.ping_group_range (Debian's default "1 0" admits nobody); without
// one there is no ICMP handle, and the latency reading stays unmeasured.
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/linux/proc_files.h"
#include "platform/linux/route_sources.h"
#include "platform/linux/tcp_sources.h"
#include "platform/platform.h"

namespace plat {

namespace {

// A handle is the descriptor plus one, so that descriptor 0 is not "none".
int descriptor(IcmpHandle h) { return int(h) - 1; }

// Socket inode -> owning process, kept between calls so that the process
// folders are walked only when a socket nobody has looked for appears.
// Unknown owners (other users' processes) are remembered as 0; entries no
// table has listed for a few calls are dropped.
struct OwnerCache {
    std::mutex mu;
    struct Entry {
        uint32_t pid;
        uint64_t seen;
    };
    std::unordered_map<uint64_t, Entry> owners;
    uint64_t calls = 0;

    void scan(const std::set<uint64_t>& wanted) {
        size_t found = 0;
        for (const std::string& p : lnx::folderEntries("/proc")) {
            const auto pid = lnx::number(p);
            if (!pid || *pid > UINT32_MAX) continue;
            const std::string fdDir = "/proc/" + p + "/fd/";
            for (const std::string& fd : lnx::folderEntries(fdDir)) {
                char link[64];
                const ssize_t n = readlink((fdDir + fd).c_str(), link, sizeof link);
                if (n <= 0) continue;
                const uint64_t inode = lnx::socketInode(std::string_view(link, size_t(n)));
                if (!inode || !wanted.contains(inode)) continue;
                auto& e = owners[inode];
                if (e.pid == 0) ++found;
                e.pid = uint32_t(*pid);
                if (found == wanted.size()) return;
            }
        }
    }

    // The owners of the rows' inodes, looking for the unknown ones.
    void resolve(const std::vector<lnx::TcpRow>& rows) {
        ++calls;
        std::set<uint64_t> wanted;
        for (const auto& r : rows) {
            if (!r.inode) continue;
            auto it = owners.find(r.inode);
            if (it == owners.end()) {
                wanted.insert(r.inode);
                owners[r.inode] = {0, calls};
            } else {
                it->second.seen = calls;
            }
        }
        if (!wanted.empty()) scan(wanted);
        // Both families call in turn: keep what either listed lately.
        std::erase_if(owners, [&](const auto& kv) { return kv.second.seen + 4 < calls; });
    }
};

OwnerCache& ownerCache() {
    static OwnerCache c;
    return c;
}

}  // namespace

std::optional<uint32_t> bestRouteNextHop(uint32_t destination) {
    const auto text = lnx::readText("/proc/net/route");
    if (!text) return std::nullopt;
    return lnx::routeNextHop(*text, destination);
}

IcmpHandle icmpOpen() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return 0;
    return IcmpHandle(fd) + 1;
}

void icmpClose(IcmpHandle h) {
    if (h) close(descriptor(h));
}

EchoReply icmpEcho(IcmpHandle h, uint32_t address, std::string_view payload, uint32_t timeoutMs) {
    if (!h || payload.size() > 0xFFFF - 64) return {};
    // The kernel puts its own identifier and the checksum in; the sequence
    // number tells this echo's reply from a late one of an earlier echo.
    static std::atomic<uint16_t> nextSequence{1};
    const uint16_t seq = nextSequence++;
    std::vector<uint8_t> request(sizeof(icmphdr) + payload.size());
    icmphdr hdr{};
    hdr.type = ICMP_ECHO;
    hdr.un.echo.sequence = htons(seq);
    std::memcpy(request.data(), &hdr, sizeof hdr);
    std::memcpy(request.data() + sizeof hdr, payload.data(), payload.size());

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    const int fd = descriptor(h);
    using clock = std::chrono::steady_clock;
    const auto sent = clock::now();
    if (sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) return {};
    const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> reply(request.size() + 64);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left < 0) return {};
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {};
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n =
            recvfrom(fd, reply.data(), reply.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return {};
        }
        if (size_t(n) < sizeof(icmphdr)) continue;
        icmphdr got;
        std::memcpy(&got, reply.data(), sizeof got);
        if (got.type != ICMP_ECHOREPLY || ntohs(got.un.echo.sequence) != seq || from.sin_addr.s_addr != address)
            continue;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - sent).count();
        return {true, uint32_t(ms)};
    }
}

std::vector<std::vector<uint8_t>> resolveHost(std::string_view host) {
    std::vector<std::vector<uint8_t>> out;
    if (host.empty()) return out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;  // one answer per address, not one per socket type
    addrinfo* res = nullptr;
    if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &res) != 0) return out;
    for (const addrinfo* a = res; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto* b = reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
            out.emplace_back(b, b + 4);
        } else if (a->ai_family == AF_INET6 && a->ai_addrlen >= sizeof(sockaddr_in6)) {
            const auto* b =
                reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
            out.emplace_back(b, b + 16);
        }
    }
    freeaddrinfo(res);
    return out;
}

std::vector<uint8_t> tcpTable(Family family) {
    const auto text = lnx::readText(family == Family::IPv4 ? "/proc/net/tcp" : "/proc/net/tcp6");
    if (!text) return {};
    const std::vector<lnx::TcpRow> rows = lnx::parseProcNetTcp(*text, family);
    OwnerCache& cache = ownerCache();
    std::lock_guard lock(cache.mu);
    cache.resolve(rows);
    return lnx::encodeTcpTable(family, rows, [&](uint64_t inode) {
        auto it = cache.owners.find(inode);
        return it == cache.owners.end() ? 0u : it->second.pid;
    });
}

}  // namespace plat
