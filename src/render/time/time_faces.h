// The clock, calendar and uptime faces. Each takes the piece's three part
// rectangles and draws what its parts show in them. All take logical units
// on the canvas.
//
// Outside the rectangles: the analog clock is as large as its rectangle's
// width allows and stays inside a square; the ring clock, likewise, passes
// the top and bottom of a rectangle lower than it is wide. Texts are sized
// to their rectangles but keep a minimum size, so in a rectangle narrower
// than about 100 units the liberty and synth styles' texts pass its right
// edge.
#pragma once

#include <string_view>

#include "core/config.h"
#include "core/data.h"
#include "core/localtime.h"
#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"

void drawClock(Canvas& c, const PTheme& th, const PieceCfg& p, std::string_view visual, bool inside,
               const Data& d, Rect label, Rect value, Rect graph);
// A round clock face with hour and minute hands (and a second hand when
// `secs`), centred in the rectangle, as wide as its width.
void analogClock(Canvas& c, const PTheme& th, const LocalTime& t, bool secs, Rect r);
void drawCalendar(Canvas& c, const PTheme& th, const Data& d, Rect label, Rect value, Rect graph);
void drawUptime(Canvas& c, const PTheme& th, const Data& d, Rect label, Rect value, Rect graph);
