/*
 * Wraps a MaxMind-format database file and turns an address into a labelled map point. Open maps
 * the file and gives the handle to a GeoDB, which closes it when destroyed. Probe and Lookup share
 * find for the search; Lookup then reads single fields of the record through textAt and numberAt,
 * while Probe decodes the whole record to show up damage.
 */
#include "services/traffic/geo_db.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif
#include <maxminddb.h>

#include <cstring>

struct GeoDB::Impl {
    MMDB_s db{};
};

GeoDB::~GeoDB() {
    // Open sets impl_ only after MMDB_open has succeeded, so a handle that never opened is not
    // closed.
    if (impl_) MMDB_close(&impl_->db);
}

std::unique_ptr<GeoDB> GeoDB::Open(const std::string& path, Error& err) {
    auto impl = std::make_unique<Impl>();
    // The mapped file is read as it is used, so it must stay in place while the GeoDB lives, and
    // damage in a record may not show at this point.
    int rc = MMDB_open(path.c_str(), MMDB_MODE_MMAP, &impl->db);
    if (rc != MMDB_SUCCESS) {
        err = {path + ": " + MMDB_strerror(rc)};
        return nullptr;
    }
    std::unique_ptr<GeoDB> db(new GeoDB);
    db->impl_ = std::move(impl);
    return db;
}

namespace {

std::string textAt(MMDB_entry_s entry, const char* const* path) {
    MMDB_entry_data_s data{};
    if (MMDB_aget_value(&entry, &data, path) != MMDB_SUCCESS || !data.has_data ||
        data.type != MMDB_DATA_TYPE_UTF8_STRING)
        return {};
    // The text points into the database and has no terminating null, so its length must be given.
    return std::string(data.utf8_string, data.data_size);
}

std::optional<double> numberAt(MMDB_entry_s entry, const char* const* path) {
    MMDB_entry_data_s data{};
    if (MMDB_aget_value(&entry, &data, path) != MMDB_SUCCESS || !data.has_data) return std::nullopt;
    if (data.type == MMDB_DATA_TYPE_DOUBLE) return data.double_value;
    if (data.type == MMDB_DATA_TYPE_FLOAT) return data.float_value;
    return std::nullopt;
}

// The search for the address's record; mmdbErr tells a failed search from
// an address without a record.
MMDB_lookup_result_s find(MMDB_s& db, const IPAddr& ip, int& mmdbErr) {
    // Large enough for either address family, and zeroed so that the fields not set below are 0.
    sockaddr_storage ss{};
    if (IsIPv4(ip)) {
        auto* sa = reinterpret_cast<sockaddr_in*>(&ss);
        sa->sin_family = AF_INET;
        // An IPv4 address sits in the last 4 of the 16 bytes, already in network order, so it is
        // copied without swapping.
        std::memcpy(&sa->sin_addr, ip.data() + 12, 4);
    } else {
        auto* sa = reinterpret_cast<sockaddr_in6*>(&ss);
        sa->sin6_family = AF_INET6;
        std::memcpy(&sa->sin6_addr, ip.data(), 16);
    }
    mmdbErr = MMDB_SUCCESS;
    return MMDB_lookup_sockaddr(&db, reinterpret_cast<const sockaddr*>(&ss), &mmdbErr);
}

}  // namespace

Error GeoDB::Probe() const {
    // Any public address: a full database has a record for each, so the
    // record's data is read too.
    int mmdbErr = MMDB_SUCCESS;
    MMDB_lookup_result_s res = find(impl_->db, *ParseIP("81.2.69.142"), mmdbErr);
    if (mmdbErr != MMDB_SUCCESS) return {std::string("lookup: ") + MMDB_strerror(mmdbErr)};
    // A database without this address is still readable, so that is no error.
    if (!res.found_entry) return {};
    MMDB_entry_data_list_s* list = nullptr;
    const int rc = MMDB_get_entry_data_list(&res.entry, &list);
    // Freed before the result is looked at, so the error return does not leak it; a null list is
    // accepted.
    MMDB_free_entry_data_list(list);
    if (rc != MMDB_SUCCESS) return {std::string("record: ") + MMDB_strerror(rc)};
    return {};
}

std::optional<GeoPoint> GeoDB::Lookup(const IPAddr& ip) const {
    int mmdbErr = MMDB_SUCCESS;
    MMDB_lookup_result_s res = find(impl_->db, ip, mmdbErr);
    if (mmdbErr != MMDB_SUCCESS || !res.found_entry) return std::nullopt;

    static const char* const latPath[] = {"location", "latitude", nullptr};
    static const char* const lonPath[] = {"location", "longitude", nullptr};
    static const char* const cityPath[] = {"city", "names", "en", nullptr};
    static const char* const isoPath[] = {"country", "iso_code", nullptr};
    static const char* const countryPath[] = {"country", "names", "en", nullptr};

    GeoPoint p;
    p.Lat = numberAt(res.entry, latPath).value_or(0);
    p.Lon = numberAt(res.entry, lonPath).value_or(0);
    // A missing coordinate reads as 0, and 0/0 is taken as no position. One zero alone is kept, so
    // places on the equator or the prime meridian still work.
    if (p.Lat == 0 && p.Lon == 0) return std::nullopt;
    std::string city = textAt(res.entry, cityPath);
    std::string iso = textAt(res.entry, isoPath);
    if (!city.empty()) {
        p.Label = city + ", " + iso;
    } else {
        std::string country = textAt(res.entry, countryPath);
        // Without a city the country's English name is used, then its code. geoSvc::snapshot
        // groups by this label, so all such addresses of one country share a point.
        p.Label = country.empty() ? iso : country;
    }
    return p;
}
