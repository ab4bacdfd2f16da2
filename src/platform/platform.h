// The one boundary to the operating system. Free functions and plain records
// in namespace plat; one implementation is linked: win32/ in the Windows
// programs, fake/ (a scriptable simulation that records every call) in
// tests, posix/ for the parts a native command-line tool needs, and posix/,
// linux/ (the machine) and x11/ (the windows) in the Linux program.
//
// Text crosses this boundary as UTF-8. Screen coordinates are device pixels.
// Rectangles are half-open: right = left + width.
//
// Threads: window, surface, timer, cursor, capture, menu and tray calls are
// made only on the user-interface thread (the one that calls `runLoop`).
// `postToMain`, the clock, files, counters-free system queries (route, ICMP,
// name resolution, DNS cache, TCP table, processes) may be called from any
// thread. Failures never throw: they return the stated empty value.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// ---- Geometry ----

struct Point {
    int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct IRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const IRect&) const = default;
};

// ---- Windows ----

// A window of this process; 0 is none.
using Window = uintptr_t;

// Extended-style flags, with the values the window system gives them.
enum ExStyle : uint32_t {
    kExTransparent = 0x20,        // mouse input passes through (click-through)
    kExToolWindow = 0x80,         // no taskbar button
    kExTopmost = 0x8,             // at creation, or later through setZOrder
    kExLayered = 0x00080000,      // per-pixel alpha surface, drawn by present()
    kExNoActivate = 0x08000000,   // never takes the focus by a click
};

struct WindowSpec {
    std::string title;
    uint32_t exStyle = 0;
    Point pos;
    int32_t width = 1, height = 1;
    Window owner = 0;
};

// Creates a frameless pop-up window of the program's one window class
// (double-clicks reported), hidden. 0 on failure.
Window createWindow(const WindowSpec& spec);
void destroyWindow(Window w);
// Shows the window without activating it.
void showWindow(Window w);
// Brings the window to the front and gives it the keyboard focus (the
// settings window, on request only).
void activateWindow(Window w);
bool windowExists(Window w);

uint32_t exStyle(Window w);
void setExStyle(Window w, uint32_t exStyle);
Window owner(Window w);
void setOwner(Window w, Window owner);
// The desktop's own top-level window ("Progman"), the owner of widgets on
// the desktop layer; 0 when there is none.
Window desktopWindow();

enum class ZOrder { Bottom, NotTopmost, Topmost };
// Changes only the z-order: no move, no size, no activation.
void setZOrder(Window w, ZOrder z);
// While on, every z-order change that the system or another program makes
// to the window is turned into "to the bottom" (the desktop layer).
void setKeepAtBottom(Window w, bool on);

// Moves without resizing, re-ordering or activating.
void moveWindow(Window w, Point topLeft);
// The window's rectangle on the screen; empty for an unknown window.
IRect windowRect(Window w);

// ---- Layered surfaces ----

// The memory bitmap behind one layered window, reused while its size holds.
// Owned by the caller; 0 handle means none.
struct Surface {
    uintptr_t handle = 0;
    int32_t width = 0, height = 0;
    uint8_t* bits = nullptr;  // width * height BGRA pixels, top-down
};

// Makes sure the surface holds a bitmap of exactly width x height; false
// (and no surface) when it cannot be made.
bool ensureSurface(Surface& s, int32_t width, int32_t height);
void freeSurface(Surface& s);
// Copies the premultiplied RGBA image (rows of width * 4 bytes, top-down)
// into the surface as premultiplied BGRA in one pass, then updates the
// layered window with the constant alpha; `pos` moves the window, null
// keeps it where it is. A 0-sized image, or a surface that cannot be made,
// presents nothing. `changed`, when given, says that the image differs
// from the one this surface presented last only inside it; only that part
// is then copied, unless the surface cannot vouch for the rest (it is new,
// resized, or showed on another window or at another alpha since).
void present(Window w, Surface& s, const uint8_t* rgba, int32_t width, int32_t height, uint8_t alpha,
             const Point* pos, const IRect* changed = nullptr);

// ---- Events ----

