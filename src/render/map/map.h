// The traffic map and its destination list, with their shared pieces: where
// the world goes in a rectangle, the land mask, the cached layer of land dots
// and the destination list's rows. All take logical units on the canvas.
//
// Outside the rectangle: the map stays inside the fitted map rectangle but
// for the hud and gauge styles' graticule ticks, 3 units past its left and
// bottom edges, the dots and flags of places on its edges, and the status
// line and attribution, which keep their size and so pass the sides of a map
// narrower than about 110 units. The list stays inside its rectangle.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/data.h"
#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"

struct GeoAnim;

// ---- Painters ----

// What the map draws on: the piece's canvas, and the animation layer that
// collects the moving parts (the travelling dots and the home pulse) instead
// of drawing them. Without a layer they are drawn at the data's `Anim` time.
struct MapCanvas {
    Canvas& C;
    GeoAnim* Anim = nullptr;
};

// The map fills the largest rectangle of its aspect centred in the one given.
void visMap(MapCanvas m, const PTheme& th, const Data& d, Rect r);
// The destination list shows the entries that fit its rectangle.
void drawGeoList(Canvas& c, const PTheme& th, const Data& d, Rect r);

// ---- Projection ----

// The map is equirectangular over longitudes 180 W..180 E and latitudes
// 80 N..56 S, so its sides are in the ratio 360 : 136.
inline constexpr double kMapAspect = 360.0 / 136.0;

// The largest map of that aspect inside the rectangle, centred in it.
Rect fitMap(Rect r);
// Where a place lands on the fitted map.
P project(const Rect& map, double lat, double lon);

// The arc from home to a destination is a quadratic curve whose control
// point lies above their midpoint by 0.35 of their distance; it is drawn
// through 25 points.
P arcControl(P home, P dest);
std::array<P, 25> arcPoints(P home, P ctl, P dest);

// ---- Land ----

inline constexpr int kMaskCols = 720, kMaskRows = 360;
// Whether the half-degree cell is land; false outside the table.
bool landCell(int col, int row);

// What a land layer depends on: the fitted map (its position too, since the
// layer is laid at it), the scale, the style and the dot colour.
struct mapKey {
    double x, y, w, h;
    double s;
    std::string style;
    Color col;
    bool operator==(const mapKey&) const = default;
};

// The land dots of one fitted map, in an image whose top-left pixel is
// (X, Y) on the canvas. Most of it is empty: `Runs` lists the pixels that
// are not, so that compositing visits only those.
struct MapLayer {
    struct Run {
        int Y, X0, X1;  // layer pixels X0 .. X1-1 of row Y
    };
    int X = 0, Y = 0;
    Image Img;
    std::vector<Run> Runs;
};

// The land layer for the fitted map rectangle, drawn once and then taken
// from a process-wide cache of at most 13 layers, emptied when a 14th
// would be added. The cache belongs to the first thread that uses it (the
// user-interface thread); any other thread gets a layer drawn afresh and
// leaves the cache alone (render/piece/cache_owner.h).
std::shared_ptr<const MapLayer> mapLayer(const Canvas& c, const PTheme& th, Rect map);
// The number of cached layers; 0 on a thread that does not own the cache.
size_t mapLayerCacheSize();

// ---- Destination list ----

// One shown entry of the list, before measuring: a flagged row across the
// whole width, or an unflagged entry in one column of the rows below.
struct GeoRow {
    int row = 0, column = 0;
    bool flagged = false;
    std::string tag;   // flagged: the category's short tag, or "+N" on the overflow row
    std::string text;  // flagged: host, process and place; unflagged: the place
    std::string proc;  // unflagged: the busiest process
    int count = 0;
    Color col;  // flagged: the flag colour
};

// The entries that fit W × H: flagged ones first, busiest first, each group
// in rows of 16 units; unflagged ones in one column, or two from W = 260.
// `upper` writes hosts, processes and places in upper case.
std::vector<GeoRow> geoListRows(std::span<const GeoPoint> dests, double W, double H, bool upper);
