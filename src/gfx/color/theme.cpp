/*
 * Derives a whole colour set from one hue: accents and panel shades come from HSL with the
 * saturation scaled per role, while text and faint tints are fixed whites that differ only in
 * alpha.
 */
#include "gfx/color/theme.h"

#include <algorithm>

#include "core/config.h"
#include "core/num.h"
#include "core/styles.h"
#include "gfx/color/color_ops.h"

Theme MakeTheme(const Config& cfg, bool interactive) {
    double h = cfg.Hue, s = cfg.Sat, po = cfg.PanelOpacity;
    double pa = clampf(po * 255, 0, 255);
    // Raised before truncation: opacity 0.01 gives 2.55, which an interactive panel lifts to 3 and
    // any other cuts to 2.
    if (interactive && pa < 3) pa = 3;
    uint8_t panelA = uint8_t(pa);

    Theme t;
    t.Accent = HSL(255, h, 0.9 * s, 0.62);
    t.Accent2 = HSL(255, h + 150, 0.85 * s, 0.68);
    t.Text = Color{255, 255, 255, 239};
    t.Text2 = Color{255, 255, 255, 173};
    t.Text3 = Color{255, 255, 255, 117};
    t.PanelTop = HSL(panelA, h, 0.28 * s, 0.115);
    t.PanelBottom = HSL(panelA, h, 0.3 * s, 0.055);
    // A nearly clear panel gets a fainter border, so it does not outline empty space.
    t.Border = White(0.09 * std::min(1.0, 2.5 * po));
    t.Faint = Color{255, 255, 255, 14};
    t.Track = Color{255, 255, 255, 30};
    t.Soft = Color{255, 255, 255, 28};
    t.Hue = h;
    t.Sat = s;
    return t;
}

double EffectiveHue(const Config& cfg) {
    return cfg.StyleColors ? StyleByID(cfg.Style).Hue : cfg.Hue;
}
