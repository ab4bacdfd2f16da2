// Counts operator new calls, so a benchmark can show that its steady state
// allocates nothing. Linking allocation_count.cpp replaces the global
// operator new of the whole benchmark program.
#pragma once

#include <cstddef>

// operator new calls since the program started.
size_t allocationCount();
