/*
 * Feeds hand-built connection tables to the parser, to show which rows are kept and how far a
 * buffer's own row count is believed. The IPv4 builder takes that count apart from the rows, so a
 * test can make the two disagree; the IPv6 builder lays out a single row byte by byte.
 */
#include "services/traffic/tcp_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/fake/fake_platform.h"

namespace {

// Writes in the machine's own byte order and without a bounds check: `b` must already hold at
// least `at` + 4 bytes.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// row: state, remote address (a.b.c.d packed big-endian), pid
std::vector<uint8_t> table4(std::vector<std::array<uint32_t, 3>> rows, uint32_t count) {
    std::vector<plat::fake::tcpRow4> out;
    for (const auto& [state, addr, pid] : rows)
        out.push_back({state, {uint8_t(addr >> 24), uint8_t(addr >> 16), uint8_t(addr >> 8), uint8_t(addr)}, pid});
    return plat::fake::tcpTable4(out, count);
}

std::vector<uint8_t> table6(const IPAddr& remote, uint32_t state, uint32_t pid) {
    // A 4-byte row count and one 56-byte row, in which the remote address starts at 24, the state
    // at 48 and the pid at 52.
    std::vector<uint8_t> b(4 + 56);
    put32(b, 0, 1);
    std::memcpy(b.data() + 4 + 24, remote.data(), 16);
    put32(b, 4 + 48, state);
    put32(b, 4 + 52, pid);
    return b;
}

}  // namespace

// State 5 is kept and state 2 dropped. 0x51024590 splits into 81, 2, 69 and 144.
TEST(TcpTable, KeepsEstablishedRowsInOrder) {
    auto buf = table4({{5, 0x51024590, 10}, {2, 0x08080808, 11}, {5, 0x08080404, 12}}, 3);
    auto conns = parseTcpTable(plat::Family::IPv4, buf);
    ASSERT_EQ(conns.size(), 2u);
    EXPECT_EQ(IPText(conns[0].ip), "81.2.69.144");
    EXPECT_EQ(conns[0].pid, 10u);
    EXPECT_EQ(IPText(conns[1].ip), "8.8.4.4");

    auto v6 = parseTcpTable(plat::Family::IPv6, table6(*ParseIP("2001:db8::7"), 5, 99));
    ASSERT_EQ(v6.size(), 1u);
    EXPECT_EQ(IPText(v6[0].ip), "2001:db8::7");
    EXPECT_EQ(v6[0].pid, 99u);
}

TEST(TcpTable, LyingOrTruncatedBuffersAreReadOnlyAsFarAsTheyGo) {
    // The count claims a million rows, but the buffer ends after 4 + 2 * 24 = 52 bytes. One byte
    // less leaves a single whole row.
    auto buf = table4({{5, 0x08080808, 1}, {5, 0x08080404, 2}}, 1000000);
    EXPECT_EQ(parseTcpTable(plat::Family::IPv4, buf).size(), 2u);
    buf.resize(buf.size() - 1);  // the second row is cut short
    EXPECT_EQ(parseTcpTable(plat::Family::IPv4, buf).size(), 1u);
    EXPECT_TRUE(parseTcpTable(plat::Family::IPv4, std::vector<uint8_t>{5, 0, 0}).empty());
    EXPECT_TRUE(parseTcpTable(plat::Family::IPv6, buf).empty());  // 24-byte rows are not a 56-byte row
    auto none = table4({}, 0xffffffff);
    EXPECT_TRUE(parseTcpTable(plat::Family::IPv4, none).empty());
}

TEST(TcpTable, RemoteConnsPutsIPv4First) {
    plat::fake::reset();
    // Filled before the IPv4 table, so the order checked below can't come from the order of
    // filling.
    plat::fake::state().tcp6 = table6(*ParseIP("2001:db8::7"), 5, 3);
    plat::fake::state().tcp4 = table4({{5, 0x08080808, 1}}, 1);
    auto conns = remoteConns();
    ASSERT_EQ(conns.size(), 2u);
    EXPECT_EQ(conns[0].pid, 1u);
    EXPECT_EQ(conns[1].pid, 3u);
}
