// The registry values the program reads, answered from Linux's own sources,
// and the one value it writes:
//   HKLM ...\CentralProcessor\0 "ProcessorNameString"   /proc/cpuinfo
//   HKLM the display-adapter class key: one sub-key a DRM card with a PCI
//        device ("0000" for card0...), its "DriverDesc" from the PCI ids
//        and "HardwareInformation.qwMemorySize" from amdgpu's
//        mem_info_vram_total (other drivers publish no VRAM size)
//   HKCU ...\CurrentVersion\Run "Pelmar"                 the XDG autostart
//        entry $XDG_CONFIG_HOME/autostart/pelmar.desktop
// Every other key or value reads as missing and refuses writes.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/proc_files.h"
#include "platform/linux/registry_sources.h"
#include "platform/platform.h"

namespace plat {

namespace {

// Keys are held without their hive, which each function checks separately, and are compared with
// sameName, so a caller's letter case does not matter.
constexpr std::string_view kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr std::string_view kDisplayClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::string_view kRunValue = "Pelmar";

const std::string kDrm = "/sys/class/drm/";

// Registry names compare without regard to ASCII case.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, without the locale; other bytes, including those of UTF-8
        // letters, must match exactly.
        auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (low(a[i]) != low(b[i])) return false;
    }
    return true;
}

RegValue text(std::string s) {
    RegValue v;
    v.type = RegValue::String;
    v.text = std::move(s);
    return v;
}

// The PCI display cards: "0000".."9999" by card number, with their device folder.
struct Card {
    // subKey is the name regSubKeys hands out and regRead looks up again; device is the sysfs
    // folder its values are read from.
    std::string subKey, device;
};
// Built anew from sysfs on each call, so nothing is shared between calls. A sub-key comes from the
// card's own number, not its place in the list, so it still names the same number when another
// card goes away.
std::vector<Card> displayCards() {
    std::vector<Card> out;
    for (const std::string& e : lnx::folderEntries(kDrm)) {
        if (!e.starts_with("card")) continue;
        // The rest of the name must be a whole number: "card1" gives 1, while a connector such as
        // "card1-DP-1" leaves "1-DP-1" and is skipped.
        const auto n = lnx::number(std::string_view(e).substr(4));
        // Up to 9999 the name stays at four digits, which fits the buffer below and makes the text
        // order of the sort equal to the number order.
        if (!n || *n > 9999) continue;
        const std::string device = kDrm + e + "/device";
        if (!lnx::exists(device + "/vendor")) continue;  // not a PCI device
        char sub[8];
        std::snprintf(sub, sizeof sub, "%04u", unsigned(*n));
        out.push_back({sub, device});
    }
    // A folder is listed in no set order; sorting gives callers the same sequence each time.
    std::sort(out.begin(), out.end(), [](const Card& a, const Card& b) { return a.subKey < b.subKey; });
    return out;
}

// "0x10de" becomes 0x10DE. The prefix is removed first because number() does not accept it, and a
// value past 16 bits is refused rather than cut.
std::optional<uint16_t> hexId(const std::string& path) {
    const auto line = lnx::readLine(path);
    if (!line || !line->starts_with("0x")) return std::nullopt;
    const auto v = lnx::number(std::string_view(*line).substr(2), 16);
    if (!v || *v > 0xFFFF) return std::nullopt;
    return uint16_t(*v);
}

// A default RegValue stands for a missing value. Both names are answered from the card's device
// folder, and an unreadable or malformed file there gives the missing value too.
RegValue displayValue(const Card& card, std::string_view name) {
    if (sameName(name, "DriverDesc")) {
        const auto vendor = hexId(card.device + "/vendor"), device = hexId(card.device + "/device");
        if (!vendor || !device) return {};
        // Distributions keep the id list in one of two places, so the second is tried when the
        // first cannot be read. With neither, adapterName still gets both ids and an empty list.
        std::optional<std::string> ids = lnx::readText("/usr/share/misc/pci.ids");
        if (!ids) ids = lnx::readText("/usr/share/hwdata/pci.ids");
        return text(lnx::adapterName(*vendor, *device, ids ? *ids : std::string()));
    }
    if (sameName(name, "HardwareInformation.qwMemorySize")) {
        const auto line = lnx::readLine(card.device + "/mem_info_vram_total");
        const auto bytes = line ? lnx::number(*line) : std::nullopt;
        if (!bytes) return {};
        RegValue v;
        v.type = RegValue::Integer;
        v.number = *bytes;
        return v;
    }
    return {};
}

