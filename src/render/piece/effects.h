// The style effects laid under or over a piece's content: a coloured glow,
// a dark drop shadow and terminal scanlines. Glow and shadow blur the
// content at half resolution with running-sum box blurs, so their cost
// follows the pixel count, not the radius. Intermediates are float32 and
// every byte written back is truncated.
#pragma once

#include "gfx/canvas/canvas.h"

// A halo in the content's own colours, composited under it onto `target`
// (the panel). `layer` is the content, the same size as `target`; radius in
// pixels.
void glowUnder(Image& target, const Image& layer, double radius, double strength);

// A dark halo of the content's alpha, shifted down by `offset` pixels,
// darkening `target`; radius in pixels.
void shadowUnder(Image& target, const Image& layer, double radius, double offset, double strength);

// Lays `layer` over `target` with its shadow (offset 0) and then its glow
// under it, as shadowUnder, glowUnder and overPremulTake one after the
// other would, and leaves the layer transparent. A strength of 0 or less
// leaves that effect out. With a `base` of the target's size, each row of
// the target first becomes base's row, as if base had been copied into it
// beforehand: the copy then costs no pass over the image of its own.
void composeOverEffects(Image& target, Image& layer, double shadowRadius, double shadowStrength, double glowRadius,
                        double glowStrength, const Image* base = nullptr);

// A rectangle of pixels, [x0, x1) × [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// How far, in pixels, a change in the layer can change what
// composeOverEffects makes with these radii.
int effectsReach(double shadowRadius, double glowRadius);

// Brings `target`, composed by composeOverEffects from an earlier layer,
// up to date with `layer` where they differ only inside `changed`: the
// pixels within effectsReach of it are composed again from `base` (the
// target's size) and the layer around them, and the rest is left as it
// is. The layer is only read. Those pixels match a whole composition but
// for the rounding of the blurs' running sums, which start elsewhere: a
// level now and then. Returns the pixels written, which may be none.
PixelBox composeOverEffectsIn(Image& target, const Image& layer, PixelBox changed, double shadowRadius,
                          double shadowStrength, double glowRadius, double glowStrength, const Image& base);

// Darkens every byte of rows 0, step, 2·step … by `factor`, with
// step = max(2, round(3·S / 1.25)).
void scanlines(Canvas& c, double factor);
