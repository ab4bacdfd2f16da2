// Finished panel images, kept for the whole process so that a piece's
// gradients, hatching and decorations are drawn once per look and size and
// then copied. Used by the user-interface thread only.
#pragma once

#include <cstddef>

#include "gfx/canvas.h"
#include "gfx/ptheme.h"

// Fills the canvas with the style's panel, from the cache when it holds one
// for this style, size, scale and colour settings. Every pixel is
// overwritten on a hit, so this must come first on an empty canvas.
void cachedPanel(Canvas& c, const PTheme& th, double W, double H);

// The number of cached panels: at most 65.
size_t panelCacheSize();
