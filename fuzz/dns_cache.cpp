// What the system's DNS cache lists, as the spotter reads it. Each input
// line is a cached name followed by the addresses the cache gives for it
// (any text, any case). After a scan, an address given for a watched name
// is classified under that name's category.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/fake/fake_platform.h"
#include "services/traffic/spotter.h"

namespace {

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

spotter& theSpotter() {
    // One spotter with the default watchlist, written once into a folder of
    // this process; no background task.
    static std::unique_ptr<spotter> s = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("pelmar-fuzz-dns-" + std::to_string(getpid()));
        return newSpotter((dir / "cfg").string(), (dir / "cache").string(), false);
    }();
    return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    spotter& s = theSpotter();
    {
        std::lock_guard lock(s.mu);
        s.names.clear();
        s.queried.clear();
    }
    std::vector<std::pair<std::string, std::string>> given;  // (name, address)
    {
        std::lock_guard lock(plat::fake::mutex());
        plat::fake::State& st = plat::fake::state();
        st.dnsNames.clear();
        st.dnsAddresses.clear();
        st.dnsQueries.clear();
        std::string_view text(reinterpret_cast<const char*>(data), size);
        while (!text.empty()) {
            const size_t nl = text.find('\n');
            const std::vector<std::string_view> w = words(text.substr(0, nl));
            text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
            if (w.empty()) continue;
            st.dnsNames.emplace_back(w[0]);
            // The system answers cache queries without regard to case.
            auto& addresses = st.dnsAddresses[lower(w[0])];
            for (size_t i = 1; i < w.size(); ++i) {
                addresses.emplace_back(w[i]);
                given.emplace_back(lower(w[0]), w[i]);
            }
        }
    }
    s.scanCache();
    for (const auto& [name, address] : given) {
        const spotter::Classified c = s.classify(address);
        if (c.name.empty()) std::abort();  // the scan forgot an address the cache gave
        if (s.wl && !s.wl->Match(name).first.empty() && c.category.empty()) std::abort();
    }
    return 0;
}
