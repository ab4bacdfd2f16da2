// One configured piece plus the data snapshot becomes a finished image with
// the rectangles of its parts.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/config.h"
#include "core/data.h"
#include "gfx/canvas/canvas.h"

struct Fonts;
struct GeoAnim;

// The result of one render, kept by the widget until the next.
struct PieceOut {
    std::shared_ptr<Image> Img;
    std::map<std::string, Rect> Parts;  // pixels: every drawn part that is listed in the piece
    std::map<std::string, Rect> Grips;  // pixels: edit-mode grip tags
    Rect Size;                          // pixels: edit-mode resize handle
    std::shared_ptr<GeoAnim> Anim;      // the map's animation layer, when asked for
};

// The layout of a piece, logical units relative to its top-left corner.
struct Layout {
    Rect label, value, graph;
    bool inside = false;  // the value is drawn inside the dial
    bool left = false;    // the value is left-aligned with its unit beside it
};

Layout layoutPiece(const PieceCfg& p, const StyleDef& st, std::string_view visual, double W, double H);

struct RenderOpts {
    std::string_view defaultStyle;  // Config.Style
    bool interactive = false;       // widgets not locked
    bool edit = false;
    bool selected = false;
    bool animate = false;  // attach the map's animation layer
    double hue = -1;       // Config.Hue, or -1 when following the style's colours
    double sat = 1;
    double panel = 0.55;
    double scale = 1;
    double shadow = 0.4;

    bool operator==(const RenderOpts&) const = default;
};

PieceOut RenderPiece(const PieceCfg& p, const Data& d, const Fonts& fonts, const RenderOpts& o);
