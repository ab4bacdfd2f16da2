// The application record and its once-a-second life: one `app` per
// process, driven by events on the user-interface thread. Each operation
// is a free function on the record, so a test can run a tick, a timer or a
// session end synchronously against the fake platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "core/data.h"
#include "gfx/text/fonts.h"
#include "platform/platform.h"
#include "render/piece/piece.h"
#include "services/sampling/monitor.h"
#include "services/sampling/pinger.h"
#include "app/updater.h"

struct geoSvc;
struct spotter;
struct settingsWin;

// Timers of the main window.
inline constexpr int32_t kTickTimer = 1;  // the tick, re-armed for just after each whole second
inline constexpr int32_t kAnimTimer = 2;  // the map animation, while a map piece exists
inline constexpr int32_t kSaveTimer = 3;  // the deferred save after zooming
inline constexpr uint32_t kAnimPeriodMs = 66;
inline constexpr uint32_t kSaveDelayMs = 600;

// The private message the update tasks post to the main window.
inline constexpr uint32_t kUpdateMessage = 0x8002;

// The memory bitmap behind one layered window, reused while the rendered
// size holds (the settings window uses the same record).
struct surface {
    plat::Surface s;

    bool ensure(int32_t width, int32_t height);
    void free();
    // Hands the premultiplied image to the window with the constant alpha;
    // `pos` also moves the window, null keeps it where it is. A 0-sized
    // image, or a surface that cannot be made, presents nothing and the
    // window keeps its last image. `changed`: the image differs from the
    // one presented last only there (plat::present).
    void present(plat::Window w, const Image& img, uint8_t alpha, const plat::Point* pos,
                 const plat::IRect* changed = nullptr);
};

// Everything a map piece's picture is drawn from. While it holds, the
// picture stays as it is and only the animation timer draws on it.
struct mapInputs {
    RenderSettings settings;
    std::optional<GeoPoint> home;
    std::vector<GeoPoint> dests;
    int conns = 0, flagged = 0;
    std::string status;
};

// One widget window showing one piece.
struct widget {
    std::shared_ptr<PieceCfg> p;  // the piece, shared with cfg.Pieces
    plat::Window hwnd = 0;
    surface sf;
    PieceOut out;  // the last render
    PieceMemo memo;  // what the last render was drawn from, to skip an unchanged one
    int shownAlpha = -1;  // the constant alpha of the last presentation; -1 before the first
    const Image* shown = nullptr;  // the image last presented, to compare with, never read
    Image frame;   // a map's animation frame, reused by every frame after the first
    std::optional<mapInputs> drawnMap;  // a map: what its last render was drawn from
    bool covered = false;  // under a full-screen program: not drawn until it leaves
};

// The drag in progress. Widgets that a resize or detach drag redraws itself
// are left alone by the tick, and its source by the animation.
struct dragState {
    enum Mode { None = 0, Move = 1, Resize = 2, Detach = 3 };
    int mode = None;
    int64_t src = 0;         // piece id of the pressed widget (it holds the capture)
    int64_t tgt = 0;         // Detach: piece id of the new widget following the cursor
    plat::Point start;       // Move, Resize: the cursor at the press (screen)
    double startW = 0;       // Resize: the piece's size at the press (logical)
    double startH = 0;
    int32_t offX = 0;        // Detach: the cursor minus the new window's top-left
    int32_t offY = 0;
    plat::Point origin;      // Move: the window's top-left at the press
    bool moved = false;      // Move: the cursor has passed the threshold
};

struct app {
    using Time = std::chrono::system_clock::time_point;

    Config cfg;
    std::string cfgPath;   // the configuration file
    std::string exe;       // the running executable
    std::string cfgDir;    // the program's configuration folder
    std::string cacheDir;  // the program's cache folder
    Fonts fonts;

    plat::Window main = 0;              // the hidden main window: timers, tray and messages
    std::map<int64_t, widget> widgets;  // by piece id

    monitor mon;
    std::unique_ptr<geoSvc> geo;
    std::unique_ptr<spotter> spot;  // created on first need

    Hist cpu, ram, gpu, down, up, diskR, diskW, pingL, pingN;
    std::vector<DriveInfo> drives;
    Time drivesAt{};  // when drives was last read; zero at start
    pinger ping;
    sample last;  // the most recent reading
    Data d;       // the one snapshot, rewritten every tick

