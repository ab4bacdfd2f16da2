// The data file that `pelmar-cli render` reads: any bytes give a snapshot
// or an error, and a snapshot keeps at most a history's worth of samples.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/data_set/data_set.h"

namespace {

// A zone whose offset changes every day, so that local times meet changes.
int32_t zone(std::chrono::system_clock::time_point t) {
    return std::chrono::floor<std::chrono::days>(t).time_since_epoch().count() % 2 ? 3600 : -12600;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DataSet set;
    if (ReadDataJson(std::string_view(reinterpret_cast<const char*>(data), size), set, zone)) return 0;
    for (const Hist* h : {&set.CPU, &set.RAM, &set.GPU, &set.Down, &set.Up, &set.DiskR, &set.DiskW, &set.PingLAN,
                          &set.PingNet})
        if (h->V.size() > Hist::kCap) std::abort();
    return 0;
}
