// One piece, one tick: resolve the look and size, lay out the parts, let
// the painters draw, then the effects, the part rectangles and, in edit
// mode, the overlay.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/catalogue.h"
#include "core/styles.h"
#include "gfx/color/ptheme.h"
#include "render/map/geo_anim.h"
#include "render/piece/effects.h"
#include "render/graphs/graphs.h"
#include "render/map/map.h"
#include "render/piece/painters.h"
#include "render/time/time_faces.h"
#include "render/piece/panel_cache.h"
#include "render/piece/piece.h"
#include "render/piece/series.h"

namespace {

// Drives pieces with these visuals show how full each drive is instead of
// the read and write rates.
bool driveVisual(std::string_view v) {
    for (std::string_view d : {"led", "ring", "heat", "tape", "pips", "needle"})
        if (v == d) return true;
    return false;
}

// Label, graph, value, in that order; only into rectangles that can hold
// something.
void drawParts(Canvas& c, GeoAnim* anim, const PTheme& th, const PieceCfg& p, std::string_view visual,
               const Layout& lay, const Data& d) {
    const std::string_view src = p.Source;
    if (src == "clock") {
        drawClock(c, th, p, visual, lay.inside, d, lay.label, lay.value, lay.graph);
        return;
    }
    if (src == "uptime") {
        drawUptime(c, th, d, lay.label, lay.value, lay.graph);
        return;
    }
    if (src == "cal") {
        drawCalendar(c, th, d, lay.label, lay.value, lay.graph);
        return;
    }
    const SourceInfo si = sourceInfo(src, d, th);
    const Rect& L = lay.label;
    const Rect& V = lay.value;
    const Rect& G = lay.graph;
    if (!L.Empty()) drawLabel(c, th, si.title, si.sub, L);
    if (src == "geo") {
        if (!G.Empty()) visMap({c, anim}, th, d, G);
        if (!V.Empty()) drawGeoList(c, th, d, V);
        return;
    }
    if (!G.Empty()) {
        if (src == "disk" && driveVisual(visual)) {
            const std::vector<series> drives = driveSeries(d, th);
            drawVisual(c, th, visual, drives, V.Empty(), G);
        } else {
            drawVisual(c, th, visual, si.ser, V.Empty(), G);
        }
    }
    if (!V.Empty()) {
        if (!lay.left) drawValue(c, th, si.ser, lay.inside, visual, V);
        else if (!si.ser.empty()) drawValueLeft(c, th, V, si.ser.front());
    }
}

// A transparent layer the size of `like`. Its memory is kept for the next
// render: a fresh image of a few hundred kilobytes each time costs more in
// page faults than the clearing itself. The composite that ends each use
// clears what was drawn (overPremulTake), so a layer left clean needs no
// clearing; one left dirty, by a render that did not get that far, is
// cleared whole. There is one layer per piece size, since one layer resized
// from piece to piece would clear each grown part again every tick; the
// layers of sizes used longest ago go once they add up to more than
// kMaxLayerBytes.
struct ContentLayer {
    std::shared_ptr<Image> img = std::make_shared<Image>();
    bool clean = true;
};

constexpr size_t kMaxLayerBytes = size_t(16) << 20;

// Most recently used last.
std::vector<ContentLayer>& contentLayers() {
    thread_local std::vector<ContentLayer> layers;
    return layers;
}

ContentLayer& takeContentLayer(const Image& like) {
    auto& layers = contentLayers();
    auto it = std::find_if(layers.begin(), layers.end(),
                           [&](const ContentLayer& l) { return l.img->W == like.W && l.img->H == like.H; });
    if (it != layers.end()) {
        std::rotate(it, it + 1, layers.end());
    } else {
        size_t bytes = like.Pix.size();
        for (const ContentLayer& l : layers) bytes += l.img->Pix.size();
        auto keep = layers.begin();
        for (; keep != layers.end() && bytes > kMaxLayerBytes; ++keep) bytes -= keep->img->Pix.size();
        layers.erase(layers.begin(), keep);
        layers.emplace_back();
        layers.back().img->W = like.W;
        layers.back().img->H = like.H;
        layers.back().clean = false;
    }
    ContentLayer& layer = layers.back();
    if (!layer.clean) layer.img->Pix.assign(like.Pix.size(), 0);
    layer.clean = false;
    return layer;
}

// Lays the content layer on the image with the shadow and glow under it,
// and leaves the layer clean. A `panel` not yet copied into the image goes
// in row by row on the way.
void composeContentLayer(ContentLayer& layer, Image& dst, double shadowRadius, double shadow, double glowRadius,
                         double glow, const Image* panel) {
    composeOverEffects(dst, *layer.img, shadowRadius, shadow, glowRadius, glow, panel);
    layer.clean = true;
}

RenderOpts withoutStyle(RenderOpts o) {
    o.defaultStyle = {};
    return o;
}

// Whether `kept` holds the same image as `drawn`; when it does not, it
// becomes a copy. Everything before the first block that differs is equal
// already, so only the rest is copied.
bool keepContent(Image& kept, const Image& drawn) {
    if (kept.W != drawn.W || kept.H != drawn.H || kept.Pix.size() != drawn.Pix.size()) {
        kept = drawn;
        return false;
    }
    constexpr size_t kBlock = 4096;
    const size_t n = drawn.Pix.size();
    for (size_t at = 0; at < n; at += kBlock) {
        if (std::memcmp(kept.Pix.data() + at, drawn.Pix.data() + at, std::min(kBlock, n - at)) != 0) {
            std::memcpy(kept.Pix.data() + at, drawn.Pix.data() + at, n - at);
            return false;
        }
    }
    return true;
}

}  // namespace

