// The DNS-cache spotter: tells which remote addresses belong to watched
// domains by reading the names the system's resolver cache holds and the
// addresses the cache gives for them. It never captures traffic and never
// asks the network.
//
// A background task scans the cache every 5 seconds and looks at the
// watchlist file every 10; the user-interface thread asks `classify`,
// `procName`, `logFirst` and `health`. `mu` guards the maps, the watchlist
// and `cached`; no system or file call runs under it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/platform.h"
#include "services/task.h"
#include "services/traffic/watchlist.h"

struct spotter {
    using Clock = std::chrono::system_clock;
    using Time = Clock::time_point;

    struct procName {
        std::string name;
        Time at;
    };
    struct Classified {
        std::string category, domain, name;
    };

    // Fixed at creation.
    std::string wlPath;
    std::string logPath;
    bool ok = false;
    Time started;
    std::function<Time()> now = [] { return plat::now(); };  // tests move time by hand

    std::mutex mu;
    std::map<std::string, std::map<std::string, Time>> names;  // address -> DNS name -> last seen
    std::map<std::string, Time> queried;                       // DNS name -> last cache query
    std::shared_ptr<const Watchlist> wl;
    std::filesystem::file_time_type wlMod{};
    std::set<std::string> logged;  // "name|process" already written this run (bounded)
    int cached = 0;
    std::map<uint32_t, procName> procs;

    ~spotter();

    void loop();
    void scanCache();
    void reloadWatchlist();
    std::vector<std::string> cacheNames() const;
    std::vector<std::string> cachedIPs(const std::string& name) const;

    Classified classify(const std::string& address);
    std::string procName(uint32_t pid);
    void logFirst(const std::string& category, const std::string& dnsName, const std::string& process,
                  const std::string& place, const std::string& address);
    std::string health();

    // Ends the background task (at exit and in tests).
    void stop();

private:
    task task_;  // runs loop
    bool wlLoaded_ = false;
    friend std::unique_ptr<spotter> newSpotter(const std::string&, const std::string&, bool);
};

// Creates the spotter, loads (or writes) the watchlist, and starts the task
// when the system offers the DNS cache and `startTask` is set.
std::unique_ptr<spotter> newSpotter(const std::string& cfgDir, const std::string& cacheDir, bool startTask = true);

// The header line a new log gets when the user first opens it.
inline constexpr std::string_view kFlaggedLogHeader =
    "# Pelmar: first time each program contacted each watchlisted host\r\n";

// One log line: time, category, process, name, address, place, padded to
// their columns and ended with CR LF. Every field is written through
// EscapeText: control bytes (CR and LF among them), DEL, bytes that are not
// UTF-8, invisible characters and the backslash come out as escapes, so one
// entry is always one line.
std::string flaggedLogLine(const std::string& when, const std::string& category, const std::string& process,
                           const std::string& dnsName, const std::string& address, const std::string& place);
