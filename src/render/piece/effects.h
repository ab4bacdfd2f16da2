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

// Darkens every byte of rows 0, step, 2·step … by `factor`, with
// step = max(2, round(3·S / 1.25)).
void scanlines(Canvas& c, double factor);
