// The settings window: a layered pop-up showing the image RenderSettings
// draws, with the mouse turned into hover, presses, slider drags and
// commands for the dispatcher. It exists only while open (app::set);
// the page last asked for (app::settab) outlives it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "render/settings/settings.h"

struct settingsWin {
    plat::Window hwnd = 0;
    surface sf;
    std::vector<Hit> hits;  // of the last render, device pixels from the window's top-left
    UIState st;
    bool tracking = false;  // a mouse-leave notice is armed
    std::string pressed;    // the control the left button went down on; "" for none
};

// The content is 440 units wide; the window is placed as if it were 640 high.
inline constexpr int kSettingsWidth = 440;
inline constexpr int kSettingsPlacedHeight = 640;
inline constexpr std::string_view kSettingsTitle = "Pelmar Settings";

bool settingsOpen(const app& a);
// Opens the window at the page, or brings the open one forward and switches
// its page. When the window cannot be made, it stays closed.
void openSettings(app& a, int tab);
// The record goes before the window does: events that still arrive for the
// old window fall to the system.
void closeSettings(app& a);
// Refreshes the state from the application, renders and presents; `pos`
// moves the window there, null keeps its place. Nothing when closed.
void renderSettings(app& a, const plat::Point* pos = nullptr);
// The "Start with Windows" switch shows the state read back after a
// change; nothing when the window is closed.
void showStartupState(app& a, bool on);

// Where a new window goes: centred on the work area of the monitor nearest
// the cursor at the system DPI, as if 640 units high, never closer than
// 8 pixels to the work area's top.
plat::Point settingsPlace();

// The hit under the point (device pixels from the window's top-left): the
// last one listed that contains it, as later controls are drawn over
// earlier ones. Null when none does.
const Hit* hitAt(const settingsWin& s, double x, double y);

// Moves the slider's value to the window x (device pixels) along its
// track, then redraws the widgets and the window. Not saved here.
void setSlider(app& a, std::string_view id, double x);

// The window's events; nullopt leaves them to the system.
plat::Reply settingsProc(app& a, plat::Event& e);
