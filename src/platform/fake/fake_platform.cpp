/*
 * Stands in for the platform calls with answers taken from one shared State, and keeps a log of
 * recorded calls. The plat functions read that State under mutex(), and some also note the query
 * in it. reset puts State and log back to their initial condition.
 */
#include "platform/fake/fake_platform.h"

#include <cstring>

namespace plat::fake {

// Hands out the reference without locking, so callers hold mutex() while they use it.
State& state() {
    static State s;
    return s;
}

// Recursive, so a thread already holding it to edit state() can still call the functions here.
std::recursive_mutex& mutex() {
    static std::recursive_mutex m;
    return m;
}

// Rows are 24 bytes after a 4-byte count, and bytes not copied stay 0. A given count replaces only
// the header: two rows with count 5 still make 52 bytes.
std::vector<uint8_t> tcpTable4(const std::vector<tcpRow4>& rows, std::optional<uint32_t> count) {
    std::vector<uint8_t> b(4 + rows.size() * 24);
    const uint32_t n = count.value_or(uint32_t(rows.size()));
    std::memcpy(b.data(), &n, 4);
    for (size_t i = 0; i < rows.size(); ++i) {
        uint8_t* r = b.data() + 4 + i * 24;
        std::memcpy(r, &rows[i].state, 4);
        std::memcpy(r + 12, rows[i].remote.data(), 4);
        std::memcpy(r + 20, &rows[i].pid, 4);
    }
    return b;
}

namespace {
std::vector<std::string>& callLog() {
    static std::vector<std::string> log;
    return log;
}
}  // namespace

std::vector<std::string> calls() {
    std::lock_guard lock(mutex());
    return callLog();
}

void record(std::string call) {
    std::lock_guard lock(mutex());
    callLog().push_back(std::move(call));
}

void clearCalls() {
    std::lock_guard lock(mutex());
    callLog().clear();
}

void reset() {
    {
        std::lock_guard lock(mutex());
        state() = State{};
        callLog().clear();
    }
    // The block above has released its own lock by now.
    resetUi();
    resetSystem();
}

}  // namespace plat::fake

namespace plat {

using fake::mutex;
using fake::state;

std::vector<uint8_t> tcpTable(Family family) {
    std::lock_guard lock(mutex());
    return family == Family::IPv4 ? state().tcp4 : state().tcp6;
}

std::string processImagePath(uint32_t pid) {
    std::lock_guard lock(mutex());
    // Counted before the lookup, so unknown ids count too.
    state().imageQueries++;
    auto it = state().images.find(pid);
    return it == state().images.end() ? std::string() : it->second;
}

bool dnsCacheAvailable() {
    std::lock_guard lock(mutex());
    return state().dnsAvailable;
}

std::vector<std::string> dnsCacheNames() {
    std::lock_guard lock(mutex());
    return state().dnsNames;
}

std::vector<std::string> dnsCacheAddresses(const std::string& name) {
    std::lock_guard lock(mutex());
    state().dnsQueries.push_back(name);
    auto it = state().dnsAddresses.find(name);
    return it == state().dnsAddresses.end() ? std::vector<std::string>() : it->second;
}

}  // namespace plat
