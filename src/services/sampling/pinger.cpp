#include "services/sampling/pinger.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/config.h"

namespace {

// The IPv4 address of a 4-byte or IPv4-mapped 16-byte address, as the
// ICMP service takes it (network byte order in memory).
std::optional<uint32_t> ipv4Of(std::span<const uint8_t> a) {
    static constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255};
    const uint8_t* bytes = nullptr;
    if (a.size() == 4) bytes = a.data();
    if (a.size() == 16 && std::equal(a.begin(), a.begin() + 12, kMappedPrefix)) bytes = a.data() + 12;
    if (!bytes) return std::nullopt;
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// The address to probe for the configured host: a literal as it stands (an
// IPv6 one then reads as no reply), else the resolver's first IPv4 answer.
std::optional<std::vector<uint8_t>> targetFor(const std::string& host) {
    if (host.empty()) return std::nullopt;
    if (auto ip = ParseIP(host)) return std::vector<uint8_t>(ip->begin(), ip->end());
    for (auto& addr : plat::resolveHost(host))
        if (ipv4Of(addr)) return std::move(addr);
    return std::nullopt;
}

}  // namespace

std::optional<IPAddr> defaultGateway() {
    // Only the route to the default internet target is looked up; nothing is
    // sent to it.
    const auto dest = ipv4Of(*ParseIP(kDefaultPingHost));
    const std::optional<uint32_t> hop = plat::bestRouteNextHop(dest.value_or(0));
    if (!hop || *hop == 0) return std::nullopt;
    IPAddr a{};
    a[10] = a[11] = 255;
    std::memcpy(a.data() + 12, &*hop, 4);
    return a;
}

double pingOnce(plat::IcmpHandle h, std::span<const uint8_t> address, uint32_t timeoutMs) {
    const std::optional<uint32_t> v4 = ipv4Of(address);
    if (!v4) return -1;
    const auto sent = std::chrono::steady_clock::now();
    const plat::EchoReply r = plat::icmpEcho(h, *v4, kPingPayload, timeoutMs);
    if (!r.replied) return -1;
    if (r.rttMs != 0) return double(r.rttMs);
    // The service counts whole milliseconds: a fast router would read 0.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sent);
    return double(us.count()) / 1000;
}

void pinger::start(const std::string& h) {
    {
        std::lock_guard lock(mu);
        host = h;
        if (started) return;
        started = true;
        lan = wan = -2;
    }
    task_.start([this](task& t) { loop(t); });
}

pingReading pinger::read() {
    std::lock_guard lock(mu);
    return {lanName, wanName, wan != -2, unavailable, lan, wan};
}

void pinger::stop() {
    task_.stop();
    std::lock_guard lock(mu);
    started = false;
    unavailable = false;
    lan = wan = -2;
    lanName.clear();
    wanName.clear();
}

void pinger::loop(task& t) {
    const plat::IcmpHandle icmp = plat::icmpOpen();
    if (icmp == 0) {  // no ICMP service (or not for this user): nothing is ever measured
        std::lock_guard lock(mu);
        unavailable = true;
        return;
    }
    std::optional<IPAddr> router;
    std::optional<std::vector<uint8_t>> target;
    std::string resolvedFor;
    for (uint64_t n = 0;; ++n) {
        if (n % kResolveEvery == 0) {
            router = defaultGateway();
            std::string wanted;
            {
                std::lock_guard lock(mu);
                wanted = host;
            }
            if (wanted != resolvedFor || !target) target = targetFor(wanted);
            resolvedFor = wanted;
        }
        const double l = router ? pingOnce(icmp, *router, kRouterTimeoutMs) : -2;
        const double w = target ? pingOnce(icmp, *target, kHostTimeoutMs) : -1;
        {
            std::lock_guard lock(mu);
            lan = l;
            wan = w;
            lanName = router ? "router " + IPText(*router) : std::string();
            wanName = host;
        }
        if (!t.sleepFor(cycle)) break;
    }
    plat::icmpClose(icmp);
}
