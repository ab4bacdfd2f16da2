// Route lookup, ICMP echo and the TCP connection tables through
// iphlpapi.dll (looked up at run time: without it there is no route, no
// ICMP handle and no table), and name resolution through the system
// resolver (ws2_32).
#include "platform/win32/win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <atomic>
#include <cstring>

namespace plat {

namespace {

struct IpHelper {
    using BestRoute = DWORD(WINAPI*)(DWORD, DWORD, PMIB_IPFORWARDROW);
    using IcmpCreate = HANDLE(WINAPI*)();
    using IcmpSend = DWORD(WINAPI*)(HANDLE, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION, LPVOID, DWORD, DWORD);
    using IcmpClose = BOOL(WINAPI*)(HANDLE);
    using TcpTable = DWORD(WINAPI*)(PVOID, PDWORD, BOOL, ULONG, TCP_TABLE_CLASS, ULONG);

    BestRoute bestRoute = win32::systemFunction<BestRoute>(L"iphlpapi.dll", "GetBestRoute");
    IcmpCreate icmpCreate = win32::systemFunction<IcmpCreate>(L"iphlpapi.dll", "IcmpCreateFile");
    IcmpSend icmpSend = win32::systemFunction<IcmpSend>(L"iphlpapi.dll", "IcmpSendEcho");
    IcmpClose icmpClose = win32::systemFunction<IcmpClose>(L"iphlpapi.dll", "IcmpCloseHandle");
    TcpTable tcpTable = win32::systemFunction<TcpTable>(L"iphlpapi.dll", "GetExtendedTcpTable");
};

const IpHelper& ipHelper() {
    static const IpHelper h;
    return h;
}

bool winsockReady() {
    static const bool ready = [] {
        WSADATA wsa;
        return WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
    }();
    return ready;
}

}  // namespace

std::optional<uint32_t> bestRouteNextHop(uint32_t destination) {
    if (!ipHelper().bestRoute) return std::nullopt;
    MIB_IPFORWARDROW row{};
    if (ipHelper().bestRoute(destination, 0, &row) != NO_ERROR) return std::nullopt;
    return uint32_t(row.dwForwardNextHop);
}

IcmpHandle icmpOpen() {
    if (!ipHelper().icmpCreate || !ipHelper().icmpSend || !ipHelper().icmpClose) return 0;
    HANDLE h = ipHelper().icmpCreate();
    if (h == INVALID_HANDLE_VALUE || !h) return 0;
    return reinterpret_cast<IcmpHandle>(h);
}

void icmpClose(IcmpHandle h) {
    if (h) ipHelper().icmpClose(reinterpret_cast<HANDLE>(h));
}

EchoReply icmpEcho(IcmpHandle h, uint32_t address, std::string_view payload, uint32_t timeoutMs) {
    if (!h || payload.size() > 0xFFFF - 64) return {};
    // Room for one reply record, the echoed data, an ICMP error's 8 bytes
    // and the IO_STATUS_BLOCK the service may put at the end.
    std::vector<uint8_t> reply(sizeof(ICMP_ECHO_REPLY) + payload.size() + 8 + 64);
    std::string request(payload);
    DWORD n = ipHelper().icmpSend(reinterpret_cast<HANDLE>(h), address, request.data(), WORD(request.size()), nullptr,
                                  reply.data(), DWORD(reply.size()), timeoutMs);
    if (n == 0) return {};
    ICMP_ECHO_REPLY first;
    std::memcpy(&first, reply.data(), sizeof first);
    if (first.Status != IP_SUCCESS) return {};
    return {true, first.RoundTripTime};
}

std::vector<std::vector<uint8_t>> resolveHost(std::string_view host) {
    std::vector<std::vector<uint8_t>> out;
    if (host.empty() || !winsockReady()) return out;
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;  // one answer per address, not one per socket type
    ADDRINFOW* res = nullptr;
    if (GetAddrInfoW(win32::wide(host).c_str(), nullptr, &hints, &res) != 0) return out;
    for (const ADDRINFOW* a = res; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto* sa = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            const auto* b = reinterpret_cast<const uint8_t*>(&sa->sin_addr);
            out.emplace_back(b, b + 4);
        } else if (a->ai_family == AF_INET6 && a->ai_addrlen >= sizeof(sockaddr_in6)) {
            const auto* sa = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            const auto* b = reinterpret_cast<const uint8_t*>(&sa->sin6_addr);
            out.emplace_back(b, b + 16);
        }
    }
    FreeAddrInfoW(res);
    return out;
}

std::vector<uint8_t> tcpTable(Family family) {
    if (!ipHelper().tcpTable) return {};
    const bool v4 = family == Family::IPv4;
    const ULONG af = v4 ? AF_INET : AF_INET6;
    // The size the last table needed, with room for a few more rows, is
    // nearly always enough: one call a tick instead of a size query and a
    // read. A table that outgrew it says how much it needs: ask again.
    static std::atomic<DWORD> lastSize[2];
    std::atomic<DWORD>& hint = lastSize[v4 ? 0 : 1];
    const DWORD slack = 16 * (v4 ? sizeof(MIB_TCPROW_OWNER_PID) : sizeof(MIB_TCP6ROW_OWNER_PID));
    DWORD size = hint.load();
    std::vector<uint8_t> buf;
    for (int attempt = 0; attempt < 4; ++attempt) {
        buf.assign(size_t(size), 0);
        DWORD need = size;
        const DWORD st =
            ipHelper().tcpTable(size ? buf.data() : nullptr, &need, FALSE, af, TCP_TABLE_OWNER_PID_ALL, 0);
        if (st == NO_ERROR && size) {
            buf.resize(std::min<size_t>(buf.size(), need));
            return buf;
        }
        if (st != ERROR_INSUFFICIENT_BUFFER || need == 0) return {};
        size = need + slack;
        hint.store(size);
    }
    return {};
}

}  // namespace plat
