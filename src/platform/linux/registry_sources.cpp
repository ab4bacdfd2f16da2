// Parsing and writing the texts registry.cpp answers from.
#include "platform/linux/registry_sources.h"

#include <cstdio>

#include "platform/linux/proc_files.h"

namespace plat::lnx {

namespace {

// Converts between system texts and the strings the registry side hands out, working on text
// passed in and doing no file access of its own. Processor and adapter names are found by scanning
// lines, with a built-in maker table backing up the PCI id list. The autostart pair are inverses:
// one wraps a program path in a desktop entry through two layers of escaping, the other peels both
// layers off again. A change to the escaping on one side therefore needs the matching change on
// the other.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

struct Maker {
    uint16_t vendor;
    std::string_view name;
    // When set, adapterName answers without looking in the id list.
    bool virtualAdapter;
};
constexpr Maker kMakers[] = {
    {0x1002, "AMD", false},   {0x10de, "NVIDIA", false},           {0x8086, "Intel", false},
    {0x1a03, "ASPEED", false}, {0x1af4, "Virtio", true},           {0x1b36, "QXL", true},
    {0x1234, "QEMU", true},   {0x15ad, "VMware", true},            {0x80ee, "VirtualBox", true},
    {0x1414, "Hyper-V", true},
};

// The device's line of pci.ids: a vendor line "vvvv  Name" at the margin,
// then its devices as "\tdddd  Name".
std::optional<std::string_view> pciDevice(std::string_view ids, uint16_t vendor, uint16_t device) {
    // Four hex digits and the terminator fill each buffer exactly. The digits are lower case and
    // the comparison is case-sensitive, so the list must use lower case too.
    char v[5], d[5];
    std::snprintf(v, sizeof v, "%04x", vendor);
    std::snprintf(d, sizeof d, "%04x", device);
    bool inVendor = false;
    for (std::string_view line : lines(ids)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] != '\t') {
            // A class list ("C 03  Display controller") ends the vendors.
            if (line.starts_with("C ")) return std::nullopt;
            // Set afresh at every margin line, so the same device id under the next vendor cannot
            // match.
            inVendor = line.starts_with(v) && line.size() > 4 && line[4] == ' ';
            continue;
        }
        // A second tab marks a subsystem line below a device, which must not be taken for a
        // device.
        if (inVendor && line.size() > 6 && line[1] != '\t' && line.substr(1, 4) == d && line[5] == ' ')
            return trim(line.substr(6));
    }
    return std::nullopt;
}

// Inside a quoted Exec argument these four are escaped by a backslash;
// then the entry's string rules escape every backslash once more.
std::string execQuoted(std::string_view path) {
    std::string arg = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') arg += '\\';
        arg += c;
    }
    arg += '"';
    // Second layer, over the finished argument: /a$b is "/a\$b" by now and leaves as "/a\\$b". A
    // backslash in the path ends up as four.
    std::string out;
    for (char c : arg) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '%': out += "%%"; break;  // field codes start with %
        default: out += c;
        }
    }
    return out;
}

// The Exec value back to its first argument, undoing both escapes.
std::optional<std::string> execProgram(std::string_view exec) {
    // The string layer comes off first, in the reverse order of writing: "/a\\$b" becomes "/a\$b"
    // here, and the quoted loop below then yields /a$b.
    std::string s;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '\\' && i + 1 < exec.size()) {
            const char n = exec[++i];
            s += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n == 's' ? ' ' : n;
        } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            s += '%';
            ++i;
        } else {
            s += c;
        }
    }
    if (s.empty()) return std::nullopt;
    // An unquoted program ends at the first space, or at the end of the text when there is none.
    if (s[0] != '"') return s.substr(0, s.find(' '));
    std::string path;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            path += s[++i];
        } else if (s[i] == '"') {
            return path;
        } else {
            path += s[i];
        }
    }
    return std::nullopt;  // no closing quote
}

}  // namespace

std::string cpuModelName(std::string_view cpuinfo) {
    for (std::string_view line : lines(cpuinfo)) {
        const size_t colon = line.find(':');
        // The key is padded with a tab before the colon, so it is trimmed before comparing. Only
        // the first colon splits; later ones stay in the name.
        if (colon == std::string_view::npos || trim(line.substr(0, colon)) != "model name") continue;
        return std::string(trim(line.substr(colon + 1)));
    }
    return {};
}

std::string adapterName(uint16_t vendor, uint16_t device, std::string_view pciIds) {
    const Maker* maker = nullptr;
    for (const Maker& m : kMakers)
        if (m.vendor == vendor) maker = &m;
    char hex[16];
    std::snprintf(hex, sizeof hex, "PCI %04x", vendor);
    const std::string makerName = maker ? std::string(maker->name) : std::string(hex);
    if (maker && maker->virtualAdapter) return makerName + " virtual graphics";
    if (const auto line = pciDevice(pciIds, vendor, device)) {
        std::string_view name = *line;
        // "Navi 23 [Radeon RX 6600]" gives "Radeon RX 6600". Empty or reversed brackets leave the
        // whole name.
        const size_t open = name.find('['), close = name.rfind(']');
        if (open != std::string_view::npos && close != std::string_view::npos && close > open + 1)
            name = name.substr(open + 1, close - open - 1);
        return makerName + " " + std::string(name);
    }
    return makerName + " graphics";
}

std::string autostartEntry(std::string_view value) {
    std::string_view path = trim(value);
    // The app writes the path between quotes; a Linux path may hold quotes
    // itself, so only the outer pair is taken off.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    return "[Desktop Entry]\nType=Application\nName=Pelmar\nExec=" + execQuoted(path) + "\nTerminal=false\n";
}

std::optional<std::string> autostartValue(std::string_view entry) {
    std::optional<std::string> program;
    bool inMain = false;
    for (std::string_view line : lines(entry)) {
        line = trim(line);
        if (line.starts_with('[')) {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq)), val = trim(line.substr(eq + 1));
        // Wins even when an Exec line was already read.
        if (key == "Hidden" && val == "true") return std::nullopt;
        // A later Exec replaces an earlier one, and one that cannot be parsed clears it.
        if (key == "Exec") program = execProgram(val);
    }
    if (!program) return std::nullopt;
    return "\"" + *program + "\"";
}

}  // namespace plat::lnx
