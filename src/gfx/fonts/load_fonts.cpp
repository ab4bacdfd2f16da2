/*
 * Parses system faces where it can and compiled-in ones elsewhere, handing each Font to f.Owned
 * through keep and storing plain pointers in the named fields. Those pointers last as long as the
 * owned fonts do, and mustFont aborts rather than return null.
 */
#include "gfx/fonts/load_fonts.h"

#include "embedded_fonts.h"

Fonts LoadFonts(std::string light, std::string regular, std::string semi) {
    Fonts f;
    // Growth of Owned moves the unique_ptrs, not the Fonts, so earlier pointers stay good.
    auto keep = [&f](std::unique_ptr<Font> font) {
        f.Owned.push_back(std::move(font));
        return f.Owned.back().get();
    };

    // Each fallback is parsed once, when first needed, and shared by the
    // fields it stands in for.
    const Font* sans = nullptr;
    const Font* sansMedium = nullptr;
    auto system = [&](std::string bytes, bool medium) -> const Font* {
        std::unique_ptr<Font> font;
        // A failed parse leaves font empty and falls through to the fallback.
        if (!bytes.empty() && !ParseFont(std::move(bytes), font)) return keep(std::move(font));
        // A reference, so the assignment below is remembered: if light and regular both fail, they
        // end up sharing one Font.
        const Font*& fallback = medium ? sansMedium : sans;
        if (!fallback)
            fallback = medium ? keep(mustFont(embedded_fonts::inter_medium, "inter_medium"))
                              : keep(mustFont(embedded_fonts::inter_regular, "inter_regular"));
        return fallback;
    };
    f.Light = system(std::move(light), false);
    f.Regular = system(std::move(regular), false);
    f.Semi = system(std::move(semi), true);

    f.HudM = f.HudS = f.HudB = keep(mustFont(embedded_fonts::electrolize, "electrolize"));
    f.Term = keep(mustFont(embedded_fonts::vt323, "vt323"));
    f.Gauge = keep(mustFont(embedded_fonts::b612_regular, "b612_regular"));
    f.GaugeB = keep(mustFont(embedded_fonts::b612_bold, "b612_bold"));
    f.Stencil = keep(mustFont(embedded_fonts::saira_stencil_one, "saira_stencil_one"));
    f.CondS = keep(mustFont(embedded_fonts::barlow_condensed_semibold, "barlow_condensed_semibold"));
    f.CondB = keep(mustFont(embedded_fonts::barlow_condensed_bold, "barlow_condensed_bold"));
    f.Plex = keep(mustFont(embedded_fonts::ibm_plex_mono, "ibm_plex_mono"));
    f.Wide = keep(mustFont(embedded_fonts::audiowide, "audiowide"));
    return f;
}
