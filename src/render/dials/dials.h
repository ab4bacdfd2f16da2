// The dial visuals: ring, needle, tape, pips and heat arc, each with one
// dial (or column, for pips and tapes) per series. All take logical units on
// the canvas.
//
// Outside the rectangle: the ring, the shield rings and the needle dial are
// as large as the rectangle's width allows and stay inside a square (the
// ring's outer ticks within 2 units of it); a rectangle lower than it is
// wide lets them pass its top and bottom. Tapes keep to their rectangle but
// for their tags, up to 11 units past the sides; pips keep inside it. The
// heat arc, too, takes its size from the width: its marks and glow reach
// up to 22 units past a low rectangle.
#pragma once

#include <span>
#include <string_view>

#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"
#include "render/piece/series.h"

void visRing(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r);
// Three segmented shield rings: the ring visual in the "hud" style.
void edShields(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r);
void visNeedle(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r);
void visTape(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r);
void visPips(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r);
// `noValue`: the piece shows no value of its own, so the arc carries it.
void visHeat(Canvas& c, const PTheme& th, std::span<const series> ser, bool noValue, Rect r);
// The "hud" title tab: an angled accent tab with the title, a hatched strip
// and an underline from x to x + width, 19 units high from y. The tab is as
// long as its text needs, even past width.
void edTab(Canvas& c, const PTheme& th, std::string_view text, double x, double y, double width);
