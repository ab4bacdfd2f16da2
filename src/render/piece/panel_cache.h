// Finished panel images, kept for the whole process so that a piece's
// gradients, hatching and decorations are drawn once per look and size and
// then copied. The cache belongs to the first thread that uses it (the
// user-interface thread); on any other thread cachedPanel draws the panel
// afresh and leaves the cache alone (render/piece/cache_owner.h).
#pragma once

#include <cstddef>
#include <memory>

#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"

// A canvas of W × H units at scale `s` holding the style's panel, copied
// from the cache when it holds one for this style, size, scale, colour
// settings and text shadow: the copy is then the image's only write before
// the content, with no clearing first. `textShadow` is the canvas's Shadow.
// The copy may go to an image handed out before that nobody holds any more.
//
// With `deferred`, a cached panel is not copied: the canvas's image has the
// panel's size but undefined pixels, and *deferred points to the cached
// panel, which the caller copies in before anything reads or draws on the
// image (composeOverEffects can, row by row) and before the next call here.
// *deferred is null when the canvas already holds the panel.
//
// With `own`, a canvas made from a cached panel takes that image, resized
// to the panel's size, instead of one from the pool: a caller that keeps
// its images can then know what they hold.
Canvas panelCanvas(const Fonts* fonts, const PTheme& th, double W, double H, double s, bool textShadow,
                   const Image** deferred = nullptr, std::shared_ptr<Image> own = nullptr);

// The number of cached panels: at most 65; 0 on a thread that does not own
// the cache.
size_t panelCacheSize();
