/*
 * Runs the pinger's background probing against a fake platform that logs each platform call as
 * text, so the tests judge it by the readings it publishes and by the calls it made. The fixture
 * scripts a router that answers in 2 ms and a host that answers in 14 ms, and shortens the cycle
 * to 1 ms. Because probing runs alongside the test, a test first sets up the fake, then calls
 * start, and polls read or the call log until the expected state appears. The closing tests call
 * pingOnce and defaultGateway directly and reset the fake themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/fake/fake_platform.h"
#include "services/sampling/pinger.h"

namespace {

namespace fake = plat::fake;
using namespace std::chrono_literals;

// Keeps the bytes in memory in the order written, which is network order on any machine. On a
// little-endian one, v4(192, 168, 1, 1) is therefore the number 0x0101A8C0.
uint32_t v4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

struct Pinger : ::testing::Test {
    void SetUp() override {
        fake::reset();
        p.cycle = 1ms;
        auto& s = fake::sys();
        s.nextHop = v4(192, 168, 1, 1);
        s.echoes[v4(192, 168, 1, 1)] = {true, 2};
        s.echoes[v4(1, 1, 1, 1)] = {true, 14};
    }
    void TearDown() override {
        // Probing has to end before the fake is reset underneath it. Some tests have already
        // called stop, so a second call must do no harm.
        p.stop();
        fake::reset();
    }

    // Waits until the condition holds; the deadline only keeps a broken
    // build from hanging.
    template <class F>
    bool eventually(F cond) {
        // At least five seconds in all, as each sleep lasts 1 ms or longer.
        for (int i = 0; i < 5000; ++i) {
            if (cond()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    static int count(const std::string& prefix) {
        // Works on a copy, so calls logged later are not counted. The match is by prefix:
        // "icmpEcho" covers all targets, and adding an address, size and time-out narrows it.
        auto calls = fake::calls();
        return int(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
    }

    pinger p;
};

TEST_F(Pinger, NotReadyUntilTheFirstCycleIsPublished) {
    EXPECT_FALSE(p.read().ok);
    fake::sys().echoDelay = 20ms;  // the first cycle takes a while
    p.start("1.1.1.1");
    pingReading r = p.read();
    EXPECT_FALSE(r.ok);
    // -2 means nothing was probed, unlike -1 for a probe without an answer.
    EXPECT_EQ(r.lan, -2);
    EXPECT_EQ(r.wan, -2);
    ASSERT_TRUE(eventually([&] { return p.read().ok; }));
    r = p.read();
    EXPECT_EQ(r.lan, 2);
    EXPECT_EQ(r.wan, 14);
    EXPECT_EQ(r.lanName, "router 192.168.1.1");
    EXPECT_EQ(r.wanName, "1.1.1.1");
}

TEST_F(Pinger, EchoRequestsCarryThePayloadAndTimeOuts) {
    p.start("1.1.1.1");
    ASSERT_TRUE(eventually([&] { return p.read().ok; }));
    p.stop();
    // Payload size and time-out follow the address: 32 bytes to both, 500 ms for the router and
    // 900 ms for the host.
    EXPECT_GE(count("icmpEcho 192.168.1.1 32 500"), 1);
    EXPECT_GE(count("icmpEcho 1.1.1.1 32 900"), 1);
    // Read straight after stop, so the handle must be closed by the time stop returns.
    EXPECT_EQ(fake::liveIcmpHandles(), 0);
}

TEST_F(Pinger, NoRouterStillProbesTheHost) {
    fake::sys().nextHop = 0;  // the destination is on the local link
    p.start("1.1.1.1");
    ASSERT_TRUE(eventually([&] { return p.read().ok; }));
    pingReading r = p.read();
    EXPECT_EQ(r.lan, -2);
    EXPECT_EQ(r.lanName, "");
    EXPECT_EQ(r.wan, 14);
}

TEST_F(Pinger, LostProbesReadMinusOne) {
    // The route still names a router, so lan becomes -1 here and not -2.
    fake::sys().echoes.clear();
    p.start("1.1.1.1");
    ASSERT_TRUE(eventually([&] { return p.read().ok; }));
    pingReading r = p.read();
    EXPECT_EQ(r.lan, -1);
    EXPECT_EQ(r.wan, -1);
}

TEST_F(Pinger, Ipv6LiteralIsNeverSent) {
    p.start("2606:4700::1111");
    // Three router echoes show that probing is well under way, so the missing host echoes are not
    // just a matter of looking too early.
    ASSERT_TRUE(eventually([&] { return count("icmpEcho 192.168.1.1") >= 3; }));
    p.stop();
    EXPECT_EQ(count("resolveHost"), 0);
    // Equal totals mean that no address but the router's got an echo.
    EXPECT_EQ(count("icmpEcho"), count("icmpEcho 192.168.1.1"));
}

TEST_F(Pinger, Ipv6LiteralReadsAsNoReply) {
    p.start("2606:4700::1111");
    ASSERT_TRUE(eventually([&] { return p.read().ok; }));
    EXPECT_EQ(p.read().wan, -1);
    EXPECT_EQ(p.read().lan, 2);
}

TEST_F(Pinger, IcmpServiceMissingNeverBecomesReadyAndSaysSo) {
    fake::sys().icmpOpenFails = true;
    EXPECT_FALSE(p.read().unavailable) << "not started is not unavailable";
    p.start("1.1.1.1");
    ASSERT_TRUE(eventually([&] { return p.read().unavailable; }));
    // Room for many 1 ms cycles, so a late reading, a late echo or a second attempt to open would
    // show up below.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(p.read().ok);
    EXPECT_EQ(count("icmpEcho"), 0);
    p.start("1.1.1.1");  // later ticks hand the host over without starting again
    EXPECT_EQ(count("icmpOpen"), 1);
}

TEST_F(Pinger, NameResolvesToItsFirstIpv4Address) {
    fake::sys().hosts["dns.example"] = {{0x26, 0x06, 0x47, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x11},
                                        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 9, 9, 9, 9},
                                        {8, 8, 8, 8}};
    fake::sys().echoes[v4(9, 9, 9, 9)] = {true, 30};
    p.start("dns.example");
    ASSERT_TRUE(eventually([&] { return p.read().ok; }));
    EXPECT_EQ(p.read().wan, 30);
    EXPECT_EQ(count("icmpEcho 8.8.8.8"), 0);
}

TEST_F(Pinger, RouteAndUnresolvedHostAreRetriedEveryThirtyCycles) {
    p.start("nowhere.example");
    ASSERT_TRUE(eventually([&] { return count("bestRouteNextHop") >= 3; }));
    p.stop();
    const auto calls = fake::calls();
    std::vector<int> echoesBetween;
    // -1 until the first lookup, so only echoes between two lookups are counted. Three lookups
    // give two complete intervals.
    int echoes = -1;
    for (const auto& c : calls) {
        if (c.starts_with("bestRouteNextHop")) {
            if (echoes >= 0) echoesBetween.push_back(echoes);
            echoes = 0;
        } else if (c.starts_with("icmpEcho") && echoes >= 0) {
            ++echoes;
        }
    }
    ASSERT_GE(echoesBetween.size(), 2u);
    EXPECT_EQ(echoesBetween[0], kResolveEvery);  // router probes only: the host never resolved
    EXPECT_EQ(echoesBetween[1], kResolveEvery);
    EXPECT_EQ(count("resolveHost nowhere.example"), count("bestRouteNextHop"));
}

TEST_F(Pinger, ChangedHostIsNamedAtOnceAndProbedFromTheNextLookup) {
    fake::sys().echoes[v4(9, 9, 9, 9)] = {true, 30};
    p.start("1.1.1.1");
    ASSERT_TRUE(eventually([&] { return p.read().ok; }));
    p.start("9.9.9.9");
    ASSERT_TRUE(eventually([&] { return p.read().wanName == "9.9.9.9"; }));
    // The new name shows first; the 30 ms reading has to wait for the next lookup, up to
    // kResolveEvery cycles later.
    ASSERT_TRUE(eventually([&] { return p.read().wan == 30; }));
    p.stop();
    // Every echo to the new host follows the second route lookup.
    const auto calls = fake::calls();
    int lookups = 0;
    for (const auto& c : calls) {
        if (c.starts_with("bestRouteNextHop")) ++lookups;
        if (c.starts_with("icmpEcho 9.9.9.9")) {
            EXPECT_GE(lookups, 2);
        }
    }
}

TEST(PingOnce, AddressForms) {
    fake::reset();
    fake::sys().echoes[v4(10, 0, 0, 1)] = {true, 7};
    const plat::IcmpHandle h = plat::icmpOpen();
    const std::vector<uint8_t> plain = {10, 0, 0, 1};
    const std::vector<uint8_t> mapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 10, 0, 0, 1};
    // Ends in the same six bytes as the mapped form but starts with 2001:db8, so the leading zeros
    // must be checked too.
    const std::vector<uint8_t> v6 = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 255, 255, 10, 0, 0, 1};
    const std::vector<uint8_t> odd = {10, 0, 0};
    EXPECT_EQ(pingOnce(h, plain, 500), 7);
    EXPECT_EQ(pingOnce(h, mapped, 500), 7);
    // Drops the open and the two echoes above, leaving the log to the rejected forms.
    fake::clearCalls();
    EXPECT_EQ(pingOnce(h, v6, 500), -1);
    EXPECT_EQ(pingOnce(h, odd, 500), -1);
    EXPECT_TRUE(fake::calls().empty());  // nothing sent
    plat::icmpClose(h);
    fake::reset();
}

TEST(PingOnce, ZeroMillisecondsReadsTheMeasuredFraction) {
    fake::reset();
    fake::sys().echoes[v4(10, 0, 0, 1)] = {true, 0};
    // The reply claims 0 ms while the call takes at least 0.3 ms, so the result has to come from
    // the measured time. The upper bound is loose because a busy machine may add delay.
    fake::sys().echoDelay = 300us;
    const plat::IcmpHandle h = plat::icmpOpen();
    const double ms = pingOnce(h, std::vector<uint8_t>{10, 0, 0, 1}, 500);
    EXPECT_GT(ms, 0);
    EXPECT_LT(ms, 500);
    plat::icmpClose(h);
    fake::reset();
}

TEST(DefaultGateway, RouteForms) {
    fake::reset();
    EXPECT_FALSE(defaultGateway());  // no route
    fake::sys().nextHop = 0;
    EXPECT_FALSE(defaultGateway());  // on the local link
    fake::sys().nextHop = v4(10, 1, 2, 254);
    std::optional<IPAddr> gw = defaultGateway();
    ASSERT_TRUE(gw);
    EXPECT_EQ(IPText(*gw), "10.1.2.254");
    EXPECT_TRUE(IsIPv4(*gw));
    EXPECT_EQ(fake::calls().back(), "bestRouteNextHop 1.1.1.1");
    fake::reset();
}

}  // namespace
