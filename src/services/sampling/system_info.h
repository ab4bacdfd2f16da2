// Start-up and occasional system facts: the processor and display-adapter
// names from the registry, and the fixed drives.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/data.h"

// The processor's marketing name, trimmed; empty when unreadable.
std::string cpuName();

struct gpuDesc {
    std::string name;   // the adapter's description as the driver gives it
    uint64_t vram = 0;  // dedicated memory, bytes
};
// The display adapter with the most dedicated memory (the first of equals),
// leaving out basic, remote and virtual display drivers; empty and 0 when
// there is none.
gpuDesc gpuInfo();

// A memory size held as raw registry bytes: 8 or more bytes are a
// little-endian 64-bit number, 4 to 7 a 32-bit one, fewer give 0.
uint64_t memorySizeFromBytes(std::span<const uint8_t> bytes);

// What a drive is called on screen: its root without the closing
// separator ("C:\\" is "C:", "/home/" is "/home"); the root folder "/" stays.
std::string driveName(std::string_view root);

// The fixed drives with a medium, in the system's order.
std::vector<DriveInfo> fixedDrives();
