// The city-level IP-location database (MaxMind DB format), read through
// libmaxminddb. Only the English names, the country code and the
// coordinates of a record are read.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/data.h"
#include "core/error.h"
#include "services/traffic/ip_addr.h"

class GeoDB {
public:
    ~GeoDB();
    GeoDB(const GeoDB&) = delete;
    GeoDB& operator=(const GeoDB&) = delete;

    static std::unique_ptr<GeoDB> Open(const std::string& path, Error& err);

    // The place of the address: latitude, longitude and label ("City, CC",
    // the country's name, or its code). Nothing when the address has no
    // record, the record is damaged, or both coordinates are exactly 0.
    std::optional<GeoPoint> Lookup(const IPAddr& ip) const;

    // One lookup through the search tree and a full read of the record it
    // finds: an error when either fails, as it does for a file that opens
    // but is damaged. Run on a download before it may replace the database.
    Error Probe() const;

private:
    GeoDB() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
