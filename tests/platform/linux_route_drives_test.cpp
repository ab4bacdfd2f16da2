/*
 * Checks next-hop choice from routing table text, the filtering of mount lists down to real
 * drives, and the decoding of escaped drive labels. All input is fixed text, so the results do not
 * depend on the machine's own routes or disks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/linux/drives_sources.h"
#include "platform/linux/route_sources.h"

using namespace plat::lnx;

namespace {

uint32_t ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// Default via 192.168.1.1 (metric 600) and via 10.0.0.1 (metric 100);
// 192.168.1.0/24 on-link; 10.8.0.0/16 via 10.0.0.9; a route that is down;
// a reject route for 203.0.113.0/24.
const char* kRoutes =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
    "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
    "tun0\t0000080A\t0900000A\t0003\t0\t0\t50\t0000FFFF\t0\t0\t0\n"
    "eth1\t0000A8C0\t0200A8C0\t0002\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
    "lo\t007100CB\t00000000\t0201\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";

}  // namespace

TEST(LinuxRoute, LongestPrefixThenLowestMetric) {
    struct Case {
        const char* what;
        uint32_t dest;
        std::optional<uint32_t> hop;
    } cases[] = {
        {"default: the lower metric wins", ip(1, 1, 1, 1), ip(10, 0, 0, 1)},
        {"on the local link", ip(192, 168, 1, 77), 0u},
        {"a longer prefix beats the default", ip(10, 8, 3, 4), ip(10, 0, 0, 9)},
        {"a route that is down is not used", ip(192, 168, 5, 5), ip(10, 0, 0, 1)},
        {"a reject route is not a way out", ip(203, 0, 113, 9), ip(10, 0, 0, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(routeNextHop(kRoutes, c.dest), c.hop) << c.what;

    // Without a default route, elsewhere has no route at all.
    const char* local = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
                        "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n";
    EXPECT_EQ(routeNextHop(local, ip(8, 8, 8, 8)), std::nullopt);
    EXPECT_EQ(routeNextHop("", ip(8, 8, 8, 8)), std::nullopt);
}

TEST(LinuxMounts, RealBlockDevicesEachOnce) {
    const char* mounts =
        "proc /proc proc rw 0 0\n"
        "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
        "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
        "/dev/loop4 /mnt/image ext4 ro 0 0\n"
        "overlay /var/lib/docker/overlay2/x/merged overlay rw 0 0\n"
        "/dev/sdb1 /media/me/My\\040Disk ext4 rw 0 0\n"
        "/dev/nvme0n1p2 /var/snap/bind ext4 rw 0 0\n"
        "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
        "/dev/mapper/vg-home /home btrfs rw 0 0\n";
    const auto list = fixedMounts(mounts);
    // Four of the eleven lines remain. The proc, tmpfs and overlay lines name no device, loop
    // devices and the optical drive are left out, and the second mount of nvme0n1p2 loses to the
    // first.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].device, "/dev/nvme0n1p2");
    EXPECT_EQ(list[0].point, "/");
    EXPECT_EQ(list[1].point, "/boot/efi");
    // The mount table writes a space as octal \040, which must be decoded before the path can be
    // used.
    EXPECT_EQ(list[2].point, "/media/me/My Disk");
    EXPECT_EQ(list[3].device, "/dev/mapper/vg-home");
}

TEST(LinuxMounts, LabelNamesDecoded) {
    EXPECT_EQ(decodeLabel("My\\x20Disk"), "My Disk");
    EXPECT_EQ(decodeLabel("A\\x2fB"), "A/B");
    EXPECT_EQ(decodeLabel("trailing\\x2"), "trailing\\x2");  // cut short: kept as it stands
    EXPECT_EQ(decodeLabel("plain"), "plain");
}
