// One piece, one tick: resolve the look and size, lay out the parts, let
// the painters draw, then the effects, the part rectangles and, in edit
// mode, the overlay.
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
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

bool metricSource(std::string_view src) {
    return src != "clock" && src != "uptime" && src != "cal" && src != "geo";
}

// A metric piece's inputs; none for the other sources, whose pictures
// follow the time or the map's data.
std::optional<PieceInputs> metricInputs(std::string_view src, std::string_view visual, const Data& d,
                                        const PTheme& th) {
    if (!metricSource(src)) return std::nullopt;
    PieceInputs in{sourceInfo(src, d, th), {}};
    if (src == "disk" && driveVisual(visual)) in.drives = driveSeries(d, th);
    return in;
}

// Label, graph, value, in that order; only into rectangles that can hold
// something. A metric piece draws from its `inputs` alone.
void drawParts(Canvas& c, GeoAnim* anim, const PTheme& th, const PieceCfg& p, std::string_view visual,
               const Layout& lay, const Data& d, const std::optional<PieceInputs>& inputs) {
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
    const Rect& L = lay.label;
    const Rect& V = lay.value;
    const Rect& G = lay.graph;
    if (src == "geo") {
        const SourceInfo si = sourceInfo(src, d, th);
        if (!L.Empty()) drawLabel(c, th, si.title, si.sub, L);
        if (!G.Empty()) visMap({c, anim}, th, d, G);
        if (!V.Empty()) drawGeoList(c, th, d, V);
        return;
    }
    const SourceInfo& si = inputs->info;
    if (!L.Empty()) drawLabel(c, th, si.title, si.sub, L);
    if (!G.Empty()) {
        const bool drives = src == "disk" && driveVisual(visual);
        drawVisual(c, th, visual, drives ? inputs->drives : si.ser, V.Empty(), G);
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
// clearing; one left as drawn is cleared in the rows that hold anything,
// when the render says which, else whole. There is one layer per piece
// size, since one layer resized from piece to piece would clear each grown
// part again every tick; the layers of sizes used longest ago go once they
// add up to more than kMaxLayerBytes.
struct ContentLayer {
    std::shared_ptr<Image> img = std::make_shared<Image>();
    bool clean = true;
    std::vector<uint8_t> inkedRows;  // when not clean: 1 for each row that holds anything, or empty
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
    Image& img = *layer.img;
    const bool rowsKnown = layer.inkedRows.size() == size_t(img.H) && img.Pix.size() == like.Pix.size();
    if (!layer.clean && rowsKnown) {
        const size_t rowBytes = size_t(img.W) * 4;
        for (int y = 0; y < img.H; ++y)
            if (layer.inkedRows[y]) std::memset(img.at(0, y), 0, rowBytes);
    } else if (!layer.clean) {
        img.Pix.assign(like.Pix.size(), 0);
    }
    layer.clean = false;
    layer.inkedRows.clear();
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

// The rows where `drawn` differs from `kept`, gathered into boxes: changed
// rows fewer than `joinRows` apart share one, which spans the columns that
// changed in any of them. `kept` becomes a copy of `drawn` on the way, and
// `inked` says of each of its rows whether it holds anything: most rows of
// a content layer are empty, and an empty kept row is compared by reading
// the drawn one alone. False when their sizes differ: `kept` is then
// copied whole and the boxes say nothing.
bool changedBoxes(Image& kept, std::vector<uint8_t>& inked, const Image& drawn, int joinRows,
                  std::vector<PixelBox>& boxes) {
    boxes.clear();
    const size_t rowBytes = size_t(drawn.W) * 4;
    if (kept.W != drawn.W || kept.H != drawn.H || kept.Pix.size() != drawn.Pix.size() ||
        inked.size() != size_t(drawn.H)) {
        kept = drawn;
        inked.resize(size_t(drawn.H));
        for (int y = 0; y < drawn.H; ++y) inked[y] = anyNonZero(drawn.at(0, y), rowBytes);
        return false;
    }
    const auto samePixel = [](const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 4) == 0; };
    for (int y = 0; y < drawn.H; ++y) {
        uint8_t* k = kept.at(0, y);
        const uint8_t* d = drawn.at(0, y);
        if (inked[y] ? std::memcmp(k, d, rowBytes) == 0 : !anyNonZero(d, rowBytes)) continue;
        int x0 = 0, x1 = drawn.W;
        while (samePixel(k + size_t(x0) * 4, d + size_t(x0) * 4)) ++x0;
        while (samePixel(k + size_t(x1 - 1) * 4, d + size_t(x1 - 1) * 4)) --x1;
        std::memcpy(k, d, rowBytes);
        inked[y] = !inked[y] || anyNonZero(d, rowBytes);
        if (!boxes.empty() && y - boxes.back().y1 < joinRows) {
            PixelBox& b = boxes.back();
            b.x0 = std::min(b.x0, x0);
            b.x1 = std::max(b.x1, x1);
            b.y1 = y + 1;
        } else {
            boxes.push_back({x0, y, x1, y + 1});
        }
    }
    return true;
}

// Whether composing the boxes again, each with the effects' reach around
// it and as far again of layer to read, costs clearly less than composing
// the whole image.
bool fewChanged(std::span<const PixelBox> boxes, int reach, const Image& img) {
    double area = 0;
    for (const PixelBox& b : boxes) area += double(b.x1 - b.x0 + 4 * reach) * double(b.y1 - b.y0 + 4 * reach);
    return area < 0.6 * double(img.W) * double(img.H);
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
    std::optional<PieceInputs> inputs = metricInputs(p.Source, r.Visual, d, th);
    if (memo && inputs && memo->out.Img && memo->inputs == inputs && memo->fonts == &fonts &&
        memo->settings.same(p, o))
        return memo->out;
    const auto remember = [&] {
        memo->settings.keep(p, o);
        memo->fonts = &fonts;
        memo->inputs = std::move(inputs);
    };
    const bool animated = o.animate && p.Source == "geo";
    const bool memoised = memo && effects && !animated;
    std::shared_ptr<Image> own;
    if (memoised) own = memo->spare && memo->spare.use_count() == 1 ? memo->spare : std::make_shared<Image>();
    const Image* panel = nullptr;
    Canvas c = panelCanvas(&fonts, th, W, H, o.scale, textShadow, effects ? &panel : nullptr, own);
    std::shared_ptr<GeoAnim> anim;
    if (animated) anim = std::make_shared<GeoAnim>();
    const Layout lay = layoutPiece(p, st, r.Visual, W, H);

    bool composed = false;  // around the changes only, into the last image's copy
    thread_local std::vector<PixelBox> written;
    written.clear();
    if (effects) {
        ContentLayer& layer = takeContentLayer(*c.Img);
        Canvas content;
        content.Img = layer.img;
        content.S = o.scale;
        content.F = &fonts;
        content.Shadow = c.Shadow;
        drawParts(content, anim.get(), th, p, r.Visual, lay, d, inputs);
        const double shadowRadius = 3 * o.scale, glowRadius = st.Glow * o.scale, glow = st.Glow > 0 ? 0.85 : 0;
        if (memoised) {
            // The layer is left as drawn when it is not composed whole; its
            // next use clears the rows that the memo found inked.
            thread_local std::vector<PixelBox> changed;
            const int reach = effectsReach(shadowRadius, glowRadius);
            const bool comparable = changedBoxes(memo->content, memo->inkedRows, *layer.img, 2 * reach, changed);
            layer.inkedRows = memo->inkedRows;
            const bool kept = comparable && memo->out.Img && memo->settings.same(p, o) &&
                              memo->out.Img->Pix.size() == c.Img->Pix.size();
            if (kept && changed.empty()) {
                remember();
                return memo->out;
            }
            // The last image stands outside the changed boxes, unless
            // something was drawn over its composite (the edit overlay,
            // scanlines) or the panel is not at hand on its own.
            if (kept && panel && !o.edit && st.ID != "term" && fewChanged(changed, reach, *c.Img)) {
                Image& img = *c.Img;
                const Image& last = *memo->out.Img;
                if (c.Img == memo->spare && memo->sinceSpare) {
                    for (const PixelBox& b : *memo->sinceSpare)
                        for (int y = b.y0; y < b.y1; ++y)
                            std::memcpy(img.at(b.x0, y), last.at(b.x0, y), size_t(b.x1 - b.x0) * 4);
                } else {
                    std::memcpy(img.Pix.data(), last.Pix.data(), img.Pix.size());
                }
                for (const PixelBox& box : changed)
                    written.push_back(
                        composeOverEffectsIn(img, *layer.img, box, shadowRadius, o.shadow, glowRadius, glow, *panel));
                composed = true;
            }
        }
        if (!composed) composeContentLayer(layer, *c.Img, shadowRadius, o.shadow, glowRadius, glow, panel);
    } else {
        drawParts(c, anim.get(), th, p, r.Visual, lay, d, inputs);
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
    if (composed) {
        PixelBox all{c.Img->W, c.Img->H, 0, 0};
        for (const PixelBox& b : written) {
            if (b.x0 >= b.x1 || b.y0 >= b.y1) continue;
            all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
        }
        out.Changed = all.x0 < all.x1 ? all : PixelBox{};
    }
    if (memoised) {
        remember();
        memo->spare = std::move(memo->out.Img);
        memo->out = out;
        if (composed) memo->sinceSpare = written;
        else memo->sinceSpare.reset();
    } else if (memo && inputs) {
        // Without effects only the inputs are compared.
        remember();
        memo->out = out;
        memo->content = {};
        memo->inkedRows.clear();
        memo->spare.reset();
        memo->sinceSpare.reset();
    } else if (memo && memo->out.Img) {
        *memo = {};
    }
    return out;
}