enum class EventType {
    MouseMove,      // x, y
    MouseDown,      // left button; x, y
    MouseUp,        // left button; x, y
    DoubleClick,    // left button; x, y; nonClient
    RightUp,        // x, y; nonClient
    Wheel,          // x, y (screen), wheel (120 a notch, + away from the user)
    MouseLeave,     // the pointer left the window (after trackMouseLeave)
    CaptureLost,    // the window lost the mouse capture, by release or otherwise
    NonClientDown,  // left press on a part the window answered Caption to
    SetCursor,      // the pointer is over the client area: set a cursor, reply 1
    HitTest,        // x, y (screen): reply kHitCaption to move the window by it
    Moving,         // a system move is about to place the window at rect; rect in/out
    MoveEnded,      // a system move or size loop ended
    KeyDown,        // key: a virtual-key code
    Timer,          // timer: the id given to setTimer
    DpiChanged,     // dpi: the new DPI; rect: the suggested window rectangle
    SessionEnding,  // the user logs off or the system shuts down; reply 1 to allow
    Registered,     // message: an id from registerMessage, posted by another process or the shell
    Posted,         // message, param: posted with postToMain (from any thread)
    Tray,           // message: the mouse message on the tray icon (kTrayLeftUp, kTrayRightUp...)
};

