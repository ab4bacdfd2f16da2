// The event loop, postToMain, registered messages and timers.
//
// runLoop sleeps in poll() on three descriptors: the X connection, a
// wake-up pipe (written by postToMain from any thread, by the signal
// handler and by a broken connection) and the instance socket; its timeout
// is the nearest timer. Each turn: X events, then posted events, then due
// timers, then a stop request.
//
// Timers run on the monotonic clock. A timer that fires late keeps its
// phase (the next deadline is one period after the one that was due), and
// after a stall longer than a period the missed periods are skipped: one
// Timer event, never a burst.
//
// SIGTERM, SIGINT and a broken display connection end the loop through
// SessionEnding (so the program saves its layout) and then quit, unless
// the handler answers 0. Registered message ids are X atoms: interned by
// name, they are the same in every process on the display.
#include "platform/x11/x11.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <mutex>


namespace plat {

namespace x11 {

namespace {

using Clock = std::chrono::steady_clock;

EventHandler g_handler;
bool g_quit = false;
int g_code = 0;
std::deque<XEvent> g_deferred;

int g_wake[2] = {-1, -1};
std::once_flag g_wakeOnce;
std::mutex g_postMutex;
std::deque<std::pair<uint32_t, uintptr_t>> g_posted;
volatile std::sig_atomic_t g_signalled = 0;

struct TimerKey {
    Window w;
    int32_t id;
    bool operator<(const TimerKey& o) const { return w != o.w ? w < o.w : id < o.id; }
};
struct Timer {
    Clock::duration period;
    Clock::time_point due;
};
std::map<TimerKey, Timer> g_timers;

void makeWakePipe() {
    std::call_once(g_wakeOnce, [] {
        if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
    });
}

void onSignal(int) {
    g_signalled = 1;
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(g_wake[1], &b, 1);
}

// While the loop runs, SIGTERM and SIGINT only wake it; afterwards they
// do again what they did before.
void handleSignals(bool on) {
    static struct sigaction before[2];
    constexpr int sigs[2] = {SIGTERM, SIGINT};
    for (int i = 0; i < 2; ++i) {
        if (!on) {
            sigaction(sigs[i], &before[i], nullptr);
            continue;
        }
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(sigs[i], &sa, &before[i]);
    }
}

void runPosted() {
    for (;;) {
        std::pair<uint32_t, uintptr_t> p;
        {
            std::lock_guard lock(g_postMutex);
            if (g_posted.empty()) return;
            p = g_posted.front();
            g_posted.pop_front();
        }
        Event e;
        e.type = EventType::Posted;
        e.message = p.first;
        e.param = p.second;
        deliver(e);
    }
}

// The session is ending (a signal or the display went away): the handler
// may save, and the loop ends unless it answers 0.
void endSession() {
    g_signalled = 0;
    Event e;
    e.type = EventType::SessionEnding;
    Reply r = deliver(e);
    if (!r || *r != 0 || !state()) quit(0);
}

// Events a menu held back are older than anything in Xlib's queue: they
// go first, also when a menu opened during this very pump.
void pumpX(State& s) {
    while (!g_quit) {
        XEvent ev;
        if (!g_deferred.empty()) {
            ev = g_deferred.front();
            g_deferred.pop_front();
        } else if (state() && XPending(s.dpy) > 0) {
            XNextEvent(s.dpy, &ev);
        } else {
            return;
        }
        dispatch(ev);
    }
}

void drainWake() {
    char buf[64];
    while (g_wake[0] >= 0 && read(g_wake[0], buf, sizeof buf) > 0) {
    }
}

// The time until the nearest timer is due; -1 for none.
int timerTimeoutMs() {
    if (g_timers.empty()) return -1;
    Clock::time_point next = Clock::time_point::max();
    for (const auto& [key, t] : g_timers) next = std::min(next, t.due);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return wait <= 0 ? 0 : int(std::min<long long>(wait, 1 << 30));
}

void fireTimers() {
    const Clock::time_point now = Clock::now();
    // Kept between calls: a tick allocates nothing.
    static std::vector<TimerKey> due;
    due.clear();
    for (auto& [key, t] : g_timers) {
        if (t.due > now) continue;
        t.due += t.period;
        if (t.due <= now) t.due = now + t.period;  // a stall: skip what was missed
        due.push_back(key);
    }
    // The handler may kill or re-arm timers, even destroy windows.
    for (const TimerKey& k : due) {
        if (g_quit) return;
        if (!g_timers.count(k)) continue;
        Event e;
        e.type = EventType::Timer;
        e.window = k.w;
        e.timer = k.id;
        deliver(e);
    }
}

}  // namespace

Reply deliver(Event& e) { return g_handler ? g_handler(e) : std::nullopt; }

void deferEvent(const XEvent& ev) { g_deferred.push_back(ev); }

int wakeFd() {
    makeWakePipe();
    return g_wake[1];
}


bool stopRequested() { return g_signalled || !state(); }



void forgetTimers(Window w) { std::erase_if(g_timers, [w](const auto& kv) { return kv.first.w == w; }); }

}  // namespace x11

void setEventHandler(EventHandler handler) {
    x11::g_handler = std::move(handler);
    x11::makeWakePipe();
}

int runLoop() {
    x11::makeWakePipe();
    x11::handleSignals(true);
    // A quit asked for before the loop started ends it at once, as a quit
    // message waiting in the queue would.
    while (!x11::g_quit) {
        x11::State* s = x11::state();
        if (!s || x11::g_signalled) {
            x11::endSession();
            if (x11::g_quit) break;
        }
        if (s) x11::pumpX(*s);
        if (x11::g_quit) break;
        x11::runPosted();
        if (x11::g_quit) break;
        x11::fireTimers();
        if (x11::g_quit) break;
        s = x11::state();
        if (s) {
            XFlush(s->dpy);
            // Events read off the socket during the handlers wait in Xlib's
            // queue, where poll cannot see them.
            if (XPending(s->dpy) > 0) continue;
        }
        pollfd fds[3];
        nfds_t n = 0;
        fds[n++] = {x11::g_wake[0], POLLIN, 0};
        if (s) fds[n++] = {ConnectionNumber(s->dpy), POLLIN, 0};
        if (x11::instanceFd() >= 0) fds[n++] = {x11::instanceFd(), POLLIN, 0};
        if (poll(fds, n, x11::timerTimeoutMs()) <= 0) continue;
        if (fds[0].revents) x11::drainWake();
        for (nfds_t i = 1; i < n; ++i)
            if (fds[i].fd == x11::instanceFd() && fds[i].revents) x11::serveInstance();
    }
    x11::handleSignals(false);
    x11::g_quit = false;  // consumed: a later loop runs again
    return x11::g_code;
}

void quit(int code) {
    x11::g_quit = true;
    x11::g_code = code;
}

void postToMain(uint32_t message, uintptr_t param) {
    x11::makeWakePipe();
    {
        std::lock_guard lock(x11::g_postMutex);
        x11::g_posted.emplace_back(message, param);
    }
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(x11::g_wake[1], &b, 1);
}

uint32_t registerMessage(std::string_view name) {
    x11::State* s = x11::state();
    if (!s || name.empty()) return 0;
    return uint32_t(XInternAtom(s->dpy, std::string(name).c_str(), False));
}

void setTimer(Window w, int32_t id, uint32_t ms) {
    const auto period = std::chrono::milliseconds(std::max<uint32_t>(ms, 1));
    x11::g_timers[{w, id}] = {period, x11::Clock::now() + period};
}

void killTimer(Window w, int32_t id) { x11::g_timers.erase({w, id}); }

}  // namespace plat
