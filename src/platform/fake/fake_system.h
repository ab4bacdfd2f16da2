// The fake's system services: performance counters, memory, registry,
// drives, route, ICMP, name resolution, processes, shell, folders,
// environment, clock and files.
#pragma once

namespace plat::fake {

// Back to a machine that answers nothing (every reading unavailable).
void resetSystem();

}  // namespace plat::fake
