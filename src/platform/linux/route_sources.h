// The best IPv4 route in the text of /proc/net/route.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace plat::lnx {

// The next hop (network order in memory, as the table prints it) of the
// usable route with the longest prefix matching `destination`, the lowest
// metric among equals; 0 when that route is on-link, nullopt without one.
std::optional<uint32_t> routeNextHop(std::string_view routeText, uint32_t destination);

}  // namespace plat::lnx
