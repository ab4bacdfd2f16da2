// fixedDrives: the mounted block-device file systems, each with the label
// /dev/disk/by-label gives its device and its space from statvfs. A drive's
// root is its mount point. Removable media are not told apart: the kernel
// says nothing reliable about it in the mount table.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include <sys/statvfs.h>

#include "platform/linux/drives_sources.h"
#include "platform/linux/proc_files.h"
#include "platform/platform.h"

namespace plat::lnx {

namespace {

// Matched whole against the table's type column. iso9660 and udf need an entry because a disc's
// source does start with /dev/, so the device test alone would let it through.
constexpr std::array<std::string_view, 8> kNotOnDisk = {"tmpfs",  "squashfs", "overlay", "devtmpfs",
                                                        "ramfs",  "iso9660",  "udf",     "fuse.squashfuse"};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "\040" and the like back to their byte.
std::string decodeOctal(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
            // A first digit of at most 3 keeps the value within one byte: "\377" gives 3*64 + 7*8
            // + 7 = 255, and "\040" gives 4*8 = 32, a space. Anything else is copied as it stands.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += char((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

}  // namespace

std::vector<Mount> fixedMounts(std::string_view mountsText) {
    std::vector<Mount> out;
    for (std::string_view line : lines(mountsText)) {
        const auto f = fields(line);
        if (f.size() < 3) continue;
        // Decoded only after the split: a space inside a name is still "\040" there, so it cannot
        // break a field in two.
        std::string device = decodeOctal(f[0]);
        if (!device.starts_with("/dev/") || device.starts_with("/dev/loop")) continue;
        if (std::find(kNotOnDisk.begin(), kNotOnDisk.end(), f[2]) != kNotOnDisk.end()) continue;
        // The first row of a device wins, so a later bind mount of it adds no second drive.
        if (std::any_of(out.begin(), out.end(), [&](const Mount& m) { return m.device == device; })) continue;
        out.push_back({std::move(device), decodeOctal(f[1])});
    }
    return out;
}

std::string decodeLabel(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const int hi = hexDigit(name[i + 2]), lo = hexDigit(name[i + 3]);
            // "\x20" gives 2*16 + 0 = 32, a space. Without two hex digits the backslash stays in
            // the label.
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

}  // namespace plat::lnx

namespace plat {

namespace {

// Follows links to the final path, so that a by-label link and a device named through another link
// can be compared; empty on failure.
std::string resolved(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

}  // namespace

std::vector<Drive> fixedDrives() {
    std::vector<Drive> out;
    const auto mounts = lnx::readText("/proc/self/mounts");
    if (!mounts) return out;
    const std::string byLabel = "/dev/disk/by-label/";
    const std::vector<std::string> labels = lnx::folderEntries(byLabel);
    for (const lnx::Mount& m : lnx::fixedMounts(*mounts)) {
        struct statvfs st;
        if (statvfs(m.point.c_str(), &st) != 0 || st.f_blocks == 0) continue;
        Drive d;
        d.root = m.point;
        // Block counts are in units of f_frsize; widening before the multiplication keeps the
        // product in 64 bits.
        d.total = uint64_t(st.f_blocks) * st.f_frsize;
        // f_bavail leaves out the blocks reserved for root, so total minus free can exceed what
        // files occupy.
        d.free = uint64_t(st.f_bavail) * st.f_frsize;
        const std::string device = resolved(m.device);
        // Two failed lookups would both be empty and compare equal, hence the test on the device.
        // If several labels lead to it, the last one listed stays.
        for (const std::string& l : labels)
            if (!device.empty() && resolved(byLabel + l) == device) d.label = lnx::decodeLabel(l);
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace plat
