// The colour set shared by the settings window and the tray icon.
#pragma once

#include "gfx/color/theme.h"

struct Config;

// MakeTheme of the configuration with its hue replaced by the effective hue,
// interactive: the window and icon follow the global style's own colour
// while the user keeps each style's colours.
Theme uiTheme(const Config& cfg);
