// One background task: a thread that runs a body once, with a stop flag the
// body polls through its sleeps. Every service's background work (pinger,
// geolocation start-up, spotter, update check and download) runs on one of
// these; results reach the user-interface thread through the service's own
// locked reads or a message posted with plat::postToMain.
//
// start, wake and stop are called by the owner's thread; sleepFor and
// stopping by the task's body.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct task {
    ~task() { stop(); }

    // Runs body(*this) on a new thread. False when a body is already running
    // (a task runs once at a time); a stopped task may be started again.
    bool start(std::function<void(task&)> body);
    // Cuts the current sleepFor short (the body carries on).
    void wake();
    // Asks the body to end, cuts its sleep short and waits for it (join).
    void stop();
    // A body has been started and has not returned.
    bool running() const;

    // In the body: waits up to d; false when the task is being stopped.
    bool sleepFor(std::chrono::milliseconds d);
    bool stopping() const;

private:
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::thread thread_;
    bool stopping_ = false;
    bool woken_ = false;
    bool finished_ = false;
};
