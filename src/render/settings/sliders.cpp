#include "render/settings/sliders.h"

#include <cmath>

#include "core/config.h"
#include "core/num.h"
#include "core/styles.h"
#include "gfx/color/theme.h"

namespace {

constexpr SliderRange ranges[] = {
    {"s:hue", 0, 360},   {"s:phue", 0, 360},    {"s:sat", 0, 1},   {"s:panel", 0, 1},
    {"s:trans", 0, 0.85}, {"s:scale", 0.6, 2}, {"s:shadow", 0, 1}, {"s:psize", 0.4, 3},
};

// Size steps of 5 %.
double twentieths(double v) { return std::round(20 * v) / 20; }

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
    if (id == "s:trans") return 1 - cfg.Opacity;
    if (id == "s:scale") return cfg.Scale;
    if (id == "s:shadow") return cfg.Shadow;
    if (id == "s:phue") {
        // The hue the piece shows: its own, its style's, or the global one.
        if (piece && piece->Hue >= 0) return piece->Hue;
        if (piece && cfg.StyleColors)
            return StyleByID(piece->Style.empty() ? std::string_view(cfg.Style) : std::string_view(piece->Style)).Hue;
        return cfg.Hue;
    }
    if (id == "s:psize") return piece ? piece->SizeFactor() : 1;
    return 0;
}

void SliderSet(Config& cfg, PieceCfg* piece, std::string_view id, double t) {
    if (const SliderRange* r = sliderRange(id)) {
        const double v = r->Min + (r->Max - r->Min) * clampf(t, 0, 1);
        if (id == "s:hue") {
            cfg.Hue = std::round(v);
            cfg.StyleColors = false;
        } else if (id == "s:sat") {
            cfg.Sat = v;
        } else if (id == "s:panel") {
            cfg.PanelOpacity = v;
        } else if (id == "s:trans") {
            cfg.Opacity = 1 - v;
        } else if (id == "s:shadow") {
            cfg.Shadow = v;
        } else if (id == "s:scale") {
            cfg.Scale = twentieths(v);
        } else if (id == "s:phue") {
            if (piece) piece->Hue = std::round(v);
        } else if (id == "s:psize") {
            if (piece) {
                const double s = twentieths(v);
                // 100 % is stored as "no zoom", so the piece follows later
                // changes of the default.
                piece->Size = std::fabs(s - 1) < 0.001 ? 0 : s;
            }
        }
    }
    cfg.Sanitize();
}
