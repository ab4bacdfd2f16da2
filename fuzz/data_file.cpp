// The data file that `pelmar-cli render` reads: any bytes give a snapshot
// or an error, and a snapshot keeps at most a history's worth of samples.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/data_set/data_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DataSet set;
    if (ReadDataJson(std::string_view(reinterpret_cast<const char*>(data), size), set)) return 0;
    for (const Hist* h : {&set.CPU, &set.RAM, &set.GPU, &set.Down, &set.Up, &set.DiskR, &set.DiskW, &set.PingLAN,
                          &set.PingNet})
        if (h->V.size() > Hist::kCap) std::abort();
    return 0;
}
