// pelmar-cli render: one piece of a configuration file, drawn from a data
// file exactly as the program draws it, to PNG; its part, grip and resize
// rectangles go to stdout as JSON.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "commands.h"
#include "core/catalogue.h"
#include "core/config.h"
#include "core/data_set/data_set.h"
#include "core/files.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "core/num.h"
#include "flags.h"
#include "gfx/canvas/png.h"
#include "gfx/fonts/load_fonts.h"
#include "platform/platform.h"
#include "render/map/geo_anim.h"
#include "render/piece/piece.h"

namespace {

constexpr const char* renderUsage =
    "usage: pelmar-cli render --config C.json --data D.json --piece ID [--dpi N | --scale S]\n"
    "         [--edit] [--selected] [--frame T] --out P.png\n";

// Past this many pixels the image and its effect layers would take
// gigabytes; a 3000 × 2000 piece at scale 4 has 96 million.
constexpr double maxPixels = 1e8;

int fail(const std::string& msg) {
    std::fprintf(stderr, "pelmar-cli: %s\n", msg.c_str());
    return 1;
}

// [x, y, w, h]
std::string rect(const Rect& r) {
    return "[" + FormatFloat(r.X) + ", " + FormatFloat(r.Y) + ", " + FormatFloat(r.W) + ", " + FormatFloat(r.H) + "]";
}

// {"label": [...], ...} in the parts' canonical order.
std::string rects(const std::map<std::string, Rect>& m) {
    std::string out = "{";
    for (std::string_view part : PartOrder())
        if (auto it = m.find(std::string(part)); it != m.end()) {
            if (out.size() > 1) out += ", ";
            AppendJsonString(out, part);
            out += ": " + rect(it->second);
        }
    return out + "}";
}

}  // namespace

int cmdRender(const Args& args) {
    Flags f(args);
    const std::string configPath = f.text("--config"), dataPath = f.text("--data"), idText = f.text("--piece"),
                      out = f.text("--out");
    constexpr double absent = std::numeric_limits<double>::quiet_NaN();
    const double dpi = f.number("--dpi", absent), scaleArg = f.number("--scale", absent),
                 frame = f.number("--frame", absent);
    const bool selected = f.has("--selected");
    const bool edit = f.has("--edit") || selected;  // only a piece in edit mode can be selected
    int64_t id = 0;
    const auto idEnd = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    const bool idOK = !idText.empty() && idEnd.ec == std::errc() && idEnd.ptr == idText.data() + idText.size();
    const bool hasDpi = !std::isnan(dpi), hasScale = !std::isnan(scaleArg);
    if (!f.positional().empty() || !f.ok() || configPath.empty() || dataPath.empty() || !idOK || out.empty() ||
        (hasDpi && hasScale) || (hasDpi && !(dpi > 0)) || (hasScale && !(scaleArg > 0))) {
        std::fprintf(stderr, "%s%s", f.error().c_str(), renderUsage);
        return 2;
    }

    std::string bytes;
    if (Error err = ReadFile(configPath, bytes)) return fail(err.msg);
    // The program repairs any file silently; a preview tool says when the
    // file is not a configuration at all.
    if (!ParseJson(bytes)) return fail(configPath + ": not a JSON document");
    Config cfg = ConfigFromBytes(bytes, true);
    const PieceCfg* piece = nullptr;
    for (const auto& p : *cfg.Pieces)
        if (p->ID == id) piece = p.get();
    if (!piece) return fail(configPath + ": no piece with id " + idText);

    DataSet data;
    if (Error err = ReadFile(dataPath, bytes)) return fail(err.msg);
    if (Error err = ReadDataJson(bytes, data, plat::utcOffset)) return fail(dataPath + ": " + err.msg);
    if (!std::isnan(frame)) data.D.Anim = frame;

    const double scale = hasScale ? scaleArg : scaleFor(*piece, hasDpi ? dpi : 96, cfg);
    const SizeWH size = layoutSize(*piece, cfg);
    const double pixels = std::ceil(size.W * scale) * std::ceil(size.H * scale);
    if (!(pixels <= maxPixels))
        return fail("the image would have " + std::to_string(int64_t(pixels)) + " pixels; at most " +
                    std::to_string(int64_t(maxPixels)) + " are drawn");

    RenderOpts o;
    o.defaultStyle = cfg.Style;
    o.interactive = !cfg.Locked;
    o.edit = edit;
    o.selected = selected;
    // A map with --frame is drawn as the program animates it: the still
    // image, then the frame of that instant over it.
    o.animate = piece->Source == "geo" && !std::isnan(frame);
    o.hue = cfg.StyleColors ? -1 : cfg.Hue;
    o.sat = cfg.Sat;
    o.panel = cfg.PanelOpacity;
    o.scale = scale;
    o.shadow = cfg.Shadow;
    const Fonts fonts = LoadFonts({}, {}, {});
    const PieceOut res = RenderPiece(*piece, data.D, fonts, o);
    Image animated;
    if (res.Anim) res.Anim->Frame(*res.Img, frame, animated);
    if (Error err = WritePNG(out, res.Anim ? animated : *res.Img)) return fail(err.msg);

    const std::string json = "{\"w\": " + FormatInt(res.Img->W) + ", \"h\": " + FormatInt(res.Img->H) +
                             ", \"parts\": " + rects(res.Parts) + ", \"grips\": " + rects(res.Grips) +
                             ", \"size\": " + rect(res.Size) + "}\n";
    std::fputs(json.c_str(), stdout);
    return 0;
}
