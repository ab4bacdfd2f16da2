/*
 * Backs the global operator new with malloc and counts its calls.
 */
#include "allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
size_t calls = 0;
}  // namespace

size_t allocationCount() { return calls; }

void* operator new(size_t n) {
    ++calls;
    // malloc(0) may return null without having failed.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
