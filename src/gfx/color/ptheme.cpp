/*
 * Resolves a style and the user's colour settings into one set of colours and fonts, in layers.
 * MakePTheme first fills in the accents from hue and saturation, then text, grid and fonts by
 * style ID, and lastly lets themeExtra overwrite them for three styles. That order matters, since
 * themeExtra reads the accent, hue and saturation already stored. The font pointers are borrowed
 * from Fonts, which must outlive the theme.
 */
#include "gfx/color/ptheme.h"

#include "gfx/color/color_ops.h"
#include "gfx/text/fonts.h"

namespace {

void setFonts(PTheme& t, const Font* label, const Font* sub, const Font* value, const Font* num) {
    t.FLabel = label;
    t.FSub = sub;
    t.FValue = value;
    t.FNum = num;
}

}  // namespace

PTheme MakePTheme(const StyleDef& style, bool interactive, const Fonts& fonts, double hue, double sat,
                  double panel) {
    // Zero is a real hue (red), so only a negative value selects the style's own.
    if (hue < 0) hue = style.Hue;
    PTheme t;
    t.St = style;
    t.Hue = hue;
    t.Sat = sat * style.Sat;
    t.Panel = panel;
    t.Interactive = interactive;
    t.A = HSL(255, hue, t.Sat, style.Lum);
    // The sum may pass 360; HSL wraps it, so 300 + 90 gives 30.
    t.A2 = HSL(255, hue + style.Hue2, t.Sat, style.Lum + 0.04);
    t.Warn = HSL(255, 2, 0.85, 0.58);

    // The head-up and terminal styles write everything in their accent
    // colour, like a single-colour display; the others write in white.
    if (style.ID == "hud" || style.ID == "term") {
        t.Text = t.A;
        t.Text2 = lerpA(t.A, 0.72);
        t.Text3 = lerpA(t.A, 0.46);
        t.Grid = lerpA(t.A, 0.1);
    } else {
        t.Text = White(0.95);
        t.Text2 = White(0.68);
        t.Text3 = White(0.46);
        t.Grid = White(0.06);
    }

    if (style.ID == "hud") setFonts(t, fonts.HudB, fonts.HudM, fonts.HudB, fonts.HudS);
    else if (style.ID == "term") setFonts(t, fonts.Term, fonts.Term, fonts.Term, fonts.Term);
    else if (style.ID == "gauge") setFonts(t, fonts.GaugeB, fonts.Gauge, fonts.Gauge, fonts.Gauge);
    else setFonts(t, fonts.Semi, fonts.Regular, fonts.Light, fonts.Regular);

    themeExtra(t, fonts);
    return t;
}

// Synth and liberty derive tints from the accent MakePTheme set, while blueprint builds both
// accents anew from t.Hue.
bool themeExtra(PTheme& t, const Fonts& fonts) {
    if (t.St.ID == "synth") {
        t.Text = {255, 236, 250, 255};
        t.Text2 = lerpA(t.A, 0.85);
        t.Text3 = lerpA(HSL(255, t.Hue + t.St.Hue2, 1.0, 0.7), 0.75);
        t.Grid = lerpA(t.A, 0.14);
        setFonts(t, fonts.Wide, fonts.Wide, fonts.Wide, fonts.Wide);
        return true;
    }
    if (t.St.ID == "liberty") {
        t.A2 = {232, 230, 218, 255};
        t.Text = {240, 238, 228, 255};
        t.Text2 = {240, 238, 228, 180};
        t.Text3 = {240, 238, 228, 118};
        t.Grid = lerpA(t.A, 0.09);
        setFonts(t, fonts.Stencil, fonts.CondS, fonts.CondB, fonts.CondS);
        return true;
    }
    if (t.St.ID == "blueprint") {
        // Pale ink on the blue sheet: the accent keeps the user's saturation
        // relative to the style's 0.75.
        t.A = HSL(255, t.Hue - 18, 0.45 * t.Sat / 0.75, 0.88);
        t.A2 = HSL(255, t.Hue + 170, 0.8, 0.72);
        t.Text = White(0.96);
        t.Text2 = White(0.76);
        t.Text3 = White(0.55);
        t.Grid = White(0.13);
        setFonts(t, fonts.Plex, fonts.Plex, fonts.Plex, fonts.Plex);
        return true;
    }
    return false;
}
