// The graph visuals: the dispatcher from a piece's visual id to its routine,
// and the four history visuals (line, bars, LED bar, blocks). All take
// logical units on the canvas; with several series each gets an equal
// horizontal band of the rectangle.
//
// Outside the rectangle: everything stays within 5 units of it (the marks
// beside a bar, such as the fuel gauge's ticks and peak pointer, the LED peak
// and the line's end cross, stand just outside). A rectangle smaller than
// about 60 × 30 units is only drawn in, not kept to.
#pragma once

#include <span>
#include <string_view>

#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"
#include "render/piece/series.h"

// Draws the visual `visual` names (an unknown one as the line graph);
// `noValue` tells the heat arc that the piece shows no value of its own.
void drawVisual(Canvas& c, const PTheme& th, std::string_view visual, std::span<const series> ser, bool noValue,
                Rect r);
void visLine(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r);
void visBars(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r);
void visLED(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r);
void visBlocks(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r);
// The fuel gauge: the "led" visual in the "hud" style.
void edFuel(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r);
// The ammunition counter: the "led" visual in the "liberty" style.
void libertyAmmo(Canvas& c, const PTheme& th, std::span<const series> ser, Rect r);
// The blueprint dimension line: ticks at x0 and x1, arrowheads, the text
// centred on the line at height y. Draws up to 4 units above and below y.
void bpDimension(Canvas& c, const PTheme& th, std::string_view text, double x0, double x1, double y);
