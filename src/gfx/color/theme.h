// The settings window's and tray icon's colour set: made from the user's hue,
// saturation and panel opacity alone, whatever the pieces' styles are.
#pragma once

#include "gfx/color/color.h"

struct Config;

struct Theme {
    Color Accent, Accent2, Text, Text2, Text3, PanelTop, PanelBottom, Border, Faint, Track, Soft;
    double Hue = 0, Sat = 0;
};

// Reads Hue, Sat and PanelOpacity. Callers pass a copy of the configuration
// whose Hue is EffectiveHue of it. An interactive panel keeps alpha 3 at least
// so that the window still takes clicks at opacity 0.
Theme MakeTheme(const Config& cfg, bool interactive);

// The hue the settings window and tray icon use: the global style's own hue
// while the user follows the style's colours, else the user's hue.
double EffectiveHue(const Config& cfg);
