// A canvas and theme for the traffic map's painters, and places to put on it.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "core/data.h"
#include "core/styles.h"
#include "gfx/canvas/canvas.h"
#include "gfx/color/ptheme.h"
#include "gfx/fonts_fixture.h"
#include "gfx/pixels.h"
#include "render/map/geo_anim.h"
#include "render/map/map.h"
#include "render/piece_canvas.h"

// With `animate` the map hands its moving parts to `anim` instead of
// drawing them.
struct MapPieceCanvas : PieceCanvas {
    std::shared_ptr<GeoAnim> anim;

    MapPieceCanvas(std::string_view style, double w, double h, double s = 1, bool animate = false)
        : PieceCanvas(style, w, h, s) {
        if (animate) anim = std::make_shared<GeoAnim>();
    }
    MapCanvas map() { return {c, anim.get()}; }
};

inline GeoPoint geoPlace(double lat, double lon, std::string label, int count, std::string flag = "",
                         std::string host = "", std::string proc = "") {
    GeoPoint g;
    g.Lat = lat;
    g.Lon = lon;
    g.Label = std::move(label);
    g.Count = count;
    g.Flag = std::move(flag);
    g.Host = std::move(host);
    g.Proc = std::move(proc);
    return g;
}
