/*
 * Ties each slider id to the range of its track and to the value it shows. The ranges come from a
 * constant table, while the values are worked out from the configuration and the selected piece
 * and are not clamped to those ranges here. Both lookups use the same id strings, so a new slider
 * needs a table row and a branch in SliderGet; without the branch its value reads as 0.
 */
#include "render/settings/sliders.h"

#include "core/config.h"
#include "core/styles.h"
#include "gfx/color/theme.h"

namespace {

constexpr SliderRange ranges[] = {
    {"s:hue", 0, 360},   {"s:phue", 0, 360},    {"s:sat", 0, 1},   {"s:panel", 0, 1},
    {"s:trans", 0, 0.85}, {"s:scale", 0.6, 2}, {"s:shadow", 0, 1}, {"s:psize", 0.4, 3},
};

}  // namespace

std::span<const SliderRange> SliderRanges() { return ranges; }

const SliderRange* sliderRange(std::string_view id) {
    for (const SliderRange& r : ranges)
        if (r.ID == id) return &r;
    return nullptr;
}

double SliderGet(const Config& cfg, const PieceCfg* piece, std::string_view id) {
    if (id == "s:hue") return EffectiveHue(cfg);
    if (id == "s:sat") return cfg.Sat;
    if (id == "s:panel") return cfg.PanelOpacity;
    // The slider shows transparency, the complement of the stored opacity: 0.7 reads as 0.3. Its
    // upper limit of 0.85 corresponds to an opacity of 0.15.
    if (id == "s:trans") return 1 - cfg.Opacity;
    if (id == "s:scale") return cfg.Scale;
    if (id == "s:shadow") return cfg.Shadow;
    if (id == "s:phue") {
        // The hue the piece shows: its own, its style's, or the global one.
        if (piece && piece->Hue >= 0) return piece->Hue;
        // The style's own hue counts only while StyleColors is on; otherwise a piece without a hue
        // falls through to the global one.
        if (piece && cfg.StyleColors)
            return StyleByID(piece->Style.empty() ? std::string_view(cfg.Style) : std::string_view(piece->Style)).Hue;
        return cfg.Hue;
    }
    if (id == "s:psize") return piece ? piece->SizeFactor() : 1;
    return 0;
}
