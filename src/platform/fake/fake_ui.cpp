/*
 * Simulates the window system in memory: windows and their stacking, layered surfaces, events,
 * timers, input, monitors, menus, the tray and the instance lock. All of it lives in ui() behind a
 * recursive mutex, which lets these functions call one another while holding it. Events reach the
 * program through the one installed handler: send() and the timer functions call it directly,
 * while posted events wait in a queue until pump() or runLoop() delivers them. Frames go through
 * present(), which copies pixels into a surface and keeps what the surface then holds for the test
 * to read.
 */
#include "platform/fake/fake_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfx/canvas/canvas.h"
#include "gfx/canvas/png.h"
#include "platform/fake/fake_platform.h"

namespace plat::fake {

namespace {

// The longest result is "0x", 16 digits and the terminator, 19 bytes, so the buffer cannot be too
// short.
std::string hex(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string num(int64_t v) { return std::to_string(v); }

// A window that is not in the table counts as not topmost.
bool isTopmost(const Ui& u, Window w) {
    auto it = u.windows.find(w);
    return it != u.windows.end() && (it->second.exStyle & kExTopmost);
}

void unlinkZ(Ui& u, Window w) { std::erase(u.zOrder, w); }

// The front of the window's group: above every window of its kind, below
// every topmost window when it is not one.
void toFrontOfGroup(Ui& u, Window w) {
    // Taken out before the position is searched, because erasing would invalidate the iterator and
    // leaving it in would list the window twice.
    unlinkZ(u, w);
    // Relies on the topmost windows forming the head of zOrder. With T1, T2 topmost and A, B not,
    // raising B gives T1 T2 B A, and raising T2 gives T2 T1 A B.
    auto at = isTopmost(u, w) ? u.zOrder.begin()
                              : std::find_if(u.zOrder.begin(), u.zOrder.end(),
                                             [&](Window o) { return !isTopmost(u, o); });
    u.zOrder.insert(at, w);
}

// The topmost bit has to go, or a topmost window would lie below ordinary ones and
// toFrontOfGroup() would find the wrong boundary. Callers check that the window exists first,
// since the indexing would otherwise create an entry.
void toBottom(Ui& u, Window w) {
    u.windows[w].exStyle &= ~uint32_t(kExTopmost);
    unlinkZ(u, w);
    u.zOrder.push_back(w);
}

// Works in 64 bits so that extreme coordinates do not overflow. {0,0,100,100} and {90,50,200,200}
// share 10 x 50 = 500; rectangles that only touch share 0.
int64_t overlapArea(const IRect& a, const IRect& b) {
    int64_t w = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
    int64_t h = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    // Both sides are tested because two negative extents would multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

// An axis on which the rectangles overlap contributes 0. A gap of 30 across and 40 down gives 900
// + 1600 = 2500; comparing distances needs no square root.
int64_t gapSquared(const IRect& a, const IRect& b) {
    int64_t dx = std::max<int64_t>({0, int64_t(b.left) - a.right, int64_t(a.left) - b.right});
    int64_t dy = std::max<int64_t>({0, int64_t(b.top) - a.bottom, int64_t(a.top) - b.bottom});
    return dx * dx + dy * dy;
}

// Picks the monitor sharing the largest area with the rectangle, and the earlier one on a tie.
// With monitors at x 0-1920 and 1920-3840, a rectangle from 1800 to 2000 shares 120 columns with
// the first and 80 with the second, so the first wins. The pointer goes into u.monitors and holds
// only while the lock does.
const FakeMonitor* nearestMonitor(const Ui& u, const IRect& r, bool nearest) {
    const FakeMonitor* best = nullptr;
    int64_t bestArea = 0;
    for (const FakeMonitor& m : u.monitors) {
        int64_t a = overlapArea(r, m.info.area);
        if (a > bestArea) bestArea = a, best = &m;
    }
    // Without any overlap the caller chooses between no answer and the closest monitor. An empty
    // rectangle also ends up here, and with no monitors at all the result is nullptr even when
    // `nearest` is set.
    if (best || !nearest) return best;
    int64_t bestGap = INT64_MAX;
    for (const FakeMonitor& m : u.monitors) {
        int64_t g = gapSquared(r, m.info.area);
        if (g < bestGap) bestGap = g, best = &m;
    }
    return best;
}

// RGBA to BGRA in one pass, four pixels at a time as 32-bit lanes (the
// bytes in memory order on a little-endian machine), then the rest one by one.
void swapRedBlue(const uint8_t* from, uint8_t* to, size_t pixels) {
    typedef uint32_t lanes __attribute__((vector_size(16)));
    // One generic lambda serves both the vector and the single pixel. Bytes 11 22 33 44 load as
    // 0x44332211, become 0x44112233 and are stored as 33 22 11 44. Swapping twice restores the
    // input, so present() uses the same function in both directions.
    auto swap = [](auto v) { return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16); };
    size_t i = 0;
    for (; i + 4 <= pixels; i += 4) {
        lanes v;
        // Copied with memcpy because a row may start at an address that is not 16-byte aligned.
        std::memcpy(&v, from + i * 4, sizeof v);
        v = swap(v);
        std::memcpy(to + i * 4, &v, sizeof v);
    }
    // Ten pixels, for example, take two rounds of four above and leave two for this loop.
    for (; i < pixels; ++i) {
        uint32_t v;
        std::memcpy(&v, from + i * 4, 4);
        v = swap(v);
        std::memcpy(to + i * 4, &v, 4);
    }
}

// Delivers outside the lock: the handler may call back into the fake, and
// background tasks must be able to post meanwhile.
Reply deliver(Event& e) {
    EventHandler h;
    {
        std::lock_guard lock(mutex());
        // Works on a copy, so a handler that installs another one while running does not destroy
        // itself.
        h = ui().handler;
    }
    // With no handler installed the event is dropped and the caller gets a default Reply.
    return h ? h(e) : Reply();
}

void sendCaptureLost(Window w) {
    // Zero means nobody held the capture, so there is nobody to tell.
    if (w == 0) return;
    Event e;
    e.type = EventType::CaptureLost;
    e.window = w;
    deliver(e);
}

}  // namespace

Ui& ui() {
    static Ui u;
    return u;
}

// Drops everything, including queued events and the handler, then sets up one primary monitor
// whose work area ends 40 rows above its bottom edge. Pixels of surfaces still held are freed, so
// their `bits` must not be used afterwards.
void resetUi() {
    std::lock_guard lock(mutex());
    Ui& u = ui();
    u = Ui{};
    FakeMonitor m;
    m.info.area = {0, 0, 1920, 1080};
    m.info.work = {0, 0, 1920, 1040};
    m.info.primary = true;
    u.monitors.push_back(m);
}

// Bypasses the queue: the handler runs before this returns, ahead of events already posted, and
// its reply comes back to the test.
Reply send(Event e) { return deliver(e); }

void post(Event e) {
    std::lock_guard lock(mutex());
    ui().queue.push_back(e);
}

// Runs until the queue is empty, so events the handler posts meanwhile are delivered in the same
// call and counted too. A handler that posts a new event for each one it receives would keep this
// from ending.
int pump() {
    int n = 0;
    for (;;) {
        Event e;
        {
            std::lock_guard lock(mutex());
            Ui& u = ui();
            if (u.queue.empty()) return n;
            // Taken off the queue before delivery, so a handler that pumps again does not see the
            // same event twice.
            e = u.queue.front();
            u.queue.pop_front();
        }
        deliver(e);
        n++;
    }
}

// Fires the timer whether or not it is due; false means no such timer is armed.
bool fireTimer(Window w, int32_t id) {
    {
        std::lock_guard lock(mutex());
        auto it = ui().timers.find({w, id});
        if (it == ui().timers.end()) return false;
        // Rearmed before the handler runs, so a handler that kills the timer or sets a new period
        // has the last word. The next due time counts from the present clock, not from the
        // previous due time.
        it->second.due = plat::now() + std::chrono::milliseconds(it->second.ms);
    }
    Event e;
    e.type = EventType::Timer;
    e.window = w;
    e.timer = id;
    deliver(e);
    return true;
}

// Each due timer fires once, however many periods have passed: a 100 ms timer after a clock jump
// of 350 ms fires once and is next due 100 ms from now.
int fireDueTimers() {
    std::vector<std::pair<std::chrono::system_clock::time_point, std::pair<Window, int32_t>>> due;
    {
        std::lock_guard lock(mutex());
        auto t = plat::now();
        // The due keys are gathered first because handlers may add or remove timers, which must
        // not happen to the map while it is being walked.
        for (const auto& [key, timer] : ui().timers)
            if (timer.due <= t) due.push_back({timer.due, key});
    }
    // Oldest due time first; equal times are ordered by window and then by timer id, which keeps
    // runs repeatable.
    std::sort(due.begin(), due.end());
    int n = 0;
    // A timer killed by an earlier handler of this round is no longer found, so it neither fires
    // nor counts.
    for (const auto& [when, key] : due) n += fireTimer(key.first, key.second) ? 1 : 0;
    return n;
}

// Plays the system or the user bringing a window forward, so nothing is recorded. A window marked
// keepAtBottom goes to the bottom instead.
void raise(Window w) {
    std::lock_guard lock(mutex());
    Ui& u = ui();
    auto it = u.windows.find(w);
    if (it == u.windows.end()) return;
    if (it->second.keepAtBottom)
        toBottom(u, w);
    else
        toFrontOfGroup(u, w);
}

// Hides the windows not owned by the desktop window; stacking is left alone. With no desktop
// window all are hidden, and the test for 0 keeps windows without an owner from matching a desktop
// of 0.
void showDesktop() {
    std::lock_guard lock(mutex());
    Ui& u = ui();
    for (auto& [id, w] : u.windows)
        if (u.desktop == 0 || w.owner != u.desktop) w.visible = false;
}

// The live counts here let a test check that what was created has been released again.
int liveWindows() {
    std::lock_guard lock(mutex());
    return int(ui().windows.size());
}

int liveSurfaces() {
    std::lock_guard lock(mutex());
    return int(ui().surfaces.size());
}

int liveTimers() {
    std::lock_guard lock(mutex());
    return int(ui().timers.size());
}

int liveIcons() {
    std::lock_guard lock(mutex());
    return int(ui().icons.size());
}

// Gives a copy, so the test can look at it without the lock, but later changes do not show in it.
std::optional<FakeWindow> window(Window w) {
    std::lock_guard lock(mutex());
    auto it = ui().windows.find(w);
    if (it == ui().windows.end()) return std::nullopt;
    return it->second;
}

// Needs the exact title and finds hidden windows as well; 0 means none.
Window findWindow(std::string_view title) {
    std::lock_guard lock(mutex());
    for (const auto& [id, w] : ui().windows)
        if (w.title == title) return id;
    return 0;
}

// 0 is the frontmost window, and -1 one that is not in the stacking order.
int zIndex(Window w) {
    std::lock_guard lock(mutex());
    const auto& z = ui().zOrder;
    auto it = std::find(z.begin(), z.end(), w);
    return it == z.end() ? -1 : int(it - z.begin());
}

bool timerArmed(Window w, int32_t id) { return timerPeriod(w, id).has_value(); }

std::optional<uint32_t> timerPeriod(Window w, int32_t id) {
    std::lock_guard lock(mutex());
    auto it = ui().timers.find({w, id});
    if (it == ui().timers.end()) return std::nullopt;
    return it->second.ms;
}

// The last frame presented while keepFrames was on; destroyWindow() discards it.
std::optional<Frame> lastFrame(Window w) {
    std::lock_guard lock(mutex());
    auto it = ui().lastFrames.find(w);
    if (it == ui().lastFrames.end()) return std::nullopt;
    return it->second;
}

bool writePng(const Frame& f, const std::string& path) {
    if (f.width <= 0 || f.height <= 0) return false;
    Image img(f.width, f.height);
    // Copies no more than the smaller of the two buffers, so a frame whose pixel data does not
    // match its size cannot overrun either one.
    std::copy_n(f.rgba.begin(), std::min(f.rgba.size(), img.Pix.size()), img.Pix.begin());
    return !WritePNG(path, img);
}

}  // namespace plat::fake

namespace plat {

using fake::mutex;
using fake::record;
using fake::ui;

// ---- Windows ----

Window createWindow(const WindowSpec& spec) {
    std::lock_guard lock(mutex());
    fake::Ui& u = ui();
    record("createWindow \"" + spec.title + "\" " + fake::hex(spec.exStyle) + " " + fake::num(spec.pos.x) + " " +
           fake::num(spec.pos.y));
    // The attempt is already recorded, but no window number is used up.
    if (u.failCreateWindow) return 0;
    fake::FakeWindow w;
    w.id = u.nextWindow++;
    w.title = spec.title;
    w.exStyle = spec.exStyle;
    w.owner = spec.owner;
    w.rect = {spec.pos.x, spec.pos.y, spec.pos.x + spec.width, spec.pos.y + spec.height};
    // Stored before the window is stacked, because toFrontOfGroup() looks up its topmost bit in
    // this table and would otherwise file a topmost window among the ordinary ones.
    u.windows[w.id] = w;
    fake::toFrontOfGroup(u, w.id);
    return w.id;
}

// Also drops what refers to the window: its stacking entry, last frame, timers, capture,
// activation and leave tracking. Events already queued for it stay queued, and losing the capture
// this way sends no CaptureLost.
void destroyWindow(Window w) {
    std::lock_guard lock(mutex());
    fake::Ui& u = ui();
    record("destroyWindow " + fake::num(int64_t(w)));
    if (!u.windows.erase(w)) return;
    fake::unlinkZ(u, w);
    u.lastFrames.erase(w);
    std::erase_if(u.timers, [&](const auto& t) { return t.first.first == w; });
    if (u.capture == w) u.capture = 0;
    if (u.active == w) u.active = 0;
    if (u.leaveTracked == w) u.leaveTracked = 0;
}

// Changes visibility only; activation and stacking stay as they are.
void showWindow(Window w) {
    std::lock_guard lock(mutex());
    record("showWindow " + fake::num(int64_t(w)));
    auto it = ui().windows.find(w);
    if (it != ui().windows.end()) it->second.visible = true;
}

// Shows the window, makes it the active one and brings it to the front of its group. No event is
// sent for the change.
void activateWindow(Window w) {
    std::lock_guard lock(mutex());
    record("activateWindow " + fake::num(int64_t(w)));
    auto it = ui().windows.find(w);
    if (it == ui().windows.end()) return;
    it->second.visible = true;
    ui().active = w;
    fake::toFrontOfGroup(ui(), w);
}

bool windowExists(Window w) {
    std::lock_guard lock(mutex());
    record("windowExists " + fake::num(int64_t(w)));
    return ui().windows.count(w) != 0;
}

uint32_t exStyle(Window w) {
    std::lock_guard lock(mutex());
    record("exStyle " + fake::num(int64_t(w)));
    auto it = ui().windows.find(w);
    return it == ui().windows.end() ? 0 : it->second.exStyle;
}

// Replaces the other style bits but keeps the window's present topmost bit, whatever `style` says
// about it; setZOrder() is the call that changes that one.
void setExStyle(Window w, uint32_t style) {
    std::lock_guard lock(mutex());
    record("setExStyle " + fake::num(int64_t(w)) + " " + fake::hex(style));
    auto it = ui().windows.find(w);
    if (it == ui().windows.end()) return;
    // The topmost bit follows the z-order only.
    it->second.exStyle = (style & ~uint32_t(kExTopmost)) | (it->second.exStyle & kExTopmost);
}

Window owner(Window w) {
    std::lock_guard lock(mutex());
    record("owner " + fake::num(int64_t(w)));
    auto it = ui().windows.find(w);
    return it == ui().windows.end() ? 0 : it->second.owner;
}

// The new owner is stored without checking that it exists, and the stacking is not changed.
void setOwner(Window w, Window o) {
    std::lock_guard lock(mutex());
    record("setOwner " + fake::num(int64_t(w)) + " " + fake::num(int64_t(o)));
    auto it = ui().windows.find(w);
    if (it != ui().windows.end()) it->second.owner = o;
}

Window desktopWindow() {
    std::lock_guard lock(mutex());
    record("desktopWindow");
    return ui().desktop;
}

void setZOrder(Window w, ZOrder z) {
    std::lock_guard lock(mutex());
    fake::Ui& u = ui();
    // Indexed by the value of ZOrder, so the texts must stay in the enum's order.
    static const char* const names[] = {"bottom", "notTopmost", "topmost"};
    record("setZOrder " + fake::num(int64_t(w)) + " " + names[int(z)]);
    auto it = u.windows.find(w);
    if (it == u.windows.end()) return;
    // keepAtBottom overrides the request, even a request for topmost.
    if (it->second.keepAtBottom || z == ZOrder::Bottom) {
        fake::toBottom(u, w);
    } else if (z == ZOrder::Topmost) {
        // The bit is set before the move because toFrontOfGroup() chooses the group by it.
        it->second.exStyle |= kExTopmost;
        fake::toFrontOfGroup(u, w);
    } else if (it->second.exStyle & kExTopmost) {
        // A topmost window drops to just below the remaining topmost ones. One that was not
        // topmost keeps its place, since this branch is not taken for it.
        it->second.exStyle &= ~uint32_t(kExTopmost);
        fake::toFrontOfGroup(u, w);
    }
}

// Only sets the mark; the window goes down at the next setZOrder() or raise().
void setKeepAtBottom(Window w, bool on) {
    std::lock_guard lock(mutex());
    record("setKeepAtBottom " + fake::num(int64_t(w)) + (on ? " on" : " off"));
    auto it = ui().windows.find(w);
    if (it != ui().windows.end()) it->second.keepAtBottom = on;
}

void moveWindow(Window w, Point p) {
    std::lock_guard lock(mutex());
    record("moveWindow " + fake::num(int64_t(w)) + " " + fake::num(p.x) + " " + fake::num(p.y));
    auto it = ui().windows.find(w);
    if (it == ui().windows.end()) return;
    IRect& r = it->second.rect;
    // The size is kept: {10,10,110,60} moved to 30,40 becomes {30,40,130,90}. The new rectangle is
    // complete before it is assigned, so width() and height() still read the old one.
    r = {p.x, p.y, p.x + r.width(), p.y + r.height()};
}

IRect windowRect(Window w) {
    std::lock_guard lock(mutex());
    auto it = ui().windows.find(w);
    return it == ui().windows.end() ? IRect{} : it->second.rect;
}

// ---- Layered surfaces ----

bool ensureSurface(Surface& s, int32_t width, int32_t height) {
    std::lock_guard lock(mutex());
    // A surface of the right size keeps its pixels, and nothing is recorded. present() depends on
    // this for partial updates.
    if (s.handle && s.width == width && s.height == height) return true;
    // The old surface goes before the new one is attempted, so after a failure `s` is empty rather
    // than of the wrong size.
    freeSurface(s);
    record("ensureSurface " + fake::num(width) + "x" + fake::num(height));
    fake::Ui& u = ui();
    if (u.failSurface || width <= 0 || height <= 0) return false;
    uintptr_t h = u.nextSurface++;
    std::vector<uint8_t>& px = u.surfaces[h];
    px.assign(size_t(width) * size_t(height) * 4, 0);
    s.handle = h;
    s.width = width;
    s.height = height;
    // Points into the vector owned by ui(), so it ends with freeSurface() or resetUi().
    s.bits = px.data();
    return true;
}

// A Surface without a handle is only cleared and leaves no record, so the record counts real
// releases.
void freeSurface(Surface& s) {
    std::lock_guard lock(mutex());
    if (s.handle) {
        record("freeSurface");
        ui().surfaces.erase(s.handle);
    }
    s = Surface{};
}

void present(Window w, Surface& s, const uint8_t* rgba, int32_t width, int32_t height, uint8_t alpha,
             const Point* pos, const IRect* changed) {
    std::lock_guard lock(mutex());
    fake::Ui& u = ui();
    record("present " + fake::num(int64_t(w)) + " " + fake::num(width) + "x" + fake::num(height) + " " +
           fake::num(alpha) + (pos ? " " + fake::num(pos->x) + " " + fake::num(pos->y) : std::string()));
    // Has to be read before ensureSurface(), which makes the sizes equal. A new surface is all
    // zeros, so the hint about changes is ignored and the whole frame is copied.
    const bool sameSize = s.handle && s.width == width && s.height == height;
    if (width <= 0 || height <= 0 || !ensureSurface(s, width, height)) return;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Like the real surfaces, only the part said to have changed is taken,
    // and the frames kept are the surface's pixels: a hint that leaves out
    // a change shows in them.
    if (changed && sameSize) {
        // Clamping keeps the copy inside the frame and left <= right. At width 100, -5 to 130
        // becomes 0 to 100, while 120 to 130 becomes 100 to 100 and copies nothing.
        const int32_t left = std::clamp(changed->left, 0, width), right = std::clamp(changed->right, left, width);
        const int32_t top = std::clamp(changed->top, 0, height), bottom = std::clamp(changed->bottom, top, height);
        for (int32_t y = top; y < bottom; ++y) {
            // The same offset serves both buffers because `rgba` holds the full frame, not just
            // the changed part. At width 100, row 2 and left 5 it is (200 + 5) * 4 = 820.
            const size_t at = (size_t(y) * size_t(width) + size_t(left)) * 4;
            fake::swapRedBlue(rgba + at, s.bits + at, size_t(right - left));
        }
        u.partialPresents++;
    } else {
        fake::swapRedBlue(rgba, s.bits, bytes / 4);
    }
    // The surface has been updated by now even if the window is unknown; only the window's
    // rectangle, the count and the kept frames are skipped.
    auto it = u.windows.find(w);
    if (it == u.windows.end()) return;
    // Without a position the window stays where it is, but its size still follows the frame.
    Point at = pos ? *pos : Point{it->second.rect.left, it->second.rect.top};
    it->second.rect = {at.x, at.y, at.x + width, at.y + height};
    u.presents++;

    // Buffers are reused so that a long run allocates nothing per frame.
    auto fill = [&](fake::Frame& f) {
        f.window = w;
        f.width = width;
        f.height = height;
        f.alpha = alpha;
        f.pos = pos ? std::optional<Point>(*pos) : std::nullopt;
        f.rgba.resize(bytes);
        // Read back from the surface and not from `rgba`, turning BGRA into RGBA again.
        fake::swapRedBlue(s.bits, f.rgba.data(), bytes / 4);
    };
    if (!u.keepFrames) return;
    fill(u.lastFrames[w]);
    // The last frame is kept even when the history is off. Leaving here also matters below, where
    // a cap of 0 would take the front of an empty queue.
    if (u.frameCap == 0) return;
    fake::Frame f;
    // At the cap the oldest frame gives up its buffer to the newest: with a cap of 3, frames 1 2 3
    // become 2 3 4. One frame leaves per call, so lowering the cap later does not shrink the
    // history.
    if (u.frames.size() >= u.frameCap) {
        f = std::move(u.frames.front());
        u.frames.pop_front();
    }
    fill(f);
    u.frames.push_back(std::move(f));
}

// ---- Events ----

void setEventHandler(EventHandler handler) {
    std::lock_guard lock(mutex());
    record("setEventHandler");
    ui().handler = std::move(handler);
}

// Delivers what is queued and then returns the code given to quit(). A quit() inside a handler
// does not stop the delivery; events behind it still arrive.
int runLoop() {
    fake::record("runLoop");
    fake::pump();
    std::lock_guard lock(mutex());
    std::optional<int> code = ui().quitCode;
    // Cleared so that a later runLoop() does not end with this run's code.
    ui().quitCode.reset();
    // Nothing more will ever arrive: the real loop would wait forever, the
    // fake ends as the real one does on an error.
    return code ? *code : -1;
}

// Only stores the code for runLoop() to pick up; a second call replaces the first.
void quit(int code) {
    std::lock_guard lock(mutex());
    record("quit " + fake::num(code));
    ui().quitCode = code;
}

// Just queues the event, so background tasks may call it; the handler sees it when the queue is
// pumped.
void postToMain(uint32_t message, uintptr_t param) {
    std::lock_guard lock(mutex());
    record("postToMain " + fake::hex(message) + " " + fake::num(int64_t(param)));
    Event e;
    e.type = EventType::Posted;
    e.message = message;
    e.param = param;
    ui().queue.push_back(e);
}

uint32_t registerMessage(std::string_view name) {
    std::lock_guard lock(mutex());
    record("registerMessage " + std::string(name));
    fake::Ui& u = ui();
    if (u.failRegister) return 0;
    auto it = u.registered.find(name);
    // A repeated name gets the number of its first registration, so separate callers agree on the
    // message.
    if (it != u.registered.end()) return it->second;
    return u.registered[std::string(name)] = u.nextMessage++;
}

// ---- Timers ----

void setTimer(Window w, int32_t id, uint32_t ms) {
    std::lock_guard lock(mutex());
    record("setTimer " + fake::num(int64_t(w)) + " " + fake::num(id) + " " + fake::num(ms));
    // Refusing unknown windows, together with the cleanup in destroyWindow(), keeps timers from
    // outliving their window.
    if (!ui().windows.count(w)) return;
    ui().timers[{w, id}] = {ms, plat::now() + std::chrono::milliseconds(ms)};
}

void killTimer(Window w, int32_t id) {
    std::lock_guard lock(mutex());
    record("killTimer " + fake::num(int64_t(w)) + " " + fake::num(id));
    ui().timers.erase({w, id});
}

// ---- Mouse, cursor and keys ----

Point cursorPos() {
    std::lock_guard lock(mutex());
    return ui().cursor;
}

void setCursor(Cursor c) {
    std::lock_guard lock(mutex());
    ui().cursorShape = c;
}

void setCapture(Window w) {
    Window lost = 0;
    {
        std::lock_guard lock(mutex());
        record("setCapture " + fake::num(int64_t(w)));
        // An unknown window or the present holder changes nothing, so the holder is not told it
        // lost a capture it still has.
        if (!ui().windows.count(w) || ui().capture == w) return;
        lost = ui().capture;
        // Changed before the loser is told, so a handler asking captureWindow() already sees the
        // new holder.
        ui().capture = w;
    }
    fake::sendCaptureLost(lost);
}

// The capture is cleared before the event goes out, so a handler that calls this again on
// CaptureLost finds 0 and the exchange ends there.
void releaseCapture() {
    Window lost = 0;
    {
        std::lock_guard lock(mutex());
        record("releaseCapture");
        lost = ui().capture;
        ui().capture = 0;
    }
    fake::sendCaptureLost(lost);
}

Window captureWindow() {
    std::lock_guard lock(mutex());
    return ui().capture;
}

// Remembers only the latest window. No leave event follows by itself; the test sends one.
void trackMouseLeave(Window w) {
    std::lock_guard lock(mutex());
    record("trackMouseLeave " + fake::num(int64_t(w)));
    ui().leaveTracked = w;
}

bool keyDown(int32_t virtualKey) {
    std::lock_guard lock(mutex());
    return ui().keys.count(virtualKey) != 0;
}

// ---- Monitors and DPI ----

std::vector<Monitor> monitors() {
    std::lock_guard lock(mutex());
    record("monitors");
    std::vector<Monitor> out;
    for (const fake::FakeMonitor& m : ui().monitors) out.push_back(m.info);
    return out;
}

std::optional<Monitor> monitorFromRect(const IRect& r, bool nearest) {
    std::lock_guard lock(mutex());
    record("monitorFromRect " + fake::num(r.left) + " " + fake::num(r.top) + " " + fake::num(r.right) + " " +
           fake::num(r.bottom) + (nearest ? " nearest" : ""));
    const fake::FakeMonitor* m = fake::nearestMonitor(ui(), r, nearest);
    if (!m) return std::nullopt;
    return m->info;
}

// Falls back to the first monitor if none is marked primary, and to a default Monitor if there are
// none.
Monitor primaryMonitor() {
    std::lock_guard lock(mutex());
    record("primaryMonitor");
    const auto& ms = ui().monitors;
    for (const fake::FakeMonitor& m : ms)
        if (m.info.primary) return m.info;
    return ms.empty() ? Monitor{} : ms.front().info;
}

std::optional<IRect> fullScreenArea() {
    std::lock_guard lock(mutex());
    record("fullScreenArea");
    return ui().fullScreen;
}

// 0 means the DPI cannot be told: per-window DPI is switched off, the window is unknown or there
// is no monitor. A window outside all monitors gets the DPI of the closest one.
double windowDpi(Window w) {
    std::lock_guard lock(mutex());
    record("windowDpi " + fake::num(int64_t(w)));
    fake::Ui& u = ui();
    auto it = u.windows.find(w);
    if (!u.perWindowDpi || it == u.windows.end()) return 0;
    const fake::FakeMonitor* m = fake::nearestMonitor(u, it->second.rect, true);
    return m ? m->dpi : 0;
}

double systemDpi() {
    std::lock_guard lock(mutex());
    record("systemDpi");
    return ui().systemDpi;
}

// Only notes the request; the DPI answers do not depend on it.
void enableDpiAwareness() {
    std::lock_guard lock(mutex());
    record("enableDpiAwareness");
    ui().dpiAware = true;
}

// ---- Menus ----

uint32_t showMenu(Window ownerWindow, const std::vector<MenuItem>& items, Point at) {
    // Returns at once with the scripted choice, which is not checked against `items`; the menu and
    // its place are kept for the test.
    std::lock_guard lock(mutex());
    record("showMenu " + fake::num(int64_t(ownerWindow)) + " " + fake::num(at.x) + " " + fake::num(at.y));
    ui().lastMenu = items;
    ui().lastMenuAt = at;
    return ui().menuChoice;
}

// ---- Tray icon and icons ----

Icon makeIcon(const uint8_t*, int32_t width, int32_t height) {
    // The pixels are ignored; only the size decides whether an icon number is handed out.
    std::lock_guard lock(mutex());
    record("makeIcon " + fake::num(width) + "x" + fake::num(height));
    fake::Ui& u = ui();
    if (u.failIcon || width <= 0 || height <= 0) return 0;
    Icon i = u.nextIcon++;
    u.icons.insert(i);
    return i;
}

void destroyIcon(Icon icon) {
    std::lock_guard lock(mutex());
    record("destroyIcon " + fake::num(int64_t(icon)));
    ui().icons.erase(icon);
}

bool trayAdd(Window w, Icon icon, std::string_view tip) {
    std::lock_guard lock(mutex());
    record("trayAdd " + fake::num(int64_t(w)) + " " + fake::num(int64_t(icon)));
    fake::Ui& u = ui();
    // There is a single tray slot, so a second add fails until trayRemove() empties it.
    if (u.shellRefusesTray || u.tray.shown) return false;
    u.tray = {true, w, icon, std::string(tip)};
    return true;
}

int32_t smallIconSize() {
    std::lock_guard lock(mutex());
    record("smallIconSize");
    return ui().smallIconSize;
}

// Like the shell: a change to an icon that is not there fails.
bool traySetIcon(Window w, Icon icon) {
    std::lock_guard lock(mutex());
    record("traySetIcon " + fake::num(int64_t(w)) + " " + fake::num(int64_t(icon)));
    fake::Ui& u = ui();
    if (u.shellRefusesTray || !u.tray.shown || u.tray.window != w) return false;
    u.tray.icon = icon;
    return true;
}

// Needs the window that added the icon, as traySetIcon() does.
bool traySetTip(Window w, std::string_view tip) {
    std::lock_guard lock(mutex());
    record("traySetTip " + fake::num(int64_t(w)));
    fake::Ui& u = ui();
    if (u.shellRefusesTray || !u.tray.shown || u.tray.window != w) return false;
    u.tray.tip = tip;
    return true;
}

void trayRemove(Window w) {
    std::lock_guard lock(mutex());
    record("trayRemove " + fake::num(int64_t(w)));
    // Another window's request is ignored, so it cannot take away an icon it did not add.
    if (ui().tray.window == w) ui().tray = {};
}

// ---- Single instance ----

bool acquireInstanceLock(std::string_view name) {
    std::lock_guard lock(mutex());
    record("acquireInstanceLock " + std::string(name));
    // False when the name is already held, either from an earlier call or because the test put it
    // into heldLocks to play another instance.
    return ui().heldLocks.insert(std::string(name)).second;
}

bool postToInstance(std::string_view title, uint32_t message) {
    std::lock_guard lock(mutex());
    record("postToInstance \"" + std::string(title) + "\" " + fake::hex(message));
    fake::Ui& u = ui();
    // A window of this simulation comes first: the message is queued as a Registered event and
    // reaches the handler at the next pump.
    if (Window w = fake::findWindow(title)) {
        Event e;
        e.type = EventType::Registered;
        e.window = w;
        e.message = message;
        u.queue.push_back(e);
        return true;
    }
    // Otherwise the title must be one the test listed as another instance's window. Such a message
    // is only noted in instancePosts, since no handler here stands for that instance.
    if (!u.otherInstanceWindows.count(std::string(title))) return false;
    u.instancePosts.push_back({std::string(title), message});
    return true;
}

}  // namespace plat
