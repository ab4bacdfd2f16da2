// The WIDGET page: style, visual, colour, zoom and parts of the selected piece.
#include <cctype>

#include "core/catalogue.h"
#include "core/styles.h"
#include "gfx/text/fonts.h"
#include "gfx/text/text.h"
#include "render/settings/settings_builder.h"
#include "render/settings/sliders.h"

namespace {

std::string asciiLower(std::string_view s) {
    // std::tolower is undefined for negative values other than EOF, and char may be signed, hence
    // the cast. The change is made byte by byte.
    std::string out(s);
    for (char& ch : out) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// The name of what the piece draws when its visual is left to the style.
std::string styleDefaultName(const PieceCfg& p, const Config& cfg, bool clock) {
    // An empty piece style means the piece follows the global one, so the name shown changes with
    // cfg.Style for such pieces.
    const StyleDef& st = StyleByID(p.Style.empty() ? std::string_view(cfg.Style) : std::string_view(p.Style));
    std::string_view name = VisualName(st.defaultVisual(p.Source), clock);
    // A source the style names no visual for is drawn as a line graph.
    if (name.empty()) name = VisualName("line", clock);
    return asciiLower(name);
}

}  // namespace

void sp::tabWidget() {
    // The page ends here when nothing is selected; everything below dereferences st.Sel.
    if (!st.Sel) {
        section("NO WIDGET SELECTED");
        note("Double-click a widget, or right-click it and\nchoose Settings, to customise it here.");
        return;
    }
    const PieceCfg& p = *st.Sel;
    const bool clock = p.Source == "clock";

    Text(c, fonts.Semi, PieceTitle(p), th.Text, 0, 14, left, y + 16, 0);
    y += 26;

    section("STYLE");
    // The text after "pstyle:" is the style's id. The Default chip leaves it empty, matching the
    // empty p.Style that stands for inheriting; "pvis:" below works the same way.
    std::vector<chip> styles{{"pstyle:", "Default", p.Style.empty()}};
    for (const StyleDef& s : Styles()) styles.push_back({"pstyle:" + std::string(s.ID), std::string(s.Name), p.Style == s.ID});
    chips(styles);

    std::span<const std::string_view> visuals = AllowedVisuals(p.Source);
    // A source with no visuals to choose from gets no GRAPH section at all, rather than an empty
    // one.
    if (!visuals.empty()) {
        section("GRAPH");
        std::vector<chip> row{{"pvis:", "Style default (" + styleDefaultName(p, cfg, clock) + ")", p.Visual.empty()}};
        for (std::string_view v : visuals)
            row.push_back({"pvis:" + std::string(v), std::string(VisualName(v, clock)), p.Visual == v});
        chips(row);
    }

    section("COLOR");
    // A negative hue is the mark for "inherit". Zero is a real hue, so the test must stay strictly
    // below zero.
    const bool inherit = p.Hue < 0;
    toggle("t:pinherit", "Use the default color", inherit);
    // SliderGet resolves an inherited hue to the one the widget really shows, so that is passed
    // here even while the text reads "default" and p.Hue is negative.
    slider("s:phue", "Widget color", inherit ? "default" : degreesText(p.Hue), hueTrack,
           SliderGet(cfg, &p, "s:phue"), inherit);

    section("SIZE");
    slider("s:psize", "This widget  (or Ctrl + wheel over it)", percentText(p.SizeFactor()), plainTrack, th.Hue,
           false);

    section("PARTS");
    std::vector<chip> parts;
    for (std::string_view part : PartOrder())
        parts.push_back({"ppart:" + std::string(part), std::string(PartName(part, clock)), p.Has(part)});
    chips(parts);
    buttons({{"psize", "Reset shape"}, {"pdup", "Duplicate"}, {"premove", "Remove"}}, false);
    y += 10;
}
