// The location database as a download may leave it, read through
// libmaxminddb: any file either fails to open or answers lookups with a
// place or nothing. The input is the whole file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/traffic/geo_db.h"

namespace {

// Addresses in the ranges of the test databases, and a few outside them.
const std::vector<IPAddr>& lookups() {
    static const std::vector<IPAddr> list = [] {
        std::vector<IPAddr> out;
        for (const char* text : {"81.2.69.160", "216.160.83.56", "89.160.20.128", "2001:218::1", "2a02:d300::1",
                                 "1.2.3.4", "::1", "0.0.0.0", "ffff::1"})
            out.push_back(*ParseIP(text));
        return out;
    }();
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("pelmar-fuzz-geo", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) std::abort();

    Error err;
    std::unique_ptr<GeoDB> db = GeoDB::Open(path, err);
    if (!db) return 0;
    for (const IPAddr& ip : lookups()) {
        if (std::optional<GeoPoint> p = db->Lookup(ip); p && p->Lat == 0 && p->Lon == 0) std::abort();
    }
    return 0;
}
