// The geolocation service: the machine's established connections become
// located, aggregated map points. It owns the IP-location database (fetched
// monthly from the vendor), the home location and the freshness times.
//
// Two threads use it: the start-up task (download, open, home lookups) and
// the user-interface thread (`start`, `snapshot`). `mu` guards every field
// but the settings; network, file and spotter calls run without it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/data.h"
#include "core/error.h"
#include "platform/platform.h"
#include "services/traffic/geo_db.h"
#include "services/http/http.h"
#include "services/task.h"

struct spotter;

struct GeoSnapshot {
    std::optional<GeoPoint> home;
    std::vector<GeoPoint> dests;
    int conns = 0;
    int flagged = 0;
    std::string status;
};

struct geoSvc {
    using Clock = std::chrono::system_clock;
    using Time = Clock::time_point;

    // Settings, fixed before `start`.
    std::string dir;                               // the program's cache folder
    std::string dbHost = "download.db-ip.com";     // the database vendor's download service
    std::string echoHost = "api.ipify.org";        // answers with the caller's public address
    HttpClient http;
    // Bounds of a database download, the compressed body and the file it
    // inflates to, with room for the city database to grow a few times over.
    uint64_t maxGzipBytes = 256ull << 20;
    uint64_t maxDbBytes = 512ull << 20;
    std::function<Time()> now = [] { return plat::now(); };  // tests move time by hand

    std::mutex mu;
    std::unique_ptr<GeoDB> db;
    std::string status;
    std::optional<GeoPoint> home;
    std::unordered_map<std::string, std::optional<GeoPoint>> cache;  // address text -> place, or none
    std::unordered_map<std::string, Time> seen, last;                // aggregation key -> first, last seen
    bool wanted = false;

    ~geoSvc();

    // Starts the start-up task once per process.
    void start();
    void setStatus(const std::string& text);
    void init();
    // This month's database, else last month's, into path + ".part": kept
    // only when it stays within the bounds, reads as a database and has
    // reached the disk, then renamed over `path`. The ".part" file never
    // outlives a failure.
    Error downloadDB(const std::string& path);
    std::optional<GeoPoint> lookupHome();
    std::optional<GeoPoint> lookupLocked(const IPAddr& ip);
    GeoSnapshot snapshot(Time tickTime, spotter* spot);

    // Ends the start-up task's waiting (at exit and in tests).
    void stop();

    std::string dbPath() const;

private:
    // One month's file, inflated into `part`.
    Error fetchDB(const std::string& url, const std::string& part);
    task task_;  // runs init
};

inline constexpr std::string_view kGeoDownloading = "downloading location database\u2026";
inline constexpr std::string_view kGeoUnavailable = "location database unavailable";
inline constexpr std::string_view kGeoUnreadable = "location database unreadable";
inline constexpr std::string_view kGeoLocating = "locating you\u2026";
inline constexpr std::string_view kGeoHomeUnknown = "home location unknown";
inline constexpr std::string_view kGeoNotLoaded = "location database not loaded";
