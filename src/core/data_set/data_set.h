// A `Data` snapshot that owns the histories it views, for the tools and
// tests that make one without the sampler: read from a JSON file, or the
// gallery's built-in demo data.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/data.h"
#include "core/error.h"

struct DataSet {
    Data D;
    Hist CPU, RAM, GPU, Down, Up, DiskR, DiskW, PingLAN, PingNet;

    DataSet() { link(); }
    // D views the histories: a copy would view the original's.
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // Points D's history views at the histories again; call after changing them.
    void link();
};

// The UTC offset (seconds east) in effect at an instant: plat::utcOffset for
// the machine's own time zone.
using UtcOffsetAt = std::function<int32_t(std::chrono::system_clock::time_point)>;

// Reads the data file format: one JSON object with the `Data` fields under
// snake_case keys. A missing key leaves the field's zero value; an unknown
// key or a value of the wrong kind is an error naming the key (and the
// index within a list). `now` and `boot` are ISO-8601 times with their UTC
// offset ("2026-03-14T15:09:26.5+01:00") or without one, then taken as
// local time in `localZone`; `uptime` is in seconds; whole-number fields
// also take a whole value written with a fraction ("500000000000.0");
// histories are number arrays of which the newest 90 are kept; `home` and
// `dests` hold points {lat, lon, label, count, fresh, flag, host, proc} and
// `drives` {letter, label, total, free}.
Error ReadDataJson(std::string_view bytes, DataSet& out, const UtcOffsetAt& localZone);

// A believable machine at a fixed instant: full histories, drives, latency
// and a handful of map destinations. Always the same.
void DemoData(DataSet& out);
