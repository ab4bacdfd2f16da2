// The thread that owns a process-wide render cache. The caches (finished
// panels, the map's land layers) are plain containers without locks: they are
// meant for the user-interface thread, which draws every widget. Instead of
// trusting every caller to know that, each cache asks its owner on every use;
// the first thread to use the cache becomes its owner for the rest of the
// process, and any other thread is refused the cache and draws without it.
#pragma once

#include <atomic>
#include <thread>

struct CacheOwner {
    std::atomic<std::thread::id> Id{};

    // Whether the calling thread may use the cache; claims it for the calling
    // thread when no thread has yet.
    bool claim() {
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id owner{};
        return Id.compare_exchange_strong(owner, self) || owner == self;
    }
};