std::string autostartFolder() {
    const std::string config = envVar("XDG_CONFIG_HOME");
    // The XDG rules allow only an absolute path here, so a relative one is ignored as if unset and
    // HOME decides. An empty result tells callers there is no folder to use.
    if (!config.empty() && config[0] == '/') return config + "/autostart";
    const std::string home = envVar("HOME");
    return home.empty() ? std::string() : home + "/.config/autostart";
}

// The one gate for reading, writing and deleting the autostart entry: hive, key and name must all
// match. regWriteString and regDelete refuse everything that fails it.
bool isRunValue(Hive hive, std::string_view key, std::string_view name) {
    return hive == Hive::CurrentUser && sameName(key, kRunKey) && sameName(name, kRunValue);
}

// Writes the file whole or not at all: a fresh temporary file beside it,
// put on the disk, then renamed over it.
bool writeWhole(const std::string& folder, const std::string& path, const std::string& content) {
    const size_t slash = folder.rfind('/');
    // Makes one missing parent level, such as ~/.config, private to the user. Its result is
    // ignored because the next mkdir fails anyway if the parent is not there.
    if (slash != std::string::npos && slash > 0) mkdir(folder.substr(0, slash).c_str(), 0700);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    const std::string tmp = path + ".tmp";
    unlink(tmp.c_str());  // an interrupted write's leftover
    // O_EXCL insists on a new file, so a file or link that appears under this name after the
    // unlink makes the write fail instead of being written through.
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    // write() may take only part of the content, so the rest is offered again from where it
    // stopped; an interrupted call is simply repeated.
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an empty or partial file.
    const bool written = done == content.size() && fsync(fd) == 0;
    // The order matters: close runs first, so the descriptor is released even after a failed
    // write, and replaceFile is reached only when everything before it succeeded. On failure the
    // old entry is left and the temporary file removed.
    if (close(fd) != 0 || !written || !replaceFile(tmp, path).empty()) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

RegValue regRead(Hive hive, std::string_view key, std::string_view name) {
    if (hive == Hive::LocalMachine && sameName(key, kProcessorKey) && sameName(name, "ProcessorNameString")) {
        const auto cpuinfo = lnx::readText("/proc/cpuinfo");
        std::string model = cpuinfo ? lnx::cpuModelName(*cpuinfo) : std::string();
        return model.empty() ? RegValue{} : text(std::move(model));
    }
    // The key must hold the class key, a backslash and at least one more character. The length
    // test comes first, so the index of the backslash is within the key.
    if (hive == Hive::LocalMachine && key.size() > kDisplayClassKey.size() + 1 &&
        sameName(key.substr(0, kDisplayClassKey.size()), kDisplayClassKey) && key[kDisplayClassKey.size()] == '\\') {
        // What follows the backslash, "0000" for card0, must equal a card's subKey exactly; a
        // deeper path matches none and reads as missing.
        const std::string_view sub = key.substr(kDisplayClassKey.size() + 1);
        for (const Card& c : displayCards())
            if (c.subKey == sub) return displayValue(c, name);
        return {};
    }
    if (isRunValue(hive, key, name)) {
        const std::string folder = autostartFolder();
        // Without a folder the read is skipped, since the path would otherwise become
        // "/pelmar.desktop" at the root.
        const auto entry = folder.empty() ? std::nullopt : lnx::readText(folder + "/pelmar.desktop");
        const auto value = entry ? lnx::autostartValue(*entry) : std::nullopt;
        return value ? text(*value) : RegValue{};
    }
    return {};
}

// Only the display class key lists sub-keys; any other key gives an empty list, the same as a
// machine without PCI cards.
std::vector<std::string> regSubKeys(Hive hive, std::string_view key) {
    std::vector<std::string> out;
    if (hive != Hive::LocalMachine || !sameName(key, kDisplayClassKey)) return out;
    for (Card& c : displayCards()) out.push_back(std::move(c.subKey));
    return out;
}

bool regWriteString(Hive hive, std::string_view key, std::string_view name, std::string_view value) {
    if (!isRunValue(hive, key, name)) return false;
    const std::string folder = autostartFolder();
    if (folder.empty()) return false;
    return writeWhole(folder, folder + "/pelmar.desktop", lnx::autostartEntry(value));
}

// Removes the whole entry file. It also returns false when there was no file, so false does not by
// itself mean that an entry remains.
bool regDelete(Hive hive, std::string_view key, std::string_view name) {
    if (!isRunValue(hive, key, name)) return false;
    const std::string folder = autostartFolder();
    return !folder.empty() && unlink((folder + "/pelmar.desktop").c_str()) == 0;
}

}  // namespace plat
