/*
 * Turns a short command string into a change of the application's state. command() passes the
 * string to dispatch(), which splits off a known prefix, looks the key up in the global table and
 * then, if a piece is selected, in the piece table, and runs the entry found. The entry also names
 * what must follow, and command() carries that out: synchronise the windows, save, redraw, or
 * nothing. The functions therefore change state and leave saving to command().
 */
#include "app/commands.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/interaction.h"
#include "app/settings.h"
#include "app/start_with_windows.h"
#include "app/startup.h"
#include "app/tray.h"
#include "app/widgets.h"
#include "core/catalogue.h"
#include "core/files.h"
#include "render/settings/sliders.h"
#include "services/traffic/spotter.h"

namespace {

// What follows a command's own effect.
enum class finish {
    Nothing,     // the command saved, closed or quit on its own
    Redraw,      // save, then redraw every widget and the settings window
    SyncRedraw,  // windows follow the piece list first, then as Redraw
};

// The text after a command's prefix.
struct cmdArg {
    std::string_view text;

    // A decimal integer; anything else, including a number out of range,
    // reads as 0.
    int64_t num() const {
        std::string_view t = text;
        // from_chars takes a leading minus but no plus, so "+15" is read as "15".
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        int64_t v = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The number must use up the whole text: "12px" stops at the "p" and gives 0, not 12.
        if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return 0;
        return v;
    }
};

// An entry that needs no selected piece. For a command without a prefix, run receives an empty
// argument.
struct globalCmd {
    std::string_view key;
    void (*run)(app&, cmdArg);
    finish then;
};

// An entry that acts on the selected piece; dispatch() calls run only with a non-null pointer.
struct pieceCmd {
    std::string_view key;
    void (*run)(app&, const std::shared_ptr<PieceCfg>&, cmdArg);
    finish then;
};

// Commands that carry an argument, in the order they are tried.
constexpr std::string_view kPrefixes[] = {"tab:",    "style:", "z:",       "add:",  "pstyle:",
                                          "pvis:",   "ppart:", "pdetach:", "phue:", "pzoom:"};

// The flag is a template argument, so each instance is a plain function that fits the run pointer
// of the table.
template <bool Config::*Flag>
void flip(app& a, cmdArg) {
    a.cfg.*Flag = !(a.cfg.*Flag);
}

void addPiece(app& a, cmdArg arg) {
    const int64_t id = takeId(a.cfg);
    // Id 0 means that no id could be taken; nothing is added then.
    if (id == 0) return;
    auto p = std::make_shared<PieceCfg>();
    p->ID = id;
    p->Source = std::string(arg.text);
    p->Parts = defaultParts(p->Source);
    // A negative hue means the piece has no hue of its own; inheritHue tests for the same sign.
    p->Hue = -1;
    placeNear(a, *p);
    appendPiece(a.cfg, p);
    a.sel = id;
    if (settingsOpen(a)) openSettings(a, 1);
}

// Automatic (empty), then every adapter of the last reading; a name that
// is no longer listed goes back to automatic.
void nextAdapter(app& a, cmdArg) {
    std::vector<std::string> cycle{""};
    cycle.insert(cycle.end(), a.last.Adapters.begin(), a.last.Adapters.end());
    auto it = std::find(cycle.begin(), cycle.end(), a.cfg.Adapter);
    // With adapters A and B, repeated commands go from empty to A, to B and back to empty.
    a.cfg.Adapter = (it == cycle.end() || it + 1 == cycle.end()) ? std::string() : *(it + 1);
    // Rates of another adapter would join the graph without a break.
    a.down.V.clear();
    a.up.V.clear();
    // The snapshot only views these histories, so it is pointed at the emptied vectors again;
    // otherwise it would keep the old length until the next buildData.
    a.d.Down = a.down.V;
    a.d.Up = a.up.V;
}

// The flagged-connections log gets its header line when the user first
// opens it; failures are left to the shell, which then shows no file.
void openLog(app& a, cmdArg) {
    const std::string path = joinPath(a.cacheDir, "flagged.log");
    const std::filesystem::path fsPath = PathFromUtf8(path);
    std::error_code ec;
    // The header is written only when the file is absent, so opening the log again does not repeat
    // it.
    if (!std::filesystem::exists(fsPath, ec)) {
        std::filesystem::create_directories(fsPath.parent_path(), ec);
        std::ofstream out(fsPath, std::ios::binary | std::ios::app);
        out << kFlaggedLogHeader;
    }
    plat::shellOpen(path);
}

void openWatchlist(app& a, cmdArg) {
    // The same spotter serves readGeo, so it is created once, by whichever needs it first.
    if (!a.spot) a.spot = newSpotter(a.cfgDir, a.cacheDir);
    plat::shellOpen(a.spot->wlPath);
}

void toggleStartup(app& a, cmdArg) {
    setStartup(!startupEnabled(), a.exe);
    // The state is read again instead of assumed, so a change that did not take effect is not
    // shown as done.
    showStartupState(a, startupEnabled());
}

// Searched before kPiece, with keys compared whole. A new command with an argument needs its
// prefix in kPrefixes as well, or its key never matches.
constexpr globalCmd kGlobal[] = {
    {"tab:",
     [](app& a, cmdArg arg) {
         // Clamped before narrowing: 5000000000 becomes 2147483647 instead of some unrelated page
         // number.
         if (settingsOpen(a)) openSettings(a, int(std::clamp<int64_t>(arg.num(), INT32_MIN, INT32_MAX)));
     },
     finish::Nothing},
    {"style:",
     [](app& a, cmdArg arg) {
         a.cfg.Style = std::string(arg.text);
         // The redraw that follows covers widgets and the settings window, so the tray icon is
         // refreshed here.
         refreshTrayIcon(a);
     },
     finish::Redraw},
    {"z:",
     [](app& a, cmdArg arg) {
         a.cfg.Layer = arg.num();
         applyBehavior(a);
     },
     finish::Redraw},
    {"add:", addPiece, finish::SyncRedraw},
    {"edit",
     [](app& a, cmdArg) {
         a.edit = !a.edit;
         applyBehavior(a);
     },
     finish::Redraw},
    {"exit", [](app& a, cmdArg) { exit(a); }, finish::Nothing},
    {"done", [](app& a, cmdArg) { closeSettings(a); }, finish::Nothing},
    {"close", [](app& a, cmdArg) { closeSettings(a); }, finish::Nothing},
    {"reset", [](app& a, cmdArg) { resetLayout(a); }, finish::Redraw},
    {"t:secs", flip<&Config::ShowSeconds>, finish::Redraw},
    {"t:bits", flip<&Config::NetBits>, finish::Redraw},
    {"t:tray",
     [](app& a, cmdArg) {
         a.cfg.HideTray = !a.cfg.HideTray;
         if (a.cfg.HideTray)
             removeTray(a);
         else
             addTray(a);
     },
     finish::Redraw},
    {"t:lock",
     [](app& a, cmdArg) {
         a.cfg.Locked = !a.cfg.Locked;
         applyBehavior(a);
     },
     finish::Redraw},
    {"t:through",
     [](app& a, cmdArg) {
         // Click-through can be changed only while the widgets are locked.
         if (!a.cfg.Locked) return;
         a.cfg.ClickThrough = !a.cfg.ClickThrough;
         applyBehavior(a);
     },
     finish::Redraw},
    {"t:clock24", flip<&Config::Clock24>, finish::Redraw},
    {"t:weekmon", flip<&Config::WeekMon>, finish::Redraw},
    {"t:spotter", flip<&Config::SpotterOff>, finish::Redraw},
    {"t:galactic", flip<&Config::Galactic>, finish::Redraw},
    {"t:stylecolors",
     [](app& a, cmdArg) {
         a.cfg.StyleColors = !a.cfg.StyleColors;
         refreshTrayIcon(a);
     },
     finish::Redraw},
    {"t:startup", toggleStartup, finish::Redraw},
    {"adapter", nextAdapter, finish::Redraw},
    {"openlog", openLog, finish::Nothing},
    {"watchlist", openWatchlist, finish::Nothing},
    {"settings", [](app& a, cmdArg) { openSettings(a, a.settab); }, finish::Nothing},
    {"updmenu",
     [](app& a, cmdArg) {
         openSettings(a, 4);
         checkUpdates(a);
     },
     finish::Nothing},
    {"updcheck", [](app& a, cmdArg) { checkUpdates(a); }, finish::Nothing},
    {"updinstall", [](app& a, cmdArg) { installUpdate(a); }, finish::Nothing},
};

using piecePtr = std::shared_ptr<PieceCfg>;

// Zero by zero stands for no size of its own. A size set by dragging cannot be mistaken for it, as
// it never falls below kMinW by kMinH.
void defaultShape(PieceCfg& p) { p.W = p.H = 0; }

void duplicate(app& a, const piecePtr& p, cmdArg) {
    std::shared_ptr<PieceCfg> copy = appendCopy(a.cfg, *p);
    if (!copy) return;
    // Shifts the copy so that it does not cover its source: 30 pixels at scale 1, 45 at 1.5.
    const int32_t offset = int32_t(30 * a.cfg.Scale);
    copy->X = p->X + offset;
    copy->Y = p->Y + offset;
    a.sel = copy->ID;
}

void removePiece(app& a, const piecePtr& p, cmdArg) {
    auto& list = *a.cfg.Pieces;
    // Compares pointers, not contents. `p` must not refer to an element of this list, because
    // std::remove overwrites elements while it still compares against `p`; dispatch() passes its
    // own copy.
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
    a.sel = 0;
}

void togglePart(app&, const piecePtr& p, cmdArg arg) {
    // A piece keeps at least one part.
    if (p->Has(arg.text) && p->Parts.size() == 1) return;
    p->Toggle(arg.text);
    // The old size was made for another set of parts.
    defaultShape(*p);
}

void zoom(app& a, const piecePtr& p, cmdArg arg) {
    auto w = a.widgets.find(p->ID);
    // The argument is a percentage: 125 becomes 1.25, which setPieceSize then limits and rounds. A
    // piece without a widget stays as it is.
    if (w != a.widgets.end()) setPieceSize(a, w->second, double(arg.num()) / 100);
}

void inheritHue(app& a, const piecePtr& p, cmdArg) {
    // Works as a switch: an own hue is dropped, and a piece without one starts from the value its
    // slider reports.
    p->Hue = p->Hue >= 0 ? -1 : SliderGet(a.cfg, p.get(), "s:phue");
}

// Entries that add or remove a piece ask for SyncRedraw, so that the windows match the list before
// drawing.
constexpr pieceCmd kPiece[] = {
    {"pdup", duplicate, finish::SyncRedraw},
    {"phue:", [](app&, const piecePtr& p, cmdArg arg) { p->Hue = double(arg.num()); }, finish::Redraw},
    {"psize", [](app&, const piecePtr& p, cmdArg) { defaultShape(*p); }, finish::Redraw},
    {"pvis:",
     [](app&, const piecePtr& p, cmdArg arg) {
         p->Visual = std::string(arg.text);
         defaultShape(*p);
     },
     finish::Redraw},
    {"pstyle:",
     [](app&, const piecePtr& p, cmdArg arg) {
         p->Style = std::string(arg.text);
         defaultShape(*p);
     },
     finish::Redraw},
    {"ppart:", togglePart, finish::Redraw},
    {"pzoom:", zoom, finish::Redraw},
    {"pcustom", [](app& a, const piecePtr&, cmdArg) { openSettings(a, 1); }, finish::Nothing},
    {"premove", removePiece, finish::SyncRedraw},
    {"pdetach:", [](app& a, const piecePtr& p, cmdArg arg) { detachInPlace(a, *p, arg.text); }, finish::SyncRedraw},
    {"t:pinherit", inheritHue, finish::Redraw},
};

finish dispatch(app& a, std::string_view cmd) {
    // Held here: "premove" drops the configuration's reference.
    const piecePtr piece = selectedPiece(a);
    std::string_view key = cmd;
    cmdArg arg;
    // "pzoom:125" becomes key "pzoom:" and text "125", while "t:lock" matches no prefix and stays
    // whole. No prefix is the beginning of another, so at most one fits.
    for (std::string_view prefix : kPrefixes) {
        if (!cmd.starts_with(prefix)) continue;
        key = prefix;
        arg.text = cmd.substr(prefix.size());
        break;
    }
    for (const globalCmd& c : kGlobal) {
        if (c.key != key) continue;
        c.run(a, arg);
        return c.then;
    }
    // Without a selection a piece command ends like an unknown one.
    if (!piece) return finish::Redraw;
    for (const pieceCmd& c : kPiece) {
        if (c.key != key) continue;
        c.run(a, piece, arg);
        return c.then;
    }
    return finish::Redraw;
}

}  // namespace

void command(app& a, std::string_view cmd) {
    const finish then = dispatch(a, cmd);
    if (then == finish::Nothing) return;
    // Comes before the redraw, so that a new piece already has its window and a removed one is no
    // longer drawn.
    if (then == finish::SyncRedraw) syncWidgets(a);
    save(a);
    renderAll(a);
}
