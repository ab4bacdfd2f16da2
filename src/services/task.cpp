/*
 * Runs one body at a time on a thread of its own, with mu_ guarding the flags and the thread
 * handle. wake and stop set a flag under the lock and then notify, which ends a sleepFor early.
 * Joins happen with the lock released, because the ending body needs it to set finished_.
 */
#include "services/task.h"

bool task::start(std::function<void(task&)> body) {
    std::unique_lock lock(mu_);
    if (thread_.joinable()) {
        if (!finished_) return false;
        // The last body ended by itself: collect its thread first.
        std::thread done = std::move(thread_);
        lock.unlock();
        done.join();
        lock.lock();
        if (thread_.joinable()) return false;
    }
    stopping_ = false;
    woken_ = false;
    finished_ = false;
    thread_ = std::thread([this, body = std::move(body)] {
        body(*this);
        std::lock_guard done(mu_);
        finished_ = true;
    });
    return true;
}

void task::wake() {
    {
        std::lock_guard lock(mu_);
        woken_ = true;
    }
    cv_.notify_all();
}

void task::stop() {
    std::thread t;
    {
        std::lock_guard lock(mu_);
        if (!thread_.joinable()) return;
        stopping_ = true;
        t = std::move(thread_);
    }
    cv_.notify_all();
    t.join();
}

bool task::running() const {
    std::lock_guard lock(mu_);
    return thread_.joinable() && !finished_;
}

bool task::sleepFor(std::chrono::milliseconds d) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, d, [this] { return stopping_ || woken_; });
    // A wake is used up by one sleep; one that came before the sleep began makes it return at
    // once.
    woken_ = false;
    return !stopping_;
}

bool task::stopping() const {
    std::lock_guard lock(mu_);
    return stopping_;
}
