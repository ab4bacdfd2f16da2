// The latency prober: a background task that sends one ICMP echo to the
// local router and one to the configured internet host about once a second
// and publishes the latest two round trips for the tick to read.
//
// Round trips are milliseconds; -2 is "not measured yet" (or, for the
// router, no router), -1 "no reply" (or, for the host, not resolvable or not
// IPv4). `mu` guards every published field; the task holds it only to read
// the host and to publish, never during a probe, a lookup or its sleep.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "services/traffic/ip_addr.h"
#include "services/task.h"

// The echo request's payload: 32 bytes.
inline constexpr std::string_view kPingPayload = "pelmar-ping-----------------32b!";
inline constexpr uint32_t kRouterTimeoutMs = 500;
inline constexpr uint32_t kHostTimeoutMs = 900;
// The router and the host's address are looked up again every this many cycles.
inline constexpr int kResolveEvery = 30;

struct pingReading {
    std::string lanName;  // "router " + dotted address; empty without a router
    std::string wanName;  // the host text of the latest published cycle
    bool ok = false;      // at least one cycle has been published
    bool unavailable = false;  // the system lets no echo be sent: nothing will be measured
    double lan = -2, wan = -2;
};

struct pinger {
    // The pause between cycles (tests shorten it).
    std::chrono::milliseconds cycle{1000};

    ~pinger() { stop(); }

    // Hands over the configured host and starts the task on the first call.
    void start(const std::string& host);
    pingReading read();
    // Ends the task and waits for it (at exit and in tests); a later start
    // begins again from "not measured".
    void stop();

private:
    void loop(task& t);

    std::mutex mu;
    double lan = -2, wan = -2;
    std::string lanName, wanName, host;
    bool started = false, unavailable = false;
    task task_;
};

// The next hop of the default route as an IPv4-mapped address; nullopt when
// there is no route or the destination is on the local link.
std::optional<IPAddr> defaultGateway();

// One echo to a 4-byte or IPv4-mapped 16-byte address: the round trip in
// milliseconds (the measured elapsed time when the service reports 0), or
// -1 for no reply or an address that is not IPv4.
double pingOnce(plat::IcmpHandle h, std::span<const uint8_t> address, uint32_t timeoutMs);
