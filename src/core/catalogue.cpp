/*
 * Holds the fixed tables of sources, parts and visuals, and turns a piece's settings into names, a
 * style, a visual and a size. Sizing runs as a chain: layoutSize takes the piece's own size or
 * resolves its style and visual for DefaultSize, and sizePx scales the result to device pixels.
 * Lookups compare exact ids and fall back to a default or an empty text when nothing matches.
 */
#include "core/catalogue.h"

#include <algorithm>
#include <cmath>

#include "core/config.h"
#include "core/num.h"
#include "core/styles.h"

namespace {

constexpr SourceDef sources[] = {
    {"clock", "Clock", true},   {"sys", "Systems", true},      {"cpu", "CPU", true},
    {"ram", "Memory", false},   {"gpu", "GPU", true},          {"net", "Network", true},
    {"geo", "Traffic map", true}, {"disk", "Drives", false},   {"ping", "Latency", false},
    {"uptime", "Uptime", false}, {"cal", "Calendar", false},
};

// Toggle rebuilds a piece's parts in this order, so it decides how a part that is added back is
// placed.
constexpr std::string_view partOrder[] = {"label", "value", "graph"};

struct PartTitle {
    std::string_view Part, Title, ClockTitle;
};
constexpr PartTitle partTitles[] = {
    {"label", "Label", "Date"},
    {"value", "Value", "Time"},
    {"graph", "Graph", "Dial / bar"},
};

struct VisualLabel {
    std::string_view ID, Label, ClockLabel;
};
constexpr VisualLabel visualLabels[] = {
    {"line", "Line graph", "Progress bar"},  {"bars", "Bar history", "Progress bar"},
    {"led", "LED segments", "Second ticks"}, {"blocks", "Block chars", "Text bar"},
    {"ring", "Ring arc", "Seconds ring"},    {"needle", "Needle dial", "Analog dial"},
    {"tape", "Tape gauge", "Progress bar"},  {"pips", "Power pips", "Progress bar"},
    {"heat", "Heat arc", "Progress bar"},    {"map", "World map", ""},
};

constexpr std::string_view clockVisuals[] = {"line", "led", "blocks", "ring", "needle"};
constexpr std::string_view sysVisuals[] = {"pips", "led", "ring", "needle", "tape", "heat"};
constexpr std::string_view netVisuals[] = {"line", "bars", "led",    "blocks",
                                           "ring", "needle", "tape", "heat"};
constexpr std::string_view diskVisuals[] = {"led", "tape", "ring", "heat", "line", "bars", "blocks"};
constexpr std::string_view pingVisuals[] = {"line", "bars", "blocks", "led", "needle", "tape"};
constexpr std::string_view meterVisuals[] = {"line", "bars", "led",  "blocks", "ring",
                                             "needle", "tape", "heat", "pips"};

struct OfferedVisuals {
    std::string_view Source;
    std::span<const std::string_view> Visuals;
};
// An empty list means the source offers no choice of visual. A source without a row, such as cpu,
// ram or gpu, gets meterVisuals instead, so leaving a row out is not the same as an empty one.
constexpr OfferedVisuals offered[] = {
    {"clock", clockVisuals}, {"sys", sysVisuals}, {"net", netVisuals}, {"disk", diskVisuals},
    {"ping", pingVisuals},   {"geo", {}},         {"cal", {}},         {"uptime", {}},
};

bool has(const std::vector<std::string>& parts, std::string_view name) {
    return std::find(parts.begin(), parts.end(), name) != parts.end();
}

bool isOneOf(std::string_view v, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

}  // namespace

std::span<const SourceDef> Sources() { return sources; }

std::string_view SourceTitle(std::string_view source) {
    for (const SourceDef& s : sources)
        if (s.ID == source) return s.Title;
    return {};
}

std::span<const std::string_view> PartOrder() { return partOrder; }

std::vector<std::string> defaultParts(std::string_view source) {
    if (source == "sys" || source == "cal") return {"label", "graph"};
    if (source == "uptime") return {"label", "value"};
    return {"label", "value", "graph"};
}

std::string_view PartName(std::string_view part, bool clock) {
    for (const PartTitle& t : partTitles)
        if (t.Part == part) return clock ? t.ClockTitle : t.Title;
    return {};
}

std::string_view VisualName(std::string_view visual, bool clock) {
    for (const VisualLabel& v : visualLabels)
        if (v.ID == visual) return clock ? v.ClockLabel : v.Label;
    return {};
}

std::span<const std::string_view> AllowedVisuals(std::string_view source) {
    for (const OfferedVisuals& o : offered)
        if (o.Source == source) return o.Visuals;
    return meterVisuals;
}

// Only a piece with a single part names it: a clock showing just its value becomes "Clock · Time",
// while one with two parts stays "Clock".
std::string PieceTitle(const PieceCfg& p) {
    std::string title(SourceTitle(p.Source));
    if (p.Parts.size() == 1) {
        title += " \u00b7 ";
        title += PartName(p.Parts[0], p.Source == "clock");
    }
    return title;
}

double PieceCfg::SizeFactor() const {
    // Zero or less counts as unset and gives 1, not the lower limit; a positive 0.1 is raised to
    // 0.4.
    if (Size <= 0) return 1;
    return clampf(Size, 0.4, 3);
}

bool PieceCfg::Has(std::string_view part) const { return has(Parts, part); }

// Removing a part leaves the others in their order. Adding one rebuilds the list from partOrder,
// so {"label", "graph"} plus "value" gives label, value, graph; names outside partOrder and
// duplicates drop out on the way.
void PieceCfg::Toggle(std::string_view part) {
    auto it = std::find(Parts.begin(), Parts.end(), part);
    if (it != Parts.end()) {
        Parts.erase(it);
        return;
    }
    std::vector<std::string> next;
    // Has still reads the old Parts here, so the new list is built apart and moved in afterwards.
    for (std::string_view name : partOrder)
        if (name == part || Has(name)) next.emplace_back(name);
    Parts = std::move(next);
}

PieceCfg::Resolved PieceCfg::Resolve(std::string_view defaultStyle) const {
    const StyleDef& st = StyleByID(Style.empty() ? defaultStyle : std::string_view(Style));
    std::string visual = Visual.empty() ? std::string(st.defaultVisual(Source)) : Visual;
    // Applied after the piece's own choice, so these sources keep their fixed visual whatever
    // Visual holds.
    if (Source == "cal" || Source == "uptime") visual = "custom";
    if (Source == "geo") visual = "map";
    return {&st, std::move(visual)};
}

// The first matching rule wins, so the order matters: sources with their own layout come before
// the general dial and heat rules. A sys ring is therefore 200 wide, not 190. Sizes are unscaled
// units, and most heights start from the style's padding above and below.
SizeWH DefaultSize(std::string_view source, std::string_view v,
                   const std::vector<std::string>& parts, const StyleDef& style) {
    const bool L = has(parts, "label"), V = has(parts, "value"), G = has(parts, "graph");
    const double p = style.Pad;
    const std::string_view id = style.ID;

    if (source == "cal") return {236, 2 * p + (L ? 40 : 0) + (V ? 52 : 0) + (G ? 176 : 0)};
    if (source == "disk" && G && isOneOf(v, {"led", "tape", "heat", "pips"}))
        return {270, 2 * p + 84 + (L || V ? 52 : 0)};
    if (source == "uptime") return {250, 2 * p + (L ? 40 : 0) + (V ? 52 : 0) + (G ? 34 : 0)};
    if (source == "geo") return {430, 2 * p + (L ? 42 : 0) + (G ? 162 : 0) + (V ? 74 : 0)};
    if (source == "sys") {
        double h = 2 * p + (L ? 30 : 0) + (V && v != "pips" ? 24 : 0);
        if (G) h += v == "led" ? 84 : 130;
        if (G && (v == "ring" || v == "needle")) return {200, h + 70};
        return {230, h};
    }
    if (G && v == "heat") return {250, 2 * p + 96 + (L || V ? 40 : 0)};
    if (id == "minimal" && !isOneOf(source, {"clock", "net", "geo", "sys"}) && G && V &&
        v != "ring" && v != "needle")
        return {240, 2 * p + 116 + (L ? 18 : 0)};
    if (G && (v == "ring" || v == "needle")) return {190, L ? 216.0 : 190.0};
    if (source == "clock") {
        // Padding plays no part here. In the liberty style a clock with label and value is 98 + 26
        // + 22 = 146 high.
        double h = V ? (id == "hud" ? 120 : 98) + (id == "liberty" ? 26 : 0) : 28;
        return {V ? 300.0 : 260.0, h + (L ? 22 : 0) + (G ? 18 : 0)};
    }
    double h = 2 * p;
    if (L || V) h += 40 + (source == "net" && V ? 6 : 0);
    // An led graph is 30 lower than the others: 38 instead of 68, or 60 instead of 90 for net.
    if (G) h += 68 + (source == "net" ? 22 : 0) - (v == "led" ? 30 : 0);
    // The narrow width is for exactly one of label and value without a graph; both together need
    // 270.
    double w = !G && (L != V) ? 180 : 270;
    // A lone value gets a fixed height, replacing the sum above along with its padding.
    if (!G && !L && V) h = 70;
    return {w, h};
}

SizeWH layoutSize(const PieceCfg& p, const Config& cfg) {
    // Both sides must be positive for a piece's own size to count; with only one set, both come
    // from DefaultSize.
    if (p.W > 0 && p.H > 0) return {p.W, p.H};
    PieceCfg::Resolved r = p.Resolve(cfg.Style);
    return DefaultSize(p.Source, r.Visual, p.Parts, *r.Style);
}

double scaleFor(const PieceCfg& p, double dpi, const Config& cfg) {
    // At 96 DPI with both factors at 1 the scale is 1; at 144 DPI it is 1.5.
    return dpi * (p.SizeFactor() * cfg.Scale) / 96;
}

SizePx sizePx(const PieceCfg& p, double dpi, const Config& cfg) {
    SizeWH size = layoutSize(p, cfg);
    double s = scaleFor(p, dpi, cfg);
    // Rounded up so that a fractional last pixel still has room: 190 units at a scale of 1.25 are
    // 237.5, giving 238.
    return {CeilToInt(size.W * s), CeilToInt(size.H * s)};
}
