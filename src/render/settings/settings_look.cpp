// The LOOK page: the global style and the colours and surface of every widget.
#include "core/styles.h"
#include "gfx/color/theme.h"
#include "render/settings/settings_builder.h"

// Builds the page from cfg, with each control's id naming the setting it stands for. The value
// texts are formatted here, while slider() finds the knob position from the id, so the two must
// describe the same setting.
void sp::tabLook() {
    section("DEFAULT STYLE");
    std::vector<chip> styles;
    for (const StyleDef& s : Styles()) styles.push_back({"style:" + std::string(s.ID), std::string(s.Name), cfg.Style == s.ID});
    chips(styles);

    section("COLOR");
    toggle("t:stylecolors", "Use each style's own color", cfg.StyleColors);
    const double hue = EffectiveHue(cfg);
    slider("s:hue", "Accent color", cfg.StyleColors ? "style" : degreesText(cfg.Hue), hueTrack, hue, cfg.StyleColors);
    slider("s:sat", "Vividness", percentText(cfg.Sat), satTrack, hue, false);

    section("SURFACE");
    slider("s:panel", "Background", percentText(cfg.PanelOpacity), plainTrack, hue, false);
    // Shows the complement of the stored opacity: 0.9 reads as 10%.
    slider("s:trans", "Transparency", percentText(1 - cfg.Opacity), plainTrack, hue, false);
    // Values under 0.005 would round to 0%, so they read "off" instead.
    slider("s:shadow", "Shadow (contrast)", cfg.Shadow < 0.005 ? "off" : percentText(cfg.Shadow), plainTrack, hue,
           false);
    slider("s:scale", "Size", percentText(cfg.Scale), plainTrack, hue, false);
}
