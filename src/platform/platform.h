// The one boundary to the operating system. Free functions and plain records
// in namespace plat; exactly one implementation folder is linked: win32/ in
// the Windows programs, fake/ (scriptable, recording) in tests.
//
// Text crosses this boundary as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// ---- TCP connections ----

enum class Family { IPv4, IPv6 };

// The owner-process TCP connection table of one address family, exactly as
// the system returns it: a 32-bit entry count, then fixed-size rows. Empty
// when the table cannot be read. The caller parses and bounds-checks it.
std::vector<uint8_t> tcpTable(Family family);

// ---- Processes ----

// Full path of the process's executable image; empty when the process
// cannot be opened or queried.
std::string processImagePath(uint32_t pid);

// ---- DNS resolver cache (read only; never asks the network) ----

// True when the system offers the cache table and cache-only queries.
bool dnsCacheAvailable();
// The names the resolver cache lists, as it lists them (any case, repeats possible).
std::vector<std::string> dnsCacheNames();
// The A and then AAAA addresses the cache holds for the name, in text form
// (dotted IPv4, IPv6 text).
std::vector<std::string> dnsCacheAddresses(const std::string& name);

}  // namespace plat
