/*
 * Maps a slider's fraction onto its range, stores the result in the setting the id names, and
 * sanitizes the configuration last.
 */
#include "app/sliders.h"

#include <cmath>

#include "core/config.h"
#include "core/num.h"

namespace {

// Sizes move in steps of 5 %.
double twentieths(double v) { return std::round(20 * v) / 20; }

}  // namespace

void SliderSet(Config& cfg, PieceCfg* piece, std::string_view id, double t) {
    if (const SliderRange* r = sliderRange(id)) {
        const double v = r->Min + (r->Max - r->Min) * clampf(t, 0, 1);
        if (id == "s:hue") {
            cfg.Hue = std::round(v);
            // While StyleColors is set, opts passes -1 instead of this hue, so the choice would
            // not show.
            cfg.StyleColors = false;
        } else if (id == "s:sat") {
            cfg.Sat = v;
        } else if (id == "s:panel") {
            cfg.PanelOpacity = v;
        } else if (id == "s:trans") {
            // The slider runs opposite to the stored opacity: 0.3 is kept as 0.7.
            cfg.Opacity = 1 - v;
        } else if (id == "s:shadow") {
            cfg.Shadow = v;
        } else if (id == "s:scale") {
            cfg.Scale = twentieths(v);
        } else if (id == "s:phue") {
            if (piece) piece->Hue = std::round(v);
        } else if (id == "s:psize") {
            if (piece) {
                // For example, 0.98 becomes 1 and is stored as 0.
                const double s = twentieths(v);
                // 100 % is stored as "no zoom", so the piece follows later
                // changes of the default.
                piece->Size = std::fabs(s - 1) < 0.001 ? 0 : s;
            }
        }
    }
    cfg.Sanitize();
}
