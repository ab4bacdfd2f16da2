// The settings window's picture: one image drawn from the configuration and
// the window's transient state, plus the clickable regions the window turns
// mouse positions into. The window owns no native controls, so this is the
// whole of what it shows.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "gfx/canvas/canvas.h"

struct Fonts;

// One clickable region, in device pixels relative to the window's top-left.
struct Hit {
    std::string ID;              // command or control id: "close", "tab:2", "t:lock", "s:hue" ...
    double X0 = 0, Y0 = 0;       // top-left corner
    double X1 = 0, Y1 = 0;       // bottom-right corner, exclusive
    double T0 = 0, T1 = 0;       // sliders: x of the track's start and end; 0 otherwise

    bool Contains(double x, double y) const { return X0 <= x && x < X1 && Y0 <= y && y < Y1; }
};

// What the window knows beyond the configuration, refreshed before every
// render. The update fields are a copy of the updater's state, so the
// renderer never touches the updater itself.
struct UIState {
    std::string Hover;              // id of the hit under the mouse, "" for none
    std::string Active;             // id of the slider being dragged, "" for none
    int Tab = 0;                    // 0 LOOK, 1 WIDGET, 2 ADD, 3 SYSTEM, anything else UPDATES
    const PieceCfg* Sel = nullptr;  // the selected piece, or none
    std::string AdapterLabel = "Auto";
    bool StartWithWin = false;
    std::string SessionName = "Windows";  // "Start with …"
    bool Edit = false;
    std::string Version;
    std::string UpdState;  // "", "checking", "available", "current", "downloading", "installing", "error", "off"
    std::string UpdMsg;
    std::string UpdNotes;
    double UpdProgress = 0;  // 0..1 while downloading
};

struct SettingsOut {
    std::shared_ptr<Image> Img;  // 440 units wide, as tall as the page needs
    std::vector<Hit> Hits;       // in drawing order: later ones win where they overlap
};

// Draws the whole window. Pure: nothing is kept between calls, so the window
// calls it again after every hover change, click and slider step.
SettingsOut RenderSettings(const Config& cfg, const Fonts& fonts, double scale, const UIState& st);