bool RenderSettings::same(const PieceCfg& piece, const RenderOpts& opts) const {
    return p == piece && o == withoutStyle(opts) && style == opts.defaultStyle;
}

void RenderSettings::keep(const PieceCfg& piece, const RenderOpts& opts) {
    p = piece;
    o = withoutStyle(opts);
    style = opts.defaultStyle;
}

PieceOut RenderPiece(const PieceCfg& p, const Data& d, const Fonts& fonts, const RenderOpts& o, PieceMemo* memo) {
    const PieceCfg::Resolved r = p.Resolve(o.defaultStyle);
    const StyleDef& st = *r.Style;
    double W = p.W, H = p.H;
    if (W <= 0 || H <= 0) {
        const SizeWH def = DefaultSize(p.Source, r.Visual, p.Parts, st);
        W = def.W;
        H = def.H;
    }
    const PTheme th =
        MakePTheme(st, o.interactive || o.edit, fonts, p.Hue >= 0 ? p.Hue : o.hue, o.sat, o.panel);

    // Without a drop shadow, texts on the see-through styles get a contrast
    // shadow of their own.
    const bool textShadow = o.shadow <= 0 && (st.ID == "minimal" || (st.ID == "glass" && o.panel < 0.35));
    // With glow or shadow the content goes onto a layer of its own, so that
    // they can be laid under it; the panel is then copied in only as that
    // layer is composited onto it, in the same pass.
    const bool effects = st.Glow > 0 || o.shadow > 0;
    const Image* panel = nullptr;
    Canvas c = panelCanvas(&fonts, th, W, H, o.scale, textShadow, effects ? &panel : nullptr);
    std::shared_ptr<GeoAnim> anim;
    if (o.animate && p.Source == "geo") anim = std::make_shared<GeoAnim>();
    const Layout lay = layoutPiece(p, st, r.Visual, W, H);

    if (effects) {
        ContentLayer& layer = takeContentLayer(*c.Img);
        Canvas content;
        content.Img = layer.img;
        content.S = o.scale;
        content.F = &fonts;
        content.Shadow = c.Shadow;
        drawParts(content, anim.get(), th, p, r.Visual, lay, d);
        if (memo && !anim) {
            // The layer is left as drawn; it is cleared whole on its next use.
            if (keepContent(memo->content, *layer.img) && memo->out.Img && memo->settings.same(p, o))
                return memo->out;
        }
        composeContentLayer(layer, *c.Img, 3 * o.scale, o.shadow, st.Glow * o.scale, st.Glow > 0 ? 0.85 : 0, panel);
    } else {
        drawParts(c, anim.get(), th, p, r.Visual, lay, d);
    }
    if (st.ID == "term") scanlines(c, 0.78);

    PieceOut out;
    const Rect rects[] = {lay.label, lay.value, lay.graph};
    for (size_t i = 0; i < PartOrder().size(); ++i) {
        const Rect& rc = rects[i];
        if (!p.Has(PartOrder()[i]) || rc.Empty()) continue;
        out.Parts[std::string(PartOrder()[i])] = {rc.X * o.scale, rc.Y * o.scale, rc.W * o.scale, rc.H * o.scale};
    }
    if (o.edit) drawEdit(c, th, p, lay.inside, lay.left, o.selected, out, W, H, lay.label, lay.value, lay.graph);
    out.Img = c.Img;
    out.Anim = anim;
    if (memo && effects && !anim) {
        memo->settings.keep(p, o);
        memo->out = out;
    } else if (memo && memo->out.Img) {
        *memo = {};
    }
    return out;
}