    std::string cpuName, gpuName;
    std::string netAdapter;  // the adapter name d.NetSub was last cleaned from
    uint64_t vramTotal = 0;
    Time t0{};  // process start: the animation clock's origin

    bool edit = false;
    int64_t sel = 0;  // selected piece id; 0 none
    dragState drag;
    bool animOn = false;  // timer 2 is armed
    int settab = 0;       // the settings page last asked for

    // The settings window while it is open (app/settings.h).
    std::unique_ptr<settingsWin> set;

    bool trayShown = false;
    plat::Icon trayIcon = 0;
    // The tip the shell holds; a tick whose tip reads the same sends none.
    std::string trayTip;
    uint32_t msgShowSettings = 0;    // "PelmarShowSettings", 0 when it could not be registered
    uint32_t msgTaskbarCreated = 0;  // "TaskbarCreated", likewise

    // The update flow's state and tasks (app/updater.h).
    updater upd;

    app();
    // Detaches the event handler and ends the background tasks.
    ~app();
    app(const app&) = delete;
    app& operator=(const app&) = delete;
};

// The configuration's pieces; empty when it has none.
const std::vector<std::shared_ptr<PieceCfg>>& pieces(const Config& cfg);
// The next free piece id; 0 once the ids are used up (only a hand-edited
// file gets there), so that no piece is added.
int64_t takeId(Config& cfg);
// Appends the piece to the configuration's list.
void appendPiece(Config& cfg, std::shared_ptr<PieceCfg> p);
// A copy of the piece (its own parts list) under the next free id, placed
// and appended; null once the ids are used up.
std::shared_ptr<PieceCfg> appendCopy(Config& cfg, const PieceCfg& p);
// True when some piece shows the source.
bool has(const app& a, std::string_view source);
// The piece app::sel names; null when none is selected or it is gone.
std::shared_ptr<PieceCfg> selectedPiece(const app& a);

// Saves the configuration now. A failure leaves the file as it was, goes
// to the log and is otherwise ignored: the program carries on.
void save(const app& a);
// Saves 600 ms after the last call.
void saveSoon(app& a);
// One line for whoever watches the program's error output.
void logLine(std::string_view text);

// ---- The tick (tick.cpp) ----

// Samples, appends to the histories, probes latency while a latency piece
// exists, rebuilds `d`, renders every widget, re-arms itself.
void tick(app& a);
// Marks the widgets that a full-screen program covers. Those on the
// desktop and normal layers are not drawn while it stays: nothing of
// theirs moves or repaints under it. Topmost widgets stay in sight.
void markCovered(app& a);
// Arms timer 1 for about 8 ms after the next whole second of plat::now().
void scheduleTick(app& a);
// The timer period scheduleTick uses at the instant: 1008 minus the
// milliseconds within the second.
uint32_t tickDelayMs(std::chrono::system_clock::time_point t);

// ---- The snapshot (data.cpp) ----

void buildData(app& a);
// "12 of 32 GB"; empty when the total is 0.
std::string ramSub(const sample& s);
// The adapter name with the used (and total) video memory.
std::string gpuSub(std::string_view gpuName, uint64_t vramUsed, uint64_t vramTotal);
// The animation clock at the instant: seconds since the start, with the fraction.
double animClock(const app& a, std::chrono::system_clock::time_point t);

// ---- Rendering (render.cpp) ----

RenderOpts opts(const app& a, const widget& w);
// Pixels per logical unit for the widget: its window's DPI, the global
// scale and the piece's zoom.
double scaleFor(const app& a, const widget& w);
// round(255 x Opacity).
uint8_t windowAlpha(const Config& cfg);
// Renders the piece and presents it; `pos` places the window (a new
// widget), null keeps it where it is.
void render(app& a, widget& w, const plat::Point* pos);
void renderAll(app& a);
// Arms timer 2 while a map piece exists, kills it otherwise.
void syncAnim(app& a);
// Timer 2: the map's moving parts over its last rendered image.
void animTick(app& a);

// ---- Ending (exit.cpp) ----

// The "exit" command: save, close every window, leave the loop.
void exit(app& a);
// A second instance asks the first to open its settings window.
void signalRunning();
