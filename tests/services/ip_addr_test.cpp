/*
 * Three table-driven tests cover reading an address from text, writing it back in canonical form,
 * and deciding whether it is public. ParseIP feeds the other two functions, so a parser fault can
 * show up in their tests as well.
 */
#include "services/traffic/ip_addr.h"

#include <gtest/gtest.h>

// Mapped IPv4 comes back as plain IPv4. In the last case 192.0 is c0 00 and 2.33 is 02 21 in hex,
// giving c000:221.
TEST(IPText, CanonicalForms) {
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"81.2.69.142", "81.2.69.142"},
        {"::ffff:81.2.69.142", "81.2.69.142"},
        {"2001:0DB8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
        {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},  // the leftmost of equal runs
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},  // one zero group stays
        {"::", "::"},
        {"::1", "::1"},
        {"fe80::", "fe80::"},
        {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
        {"64:ff9b::192.0.2.33", "64:ff9b::c000:221"},
    };
    for (const Case& c : cases) {
        auto ip = ParseIP(c.in);
        ASSERT_TRUE(ip) << c.in;
        EXPECT_EQ(IPText(*ip), c.want) << c.in;
    }
}

// In "1:2:3:4:5:6:7::8" eight groups are already written, so "::" has nothing left to stand for.
TEST(ParseIP, RejectsWhatIsNotAnAddress) {
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "01.2.3.4", "1.2.3.4 ", "::1::", "1:2:3:4:5:6:7:8:9",
                            "1:2:3:4:5:6:7::8", "12345::", "fe80::1%eth0", "<html>", "1.2.3.-4", "::ffff:1.2.3", ":1:2"})
        EXPECT_FALSE(ParseIP(bad)) << bad;
}

TEST(IsPublic, ExcludesLocalAndSpecialRanges) {
    struct Case {
        const char* ip;
        bool pub;
    } cases[] = {
        {"8.8.8.8", true},          {"81.2.69.142", true},     {"2001:db8::1", true},
        {"127.0.0.1", false},       {"::1", false},            {"10.1.2.3", false},
        {"172.16.0.1", false},      {"172.31.255.255", false}, {"172.32.0.1", true},
        {"192.168.1.1", false},     {"169.254.3.4", false},    {"0.0.0.0", false},
        {"::", false},              {"224.0.0.1", false},      {"239.255.255.255", false},
        {"ff02::1", false},         {"fc00::1", false},        {"fd12::1", false},
        {"fe80::1", false},         {"100.64.0.1", false},     {"100.127.255.255", false},
        {"100.128.0.1", true},      {"::ffff:10.0.0.1", false}, {"1.0.0.0", true},
    };
    // The result is dereferenced unchecked, so each entry must parse.
    for (const Case& c : cases) EXPECT_EQ(isPublic(*ParseIP(c.ip)), c.pub) << c.ip;
}
