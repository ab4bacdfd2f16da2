// Finished panel images, kept for the whole process so that a piece's
// gradients, hatching and decorations are drawn once per look and size and
// then copied. The cache belongs to the first thread that uses it (the
// user-interface thread); on any other thread cachedPanel draws the panel
// afresh and leaves the cache alone (render/piece/cache_owner.h).
#pragma once

#include <cstddef>

#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"

// Fills the canvas with the style's panel, from the cache when it holds one
// for this style, size, scale and colour settings. Every pixel is
// overwritten on a hit, so this must come first on an empty canvas.
void cachedPanel(Canvas& c, const PTheme& th, double W, double H);

// The number of cached panels: at most 65; 0 on a thread that does not own
// the cache.
size_t panelCacheSize();
