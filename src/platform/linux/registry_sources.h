// The texts behind the registry values the program reads on Linux: the
// processor name from /proc/cpuinfo, display-adapter names from the PCI id
// list, and the session autostart entry that stands for the "Run" value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::lnx {

// The first "model name" of /proc/cpuinfo; empty when there is none.
std::string cpuModelName(std::string_view cpuinfo);

// The adapter's description: a short maker name and the device's name from
// the PCI id list (`pciIds`, the text of pci.ids; empty when there is none),
// preferring the marketing name in brackets ("AMD Radeon RX 6600"); else
// "<maker> graphics". Adapters of hypervisors are always described as
// virtual, which the adapter choice passes over.
std::string adapterName(uint16_t vendor, uint16_t device, std::string_view pciIds);

// The desktop entry that starts `value` (what the app writes as its "Run"
// value: one program path between quotes, or without them) with the
// session. The path is quoted and escaped for the entry's Exec key.
std::string autostartEntry(std::string_view value);
// The "Run" value an autostart entry stands for (the program path in
// quotes, as the app writes it); nullopt when the entry has no Exec key or
// is hidden (how desktops switch an entry off).
std::optional<std::string> autostartValue(std::string_view entry);

}  // namespace plat::lnx
