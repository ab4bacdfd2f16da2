#include "platform/fake/fake_platform.h"

namespace plat::fake {

State& state() {
    static State s;
    return s;
}

std::recursive_mutex& mutex() {
    static std::recursive_mutex m;
    return m;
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
