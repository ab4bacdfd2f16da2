#include "render/settings/settings_theme.h"

#include "core/config.h"

Theme uiTheme(const Config& cfg) {
    // MakeTheme reads only these three fields; a fresh record spares copying
    // the piece list on every render.
    Config colours;
    colours.Hue = EffectiveHue(cfg);
    colours.Sat = cfg.Sat;
    colours.PanelOpacity = cfg.PanelOpacity;
    return MakeTheme(colours, true);
}
