// The configuration file as a crash or a hand edit may leave it: loading
// must repair anything into a configuration that saves, and from the next
// start on the file is stable: it loads back to the same bytes. (The first
// save after a migration differs once, by design: the loader fills the
// legacy "widgets" map before reading, and only a migration drops it.)
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Config cfg = ConfigFromBytes(std::string_view(reinterpret_cast<const char*>(data), size), true);
    std::string saved;
    if (cfg.Encode(saved)) std::abort();  // the repair left a value JSON cannot hold
    std::string second, third;
    if (ConfigFromBytes(saved, true).Encode(second)) std::abort();
    if (ConfigFromBytes(second, true).Encode(third) || third != second) std::abort();
    return 0;
}
