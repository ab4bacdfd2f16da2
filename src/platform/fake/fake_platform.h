// The test double of the platform: a simulation, not stubs. Tests set what
// the "system" answers, drive it (inject input, fire timers, pump posted
// messages) and read back what was asked of it, in order.
//
// Areas: fake_ui.h (windows, surfaces, events, timers, cursor, capture,
// keys, monitors, DPI, menus, tray, single instance), fake_system.h
// (counters, memory, registry, drives, network, processes, folders, time,
// files), and here the connection table and the DNS cache.
//
// Every state is guarded by mutex(): background tasks under test may call
// plat:: functions while the test sets answers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fake/fake_system.h"
#include "platform/fake/fake_ui.h"
#include "platform/platform.h"

namespace plat::fake {

struct State {
    std::vector<uint8_t> tcp4, tcp6;
    std::map<uint32_t, std::string> images;  // pid -> image path

    bool dnsAvailable = true;
    std::vector<std::string> dnsNames;
    std::map<std::string, std::vector<std::string>> dnsAddresses;  // name as asked -> addresses

    // What was asked.
    int imageQueries = 0;
    std::vector<std::string> dnsQueries;
};

// One row of the IPv4 owner-process connection table.
struct tcpRow4 {
    uint32_t state = 5;  // 5: established
    std::array<uint8_t, 4> remote{};
    uint32_t pid = 0;
};
// The IPv4 table's bytes as the system lays them out: the entry count (the
// number of rows unless `count` says otherwise, to model a lying table),
// then one 24-byte row each.
std::vector<uint8_t> tcpTable4(const std::vector<tcpRow4>& rows, std::optional<uint32_t> count = std::nullopt);

// The state the connection-table and DNS-cache calls answer from.
State& state();
std::recursive_mutex& mutex();

// Every plat:: call the fake answered, in order, as "name arg arg..." (for
// example "setTimer 1 2 66"); calls that happen many times a second
// (cursorPos, keyDown, now) are left out.
std::vector<std::string> calls();
void record(std::string call);
void clearCalls();

// Back to a fresh simulation in every area.
void reset();

}  // namespace plat::fake
