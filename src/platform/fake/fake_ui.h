// The fake's window system: windows with their styles, owners and z-order,
// presented frames, timers, events, cursor, capture, keys, monitors, DPI,
// menus, tray and the single-instance lock.
//
// It behaves like the real window system where the program can tell: a
// window is created hidden at the top of its z-order group, a topmost
// window stays above the others, destroying a window kills its timers,
// taking or releasing the capture sends CaptureLost to the window that
// loses it, a surface keeps the BGRA pixels present() wrote. Tests set the
// answers (monitors, DPI, failures, the menu choice, a held lock), drive it
// (send input, fire timers, pump posted events) and read the state back.
//
// Events reach the handler on the calling thread and never under mutex(),
// so a handler may call into the fake and background tasks may post.
//
// Every call goes to the call log except those a moving pointer makes many
// times a second: cursorPos, keyDown, setCursor, captureWindow, windowRect.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace plat::fake {

struct FakeWindow {
    Window id = 0;
    std::string title;
    uint32_t exStyle = 0;  // kExTopmost is kept in step with the z-order
    Window owner = 0;
    IRect rect;
    bool visible = false;
    bool keepAtBottom = false;
};

// One presented image, as the program handed it over.
struct Frame {
    Window window = 0;
    int32_t width = 0, height = 0;
    uint8_t alpha = 255;
    std::optional<Point> pos;
    std::vector<uint8_t> rgba;  // premultiplied RGBA, rows top-down
};

struct FakeTimer {
    uint32_t ms = 0;
    std::chrono::system_clock::time_point due;  // by plat::now()
};

struct FakeMonitor {
    Monitor info;
    double dpi = 96;
};

struct TrayState {
    bool shown = false;
    Window window = 0;
    Icon icon = 0;
    std::string tip;  // as the program handed it over, not cut
};

// A message another process of this program would have received through
// postToInstance.
struct InstancePost {
    std::string title;
    uint32_t message = 0;
};

struct Ui {
    // Windows. zOrder lists the live windows front to back, topmost first.
    std::map<Window, FakeWindow> windows;
    std::vector<Window> zOrder;
    Window nextWindow = 0x1000;
    Window desktop = 0x10;  // the "Progman" window (not one of ours); 0 for none
    Window active = 0;
    bool failCreateWindow = false;

    // Surfaces: handle -> the BGRA pixels present() wrote.
    std::map<uintptr_t, std::vector<uint8_t>> surfaces;
    uintptr_t nextSurface = 1;
    bool failSurface = false;

    // Presented frames: the last one of each live window, and the most
    // recent ones of all windows in order (at most frameCap, oldest dropped).
    // Without keepFrames only the surfaces get the pixels (benchmarks).
    std::map<Window, Frame> lastFrames;
    std::deque<Frame> frames;
    size_t frameCap = 64;
    bool keepFrames = true;
    int presents = 0;
    int partialPresents = 0;  // those that took only the part said to have changed

    // Events.
    EventHandler handler;
    std::deque<Event> queue;  // posted, waiting for pump() or runLoop()
    std::optional<int> quitCode;

    // Timers by (window, id).
    std::map<std::pair<Window, int32_t>, FakeTimer> timers;

    // Pointer and keys.
    Point cursor;
    Cursor cursorShape = Cursor::Arrow;
    Window capture = 0;
    Window leaveTracked = 0;
    std::set<int32_t> keys;  // virtual keys held down

    // Monitors and DPI. perWindowDpi false stands for a system without the
    // per-window DPI function; systemDpi 0 for one without the system one.
    std::vector<FakeMonitor> monitors;
    std::optional<IRect> fullScreen;  // what fullScreenArea() answers
    bool perWindowDpi = true;
    double systemDpi = 96;
    bool dpiAware = false;

    // Menus: what the next showMenu returns, and the last menu shown.
    uint32_t menuChoice = 0;
    std::vector<MenuItem> lastMenu;
    Point lastMenuAt;

    // Icons and the tray. smallIconSize is what the system metric answers.
    std::set<Icon> icons;
    Icon nextIcon = 1;
    int32_t smallIconSize = 16;
    bool failIcon = false;
    bool shellRefusesTray = false;
    TrayState tray;

    // Single instance and registered messages.
    std::set<std::string> heldLocks;
    std::map<std::string, uint32_t, std::less<>> registered;
    uint32_t nextMessage = 0xC000;
    bool failRegister = false;
    // Titles of windows that another running instance owns; postToInstance
    // also finds windows of this process (a test can run both instances).
    std::set<std::string> otherInstanceWindows;
    std::vector<InstancePost> instancePosts;
};

// The window-system state. Lock mutex() while touching it from a test
// that runs background tasks.
Ui& ui();

// Back to one 1920 x 1080 monitor (work area 1920 x 1040, taskbar at the
// bottom) at 96 DPI with no windows.
void resetUi();

// ---- Driving ----

// Delivers the event to the handler now and returns its reply (nullopt
// without a handler).
Reply send(Event e);
// Queues the event as if another thread or process had posted it.
void post(Event e);
// Delivers the queued events in order, including those posted while it
// runs; returns how many were delivered. A quit does not stop it: like the
// real queue, what was posted before is still delivered.
int pump();
// Delivers timer `id` of `w` now if it is armed, and starts its next period
// from plat::now(); false when it is not armed.
bool fireTimer(Window w, int32_t id);
// Fires every armed timer whose period has ended by plat::now(), earliest
// first, each once; returns how many fired.
int fireDueTimers();
// Another program brings the window to the front of its group; a window
// kept at the bottom goes to the bottom instead.
void raise(Window w);

// "Show desktop" (Win + D): the shell hides every window but those the
// desktop window owns, which stay above it.
void showDesktop();

// ---- Reading ----

int liveWindows();
int liveSurfaces();
int liveTimers();
int liveIcons();
// A copy of the window's state; nullopt for an unknown window.
std::optional<FakeWindow> window(Window w);
// The live window with that title, 0 when none.
Window findWindow(std::string_view title);
// The window's position in zOrder (0 is the front); -1 when unknown.
int zIndex(Window w);
bool timerArmed(Window w, int32_t id);
std::optional<uint32_t> timerPeriod(Window w, int32_t id);
// The last frame presented on the window while it lived.
std::optional<Frame> lastFrame(Window w);
// Writes the frame as a PNG file; false when it cannot be written.
bool writePng(const Frame& f, const std::string& path);

}  // namespace plat::fake
