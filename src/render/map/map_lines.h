// The traffic map's thin lines, each filled as one outline polygon. A
// Canvas::Stroke joins its segments with a disc at every point, some 350
// edges for a 25-point arc; along the map's gently bending arcs and round
// rings the outline alone, a seventh of that, draws the same line.
#pragma once

#include <span>
#include <vector>

#include "gfx/canvas/canvas.h"

// A line through the points with round ends, `width` wide (canvas units).
// Meant for curves that bend slowly against their width: where a turn is
// sharper than half the width, the inner side folds over itself. Its
// coverage is kept for the next render (render/arc_cache.h).
void curveLine(Canvas& c, std::span<const P> pts, Color col, double width);

// The polygon curveLine fills, appended to `out`; nothing for fewer than two
// points.
void curveOutline(std::vector<P>& out, std::span<const P> pts, double width);

// The outline of an n-gon circle of radius r, `width` wide and centred on
// the circle; a disc when the width reaches the centre.
void ringLine(Canvas& c, int n, double cx, double cy, double r, Color col, double width);
