/*
 * Reads processor and display-adapter facts from the registry and lists the fixed drives through
 * the platform layer. Nothing is kept between calls, so each call reads afresh. gpuInfo walks the
 * adapter subkeys, drops those skippedAdapter rejects and compares the rest by adapterMemory,
 * which passes raw binary sizes on to memorySizeFromBytes.
 */
#include "services/sampling/system_info.h"

#include "platform/platform.h"

namespace {

constexpr std::string_view kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
// The display-adapter device class.
constexpr std::string_view kDisplayClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

std::string_view trimmed(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    // With "  AB " first is 2 and the last non-space is 3, so the length is 3 - 2 + 1 = 2.
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Drivers that never describe the card doing the work.
bool skippedAdapter(std::string_view desc) {
    // An adapter whose description is missing or not a string arrives here as empty text and is
    // left out too.
    if (desc.empty()) return true;
    const std::string lower = lowerAscii(desc);
    for (std::string_view w : {"basic display", "remote", "virtual"})
        if (lower.find(w) != std::string::npos) return true;
    return false;
}

// The adapter's dedicated memory: the 64-bit value newer drivers write,
// else the older value, binary or integer.
uint64_t adapterMemory(const std::string& key) {
    using plat::RegValue;
    const auto hklm = plat::Hive::LocalMachine;
    RegValue q = plat::regRead(hklm, key, "HardwareInformation.qwMemorySize");
    // The type decides, not the number: an integer 0 here is returned as it is, without a look at
    // the older value.
    if (q.type == RegValue::Integer) return q.number;
    RegValue m = plat::regRead(hklm, key, "HardwareInformation.MemorySize");
    if (m.type == RegValue::Binary) return memorySizeFromBytes(m.bytes);
    if (m.type == RegValue::Integer) return m.number;
    return 0;
}

uint64_t littleEndian(std::span<const uint8_t> b) {
    uint64_t v = 0;
    // Goes from the last byte to the first, so the last one ends up highest: 00 00 00 80 gives
    // 0x80000000, which is 2 GiB.
    for (size_t i = b.size(); i-- > 0;) v = v << 8 | b[i];
    return v;
}

}  // namespace

std::string cpuName() {
    plat::RegValue v = plat::regRead(plat::Hive::LocalMachine, kProcessorKey, "ProcessorNameString");
    if (v.type != plat::RegValue::String) return {};
    return std::string(trimmed(v.text));
}

uint64_t memorySizeFromBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 8) return littleEndian(bytes.first(8));
    if (bytes.size() >= 4) return littleEndian(bytes.first(4));
    return 0;
}

gpuDesc gpuInfo() {
    gpuDesc best;
    bool chosen = false;
    for (const std::string& sub : plat::regSubKeys(plat::Hive::LocalMachine, kDisplayClassKey)) {
        if (sub.size() != 4) continue;  // "0000", "0001"...; not "Properties"
        const std::string key = std::string(kDisplayClassKey) + "\\" + sub;
        plat::RegValue desc = plat::regRead(plat::Hive::LocalMachine, key, "DriverDesc");
        const std::string name = desc.type == plat::RegValue::String ? desc.text : std::string();
        if (skippedAdapter(name)) continue;
        const uint64_t vram = adapterMemory(key);
        // `chosen` lets the first adapter in even when its memory reads as 0; after that only a
        // strictly larger size wins, so equals keep the earlier one.
        if (!chosen || vram > best.vram) {
            best = {name, vram};
            chosen = true;
        }
    }
    return best;
}

std::string driveName(std::string_view root) {
    // The length test keeps a lone "/" from becoming an empty name.
    if (root.size() > 1 && (root.back() == '\\' || root.back() == '/')) root.remove_suffix(1);
    return std::string(root);
}

std::vector<DriveInfo> fixedDrives() {
    std::vector<DriveInfo> out;
    for (plat::Drive& d : plat::fixedDrives()) {
        if (d.total == 0) continue;  // a drive without a medium
        out.push_back({driveName(d.root), std::move(d.label), d.total, d.free});
    }
    return out;
}
