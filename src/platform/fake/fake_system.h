// The fake's system services: performance counters, memory, registry,
// drives, route, ICMP, name resolution, processes, shell, folders,
// environment, clock and files.
//
// Tests set what the machine answers in sys() (under fake::mutex() when a
// background task may be reading) and read back what was asked through
// fake::calls(). A fresh fake answers nothing: no counters, no processor
// times, no memory status, no registry, no drives, no route, no replies, a
// fixed clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace plat::fake {

// One instance of a wildcard counter as the service lists it.
using Instance = std::pair<std::string, double>;

struct System {
    // ---- Performance counters ----
    // Readings are taken at collect(), as the real service does: a counter
    // reads what was scripted for it at the query's last collection.
    bool openQueryFails = false;
    bool collectFails = false;
    // Single counters by English path. A path present here exists; nullopt
    // is a counter whose value cannot be read.
    std::map<std::string, std::optional<double>> values;
    // Wildcard counters by English path; nullopt is an array that cannot be read.
    std::map<std::string, std::optional<std::vector<Instance>>> arrays;
    // What processorTimes() answers; nullopt is a system that cannot tell.
    std::optional<ProcessorTimes> processorTimes;

    // ---- Memory, registry, drives ----
    std::optional<MemoryStatus> memory;
    // Values by (hive, key, name); sub-key names by (hive, key).
    std::map<std::tuple<Hive, std::string, std::string>, RegValue> registry;
    std::map<std::pair<Hive, std::string>, std::vector<std::string>> subKeys;
    bool registryWriteFails = false;
    std::vector<Drive> drives;

    // ---- Network ----
    // The next hop for every destination: nullopt no route, 0 on-link.
    std::optional<uint32_t> nextHop;
    bool icmpOpenFails = false;
    // Replies by IPv4 address (network byte order); an address not listed
    // does not answer.
    std::map<uint32_t, EchoReply> echoes;
    // How long each echo takes before it answers.
    std::chrono::microseconds echoDelay{0};
    // Resolver answers by host name; a name not listed does not resolve.
    std::map<std::string, std::vector<std::vector<uint8_t>>> hosts;

    // ---- Processes and the shell ----
    uint32_t pid = 4242;
    std::set<uint32_t> alive;  // processes that have not ended
    std::string startError;  // non-empty: startProcess fails with it
    bool shellOpenFails = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> started;  // exe, args
    std::vector<std::string> opened;                                        // shellOpen paths

    // ---- Folders and environment ----
    std::string exe = "C:\\Program Files\\Pelmar\\Pelmar.exe";
    std::string roaming, local;  // empty: unknown
    bool selfUpdates = true;
    std::string sessionName = "Windows";
    std::map<std::string, std::string> env;

    // ---- Time ----
    std::chrono::system_clock::time_point now = kStart;
    uint64_t uptimeMs = 3'600'000;
    int32_t utcOffset = 0;  // seconds east of UTC

    // ---- Files ----
    // A non-empty text makes replaceFile fail with it and leave both files.
    std::string replaceError;
    bool flushFails = false;
    // renameFile of a source path fails with `error` for the next `times`
    // attempts (then works), leaving both files as they were.
    struct Refusal {
        std::string error;
        int times = 1 << 30;
    };
    std::map<std::string, Refusal> renameRefusals;
    // removeFile of a path fails with the text, leaving the file.
    std::map<std::string, std::string> removeErrors;
    // realPath answers: a link's target by path; a path not listed is its
    // own real path. A non-empty realPathError makes every call fail.
    std::map<std::string, std::string> links;
    std::string realPathError;

    // 2025-03-14 09:26:53 UTC: a weekday morning, no leap-day or year-end edge.
    static constexpr std::chrono::system_clock::time_point kStart{std::chrono::seconds(1741944413)};
};

// The state the system-service calls answer from.
System& sys();

// Back to a machine that answers nothing (every reading unavailable).
void resetSystem();

// Handles handed out and not yet closed, for leak checks.
int liveIcmpHandles();
int liveQueries();

}  // namespace plat::fake