// Modifier keys held when the event arrived.
enum Mods : uint32_t { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

struct Event {
    EventType type = EventType::MouseMove;
    Window window = 0;
    int32_t x = 0, y = 0;  // window pixels, except where the type says screen
    uint32_t mods = 0;
    int32_t wheel = 0;
    int32_t key = 0;
    int32_t timer = 0;
    int32_t dpi = 0;
    bool nonClient = false;
    IRect rect;
    uint32_t message = 0;
    uintptr_t param = 0;
};

inline constexpr int32_t kHitClient = 1;
inline constexpr int32_t kHitCaption = 2;
inline constexpr uint32_t kTrayLeftUp = 0x202;
inline constexpr uint32_t kTrayRightUp = 0x205;

// The handler's answer: nullopt lets the system do what it does by default;
// a value is the message's result (1 for a cursor that was set, a hit-test
// code, 1 to allow the session to end, 0 otherwise).
using Reply = std::optional<intptr_t>;
using EventHandler = std::function<Reply(Event&)>;

// The one handler every event of every window of the program goes to.
void setEventHandler(EventHandler handler);
// Runs the event loop on the calling thread until quit(); returns its code.
int runLoop();
void quit(int code);

// Posts {Posted, message, param} to the user-interface thread. Safe from any
// thread; the event arrives through the loop, never inside this call.
void postToMain(uint32_t message, uintptr_t param);
// A system-wide message id for the name (the same in every process); 0 on failure.
uint32_t registerMessage(std::string_view name);

// ---- Timers ----

// Arms (or re-arms, replacing the period) timer `id` of window `w`; it fires
// a Timer event every `ms` milliseconds until killed.
void setTimer(Window w, int32_t id, uint32_t ms);
void killTimer(Window w, int32_t id);

// ---- Mouse, cursor and keys ----

Point cursorPos();
enum class Cursor { Arrow, Move, SizeNWSE, Hand };
void setCursor(Cursor c);
void setCapture(Window w);
void releaseCapture();
Window captureWindow();
// Asks for one MouseLeave event when the pointer next leaves the window.
void trackMouseLeave(Window w);

inline constexpr int32_t kKeyShift = 0x10;
inline constexpr int32_t kKeyCtrl = 0x11;
inline constexpr int32_t kKeyEscape = 0x1B;
// Whether the key is held down at this moment.
bool keyDown(int32_t virtualKey);

// ---- Monitors and DPI ----

struct Monitor {
    IRect area;  // the whole screen
    IRect work;  // without the taskbar
    bool primary = false;
};

std::vector<Monitor> monitors();
// The monitor nearest to the rectangle; with `nearest` false, nullopt when
// the rectangle touches no monitor.
std::optional<Monitor> monitorFromRect(const IRect& r, bool nearest);
Monitor primaryMonitor();
// The whole screen of the monitor that another program's window in the
// foreground covers entirely (a game, a film, a presentation); nullopt
// when there is none. The desktop and the shell never count.
std::optional<IRect> fullScreenArea();
// The window's DPI, 0 when the system cannot tell (no per-window DPI
// function, or an unknown window).
double windowDpi(Window w);
// The system DPI, 0 when the system cannot tell.
double systemDpi();
// Makes the process per-monitor DPI aware (v2) when the system offers it.
void enableDpiAwareness();

// ---- Menus ----

struct MenuItem {
    uint32_t id = 0;  // 0 for a separator or a sub-menu
    std::string text;
    bool checked = false;
    bool disabled = false;
    bool separator = false;
    std::vector<MenuItem> sub;
};

// Shows a pop-up menu at the screen point, owned by `owner`, and waits for
// the choice: the chosen item's id, 0 when dismissed.
uint32_t showMenu(Window owner, const std::vector<MenuItem>& items, Point at);

// ---- Tray icon and icons ----

using Icon = uintptr_t;  // 0 is none
// An icon from a premultiplied RGBA image; 0 on failure.
Icon makeIcon(const uint8_t* rgba, int32_t width, int32_t height);
void destroyIcon(Icon icon);
// The system's small-icon width in pixels (what the notification area
// shows at 96 DPI); 0 when the system cannot tell.
int32_t smallIconSize();
// Adds, changes or removes the notification-area icon of `w`; its mouse
// messages arrive as Tray events. The shell keeps at most 126 UTF-16 units
// of a tip; the rest is cut. False when the shell refused.
bool trayAdd(Window w, Icon icon, std::string_view tip);
// Replaces only the picture, or only the tip, of an added icon.
bool traySetIcon(Window w, Icon icon);
bool traySetTip(Window w, std::string_view tip);
void trayRemove(Window w);

// ---- Single instance ----

// Takes the per-session lock of the given name. False when another process
// already holds it; any other failure counts as holding it.
bool acquireInstanceLock(std::string_view name);
// Lets another process take the foreground, then posts `message` to the
// window with the given title of the program's window class. False when no
// such window exists.
bool postToInstance(std::string_view title, uint32_t message);

// ---- Performance counters ----

using CounterQuery = uintptr_t;  // 0 is none
using Counter = uintptr_t;       // 0 is none

CounterQuery openQuery();
// Adds a counter by its English path (wildcard instances allowed); 0 when
// the counter does not exist.
Counter addCounter(CounterQuery q, std::string_view path);
bool collect(CounterQuery q);
// The formatted value (double, not capped at 100); nullopt when unavailable.
std::optional<double> counterValue(Counter c);
// Calls fn(instance name, value) for each valid instance of a wildcard
// counter, in the system's order. False when the array cannot be read.
bool counterArray(Counter c, const std::function<void(std::string_view, double)>& fn);

// The processors' times since start-up, summed over all processors, in
// 100-ns units. Kernel time includes idle time.
struct ProcessorTimes {
    uint64_t idle = 0;
    uint64_t kernel = 0;
    uint64_t user = 0;
};
// nullopt when the system cannot tell.
std::optional<ProcessorTimes> processorTimes();

// ---- Memory, registry, drives ----

struct MemoryStatus {
    uint64_t total = 0;      // physical bytes
    uint64_t available = 0;  // physical bytes
};
std::optional<MemoryStatus> memoryStatus();

enum class Hive { LocalMachine, CurrentUser };

struct RegValue {
    enum Type { None, String, Integer, Binary, Other } type = None;
    std::string text;            // String
    uint64_t number = 0;         // Integer (DWORD or QWORD)
    std::vector<uint8_t> bytes;  // Binary
};
// None when the key or value cannot be read.
RegValue regRead(Hive hive, std::string_view key, std::string_view name);
// The names of the key's sub-keys in enumeration order; empty on failure.
std::vector<std::string> regSubKeys(Hive hive, std::string_view key);
bool regWriteString(Hive hive, std::string_view key, std::string_view name, std::string_view value);
bool regDelete(Hive hive, std::string_view key, std::string_view name);

struct Drive {
    std::string root;   // "C:\"
    std::string label;  // volume label, empty if none
    uint64_t total = 0;
    uint64_t free = 0;  // free for the calling user
};
// The fixed drives in the system's order; drives whose space cannot be read
// are left out.
std::vector<Drive> fixedDrives();

// ---- Network ----

// The next hop of the best route to the IPv4 address (network byte order);
// nullopt when there is no route, 0 when the destination is on-link.
std::optional<uint32_t> bestRouteNextHop(uint32_t destination);

using IcmpHandle = uintptr_t;  // 0 is none
IcmpHandle icmpOpen();
void icmpClose(IcmpHandle h);
struct EchoReply {
    bool replied = false;  // at least one reply with status success
    uint32_t rttMs = 0;    // as the service reports it (whole ms, may be 0)
};
// One echo request to the IPv4 address (network byte order) with the payload.
EchoReply icmpEcho(IcmpHandle h, uint32_t address, std::string_view payload, uint32_t timeoutMs);

// The addresses a host name resolves to through the system resolver, in the
// resolver's order, each 4 (IPv4) or 16 (IPv6) bytes; empty on failure.
std::vector<std::vector<uint8_t>> resolveHost(std::string_view host);

enum class Family { IPv4, IPv6 };

// The owner-process TCP connection table of one address family, exactly as
// the system returns it: a 32-bit entry count, then fixed-size rows. Empty
// when the table cannot be read. The caller parses and bounds-checks it.
std::vector<uint8_t> tcpTable(Family family);

// ---- DNS resolver cache (read only; never asks the network) ----

// True when the system offers the cache table and cache-only queries.
bool dnsCacheAvailable();
// The names the resolver cache lists, as it lists them (any case, repeats possible).
std::vector<std::string> dnsCacheNames();
// The A and then AAAA addresses the cache holds for the name, in text form
// (dotted IPv4, IPv6 text).
std::vector<std::string> dnsCacheAddresses(const std::string& name);

// ---- Processes and the shell ----

uint32_t currentProcessId();
// Full path of the process's executable image; empty when the process
// cannot be opened or queried.
std::string processImagePath(uint32_t pid);
// Waits up to `ms` for the process to end; true when it has ended or does
// not exist.
bool waitProcessEnd(uint32_t pid, uint32_t ms);
// Starts the program with the arguments (each quoted as needed) and does
// not wait for it. An error text, empty when it started.
std::string startProcess(const std::string& exe, const std::vector<std::string>& args);
// Opens a file with the program associated with it.
bool shellOpen(const std::string& path);

// ---- Folders and environment ----

std::string exePath();
// Whether the program updates itself by replacing its own executable;
// false where the system's packages deliver new versions.
bool selfUpdates();
// What the program starts with when it is set to start on its own, as the
// user knows it ("Windows", "the session").
std::string sessionName();
// The roaming and the local application-data folders; empty when unknown.
std::string roamingAppData();
std::string localAppData();
// An environment variable; empty when unset.
std::string envVar(std::string_view name);

// ---- Time ----

std::chrono::system_clock::time_point now();
// Milliseconds since the system started.
uint64_t uptimeMs();
// Seconds east of UTC in effect at the instant, in the local time zone.
int32_t utcOffset(std::chrono::system_clock::time_point t);

// ---- Files ----

// Moves `from` over `to` in one step, replacing an existing `to`; an error
// text (empty on success).
std::string replaceFile(const std::string& from, const std::string& to);
// Puts the file's data on the disk now; false when that failed.
bool flushFile(const std::string& path);
// Renames `from` to `to`, refusing when anything is at `to`; an error text
// (empty on success).
std::string renameFile(const std::string& from, const std::string& to);
// Deletes the file; an error text, empty on success and when nothing is
// there.
std::string removeFile(const std::string& path);
// The file's real path, every symbolic link (and, on Windows, junction)
// resolved; empty with `err` set when it cannot be found.
std::string realPath(const std::string& path, std::string& err);

}  // namespace plat
