// The coverage of the map's arcs, kept between renders. The map is drawn
// again every second with, mostly, the same arcs: a place's arc keeps its
// shape while its colour fades with freshness. So each arc's outline is
// rasterized once into rows of coverage bytes, and later renders only blend
// those rows in the arc's colour of the moment, with the same pixels as a
// fresh fill. Used by the user-interface thread; each thread has its own.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "gfx/canvas/canvas.h"

// The polygon that draws a curve through `pts`, `width` wide, in canvas
// units.
using CurveOutline = void (*)(std::vector<P>& out, std::span<const P> pts, double width);

// Fills the curve's outline in `col` as Canvas::Poly does. The coverage of
// an earlier fill of the same points and width, at the same scale on an
// image of the same size, is reused; only a new curve asks `outline` for its
// polygon and is rasterized.
void fillCachedCurve(Canvas& c, std::span<const P> pts, double width, Color col, CurveOutline outline);

// Curves held now: at most 256. Past that a new curve takes the place of
// the least recently drawn of the four its key can share a set with.
size_t arcCacheSize();
