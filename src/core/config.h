// The persisted configuration: one JSON file, loaded and repaired on every
// start, rewritten whole after every change.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

struct StyleDef;

// Legacy placement of the one widget of a source, from the file format that
// had one widget per source. Read only to migrate old files.
struct WidgetCfg {
    bool Visible = false;
    bool Placed = false;
    int32_t X = 0, Y = 0;
};

// One configured widget.
struct PieceCfg {
    int64_t ID = 0;
    std::string Source;
    std::vector<std::string> Parts;  // subset of "label", "value", "graph"
    std::string Style;               // empty: the global style
    std::string Visual;              // empty: the style's default for the source
    double Hue = 0;                  // negative: the global colour
    double W = 0, H = 0;             // logical units; <= 0: default size
    int32_t X = 0, Y = 0;            // window top-left, screen pixels
    bool Placed = false;
    double Size = 0;  // zoom; 0 means 100 %

    // Zoom factor: 1 for a Size of 0 or less, else Size limited to [0.4, 3].
    double SizeFactor() const;
    bool Has(std::string_view part) const;
    // Removes the part if present; otherwise rebuilds Parts in canonical
    // order with it added (names outside the three are dropped).
    void Toggle(std::string_view part);

    struct Resolved {
        const StyleDef* Style;
        std::string Visual;
    };
    // Effective style and visual, with `defaultStyle` standing for an empty Style.
    Resolved Resolve(std::string_view defaultStyle) const;

    bool operator==(const PieceCfg&) const = default;
};

struct Config {
    double Hue = 27;
    double Sat = 1;
    double PanelOpacity = 0.55;
    double Opacity = 1;
    double Scale = 1;
    bool Clock24 = false;
    bool ShowSeconds = true;
    bool NetBits = true;
    bool Locked = false;
    bool ClickThrough = false;
    int64_t Layer = 0;  // 0 desktop, 1 normal, 2 always on top
    std::string Adapter;
    std::optional<std::map<std::string, WidgetCfg>> Widgets;
    std::string Style = "hud";
    bool StyleColors = true;
    bool Galactic = true;
    bool SpotterOff = false;
    double Shadow = 0.4;
    std::string PingHost;
    bool WeekMon = false;
    bool HideTray = false;
    std::vector<std::string> UpdKeys;
    std::vector<std::string> UpdRevoked;
    std::string UpdFeed;
    std::string UpdJustInstalled;
    // The newest version a verified feed has offered: a check refuses a feed
    // offering an older one, so an old signed feed cannot be served forever.
    std::string UpdSeen;
    // Absent (nullopt) until a file or the migration supplies the list; an
    // empty list is a user who removed every widget and stays empty.
    std::optional<std::vector<std::shared_ptr<PieceCfg>>> Pieces;
    int64_t NextID = 0;

    void Sanitize();
    // The file's exact bytes; an error for values JSON cannot hold (NaN,
    // infinities). Saving the file is SaveConfig (services/config_file.h).
    Error Encode(std::string& out) const;
};

// The internet latency target used when none is configured.
inline constexpr std::string_view kDefaultPingHost = "1.1.1.1";

// A file's piece list is read up to this many pieces; the rest are dropped.
// Every piece is a window on the desktop, so a list of thousands is damage
// rather than a layout, and without a bound a few megabytes of "{}," would
// become millions of pieces (each a few hundred bytes in memory and in the
// next save).
inline constexpr size_t kMaxPieces = 1000;

// Defaults, then the file at `path` over them, then Sanitize. Never fails: a
// missing, unreadable or malformed file gives the defaults plus migration.
Config LoadConfig(const std::string& path);
// The same from bytes already in memory.
Config ConfigFromBytes(std::string_view bytes, bool fileRead);
// Whether the bytes are a configuration document at all (one JSON object).
// Anything else, a hand edit with a stray comma or a file cut short, loads
// as the defaults.
bool IsConfigDocument(std::string_view bytes);
