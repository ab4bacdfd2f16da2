// A canvas and theme for the traffic map's painters, and places to put on it.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "core/data.h"
#include "core/styles.h"
#include "gfx/canvas.h"
#include "gfx/fonts_fixture.h"
#include "gfx/pixels.h"
#include "gfx/ptheme.h"
#include "render/geo_anim.h"
#include "render/piece_canvas.h"

// The last constructor argument decides whether the canvas carries a GeoAnim of its own; the rest
// goes straight to PieceCanvas.
struct MapCanvas : PieceCanvas {
    MapCanvas(std::string_view style, double w, double h, double s = 1, bool animate = false)
        : PieceCanvas(style, w, h, s) {
        // Attached once the base is built; without animate, c.anim stays as PieceCanvas left it.
        if (animate) c.anim = std::make_shared<GeoAnim>();
    }
};

// The strings are taken by value and moved in; GeoPoint fields not set here keep its defaults.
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
