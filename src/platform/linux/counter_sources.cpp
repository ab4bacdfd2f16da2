// Parsing and rates behind the Linux counters (counters.cpp reads the files).
#include "platform/linux/counter_sources.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/linux/proc_files.h"

namespace plat::lnx {

std::vector<InterfaceBytes> parseNetDev(std::string_view text) {
    std::vector<InterfaceBytes> out;
    for (std::string_view line : lines(text)) {
        // "  eth0: rx-bytes packets errs drop fifo frame compressed multicast
        // tx-bytes ..."; the two heading lines have no colon before a field.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto name = fields(line.substr(0, colon));
        const auto f = fields(line.substr(colon + 1));
        // Field 0 after the colon is the received bytes and field 8 the sent bytes, so nine fields
        // must be there before either is read. A line that fails this or the number check is
        // dropped alone; the rest still count.
        if (name.size() != 1 || f.size() < 9) continue;
        const auto rx = number(f[0]), tx = number(f[8]);
        if (!rx || !tx) continue;
        out.push_back({std::string(name[0]), *rx, *tx});
    }
    return out;
}

std::string interfaceInstance(std::string_view name, bool hasDevice) {
    if (hasDevice) return std::string(name);
    if (name == "lo") return "lo (loopback)";
    return std::string(name) + " (virtual)";
}

bool countedDisk(std::string_view name) {
    // Matched as prefixes, so "dm-" covers "dm-0" and "md" covers "md127". "zram" needs its own
    // entry because "zram0" does not start with "ram".
    static constexpr std::array<std::string_view, 5> kLeftOut = {"loop", "ram", "zram", "dm-", "md"};
    for (std::string_view p : kLeftOut)
        if (name.starts_with(p)) return false;
    return !name.empty();
}

std::optional<DiskBytes> parseDiskstats(std::string_view text, std::span<const std::string> wholeDisks) {
    constexpr uint64_t kSector = 512;
    std::optional<DiskBytes> total;
    for (std::string_view line : lines(text)) {
        // major minor name reads merged sectors-read ms writes merged sectors-written ...
        const auto f = fields(line);
        if (f.size() < 10) continue;
        const auto read = number(f[5]), written = number(f[9]);
        if (!read || !written) continue;
        // Set before the disk filter: a table listing only loop devices yields zero totals, not
        // nullopt, and so still passes for a readable source in sourceExists().
        if (!total) total = DiskBytes{};
        // A partition such as "sda1" is missing from wholeDisks and is skipped here; its sectors
        // are already in the line of "sda".
        if (!countedDisk(f[2]) || std::find(wholeDisks.begin(), wholeDisks.end(), f[2]) == wholeDisks.end()) continue;
        total->read += *read * kSector;
        total->written += *written * kSector;
    }
    return total;
}

// The views point into `text`, which must outlive them.
std::vector<std::string_view> diskstatsNames(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::string_view line : lines(text)) {
        const auto f = fields(line);
        if (f.size() >= 3) out.push_back(f[2]);
    }
    return out;
}

std::string gpuAdapterInstance(unsigned card) {
    char buf[48];
    // The card number goes in as eight hex digits: card 26 gives
    // "luid_0x00000000_0x0000001A_phys_0", 33 characters, which fits the buffer.
    std::snprintf(buf, sizeof buf, "luid_0x00000000_0x%08X_phys_0", card);
    return buf;
}

std::string gpuEngineInstance(unsigned card) { return "pid_0_" + gpuAdapterInstance(card) + "_eng_0_engtype_3D"; }

double perSecond(uint64_t before, uint64_t now, double seconds) {
    // Tested before the unsigned subtraction, which would otherwise wrap to a huge rate. The
    // negated form also turns away a NaN duration.
    if (now < before || !(seconds > 0)) return 0;
    return double(now - before) / seconds;
}

std::vector<std::pair<std::string, double>> instanceRates(std::span<const InstanceCount> before,
                                                          std::span<const InstanceCount> now, double seconds) {
    std::vector<std::pair<std::string, double>> out;
    for (const InstanceCount& n : now) {
        const auto b = std::find_if(before.begin(), before.end(), [&](const InstanceCount& i) { return i.name == n.name; });
        if (b != before.end()) out.emplace_back(n.name, perSecond(b->value, n.value, seconds));
    }
    return out;
}

std::optional<double> processorPercent(const ProcessorTimes& before, const ProcessorTimes& now) {
    if (now.idle < before.idle || now.kernel < before.kernel || now.user < before.user) return std::nullopt;
    // Kernel time includes idle time here, so idle is not added to the sum. With kernel up 80,
    // idle up 60 and user up 20, the sum is 100, the idle share 0.6 and the result 40.
    const uint64_t all = (now.kernel - before.kernel) + (now.user - before.user);
    if (all == 0) return std::nullopt;
    const double idle = double(now.idle - before.idle) / double(all);
    // Idle can grow by more than the sum when the readings are slightly out of step; the clamp
    // turns that negative result into 0.
    return std::clamp(100 * (1 - idle), 0.0, 100.0);
}

}  // namespace plat::lnx
