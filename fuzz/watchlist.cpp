// The watchlist file as users edit it: any text gives rules, and every rule
// it gives matches its own domain and the domain's subdomains. (Only one
// trailing dot is dropped from a domain, so "example.com.." stays a rule
// for "example.com." that no DNS name matches.)
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/traffic/watchlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Watchlist wl = ParseWatchlist(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [domain, category] : wl.rules) {
        if (domain.ends_with('.')) continue;
        if (wl.Match(domain) != std::pair(category, domain)) std::abort();
        if (wl.Match("www." + domain).second.empty()) std::abort();
    }
    return 0;
}
