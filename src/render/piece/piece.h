// One configured piece plus the data snapshot becomes a finished image with
// the rectangles of its parts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/data.h"
#include "gfx/canvas/canvas.h"
#include "render/piece/effects.h"
#include "render/piece/series.h"

struct Fonts;
struct GeoAnim;

// The result of one render, kept by the widget until the next.
struct PieceOut {
    std::shared_ptr<Image> Img;
    std::map<std::string, Rect> Parts;  // pixels: every drawn part that is listed in the piece
    std::map<std::string, Rect> Grips;  // pixels: edit-mode grip tags
    Rect Size;                          // pixels: edit-mode resize handle
    std::shared_ptr<GeoAnim> Anim;      // the map's animation layer, when asked for
    // Pixels: where Img differs from the image its memo handed out before,
    // when it was composed around the changes; none when unknown.
    std::optional<PixelBox> Changed;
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

// The settings a render is drawn with, kept by value: the piece and the
// options, the default style's name held here instead of pointed to.
struct RenderSettings {
    PieceCfg p;
    RenderOpts o;  // defaultStyle left empty: it is `style`
    std::string style;

    bool same(const PieceCfg& piece, const RenderOpts& opts) const;
    void keep(const PieceCfg& piece, const RenderOpts& opts);
};

// What the picture of a metric piece (every source but the clock, uptime,
// calendar and map) is drawn from besides its settings: the source's
// texts and series, and a drives piece's drives.
struct PieceInputs {
    SourceInfo info;
    std::vector<series> drives;

    bool operator==(const PieceInputs&) const = default;
};

// A piece's last render, kept by its widget between renders. Most readings
// hold still from one second to the next. A metric piece whose settings,
// fonts and inputs are the last render's is not drawn again: that render's
// image is handed back as it was. Otherwise, with glow or shadow, the
// content is drawn and compared with the last: when it is exactly the
// same, the last image is handed back too, and the effects and the
// presentation are not done again; when it changed in a few places only,
// the new image is the last one composed again around them. A map's
// animation layer is never memoised.
struct PieceMemo {
    RenderSettings settings;
    const Fonts* fonts = nullptr;
    std::optional<PieceInputs> inputs;  // a metric piece's, else none
    Image content;                      // with effects: the content layer as drawn, before compositing
    std::vector<uint8_t> inkedRows;     // per row of `content`: 1 where it holds anything
    PieceOut out;                       // no image while the memo holds nothing

    // With effects the memo keeps the images it hands out: `out`'s and the
    // one shown before it, which nobody else holds once its widget took the
    // last render, and which the next render is composed into. When `out`
    // was composed around changes, it differs from that one only in
    // `sinceSpare`, and only those boxes need copying over first; none
    // when it was composed whole.
    std::shared_ptr<Image> spare;
    std::optional<std::vector<PixelBox>> sinceSpare;
};

// With a `memo`, a render whose settings and inputs, or with effects whose
// settings and drawn content, equal the memo's returns the memo's output
// (the same image, untouched); any other render updates the memo. An
// image composed around changes matches a whole composition but for a
// level of the blurs' rounding here and there.
PieceOut RenderPiece(const PieceCfg& p, const Data& d, const Fonts& fonts, const RenderOpts& o,
                     PieceMemo* memo = nullptr);
