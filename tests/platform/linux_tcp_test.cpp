#include "platform/linux/tcp_sources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "services/traffic/tcp_table.h"

using namespace plat::lnx;
using plat::Family;

namespace {

// 127.0.0.1:8080 listening; 192.168.1.2:51000 -> 93.184.216.34:443
// established; a time-wait row without a socket; a broken line.
const char* kTcp4 =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4001 1 0 100 0 0 10 0\n"
    "   1: 0201A8C0:C738 22D8B85D:01BB 01 00000000:00000000 02:000A7E1A 00000000  1000        0 4002 2 0 20 4 30 10 -1\n"
    "   2: 0201A8C0:C739 22D8B85D:01BB 06 00000000:00000000 03:00001234 00000000     0        0 0 3 0\n"
    "   3: nonsense\n"
    "   4: 0201A8C0:C739 22D8B85D:01BB 0D 00000000:00000000 03:00001234 00000000     0        0 7 3 0\n";

// [2001:db8::7]:443 and ::ffff:10.0.0.5:22, both established.
const char* kTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000001000000:D431 B80D0120000000000000000007000000:01BB 01 00000000:00000000 "
    "00:00000000 00000000  1000        0 5001 1 0\n"
    "   1: 0000000000000000FFFF00000500000A:0016 0000000000000000FFFF00000600000A:E000 01 00000000:00000000 "
    "00:00000000 00000000     0        0 5002 1 0\n";

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

}  // namespace

TEST(LinuxTcpTable, IPv4RowsInTheOwnerTableLayout) {
    const auto rows = parseProcNetTcp(kTcp4, Family::IPv4);
    ASSERT_EQ(rows.size(), 3u);  // the broken line and the unknown state are left out
    const std::map<uint64_t, uint32_t> owners = {{4001, 77}, {4002, 88}};
    const auto table = encodeTcpTable(Family::IPv4, rows, [&](uint64_t inode) {
        auto it = owners.find(inode);
        return it == owners.end() ? 0u : it->second;
    });
    ASSERT_EQ(table.size(), 4u + 3 * 24);
    EXPECT_EQ(u32(table, 0), 3u);
    // Row 0: listening (2), 127.0.0.1, port 8080 in network order.
    EXPECT_EQ(u32(table, 4), 2u);
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 8, table.begin() + 16),
              (std::vector<uint8_t>{127, 0, 0, 1, 0x1F, 0x90, 0, 0}));
    EXPECT_EQ(u32(table, 24), 77u);
    // Row 2: time-wait (11), no socket, so no owner.
    EXPECT_EQ(u32(table, 4 + 48), 11u);
    EXPECT_EQ(u32(table, 4 + 48 + 20), 0u);

    // The services read back exactly the established connection.
    const auto conns = parseTcpTable(Family::IPv4, table);
    ASSERT_EQ(conns.size(), 1u);
    EXPECT_EQ(IPText(conns[0].ip), "93.184.216.34");
    EXPECT_EQ(conns[0].pid, 88u);
}

TEST(LinuxTcpTable, IPv6RowsRoundTripThroughTheServices) {
    const auto rows = parseProcNetTcp(kTcp6, Family::IPv6);
    ASSERT_EQ(rows.size(), 2u);
    const auto table = encodeTcpTable(Family::IPv6, rows, [](uint64_t inode) { return uint32_t(inode - 5000); });
    ASSERT_EQ(table.size(), 4u + 2 * 56);
    // Local port 0xD431 in network order after the address and the scope.
    EXPECT_EQ(table[4 + 20], 0xD4);
    EXPECT_EQ(table[4 + 21], 0x31);
    const auto conns = parseTcpTable(Family::IPv6, table);
    ASSERT_EQ(conns.size(), 2u);
    EXPECT_EQ(IPText(conns[0].ip), "2001:db8::7");
    EXPECT_EQ(conns[0].pid, 1u);
    EXPECT_EQ(IPText(conns[1].ip), "10.0.0.6");  // an IPv4-mapped peer
    EXPECT_EQ(conns[1].pid, 2u);

    // An IPv4 text read as IPv6 (or the other way) gives no rows.
    EXPECT_TRUE(parseProcNetTcp(kTcp4, Family::IPv6).empty());
    EXPECT_TRUE(parseProcNetTcp(kTcp6, Family::IPv4).empty());
    EXPECT_EQ(encodeTcpTable(Family::IPv6, {}, [](uint64_t) { return 0u; }), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(LinuxTcpTable, SocketInodesFromDescriptorLinks) {
    struct Case {
        const char* link;
        uint64_t inode;
    } cases[] = {
        {"socket:[12345]", 12345}, {"socket:[]", 0}, {"pipe:[12345]", 0}, {"/dev/null", 0}, {"socket:[12a]", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(socketInode(c.link), c.inode) << c.link;
}
