// The mounted block-device file systems in the text of /proc/self/mounts,
// and the names udev gives labels in /dev/disk/by-label.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::lnx {

struct Mount {
    std::string device;  // "/dev/sda1"
    std::string point;   // "/home"
};

// The file systems on real block devices, each device once (at its first
// mount point), in the table's order: the source is under /dev/ and is not
// a loop device, and the type is not one that lives in memory or on top of
// other file systems (tmpfs, squashfs, overlay...). Fields are decoded from
// the table's octal escapes ("\040" is a space).
std::vector<Mount> fixedMounts(std::string_view mountsText);

// A /dev/disk/by-label name as the label it stands for: udev writes bytes
// that are not safe in a file name as "\xHH".
std::string decodeLabel(std::string_view name);

}  // namespace plat::lnx
