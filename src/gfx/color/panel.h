// The settings-style panel: a top-to-bottom gradient rounded rectangle with
// an optional one-pixel border, in a theme's colours.
#pragma once

#include "gfx/canvas/canvas.h"

struct Theme;

// Fills (0, 0, w, h) with radius 14, blending PanelTop into PanelBottom row by
// row at PanelTop's alpha; rings it in Border when Border is not transparent.
void panel(Canvas& c, double w, double h, const Theme& th);
