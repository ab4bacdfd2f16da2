// The test double of the platform: tests set what the "system" answers and
// read back what was asked of it. Not thread-safe by itself: tests that run
// background tasks set the state before starting them.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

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

// The state every plat:: call answers from, guarded by mutex().
State& state();
std::mutex& mutex();
// Back to a fresh State.
void reset();

}  // namespace plat::fake
