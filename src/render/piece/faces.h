// Internals shared by the panel, label, value and time-face painters.
#pragma once

#include <string>
#include <string_view>

#include "core/localtime.h"
#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"
#include "render/piece/series.h"

// The liberty plate's serial tag: "LBT-" + a letter picked by the hue + "7".
std::string serial(double hue);

// Letter case for titles and sub-titles, the same on every machine: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic letters change case; every
// other character, and bytes that are not UTF-8, pass through unchanged.
std::string upperText(std::string_view s);
std::string lowerText(std::string_view s);

// Ellipsize measures without tracking, so a tracked text it returns can
// still run past maxW; this shortens further until the tracked width fits.
std::string ellipsizeTracked(const Canvas& c, const Font* font, std::string_view text, double size, double maxW,
                             double tracking);

// Branches on the piece's style read as the style's id.
inline bool isStyle(const PTheme& th, std::string_view id) { return th.St.ID == id; }

// How far the day has gone, to the minute, as the uptime face's LED series.
series dayProgress(const Civil& t, Color accent);
